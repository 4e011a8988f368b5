// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/groupbybox.h"

#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmime.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarsell {

namespace {

// Shows the grouped columns as a staircase of buttons and turns mouse and drag events into
// signals; it reads the model but leaves changes to whoever receives those signals. buttonRect is
// the one source of geometry, shared by painting, hit testing and drop placement, so what is drawn
// and what is hit stay in step. A left press is remembered in pressed_ and then ends either as a
// drag, once the pointer has moved far enough, or as a click on release. dropMarker_ lives only
// while a column drag hovers over the box, and a leave or a drop clears it.
constexpr int kMargin = 8;
constexpr int kGap = 10;
const QColor kAccent(255, 214, 92);

}  // namespace

GroupByBox::GroupByBox(GridModel* model, GridLook* look, QWidget* parent)
    : QWidget(parent), model_(model), look_(look) {
    setObjectName(QStringLiteral("groupByBox"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The number of groups sets the height, so the layout has to ask for sizeHint again; a change
    // of sorting only turns an arrow and needs no more than a repaint.
    connect(model, &GridModel::groupingChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(model, &GridModel::sortingChanged, this, [this] { update(); });
    connect(look, &GridLook::changed, this, [this] {
        updateGeometry();
        update();
    });
}

// The text height plus 8, but at least 23: a font 13 pixels high gives 23, one 20 pixels high
// gives 28.
int GroupByBox::buttonHeight() const {
    const QFontMetrics metrics(look_->paint(GridStyleElement::Header).font);
    return std::max(23, metrics.height() + 8);
}

// Each further group adds half a button. With buttons 23 high, three groups need 16 + 2 * 11 + 23
// = 61. No group and one group both give 39, so the first column dropped does not move the grid.
QSize GroupByBox::sizeHint() const {
    const int groups = static_cast<int>(model_->groupColumns().size());
    const int h = buttonHeight();
    if (groups == 0) {
        return QSize(200, h + 2 * kMargin);
    }
    return QSize(200, 2 * kMargin + (groups - 1) * (h / 2) + h);
}

// Adds up the widths of the buttons before this one, so a changed caption moves those after it.
// With captions 50 and 40 wide, the first button starts at x 8 and is 84 wide, and the second
// starts at 8 + 84 + 10 = 102, half a button lower. An index out of range gives an empty
// rectangle, which contains no point.
QRect GroupByBox::buttonRect(int groupIndex) const {
    const QList<int>& groups = model_->groupColumns();
    if (groupIndex < 0 || groupIndex >= groups.size()) {
        return {};
    }
    const QFontMetrics metrics(look_->paint(GridStyleElement::Header).font);
    const int h = buttonHeight();
    int x = kMargin;
    for (int i = 0; i < groupIndex; ++i) {
        x += metrics.horizontalAdvance(model_->columnCaption(groups[i])) + 34 + kGap;
    }
    const int width = metrics.horizontalAdvance(model_->columnCaption(groups[groupIndex])) + 34;
    return QRect(x, kMargin + groupIndex * (h / 2), width, h);
}

// Takes a rectangle instead of a group index so that mouseMoveEvent can paint the same button at
// the origin of the drag picture.
void GroupByBox::paintButton(QPainter& p, const QRect& rect, int column) const {
    const GridPaint look = look_->paint(GridStyleElement::Header);
    if (look.styled) {
        p.fillRect(rect, look.background);
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor(252, 253, 254));
        gradient.setColorAt(1, QColor(229, 233, 239));
        p.fillRect(rect, gradient);
    }
    p.setPen(QColor(92, 102, 118));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel past the width and height of its rectangle, so it is
    // shrunk to stay inside the button.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.setFont(look.font);
    p.setPen(look.text);
    p.drawText(rect.adjusted(7, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
               model_->columnCaption(column));
    // A column without a sort order is shown as ascending.
    const auto order = model_->sortOrder(column).value_or(Qt::AscendingOrder);
    // The arrow sits within the 20 pixels that the caption leaves free at the right.
    const QPointF c(rect.right() - 11, rect.center().y() + 0.5);
    QPainterPath arrow;
    if (order == Qt::AscendingOrder) {
        arrow.moveTo(c.x() - 4, c.y() + 2);
        arrow.lineTo(c.x() + 4, c.y() + 2);
        arrow.lineTo(c.x(), c.y() - 2.5);
    } else {
        arrow.moveTo(c.x() - 4, c.y() - 2);
        arrow.lineTo(c.x() + 4, c.y() - 2);
        arrow.lineTo(c.x(), c.y() + 2.5);
    }
    arrow.closeSubpath();
    // Keeps antialiasing to the arrow, so that the straight lines paintEvent draws next stay
    // sharp.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, look.text);
    p.restore();
}

void GroupByBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const GridPaint look = look_->paint(GridStyleElement::GroupByBox);
    p.fillRect(rect(), look.background);
    const QList<int>& groups = model_->groupColumns();
    if (groups.isEmpty()) {
        p.setFont(look.font);
        p.setPen(look.text);
        p.drawText(rect().adjusted(kMargin + 2, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   GridTexts::GroupByBoxHint);
    } else {
        for (int i = 0; i < groups.size(); ++i) {
            const QRect button = buttonRect(i);
            if (i + 1 < groups.size()) {
                // The line that joins a group to the one nested in it.
                const QRect next = buttonRect(i + 1);
                p.setPen(look.text);
                // An elbow that leaves the button 6 pixels inside its right edge and meets the
                // next one at its left edge, at mid height.
                const int x = button.right() - 6;
                p.drawLine(x, button.bottom() + 1, x, next.center().y());
                p.drawLine(x, next.center().y(), next.left() - 1, next.center().y());
            }
            paintButton(p, button, groups[i]);
        }
    }
    // The marker stands in the gap before the button at that index, or after the last button when
    // the index equals the count. In an empty box it falls at x = 8 - 5 = 3.
    if (dropMarker_ >= 0) {
        int x = kMargin - kGap / 2;
        if (dropMarker_ < groups.size()) {
            x = buttonRect(dropMarker_).left() - kGap / 2;
        } else if (!groups.isEmpty()) {
            x = buttonRect(static_cast<int>(groups.size()) - 1).right() + kGap / 2;
        }
        p.setPen(QPen(kAccent, 2));
        p.drawLine(x, 3, x, height() - 3);
    }
    p.setPen(look_->groupLineColor());
    p.drawLine(0, height() - 1, width(), height() - 1);
}

int GroupByBox::buttonAt(const QPoint& pos) const {
    for (int i = 0; i < model_->groupColumns().size(); ++i) {
        if (buttonRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

// Only x counts, and the middle of a button is the turning point: for a button from 8 to 91, x 48
// drops before it and x 60 after it. Past the last middle, or with no groups, the result is the
// count.
int GroupByBox::dropIndex(const QPoint& pos) const {
    const int count = static_cast<int>(model_->groupColumns().size());
    for (int i = 0; i < count; ++i) {
        if (pos.x() < buttonRect(i).center().x()) {
            return i;
        }
    }
    return count;
}

void GroupByBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = buttonAt(event->position().toPoint());
        pressPos_ = event->position().toPoint();
    }
}

void GroupByBox::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressPos_).manhattanLength() <
            QApplication::startDragDistance()) {
        return;
    }
    // The grouping may have changed since the press, so a stale index yields -1 and no drag
    // starts.
    const int column = model_->groupColumns().value(pressed_, -1);
    const QRect button = buttonRect(pressed_);
    // Cleared before exec, which runs its own event loop, so that the same press cannot also end
    // as a click. The column and rectangle above are read first because they need the index.
    pressed_ = -1;
    if (column < 0) {
        return;
    }
    auto* drag = new QDrag(this);
    // release gives up the mime data because QDrag takes ownership of it.
    drag->setMimeData(MakeColumnDrag(dragOwner_, column, ColumnDragOrigin::GroupByBox).release());
    // Sized in device pixels but painted in logical ones: at a ratio of 2, a button of 84 by 23
    // gets a pixmap of 168 by 46.
    QPixmap pixmap(button.size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        paintButton(p, QRect(QPoint(0, 0), button.size()), column);
    }
    drag->setPixmap(pixmap);
    // The picture hangs from the pointer at the spot where the button was grabbed.
    drag->setHotSpot(pressPos_ - button.topLeft());
    // A group column dragged out of the box and dropped nowhere stops grouping.
    if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) {
        Q_EMIT columnDraggedAway(column);
    }
}

// A click counts only when the left button is released over the group it was pressed on; any
// release then forgets the press.
void GroupByBox::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ >= 0 && event->button() == Qt::LeftButton &&
        buttonAt(event->position().toPoint()) == pressed_) {
        const int column = model_->groupColumns().value(pressed_, -1);
        if (column >= 0) {
            Q_EMIT groupOrderToggled(column);
        }
    }
    pressed_ = -1;
}

void GroupByBox::contextMenuEvent(QContextMenuEvent* event) {
    const int index = buttonAt(event->pos());
    // A click beside the buttons reports column -1, so the receiver can still offer a menu for the
    // box itself.
    Q_EMIT groupByBoxContextMenu(index < 0 ? -1 : model_->groupColumns().value(index, -1),
                                 event->globalPos());
}

void GroupByBox::dragEnterEvent(QDragEnterEvent* event) {
    if (ReadColumnDrag(event->mimeData(), dragOwner_)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void GroupByBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!ReadColumnDrag(event->mimeData(), dragOwner_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropMarker_ = dropIndex(event->position().toPoint());
    update();
}

void GroupByBox::dragLeaveEvent(QDragLeaveEvent*) {
    dropMarker_ = -1;
    update();
}

void GroupByBox::dropEvent(QDropEvent* event) {
    // Cleared before the data is checked, so the marker goes away even when the drop is refused.
    dropMarker_ = -1;
    update();
    const auto drag = ReadColumnDrag(event->mimeData(), dragOwner_);
    if (!drag) {
        event->ignore();
        return;
    }
    // Accepting also tells a drag started in this box that it was taken, so mouseMoveEvent does
    // not report the column as dragged away. The index sent counts the dragged column itself when
    // it is already grouped: the first of three dropped past the last gives 3.
    event->acceptProposedAction();
    Q_EMIT columnDropped(drag->column, dropIndex(event->position().toPoint()),
                         static_cast<int>(drag->origin));
}

}  // namespace tarsell
