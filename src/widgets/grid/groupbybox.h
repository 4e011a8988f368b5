// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace tarsell {

class GridModel;
class GridLook;

// The group-by box above the grid: the hint when nothing is grouped, otherwise one button per
// grouped column, stepped down and joined by lines. Columns dropped here group the grid;
// a button clicked turns its group order round; a button dragged away ungroups.
class GroupByBox : public QWidget {
    Q_OBJECT

public:
    GroupByBox(GridModel* model, GridLook* look, QWidget* parent = nullptr);

    void setDragOwner(const void* owner) { dragOwner_ = owner; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRect buttonRect(int groupIndex) const;

Q_SIGNALS:
    void columnDropped(int column, int groupIndex, int origin);
    void groupOrderToggled(int column);
    void groupByBoxContextMenu(int column, const QPoint& globalPos);
    void columnDraggedAway(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int buttonHeight() const;
    int buttonAt(const QPoint& pos) const;
    int dropIndex(const QPoint& pos) const;
    void paintButton(QPainter& p, const QRect& rect, int column) const;

    GridModel* model_;
    GridLook* look_;
    const void* dragOwner_ = nullptr;
    int pressed_ = -1;
    QPoint pressPos_;
    int dropMarker_ = -1;
};

}  // namespace tarsell
