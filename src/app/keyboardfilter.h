// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QApplication;
class QKeyEvent;
class QWidget;

namespace tarsell {

// The keyboard rules of every window (`AppMessage`), applied to each key press before the
// focused control sees it:
// - the keypad's decimal key types "," in any control;
// - in a text field (QLineEdit, spin and date boxes): Enter moves to the next control,
//   Escape closes the active window through its ordinary close path (so its close rules
//   apply), Up and Down move to the previous and next control, wrapping around;
// - in a combo box, a check box or a radio button of a group: Enter moves to the next
//   control;
// - Enter on a push button presses it, in every window;
// - multi-line editors, grid cell editors and every other key are left alone, and so are
//   Qt's own standard dialogs (file, message, input...), which keep their usual keys.
//
// The main window installs it once, when it is created: KeyboardFilter::install(app).
class KeyboardFilter : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application, which owns it; a second call returns the
    // filter already installed.
    static KeyboardFilter* install(QApplication& app);

    explicit KeyboardFilter(QObject* parent = nullptr);

    // Applies the rules to a key press addressed to the focused control; true when the
    // press was replaced or consumed and must not be delivered.
    bool AppMessage(QWidget& focused, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarsell
