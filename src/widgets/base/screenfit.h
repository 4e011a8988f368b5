// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSize>

class QWidget;

namespace tarsell {

// Gives a top-level window its designed size, made no larger than the work area of the screen
// it opens on (less room for the window manager's title and borders), and centres it there: a
// window designed for a large screen stays whole, buttons included, on a 1366×768 laptop.
void FitOnScreen(QWidget& window, QSize designed);

}  // namespace tarsell
