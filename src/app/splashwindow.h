// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace tarsell {

// The splash window shown while the application starts: a fixed picture with the program's
// name, centred on the screen, with a dialog border and no title-bar buttons.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 372;
    static constexpr int kClientHeight = 303;

    explicit SplashWindow(QWidget* parent = nullptr);

    QLabel* Image1() const { return Image1_; }

    // Shows the window and paints its picture once the display shows the window, waiting for
    // that at most `patienceMs`: under a window manager the window is shown some moments after
    // it is asked for, and a picture painted before that never reaches the screen (the window
    // stayed black until it closed).
    void showPainted(int patienceMs = 250);

    // The splash picture, drawn when the program was built, for a screen's pixel density.
    static QPixmap picture(qreal devicePixelRatio = 1.0);

protected:
    void showEvent(QShowEvent* event) override;
    // The user cannot close it: start-up destroys it when the main window is ready.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void centreOnScreen();

    QLabel* Image1_;
};

}  // namespace tarsell
