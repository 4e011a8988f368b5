// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas under the mouse and the keyboard: picking, dragging, resizing, band heights,
// the rubber band, arrow keys, and fields dropped from the field list.
#include "reportwindows/designer/designcanvas.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace tarsell::reports {

// Turns mouse, keyboard and drop events into selection changes, document edits and signals. A left
// press picks the gesture and keeps it in drag_, moves only update the preview values, and the
// release hands the result to the document in one call. The cursor tries its cases in the same
// order as the press does: armed insertion, handle, band edge, element, empty space. The two
// orders have to stay in step, or the cursor would announce something other than what a press
// starts. Arrow keys skip the gesture and edit the document directly.
void DesignCanvas::updateCursor(QPointF pos) {
    if (armed_) {
        setCursor(Qt::CrossCursor);
        return;
    }
    const int handle = handleAt(pos);
    if (handle >= 0) {
        // Indexed by handle number, clockwise from the top left; opposite handles such as 0 and 4
        // share a shape.
        static const Qt::CursorShape shapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(shapes[handle]);
    } else if (bandEdgeAt(pos)) {
        setCursor(Qt::SplitVCursor);
    } else if (elementAt(pos)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    const QPointF pos = event->position();
    pressPos_ = pos;
    // Cleared at each press, so that a click without movement ends as a zero delta and changes
    // nothing.
    dragDeltaMm_ = {};
    QPointF mm;
    const std::optional<BandRef> band = bandAt(pos, &mm);
    if (band) {
        currentBand_ = *band;
    }
    // While armed, a press outside the bands does nothing and the insertion stays armed.
    if (armed_) {
        if (band) {
            // The kind is copied before the reset empties it. Disarming comes before the signals,
            // so their listeners already see no armed kind.
            const ElementKind kind = *armed_;
            armed_.reset();
            Q_EMIT insertFinished();
            insertAt(kind, *band, mm);
        }
        return;
    }
    // Handles go before elements because they lie on the element's border; otherwise the press
    // would start a move. For the same reason the band edge goes before an element that touches
    // it.
    if ((handle_ = handleAt(pos)) >= 0) {
        drag_ = Drag::Resize;
        return;
    }
    if (const std::optional<BandRef> edge = bandEdgeAt(pos)) {
        drag_ = Drag::Band;
        draggedBand_ = *edge;
        // Starts from the present height, so a release without movement hands back the same value.
        draggedBandHeight_ = document_.band(*edge)->heightMm;
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (const std::optional<ElementRef> hit = elementAt(pos)) {
        // Shift toggles the element in or out of the selection, on a copy, and starts no drag.
        if (shift) {
            QList<ElementRef> selection = selection_;
            if (!selection.removeOne(*hit)) {
                selection.append(*hit);
            }
            setSelection(selection);
            return;
        }
        // Pressing an element that is already selected keeps the whole selection, so a group can
        // be dragged together.
        if (!selection_.contains(*hit)) {
            setSelection({*hit});
        }
        drag_ = Drag::Move;
        return;
    }
    if (!shift) {
        setSelection({});
    }
    drag_ = Drag::Rubber;
    rubber_ = QRectF(pos, pos);
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (drag_ == Drag::None) {
        updateCursor(pos);
        return;
    }
    const double ppm = pixelsPerMm();
    // Measured from the press and not from the last move, so rounding does not add up.
    const QPointF deltaMm = (pos - pressPos_) / ppm;
    switch (drag_) {
        case Drag::Move:
        case Drag::Resize:
            // The distance is snapped, not the position: 30 pixels at 3.78 per mm is 7.94 mm,
            // which becomes 8, and an element at 3 mm ends at 11.
            dragDeltaMm_ = QPointF(snapped(deltaMm.x()), snapped(deltaMm.y()));
            break;
        case Drag::Band:
            // Here the height itself is snapped: 25 mm dragged by 6.3 gives 31.3, which becomes
            // 32. The document still holds the old height during the drag, so adding the whole
            // delta each time is right.
            draggedBandHeight_ =
                std::max(ReportDocument::kMinimumSizeMm,
                         snapped(document_.band(draggedBand_)->heightMm + deltaMm.y()));
            break;
        case Drag::Rubber:
            rubber_.setBottomRight(pos);
            break;
        case Drag::None:
            break;
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The drag is over before the document or the selection changes, so whatever reacts to them
    // finds none in progress.
    const Drag drag = std::exchange(drag_, Drag::None);
    switch (drag) {
        case Drag::Move:
            if (!dragDeltaMm_.isNull()) {
                document_.moveElements(selection_, dragDeltaMm_);
            }
            break;
        case Drag::Resize:
            if (!dragDeltaMm_.isNull() && selection_.size() == 1) {
                const ElementRef ref = selection_.first();
                const double ppm = pixelsPerMm();
                // draggedRect applies the delta only while drag_ says Resize, so the state is put
                // back for that one call.
                drag_ = Drag::Resize;
                // Undoes elementRect: taking off the band's corner and dividing by the scale gives
                // millimetres within the band.
                QRectF rect = draggedRect(ref).translated(-bandArea(ref.band).topLeft());
                drag_ = Drag::None;
                document_.setGeometry(ref, QRectF(rect.topLeft() / ppm, rect.size() / ppm));
            }
            break;
        case Drag::Band:
            document_.setBandHeight(draggedBand_, draggedBandHeight_);
            break;
        case Drag::Rubber: {
            const QRectF area = rubber_.normalized();
            // Holding Shift at the release adds to the selection; otherwise the picked elements
            // replace it. Touching the rubber band is enough, and a click without movement leaves
            // it without size, so it picks nothing.
            QList<ElementRef> picked =
                event->modifiers() & Qt::ShiftModifier ? selection_ : QList<ElementRef>{};
            for (const BandGeometry& band : layout_) {
                for (int i = 0; i < document_.band(band.ref)->elements.size(); ++i) {
                    const ElementRef ref{band.ref, i};
                    if (area.intersects(elementRect(ref)) && !picked.contains(ref)) {
                        picked.append(ref);
                    }
                }
            }
            setSelection(picked);
            break;
        }
        case Drag::None:
            break;
    }
    dragDeltaMm_ = {};
    update();
}

// The second press of a double click arrives here instead of in mousePressEvent, so it starts no
// drag.
void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (const std::optional<ElementRef> hit = elementAt(pos)) {
        setSelection({*hit});
        Q_EMIT editElementRequested(*hit);
        return;
    }
    for (const BandGeometry& band : layout_) {
        if (band.caption.contains(pos)) {
            Q_EMIT editBandRequested(band.ref);
            return;
        }
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    QPointF step;
    switch (event->key()) {
        case Qt::Key_Left:
            step = {-1, 0};
            break;
        case Qt::Key_Right:
            step = {1, 0};
            break;
        case Qt::Key_Up:
            step = {0, -1};
            break;
        case Qt::Key_Down:
            step = {0, 1};
            break;
        case Qt::Key_Escape:
            if (armed_) {
                armed_.reset();
                Q_EMIT insertFinished();
                setCursor(Qt::ArrowCursor);
                return;
            }
            // With nothing armed, Escape goes on to the base class, so a parent widget can still
            // react to it.
            QWidget::keyPressEvent(event);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (selection_.isEmpty()) {
        return;
    }
    // One millimetre a press; with the grid's snap, one grid step.
    step *= snap_ ? gridMm_ : 1.0;
    // The step becomes a change of size: with a 2 mm grid, Shift+Right adds 2 mm of width and
    // Shift+Up takes 2 mm of height.
    if (event->modifiers() & Qt::ShiftModifier) {
        document_.resizeElements(selection_, QSizeF(step.x(), step.y()));
    } else {
        document_.moveElements(selection_, step);
    }
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // If the enter event is not accepted, Qt sends no moves or drop for that drag, so the later
    // handlers need not check the format again.
    if (event->mimeData()->hasFormat(QStringLiteral("application/x-tarsell-field"))) {
        event->acceptProposedAction();
    }
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (bandAt(event->position())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    QPointF mm;
    const std::optional<BandRef> band = bandAt(event->position(), &mm);
    const QString field =
        QString::fromUtf8(event->mimeData()->data(QStringLiteral("application/x-tarsell-field")));
    if (!band || field.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Set before the signal, so a listener that asks for the current band gets the one dropped on.
    // The canvas itself inserts nothing here.
    currentBand_ = *band;
    Q_EMIT fieldDropped(field, *band, QPointF(snapped(mm.x()), snapped(mm.y())));
}

}  // namespace tarsell::reports
