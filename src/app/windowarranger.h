// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <Qt>

class QMdiArea;

namespace tarsell {

// The commands of the "Ventana" menu over the main window's children, which QMdiArea lacks:
// tiling without overlap, a cascade that keeps the children readable, the minimised children
// lined up along the bottom, and minimising, restoring or closing them all.
class WindowArranger {
public:
    explicit WindowArranger(QMdiArea& area) : area_(area) {}

    // Side by side (Qt::Vertical) or one above the other (Qt::Horizontal); more than three
    // children form a grid. A row along the bottom stays free for the minimised children.
    void tile(Qt::Orientation direction);
    void cascade();
    void arrangeIcons();
    void minimiseAll();
    void restoreAll();
    // Each child runs its own close handling and may refuse.
    void closeAll();

private:
    QMdiArea& area_;
};

}  // namespace tarsell
