// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/screenfit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tarsell {

namespace {

// What a window manager usually adds around a window: a title bar and thin borders. The frame
// is not known before the window is first shown.
constexpr QSize kFrameAllowance(16, 40);

}  // namespace

void FitOnScreen(QWidget& window, QSize designed) {
    QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        window.resize(designed);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size =
        designed.boundedTo(area.size() - kFrameAllowance).expandedTo(window.minimumSize());
    window.resize(size);
    QRect frame(QPoint(), size + kFrameAllowance);
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

}  // namespace tarsell
