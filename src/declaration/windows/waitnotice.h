// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace tarsell {

// The wait window "Espere un momento ...": a busy indication and one line of text, shown
// while a long operation blocks the interface.
class WaitNotice : public QDialog {
    Q_OBJECT

public:
    explicit WaitNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QLabel* Label1() const { return label_; }
    // Repaints at once, so the window shows before the blocking work starts.
    void showNow();

private:
    QProgressBar* dibujo_;
    QLabel* label_;
};

}  // namespace tarsell
