// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/wheelguard.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace tarsell {

namespace {

// Filters the wheel events of a guarded control. With the focus they reach it untouched; without
// it they are sent on to the nearest enclosing scroll area, or left to the parents when there is
// none. The search for that area stops at the control's own window.
QAbstractScrollArea* enclosingScrollArea(QWidget& control) {
    for (QWidget* w = control.parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            return area;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

void WheelGuard::protect(QWidget& control) {
    // A control that takes the focus from the wheel would let the wheel choose it.
    if (control.focusPolicy() == Qt::WheelFocus) {
        control.setFocusPolicy(Qt::StrongFocus);
    }
    // The control is the guard's parent, so Qt deletes them together.
    control.installEventFilter(new WheelGuard(&control));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) {
        return false;
    }
    auto& control = static_cast<QWidget&>(*watched);
    if (control.hasFocus()) {
        return false;
    }
    auto& wheel = static_cast<QWheelEvent&>(*event);
    if (QAbstractScrollArea* area = enclosingScrollArea(control)) {
        QWidget* viewport = area->viewport();
        // The viewport expects its own coordinates, while the global position stays the same.
        const QPointF at = viewport->mapFromGlobal(wheel.globalPosition());
        QWheelEvent passed(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(),
                           wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                           wheel.source());
        QCoreApplication::sendEvent(viewport, &passed);
        // Accepted and filtered out: neither the control nor its parents handle the same turn a
        // second time.
        wheel.accept();
        return true;
    }
    // Outside a list the wheel goes on to the control's parents.
    wheel.ignore();
    // True withholds the event from the control; the ignored flag lets Qt offer it to the parent.
    return true;
}

}  // namespace tarsell
