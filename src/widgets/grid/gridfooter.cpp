// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridfooter.h"

#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace tarsell {

// Draws a summary cell under each visible column and answers tooltips and context menus by column.
// It stores no summaries or positions: each paint reads the geometry from the header and viewport
// and the texts from the model, so the constructor connects what moves columns or changes values
// to a repaint. viewportLeft() links the two coordinate systems: cellRect() adds it to place a
// cell, columnAt() subtracts it to find one. The signals are connected once, so the view needs its
// header, model and look before the footer is built.
GridFooter::GridFooter(GridTableView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("footer"));
    const auto repaint = [this] { update(); };
    GridHeader* header = view->gridHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    GridModel* model = view->gridModel();
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &GridModel::summariesChanged, this, repaint);
    // A new look can bring another font and so another height; updateGeometry() makes the layout
    // ask sizeHint() again, which a repaint alone would not.
    connect(view->look(), &GridLook::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize GridFooter::sizeHint() const {
    const QFontMetrics metrics(view_->look()->paint(GridStyleElement::Footer).font);
    // The outer 6 pixels are the 3 left above and below each cell's box. With rows of 20 and a
    // font height of 16 the result is max(20, 22) + 6 = 28.
    return QSize(100, std::max(view_->rowHeight(), metrics.height() + 6) + 6);
}

int GridFooter::viewportLeft() const {
    // Goes through global coordinates because neither widget has to be the other's ancestor.
    return mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(0, 0))).x();
}

// A scrolled column's cell can lie partly or wholly outside the viewport's span; paintEvent()
// skips or clips it. Hidden and unknown columns give an empty rectangle.
QRect GridFooter::cellRect(int column) const {
    const GridHeader* header = view_->gridHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column)) {
        return {};
    }
    const int x = viewportLeft() + header->sectionViewportPosition(column);
    return QRect(x, 0, header->sectionSize(column), height());
}

int GridFooter::columnAt(int x) const {
    const GridHeader* header = view_->gridHeader();
    // Past the last column this is already -1, the same answer the group indentation gets below.
    const int logical = header->logicalIndexAt(x - viewportLeft());
    return logical == view_->gridModel()->indentColumn() ? -1 : logical;
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const GridLook* look = view_->look();
    const GridModel* model = view_->gridModel();
    const GridPaint footer = look->paint(GridStyleElement::Footer);
    p.fillRect(rect(), footer.background);
    p.setPen(look->groupLineColor());
    p.drawLine(0, 0, width(), 0);

    const int left = viewportLeft();
    const int right = left + view_->viewport()->width();
    // Keeps cells scrolled to the left from being drawn beside the viewport's span, under the row
    // indicator. The top line is drawn before the clip is set, so it still crosses the whole
    // footer.
    p.setClipRect(QRect(left, 0, right - left, height()));
    const GridHeader* header = view_->gridHeader();
    p.setFont(footer.font);
    const QFontMetrics metrics(footer.font);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column == model->indentColumn() || header->isSectionHidden(column)) {
            continue;
        }
        const QRect cell = cellRect(column);
        if (cell.right() < left || cell.left() > right) {
            continue;
        }
        const QString text = model->footerText(column);
        if (text.isEmpty()) {
            continue;
        }
        // A sunken cell holds each summary.
        const QRect box = cell.adjusted(2, 3, -3, -3);
        p.setPen(QColor(190, 197, 207));
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRect(box);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(box.bottomLeft() + QPoint(1, 1), box.bottomRight() + QPoint(1, 1));
        // The alignment is chosen in three steps: the column's own setting wins, then what the
        // first row's cell reports, then right for numbers and left for the rest. Only the
        // horizontal part is taken from the cell, since the text is always centred vertically.
        const QVariant alignmentValue = model->rowCount() > 0
                                            ? model->index(0, column).data(Qt::TextAlignmentRole)
                                            : QVariant();
        Qt::Alignment alignment = alignmentValue.isValid() ? Qt::Alignment(alignmentValue.toInt()) &
                                                                 Qt::AlignHorizontal_Mask
                                                           : Qt::Alignment();
        if (const auto own = model->columnAlignment(column)) {
            alignment = *own;
        }
        if (!alignment) {
            alignment =
                model->columnType(column) == ColumnKeyType::Number ? Qt::AlignRight : Qt::AlignLeft;
        }
        const QRect textRect = box.adjusted(4, 0, -4, 0);
        // A narrow cell drops the summary's name before it cuts the value.
        QString shown = metrics.elidedText(text, Qt::ElideRight, textRect.width());
        // Any difference means the full text was cut, so the value alone is tried. It is elided as
        // well, in case even that is too wide.
        if (shown != text) {
            shown = metrics.elidedText(model->summaryValueText(column, model->footerSummary(column),
                                                               model->footerValue(column)),
                                       Qt::ElideRight, textRect.width());
        }
        p.setPen(footer.text);
        p.drawText(textRect, alignment | Qt::AlignVCenter, shown);
    }
}

bool GridFooter::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = columnAt(help->pos().x());
        // The tooltip gives the full text, also where the cell had to shorten it.
        const QString text = column >= 0 ? view_->gridModel()->footerText(column) : QString();
        if (text.isEmpty()) {
            // Takes away the tip of a neighbouring cell when the pointer reaches a column without
            // a summary.
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void GridFooter::contextMenuEvent(QContextMenuEvent* event) {
    const int column = columnAt(event->pos().x());
    // Nothing is emitted over the group indentation or past the last column.
    if (column >= 0) {
        Q_EMIT footerContextMenu(column, event->globalPos());
    }
}

}  // namespace tarsell
