// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/griddelegate.h"

#include "tabular/filter.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

namespace tarsell {

namespace {

// Paints the grid's cells by row kind and tells the view how wide their texts are. paint() asks
// the model for the kind and hands over to the painter for data, group or group footer rows;
// colours and fonts come from the view's look. Group rows are one picture as wide as the row, of
// which each cell draws its own clipped part. Text widths are cached per font to save measuring,
// and the cache is emptied when the look changes.
const QColor kButtonBorder(128, 138, 153);
const QColor kFooterCellBorder(202, 208, 217);

// Only the horizontal part of the model's alignment is kept. A missing one becomes left, and the
// vertical part is replaced by centred.
Qt::Alignment cellAlignment(const QModelIndex& index) {
    const QVariant value = index.data(Qt::TextAlignmentRole);
    Qt::Alignment alignment = value.isValid() ? Qt::Alignment(value.toInt()) : Qt::Alignment();
    if (!(alignment & Qt::AlignHorizontal_Mask)) {
        alignment |= Qt::AlignLeft;
    }
    return (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}

}  // namespace

GridDelegate::GridDelegate(GridTableView* view) : QStyledItemDelegate(view), view_(view) {
    // The widths belong to the look's fonts: a new look starts afresh instead of piling up.
    connect(view->look(), &GridLook::changed, this, [this] { widths_.clear(); });
}

// Tells how many characters of the text cover the folded prefix. Folding may change a text's
// length, so the characters are folded one by one until their lengths add up: a prefix of folded
// length 3 takes three characters that fold to one each, fewer if one folds to more. Contents are
// not compared; the caller must know that the text starts with the prefix.
int GridDelegate::matchedLength(const QString& text, const QString& prefix) {
    const qsizetype wanted = FoldText(prefix).size();
    qsizetype folded = 0;
    int count = 0;
    while (folded < wanted && count < text.size()) {
        folded += FoldText(QStringView(text).mid(count, 1)).size();
        ++count;
    }
    return count;
}

bool GridDelegate::isActive() const {
    return view_->hasFocus();
}

QRect GridDelegate::fullRowRect(const QRect& cell) const {
    const QHeaderView* header = view_->horizontalHeader();
    // The left edge is that of the first visible section in visual order, which is negative once
    // the grid is scrolled sideways. It stays 0 if all sections are hidden.
    int left = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            left = header->sectionViewportPosition(logical);
            break;
        }
    }
    // Group rows run to the grid's right edge even when the columns end before it.
    const int right = std::max(header->length() - header->offset(), view_->viewport()->width());
    return QRect(left, cell.top(), std::max(0, right - left), cell.height());
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The row painters change clip, pen, brush and font and don't put them back; restore() keeps
    // that from reaching the next cell.
    painter->save();
    switch (view_->gridModel()->rowKind(index.row())) {
        case GridRowKind::Data:
            paintData(painter, option, index);
            break;
        case GridRowKind::Group:
            paintGroup(painter, option, index);
            break;
        case GridRowKind::GroupFooter:
            paintGroupFooter(painter, option, index);
            break;
    }
    painter->restore();
}

// Returns the text, shortened with an ellipsis if it is too wide. The cached widths give a quick
// yes for texts that surely fit; the rest go through Qt's exact measuring, which also returns a
// fitting text unchanged.
QString GridDelegate::fitted(const QString& text, const QFont& font, int width) const {
    auto found = std::find_if(widths_.begin(), widths_.end(),
                              [&font](const auto& entry) { return entry.first == font; });
    if (found == widths_.end()) {
        found = widths_.emplace(widths_.end(), font, TextWidths(font));
    }
    if (found->second.surelyFits(text, width)) {
        return text;
    }
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

void GridDelegate::paintIndent(QPainter* p, const QRect& rect, int levels) const {
    // Limited to the cell, so that a narrowed indentation column doesn't spill its strip into the
    // next one.
    const int width = std::min(rect.width(), levels * view_->indentWidth());
    p->fillRect(QRect(rect.left(), rect.top(), width, rect.height()),
                view_->look()->paint(GridStyleElement::Group).background);
}

void GridDelegate::paintData(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const GridLook* look = view_->look();
    const QRect r = option.rect;
    if (index.column() == model->indentColumn()) {
        // The indentation cell of a data row is filled one step for each grouping column and holds
        // no text.
        paintIndent(p, r, static_cast<int>(model->groupColumns().size()));
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Selection goes before the alternating row colours, and its look depends on whether the view
    // has the focus.
    const GridPaint paint =
        selected ? look->selection(isActive()) : look->content(index.row() % 2 == 0);
    p->fillRect(r, paint.background);

    const QString text = index.data(Qt::DisplayRole).toString();
    const Qt::Alignment alignment = cellAlignment(index);
    // The margins take 11 pixels of the width; sizeHint() has to allow for them.
    const QRect textRect = r.adjusted(5, 0, -6, 0);
    const QString shown = fitted(text, paint.font, textRect.width());
    p->setFont(paint.font);
    p->setPen(paint.text);
    p->drawText(textRect, alignment, shown);

    if (index.row() == view_->incSearchRow() && index.column() == view_->incSearchColumn() &&
        !view_->incSearchText().isEmpty()) {
        // The typed part of the value, in the incremental search look.
        const QFontMetrics metrics(paint.font);
        // The match is measured on the full text but drawn on the shortened one: 8 matched
        // characters in a text cut to 5 highlight 5.
        const int matched = std::min<int>(matchedLength(text, view_->incSearchText()),
                                          static_cast<int>(shown.size()));
        const int fullWidth = metrics.horizontalAdvance(shown);
        int x = textRect.left();
        if (alignment & Qt::AlignRight) {
            // QRect::right() is left + width - 1, hence the + 1. A text area from 5 to 104 with a
            // text 40 wide gives x = 65, and the text ends on pixel 104.
            x = textRect.right() + 1 - fullWidth;
        } else if (alignment & Qt::AlignHCenter) {
            x = textRect.left() + (textRect.width() - fullWidth) / 2;
        }
        const QRect highlight(x, r.top() + 2, metrics.horizontalAdvance(shown.left(matched)),
                              r.height() - 4);
        const GridPaint inc = look->paint(GridStyleElement::IncSearch);
        p->fillRect(highlight, inc.background);
        // The whole text is drawn again in the same place, clipped to the highlight. The letters
        // keep their positions and only the typed part changes colour.
        p->setClipRect(highlight, Qt::IntersectClip);
        p->setPen(inc.text);
        p->drawText(textRect, alignment, shown);
        // The grid line and the focus frame below lie outside the highlight and would otherwise be
        // cut away.
        p->setClipping(false);
    }

    p->setPen(look->gridLineColor());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (view_->hasFocus() && index == view_->currentIndex()) {
        QPen pen(paint.text, 1, Qt::DotLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // drawRect() reaches one pixel beyond the rectangle's width and height, so this frame ends
        // one pixel short of the cell's right edge and leaves the grid line visible.
        p->drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void GridDelegate::paintGroup(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const GridLook* look = view_->look();
    // Worked out from the header rather than the cell, so all cells of the row arrive at the same
    // picture and their parts join without gaps.
    const QRect full = fullRowRect(option.rect);
    const int level = index.data(GridModel::GroupLevelRole).toInt();
    const int indent = view_->indentWidth();
    const bool selected = option.state & QStyle::State_Selected;

    // Every cell paints its part of the one row-wide picture.
    p->setClipRect(option.rect, Qt::IntersectClip);
    const GridPaint group = look->paint(GridStyleElement::Group);
    p->fillRect(full, group.background);
    // At level 2 with an indent of 20 the body starts 40 pixels in. The strip to its left keeps
    // the group colour even when the row is selected.
    const QRect body = full.adjusted(level * indent, 0, 0, 0);
    GridPaint text = group;
    if (selected) {
        text = look->selection(isActive());
        // Selection changes the colours but not the font, so the texts don't shift when a row is
        // selected.
        text.font = group.font;
        p->fillRect(body, text.background);
    }
    p->setPen(look->groupLineColor());
    p->drawLine(body.left(), full.bottom(), full.right(), full.bottom());

    const bool expanded = index.data(GridModel::GroupExpandedRole).toBool();
    // The outline of a 10 by 10 rectangle covers 11 by 11 pixels, which is why 11 is used for
    // centring: an indent of 20 leaves (20 - 11) / 2 = 4 pixels before the button.
    const QRect button(body.left() + (indent - 11) / 2, full.top() + (full.height() - 11) / 2, 10,
                       10);
    p->setPen(kButtonBorder);
    p->setBrush(QColor(255, 255, 255));
    p->drawRect(button);
    p->setPen(QColor(40, 48, 60));
    const QPoint c = button.center();
    p->drawLine(c.x() - 2, c.y(), c.x() + 3, c.y());
    // The horizontal stroke alone is a minus; a collapsed group gets the vertical one too and
    // shows a plus.
    if (!expanded) {
        p->drawLine(c.x() + 1 - 1, c.y() - 2, c.x() + 1 - 1, c.y() + 3);
    }

    // From here x moves along by the measured width of each piece: caption, value in bold, then
    // summary. Each width must be measured with the font it was drawn in, or the pieces overlap.
    // Where x passes the right edge, the width is held at 0 instead of going negative.
    int x = body.left() + indent + 2;
    const int column = index.data(GridModel::GroupColumnRole).toInt();
    const QString caption = model->columnCaption(column) + QStringLiteral(" : ");
    const QString value = index.data(GridModel::GroupValueTextRole).toString();
    const QString summary = QStringLiteral("  (") +
                            index.data(GridModel::GroupSummaryTextRole).toString() +
                            QLatin1Char(')');
    const QRect line(x, full.top(), std::max(0, full.right() - x), full.height());

    p->setFont(text.font);
    p->setPen(text.text);
    p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, caption);
    x += QFontMetrics(text.font).horizontalAdvance(caption);
    QFont bold = text.font;
    bold.setBold(true);
    p->setFont(bold);
    p->drawText(QRect(x, full.top(), std::max(0, full.right() - x), full.height()),
                Qt::AlignLeft | Qt::AlignVCenter, value);
    x += QFontMetrics(bold).horizontalAdvance(value);

    const bool sorted = model->sortOrder(column).has_value() && !model->sortKeys().isEmpty();
    GridPaint summaryLook =
        look->paint(sorted ? GridStyleElement::GroupSortedSummary : GridStyleElement::GroupSummary);
    p->setFont(summaryLook.font);
    // The sorted or plain summary look supplies the font, but a selected row keeps the selection's
    // text colour so that the summary stays readable on it.
    p->setPen(selected ? text.text : summaryLook.text);
    p->drawText(QRect(x, full.top(), std::max(0, full.right() - x), full.height()),
                Qt::AlignLeft | Qt::AlignVCenter, summary);
}

void GridDelegate::paintGroupFooter(QPainter* p, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    const GridLook* look = view_->look();
    const QRect r = option.rect;
    const int level = index.data(GridModel::GroupLevelRole).toInt();
    const GridPaint footer = look->paint(GridStyleElement::Footer);
    if (index.column() == model->indentColumn()) {
        p->fillRect(r, footer.background);
        // The strip covers the group's own level as well: a footer at level 1 is indented two
        // steps, and the rest of the cell keeps the footer colour.
        paintIndent(p, r, level + 1);
        return;
    }
    const bool sorted = model->sortOrder(index.column()).has_value();
    const GridPaint paint =
        sorted ? look->paint(GridStyleElement::GroupFooterSortedSummary) : footer;
    p->fillRect(r, paint.background);
    p->setPen(look->groupLineColor());
    p->drawLine(r.left(), r.top(), r.right(), r.top());
    const QString text = index.data(Qt::DisplayRole).toString();
    // A column without a summary gets just the background and the top line, no box.
    if (text.isEmpty()) {
        return;
    }
    const QRect box = r.adjusted(2, 2, -3, -3);
    p->setPen(kFooterCellBorder);
    p->setBrush(Qt::NoBrush);
    p->drawRect(box);
    const QFontMetrics metrics(paint.font);
    const QRect textRect = box.adjusted(4, 0, -4, 0);
    QString shown = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    // elidedText() returns the text unchanged when it fits, so a difference means it was cut.
    if (shown != text) {
        // A narrow cell drops the summary's name before it cuts the value.
        SummaryKind kind = model->groupSummary(index.column());
        // The column's own group summary decides the kind; without one, the kind of the grid's
        // footer is used to format the value.
        if (kind == SummaryKind::None) {
            kind = model->footerSummary(index.column());
        }
        // The value alone is shortened too if even that is wider than the box.
        shown = metrics.elidedText(
            model->summaryValueText(index.column(), kind,
                                    model->groupFooterValue(index.row(), index.column())),
            Qt::ElideRight, textRect.width());
    }
    p->setFont(paint.font);
    p->setPen(paint.text);
    p->drawText(textRect, cellAlignment(index), shown);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    Q_UNUSED(option);
    const GridModel* model = view_->gridModel();
    if (model->rowKind(index.row()) == GridRowKind::Group) {
        // A group row's text runs across the columns, so it reports no width and can't widen a
        // single column when that is fitted to its contents.
        return QSize(0, view_->rowHeight());
    }
    const QFontMetrics metrics(view_->look()->content(true).font);
    // The 14 pixels cover the 11 of margin in a data cell and the 13 that box and margins take in
    // a group footer, so a column fitted to this width shows its text uncut when that is drawn in
    // the same font.
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 14,
                 view_->rowHeight());
}

}  // namespace tarsell
