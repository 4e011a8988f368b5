// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QWidget;

namespace tarsell {

// Keeps the mouse wheel from changing a control the user has not chosen: a drop-down in a
// scrolled list changes with the wheel only while it has the keyboard focus (a click or Tab
// gives it); otherwise the wheel scrolls the list around it.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards the control; the guard belongs to it.
    static void protect(QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace tarsell
