// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridheader.h"

#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmime.h"
#include "widgets/grid/gridmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tarsell {

namespace {

// Paints column captions with sort arrows, sort positions and filter buttons, and turns mouse
// input into signals: a click asks for sorting or the filter drop-down, a drag carries the column
// away, a drop asks for a new place. The sorting, filtering and moving are left to the receivers,
// and painting reads the sort and filter state back from the model. Press, move and release share
// pressed_ and pressPos_, while resizing stays with QHeaderView. The vertical GridIndicator beside
// the rows only paints, marking the focused row.
constexpr int kMinimumHeaderHeight = 25;
constexpr int kFilterButtonWidth = 14;
const QColor kHeaderBorder(198, 204, 213);
const QColor kAccent(41, 105, 189);

// The y axis points down, so the ascending arrow has its tip at the smaller y. The painter is
// saved around the drawing so antialiasing does not leak into the caller's lines.
void drawSortArrow(QPainter* p, const QRect& box, Qt::SortOrder order, const QColor& color) {
    const QPointF c = QRectF(box).center();
    QPainterPath path;
    if (order == Qt::AscendingOrder) {
        path.moveTo(c.x() - 4, c.y() + 2);
        path.lineTo(c.x() + 4, c.y() + 2);
        path.lineTo(c.x(), c.y() - 2.5);
    } else {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x() + 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2.5);
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, color);
    p->restore();
}

}  // namespace

GridHeader::GridHeader(GridModel* model, GridLook* look, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model), look_(look) {
    // Clicks, moves and the sort mark are handled in this class, so the base class's own versions
    // are switched off to keep them from acting twice.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // Without tracking, moves arrive only while a button is held and hovered_ would not follow the
    // pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(16);
}

// The height follows the header font alone, so the view's size hint does not measure the
// captions of every section (Qt samples two hundred of them on each change of the columns).
QSize GridHeader::sizeHint() const {
    const QFontMetrics metrics(look_->paint(GridStyleElement::Header).font);
    // A font height of 14 gives 24 and is raised to 25; a height of 20 gives 30.
    return QSize(length(), std::max(kMinimumHeaderHeight, metrics.height() + 10));
}

int GridHeader::indentColumn() const {
    return model_->indentColumn();
}

bool GridHeader::filterButtonShown(int column) const {
    // hovered_ is -1 when no column is under the pointer, so without this test column -1 would
    // count as hovered.
    if (column < 0 || column == indentColumn()) {
        return false;
    }
    return column == hovered_ || model_->filter().forColumn(column) != nullptr;
}

// The clickable area, in viewport coordinates. paintSection() works out the drawn button from its
// own rectangle, because it also paints into a drag pixmap at the origin, so a change of size or
// margin belongs in both places.
QRect GridHeader::filterButtonRect(int column) const {
    if (column < 0 || isSectionHidden(column)) {
        return {};
    }
    const int left = sectionViewportPosition(column);
    const int width = sectionSize(column);
    return QRect(left + width - kFilterButtonWidth - 3, (height() - 16) / 2, kFilterButtonWidth,
                 16);
}

void GridHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
    if (!rect.isValid()) {
        return;
    }
    p->save();
    const GridPaint look = look_->paint(GridStyleElement::Header);
    const bool hot = logical == hovered_ && logical != indentColumn();
    // A styled look has one flat background, so there hovering shows only in the filter button.
    if (look.styled) {
        p->fillRect(rect, look.background);
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, hot ? QColor(252, 253, 255) : QColor(250, 251, 253));
        gradient.setColorAt(1, hot ? QColor(222, 232, 246) : QColor(232, 235, 240));
        p->fillRect(rect, gradient);
    }
    // A translucent shade darkens either kind of background without needing a pressed colour for
    // each.
    if (logical == pressed_) {
        p->fillRect(rect, QColor(0, 0, 0, 28));
    }
    p->setPen(kHeaderBorder);
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logical == indentColumn()) {
        p->restore();
        return;
    }

    // The right edge still free; each mark takes its space from it and the caption gets the rest.
    // For a section from 0 to 99 it starts at 95, a filter button leaves 80, the sort arrow 69 and
    // the sort number 60, so the caption is 54 wide from x = 6.
    int right = rect.right() - 4;
    if (filterButtonShown(logical)) {
        const bool filtered = model_->filter().forColumn(logical) != nullptr;
        const QRect button(rect.right() - kFilterButtonWidth - 3, rect.center().y() - 7,
                           kFilterButtonWidth, 15);
        p->setRenderHint(QPainter::Antialiasing);
        // The frame appears only under the pointer; a filtered column elsewhere shows its bare
        // funnel.
        if (logical == hovered_) {
            p->setPen(kHeaderBorder);
            p->setBrush(QColor(255, 255, 255, 200));
            p->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
        const QPointF c = QRectF(button).center();
        QPainterPath arrow;
        if (filtered) {
            // A funnel: this column filters the rows.
            arrow.moveTo(c.x() - 4.5, c.y() - 4);
            arrow.lineTo(c.x() + 4.5, c.y() - 4);
            arrow.lineTo(c.x() + 1, c.y() + 0.5);
            arrow.lineTo(c.x() + 1, c.y() + 4.5);
            arrow.lineTo(c.x() - 1, c.y() + 3.5);
            arrow.lineTo(c.x() - 1, c.y() + 0.5);
        } else {
            arrow.moveTo(c.x() - 3.5, c.y() - 1.5);
            arrow.lineTo(c.x() + 3.5, c.y() - 1.5);
            arrow.lineTo(c.x(), c.y() + 2.5);
        }
        arrow.closeSubpath();
        // The accent colour is used only with the default look; a styled header keeps to its own
        // text colour.
        p->fillPath(arrow, filtered && !look.styled ? kAccent : look.text);
        p->setRenderHint(QPainter::Antialiasing, false);
        right = button.left() - 2;
    }
    if (const auto order = model_->sortOrder(logical)) {
        const QRect box(right - 9, rect.top(), 10, rect.height());
        drawSortArrow(p, box, *order, look.text);
        right = box.left() - 2;
        const int index = model_->sortIndex(logical);
        // With a single sort key the arrow says enough; the number, counted from 1, appears only
        // when several keys need an order.
        if (index >= 0 && model_->sortKeys().size() > 1) {
            QFont small = look.font;
            // Three quarters of the caption's size but at least 6 points: 10 gives 7.5 and 7 gives
            // 6. A font set in pixels reports -1 and so also ends up at 6.
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
            p->setFont(small);
            p->setPen(look.text);
            const QRect number(right - 8, rect.top(), 9, rect.height());
            p->drawText(number, Qt::AlignCenter, QString::number(index + 1));
            right = number.left() - 1;
        }
    }
    const QString caption = model_->headerData(logical, Qt::Horizontal).toString();
    // In a very narrow section the marks can use up more than the width, so the caption's width
    // stops at 0.
    const QRect textRect(rect.left() + 6, rect.top(), std::max(0, right - rect.left() - 6),
                         rect.height());
    p->setFont(look.font);
    p->setPen(look.text);
    const QFontMetrics metrics(look.font);
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(caption, Qt::ElideRight, textRect.width()));
    p->restore();
}

void GridHeader::paintEvent(QPaintEvent* event) {
    {
        // The part right of the last column looks like an empty header.
        QPainter p(viewport());
        const GridPaint look = look_->paint(GridStyleElement::Header);
        // Where the last column ends in the viewport: a length of 500 scrolled by 120 ends at 380,
        // and a viewport 600 wide has the rest filled from there.
        const int end = length() - offset();
        if (end < width()) {
            const QRect rest(end, 0, width() - end, height());
            if (look.styled) {
                p.fillRect(rest, look.background);
            } else {
                QLinearGradient gradient(rest.topLeft(), rest.bottomLeft());
                gradient.setColorAt(0, QColor(250, 251, 253));
                gradient.setColorAt(1, QColor(232, 235, 240));
                p.fillRect(rest, gradient);
            }
            p.setPen(kHeaderBorder);
            p.drawLine(rest.bottomLeft(), rest.bottomRight());
        }
    }
    // QHeaderView opens its own painter on the viewport, and a widget takes only one at a time, so
    // the one above is closed by its block first. The drop marker comes afterwards, or the
    // sections would cover it.
    QHeaderView::paintEvent(event);
    if (dropMarkerX_ >= 0) {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kAccent, 2));
        p.drawLine(dropMarkerX_, 0, dropMarkerX_, height());
        QPainterPath top;
        top.moveTo(dropMarkerX_ - 5, 0);
        top.lineTo(dropMarkerX_ + 5, 0);
        top.lineTo(dropMarkerX_, 6);
        top.closeSubpath();
        QPainterPath bottom;
        bottom.moveTo(dropMarkerX_ - 5, height());
        bottom.lineTo(dropMarkerX_ + 5, height());
        bottom.lineTo(dropMarkerX_, height() - 6);
        bottom.closeSubpath();
        p.fillPath(top, kAccent);
        p.fillPath(bottom, kAccent);
    }
}

// Tells whether a press belongs to resizing. The right edge resizes the section itself, the left
// edge the nearest visible one before it. With a margin of 4 and a section from 100 to 180, x from
// 176 up is the right edge and x up to 104 the left. An edge whose section is not Interactive
// counts as ordinary header, so pressing there still sorts.
bool GridHeader::onHandle(const QPoint& pos) const {
    const int logical = logicalIndexAt(pos);
    if (logical < 0) {
        return false;
    }
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(logical);
    const int right = left + sectionSize(logical);
    if (pos.x() >= right - margin) {
        return sectionResizeMode(logical) == Interactive;
    }
    if (pos.x() <= left + margin) {
        const int visual = visualIndex(logical);
        // Hidden sections take no room, so the edge belongs to the first visible one further left;
        // if there is none, it is no handle.
        for (int v = visual - 1; v >= 0; --v) {
            const int before = logicalIndex(v);
            if (!isSectionHidden(before)) {
                return sectionResizeMode(before) == Interactive;
            }
        }
    }
    return false;
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    // Resizing and the other buttons go to the base class. Other presses stop here, so it does not
    // see them.
    if (event->button() != Qt::LeftButton || onHandle(event->position().toPoint())) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    if (logical < 0 || logical == indentColumn()) {
        return;
    }
    // Tested before pressed_ is set, so the release after a click on the filter button does not
    // sort the column as well.
    if (filterButtonShown(logical) && filterButtonRect(logical).contains(pos)) {
        Q_EMIT filterButtonClicked(logical);
        return;
    }
    // Sorting waits for the release, because the press may still become a drag.
    pressed_ = logical;
    pressPos_ = pos;
    viewport()->update();
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        if ((pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            const int column = pressed_;
            // Cleared before the drag starts: exec() does not return until the drop, and the
            // release may not reach this header. It also keeps the pressed shade out of the drag's
            // picture.
            pressed_ = -1;
            viewport()->update();
            startColumnDrag(column);
        }
        return;
    }
    // While a button is held, as in resizing, no column counts as hovered and no filter button
    // pops up along the way.
    const int logical = event->buttons() == Qt::NoButton ? logicalIndexAt(pos) : -1;
    if (logical != hovered_) {
        hovered_ = logical;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ >= 0 && event->button() == Qt::LeftButton) {
        const int column = pressed_;
        pressed_ = -1;
        viewport()->update();
        // Letting go over another column cancels the click.
        if (logicalIndexAt(event->position().toPoint()) == column) {
            Q_EMIT sortClicked(column, event->modifiers());
        }
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::leaveEvent(QEvent* event) {
    // Otherwise the last column would keep its filter button after the pointer has left.
    hovered_ = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent* event) {
    const int logical = logicalIndexAt(event->pos());
    if (logical == indentColumn()) {
        return;
    }
    // Right of the last column logicalIndexAt() gives -1, so receivers must be ready for a
    // negative column.
    Q_EMIT headerContextMenu(logical, event->globalPos());
}

void GridHeader::startColumnDrag(int column) {
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, hence the release().
    drag->setMimeData(MakeColumnDrag(dragOwner_, column, ColumnDragOrigin::Header).release());
    const QRect section(0, 0, sectionSize(column), height());
    // Sized in device pixels but painted in logical ones: a section of 80 by 25 at a ratio of 2
    // needs a pixmap of 160 by 50.
    QPixmap pixmap(section.size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        paintSection(&p, section, column);
    }
    drag->setPixmap(pixmap);
    // Holds the picture at the point where it was pressed: a press at 130 in a section starting at
    // 100 gives 30.
    drag->setHotSpot(
        QPoint(std::min(pressPos_.x() - sectionViewportPosition(column), section.width() - 1),
               pressPos_.y()));
    drag->exec(Qt::MoveAction);
}

// Gives the visual position to insert before, from 0 to count(). Past the middle of a section the
// next position is meant: in a section from 100 to 180, x = 140 stays before it and 141 goes
// after. Beyond the last section the result is count().
int GridHeader::dropVisualIndex(const QPoint& pos) const {
    int visual = visualIndexAt(pos.x());
    if (visual < 0) {
        visual = pos.x() < 0 ? 0 : count();
    } else {
        const int logical = logicalIndex(visual);
        if (pos.x() > sectionViewportPosition(logical) + sectionSize(logical) / 2) {
            ++visual;
        }
    }
    // Nothing goes before the group indentation.
    if (visualIndex(indentColumn()) == 0) {
        visual = std::max(visual, 1);
    }
    return visual;
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event) {
    if (ReadColumnDrag(event->mimeData(), dragOwner_)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event) {
    if (!ReadColumnDrag(event->mimeData(), dragOwner_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int visual = dropVisualIndex(event->position().toPoint());
    // The marker stands at the left edge of the first visible section at or after the drop
    // position; if none follows, it stays at the end of the last column.
    int x = length() - offset();
    for (int v = visual; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (!isSectionHidden(logical)) {
            x = sectionViewportPosition(logical);
            break;
        }
    }
    // Keeps the marker visible at the edges: in a header 300 wide, 0 becomes 1 and 420 becomes
    // 298. The inner max() keeps the bounds in order when the header is hardly wider than the
    // line.
    dropMarkerX_ = std::clamp(x, 1, std::max(1, width() - 2));
    viewport()->update();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent* event) {
    dropMarkerX_ = -1;
    viewport()->update();
    QHeaderView::dragLeaveEvent(event);
}

void GridHeader::dropEvent(QDropEvent* event) {
    // Cleared before the data is read, so the marker disappears even when the drop is refused.
    dropMarkerX_ = -1;
    viewport()->update();
    const auto drag = ReadColumnDrag(event->mimeData(), dragOwner_);
    if (!drag) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The position is counted with the columns as they stand, the dragged one still in its old
    // place: dropping visual column 1 behind column 3 gives 4.
    Q_EMIT columnDropped(drag->column, dropVisualIndex(event->position().toPoint()),
                         static_cast<int>(drag->origin));
}

GridIndicator::GridIndicator(GridLook* look, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), look_(look) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

// A fixed width: measuring row captions (Qt samples two hundred rows) would be wasted on a
// column that shows only the focused row's arrow.
QSize GridIndicator::sizeHint() const {
    return QSize(14, defaultSectionSize());
}

void GridIndicator::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), look_->paint(GridStyleElement::Indicator).background);
    }
    // The fill above covers the space below the last row, and its painter is closed before the
    // base class opens one. The border is drawn last because each section fills its whole
    // rectangle.
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    p.setPen(kHeaderBorder);
    p.drawLine(width() - 1, 0, width() - 1, height());
}

void GridIndicator::paintSection(QPainter* p, const QRect& rect, int logical) const {
    const GridPaint look = look_->paint(GridStyleElement::Indicator);
    p->fillRect(rect, look.background);
    p->setPen(QColor(222, 226, 232));
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    // The focus is read from the parent view at paint time, so the arrow moves only when the
    // sections are repainted. Without an item view as parent, or without a current index, no arrow
    // is drawn.
    const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
    if (view && view->currentIndex().isValid() && view->currentIndex().row() == logical) {
        // The focused row's arrow.
        const QPointF c = QRectF(rect).center();
        QPainterPath arrow;
        arrow.moveTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() + 2.5, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 4);
        arrow.closeSubpath();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillPath(arrow, look.text);
        p->restore();
    }
}

}  // namespace tarsell
