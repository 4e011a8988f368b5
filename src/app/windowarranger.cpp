// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windowarranger.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace tarsell {

namespace {

// While a child is maximised, the area maximises every child it activates, also one that
// is being minimised or restored; the window commands set the states themselves.
class ActivationKeepsState {
public:
    explicit ActivationKeepsState(QMdiArea* area)
        : area_(area), before_(area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation)) {
        area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    }
    ~ActivationKeepsState() {
        area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, before_);
    }
    ActivationKeepsState(const ActivationKeepsState&) = delete;
    ActivationKeepsState& operator=(const ActivationKeepsState&) = delete;

private:
    QMdiArea* area_;
    bool before_;
};

QList<QMdiSubWindow*> visibleChildren(const QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> result;
    const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        if (child->isVisible() && child->isMinimized() == minimised) {
            result << child;
        }
    }
    return result;
}

}  // namespace

void WindowArranger::tile(Qt::Orientation direction) {
    QMdiArea* area = &area_;
    const QList<QMdiSubWindow*> children = visibleChildren(area, false);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(area);
    for (QMdiSubWindow* child : children) {
        if (child->isMaximized()) {
            child->showNormal();
        }
    }
    QRect space = area->viewport()->rect();
    const QList<QMdiSubWindow*> icons = visibleChildren(area, true);
    if (!icons.isEmpty()) {
        space.setBottom(space.bottom() - icons.first()->height());
    }
    const int count = static_cast<int>(children.size());
    const int lanes = count <= 3 ? count : static_cast<int>(std::ceil(std::sqrt(count)));
    const bool vertical = direction == Qt::Vertical;
    const int across = vertical ? space.width() : space.height();
    const int along = vertical ? space.height() : space.width();
    int index = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        // The later lanes take the children left over, as the classic tiling did.
        const int inLane = count / lanes + (lane >= lanes - count % lanes ? 1 : 0);
        const int a0 = across * lane / lanes;
        const int a1 = across * (lane + 1) / lanes;
        for (int k = 0; k < inLane; ++k) {
            const int b0 = along * k / inLane;
            const int b1 = along * (k + 1) / inLane;
            const QRect cell =
                vertical ? QRect(a0, b0, a1 - a0, b1 - b0) : QRect(b0, a0, b1 - b0, a1 - a0);
            children.at(index++)->setGeometry(cell.translated(space.topLeft()));
        }
    }
}

// Cascades the open children from the top-left corner, each one title bar lower and to the
// right of the one before, at a size that shows their content: the area less the steps of the
// cascade, but never less than about two thirds of the area (the cascade starts again at the
// corner when the steps would push a child out).
void WindowArranger::cascade() {
    QMdiArea* area = &area_;
    const QList<QMdiSubWindow*> children = visibleChildren(area, false);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(area);
    const QRect space = area->viewport()->rect();
    const int step = std::max(
        20, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, children.first()) + 4);
    const int count = static_cast<int>(children.size());
    const int width = std::max(space.width() - step * (count - 1), space.width() * 2 / 3);
    const int height = std::max(space.height() - step * (count - 1), space.height() * 2 / 3);
    const int stepsX = std::max(1, (space.width() - width) / step + 1);
    const int stepsY = std::max(1, (space.height() - height) / step + 1);
    const int steps = std::min(stepsX, stepsY);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = children.at(i);
        if (child->isMaximized()) {
            child->showNormal();
        }
        const int offset = (i % steps) * step;
        child->setGeometry(space.left() + offset, space.top() + offset, width, height);
        child->raise();
    }
}

// Lines the minimised children up along the bottom edge, left to right, row above row.
void WindowArranger::arrangeIcons() {
    QMdiArea* area = &area_;
    const QList<QMdiSubWindow*> icons = visibleChildren(area, true);
    const int width = area->viewport()->width();
    int x = 0;
    int bottom = area->viewport()->height();
    for (QMdiSubWindow* icon : icons) {
        if (x > 0 && x + icon->width() > width) {
            x = 0;
            bottom -= icon->height();
        }
        icon->move(x, bottom - icon->height());
        x += icon->width();
    }
}

void WindowArranger::minimiseAll() {
    const QList<QMdiSubWindow*> children = area_.subWindowList(QMdiArea::CreationOrder);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(&area_);
    for (QMdiSubWindow* child : children) {
        child->showMinimized();
    }
    // Minimising one child can make another the active, maximised one.
    if (QMdiSubWindow* active = area_.activeSubWindow()) {
        active->showMinimized();
    }
}

void WindowArranger::restoreAll() {
    const ActivationKeepsState keep(&area_);
    const QList<QMdiSubWindow*> children = area_.subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        child->showNormal();
    }
}

void WindowArranger::closeAll() {
    area_.closeAllSubWindows();
}

}  // namespace tarsell
