// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <functional>

class QPainter;

namespace tarsell {

// An icon drawn by a function on a 64-unit square, at the size a button or menu shows it and
// only when it is shown: making a window's commands draws nothing.
QIcon PaintedIcon(std::function<void(QPainter&)> draw);

}  // namespace tarsell
