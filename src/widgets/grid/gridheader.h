// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHeaderView>

namespace tarsell {

class GridModel;
class GridLook;

// The column headers: the grid's own sort arrows (several columns may be sorted), a filter
// button per column, clicks that sort, and columns dragged to another place, into the
// group-by box or out to the column chooser.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    GridHeader(GridModel* model, GridLook* look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Where the filter button of a visible column is, in the header's coordinates.
    QRect filterButtonRect(int column) const;
    int indentColumn() const;

    // Drags of this grid's columns carry this identity.
    void setDragOwner(const void* owner) { dragOwner_ = owner; }

Q_SIGNALS:
    // A left click on a column's header (not on its filter button).
    void sortClicked(int column, Qt::KeyboardModifiers modifiers);
    void filterButtonClicked(int column);
    void headerContextMenu(int column, const QPoint& globalPos);
    // A column was dropped on the header; visualIndex counts every section.
    void columnDropped(int column, int visualIndex, int origin);
    // A drag of a header section ended outside any place that took it.
    void columnDraggedAway(int column);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool onHandle(const QPoint& pos) const;
    bool filterButtonShown(int column) const;
    int dropVisualIndex(const QPoint& pos) const;
    void startColumnDrag(int column);

    GridModel* model_;
    GridLook* look_;
    const void* dragOwner_ = nullptr;
    int pressed_ = -1;
    QPoint pressPos_;
    int hovered_ = -1;
    int dropMarkerX_ = -1;
};

// The record indicator column: the focused row's arrow on the indicator's look.
class GridIndicator : public QHeaderView {
    Q_OBJECT

public:
    GridIndicator(GridLook* look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    GridLook* look_;
};

}  // namespace tarsell
