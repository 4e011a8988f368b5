// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/textwidths.h"

#include <QStyledItemDelegate>
#include <utility>
#include <vector>

namespace tarsell {

class GridTableView;
struct GridPaint;

// Paints the grid's cells: data rows with even/odd, selection and incremental search looks
// and vertical lines only; group rows across the whole width with their expand button, value
// and summaries; group footers with their summaries; the group indentation.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit GridDelegate(GridTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // How many characters of `text` an incremental search for `prefix` covers.
    static int matchedLength(const QString& text, const QString& prefix);

private:
    void paintData(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintGroup(QPainter* p, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    void paintGroupFooter(QPainter* p, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    void paintIndent(QPainter* p, const QRect& rect, int levels) const;
    QRect fullRowRect(const QRect& cell) const;
    bool isActive() const;
    // The text as it fits the cell: whole, or cut with an ellipsis.
    QString fitted(const QString& text, const QFont& font, int width) const;

    GridTableView* view_;
    // Most texts fit their cells by far: a sum of character widths tells them from the few that
    // need the exact (and dearer) measuring of eliding. One for each font the current look uses.
    mutable std::vector<std::pair<QFont, TextWidths>> widths_;
};

}  // namespace tarsell
