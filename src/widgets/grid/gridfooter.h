// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace tarsell {

class GridTableView;

// The footer row under the grid: each column's summary in a cell lined up with the column.
class GridFooter : public QWidget {
    Q_OBJECT

public:
    explicit GridFooter(GridTableView* view, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The column under a point of the footer, -1 for none.
    int columnAt(int x) const;
    // Where a column's cell is, in the footer's coordinates.
    QRect cellRect(int column) const;

Q_SIGNALS:
    void footerContextMenu(int column, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int viewportLeft() const;

    GridTableView* view_;
};

}  // namespace tarsell
