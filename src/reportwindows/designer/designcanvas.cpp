// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/designcanvas.h"

#include "reports/engine/elementborders.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

namespace tarsell::reports {

namespace {

// Draws the report page as a stack of bands and answers where things lie on it, for painting and
// for the mouse alike. relayout turns the document's millimetres into pixel rectangles in layout_;
// bandArea, the hit tests and paintEvent read them, so it has to run after each change of zoom or
// document. The document's changed signal does that, after the selection has dropped elements that
// are gone. Element rectangles are not cached: elementRect works them out from the document and
// the band's area at each call. A drag leaves the document alone until release, and draggedRect
// supplies the preview meanwhile.
constexpr double kRulerPx = 22;
constexpr double kGapPx = 14;
constexpr double kCaptionPx = 17;
constexpr double kHandlePx = 6;
constexpr double kEdgeGripPx = 4;
// A point is 1/72 inch, so a 12 pt font measures 12 * 25.4 / 72 = 4.23 mm, which then scales with
// the zoom like any other length.
constexpr double kPointInMm = 25.4 / 72.0;

const QColor kDesk(0xd4, 0xd8, 0xde);
const QColor kCaption(0xe8, 0xec, 0xf2);
const QColor kCaptionText(0x33, 0x44, 0x66);
const QColor kSelection(0x1e, 0x64, 0xc8);

QString systemValueText(SystemValue value) {
    switch (value) {
        case SystemValue::PageNumber:
            return QStringLiteral("Página");
        case SystemValue::PageCount:
            return QStringLiteral("Total de páginas");
        case SystemValue::PageOfPages:
            return QStringLiteral("Página N de M");
        case SystemValue::Date:
            return QStringLiteral("Fecha");
        case SystemValue::Time:
            return QStringLiteral("Hora");
    }
    return {};
}

}  // namespace

DesignCanvas::DesignCanvas(ReportDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("lienzo"));
    // Focus by click and by Tab; without it the arrow keys and Escape would not arrive here.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // change while hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, kDesk);
    setPalette(look);
    // Passing this as the context ends the connection when the canvas is destroyed, which the
    // captured this relies on. Listeners of selectionChanged run last, once the selection and the
    // layout both match the document again.
    connect(&document_, &ReportDocument::changed, this, [this] {
        // Selected elements that no longer exist leave the selection.
        QList<ElementRef> kept;
        for (const ElementRef& ref : selection_) {
            if (document_.element(ref)) {
                kept.append(ref);
            }
        }
        // Once it is reset, currentBand() falls back to the detail band or the first one.
        if (currentBand_ && !document_.band(*currentBand_)) {
            currentBand_.reset();
        }
        const bool lost = kept.size() != selection_.size();
        selection_ = kept;
        relayout();
        if (lost) {
            Q_EMIT selectionChanged();
        }
    });
    relayout();
}

double DesignCanvas::pixelsPerMm() const {
    // At 96 dpi and zoom 1 this gives 96 / 25.4 = 3.78 pixels per millimetre, so a sheet 210 mm
    // wide takes about 794 pixels. Callers divide by the result, so it has to stay above zero.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    return zoom_ * dpi / 25.4;
}

QPointF DesignCanvas::sheetOrigin() const {
    // 22 + 14 = 36 pixels on both axes at any zoom, since the ruler and the gap do not scale.
    return {kRulerPx + kGapPx, kRulerPx + kGapPx};
}

void DesignCanvas::setZoom(double zoom) {
    // Keeps the scale positive and bounded: a request for 10 becomes 4, and 0 becomes 0.25.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    relayout();
}

void DesignCanvas::setGridVisible(bool visible) {
    gridVisible_ = visible;
    update();
}

// Keeps the given order but drops duplicates and elements the document does not have. selection_
// is cleared before the argument is read, so callers must pass a list of their own, not the one
// selection() refers to. The signal goes out even if the result equals the old selection.
void DesignCanvas::setSelection(const QList<ElementRef>& selection) {
    selection_.clear();
    for (const ElementRef& ref : selection) {
        if (document_.element(ref) && !selection_.contains(ref)) {
            selection_.append(ref);
        }
    }
    // An empty selection leaves the current band as it was, so a click on the bare part of a band
    // still marks it as the target for paste.
    if (!selection_.isEmpty()) {
        currentBand_ = selection_.last().band;
    }
    update();
    Q_EMIT selectionChanged();
}

void DesignCanvas::selectAll() {
    QList<ElementRef> all;
    for (const BandRef& band : document_.bands()) {
        for (int i = 0; i < document_.band(band)->elements.size(); ++i) {
            all.append({band, i});
        }
    }
    setSelection(all);
}

// The stored band counts only while the document still has it. With no bands at all the answer is
// still the detail band, so the result may name a band that does not exist.
BandRef DesignCanvas::currentBand() const {
    if (currentBand_ && document_.band(*currentBand_)) {
        return *currentBand_;
    }
    const QList<BandRef> bands = document_.bands();
    const BandRef detail{BandSlot::Detail};
    if (bands.contains(detail) || bands.isEmpty()) {
        return detail;
    }
    return bands.first();
}

// Stacks caption and area for each band downwards from the top margin. With 4 pixels per mm, a 10
// mm top margin and a first band of 20 mm, the caption starts at 36 + 40 = 76, the area runs from
// 93 to 173, and the next caption starts at 173. Captions keep 17 pixels at any zoom.
void DesignCanvas::relayout() {
    layout_.clear();
    const double ppm = pixelsPerMm();
    const QRectF content = document_.report().page.contentRectMm();
    const QPointF origin = sheetOrigin();
    const double left = origin.x() + content.left() * ppm;
    double y = origin.y() + content.top() * ppm;
    for (const BandRef& ref : document_.bands()) {
        const double height = document_.band(ref)->heightMm * ppm;
        BandGeometry geometry{ref, QRectF(left, y, content.width() * ppm, kCaptionPx), {}};
        y += kCaptionPx;
        geometry.area = QRectF(left, y, content.width() * ppm, height);
        y += height;
        layout_.append(geometry);
    }
    updateGeometry();
    // sizeHint reads the last entry of layout_, so it can be asked only after the loop above has
    // filled it.
    const QSize hint = sizeHint();
    setMinimumSize(hint);
    // This resize only ever grows the widget; after zooming out it keeps its current size here.
    resize(std::max(width(), hint.width()), std::max(height(), hint.height()));
    update();
}

QSize DesignCanvas::sizeHint() const {
    const double ppm = pixelsPerMm();
    const QSizeF sheet = document_.report().page.sheetSizeMm() * ppm;
    // The captions take room that the printed page does not have, and the bands may add up to more
    // than the paper. The height is therefore the larger of the sheet and the last band plus the
    // bottom margin.
    double bottom = sheetOrigin().y() + sheet.height();
    if (!layout_.isEmpty()) {
        bottom = std::max(bottom, layout_.last().area.bottom() +
                                      document_.report().page.marginsMm.bottom() * ppm);
    }
    return QSize(static_cast<int>(sheetOrigin().x() + sheet.width() + kGapPx),
                 static_cast<int>(bottom + kGapPx));
}

// A band missing from the layout gives an empty rectangle at 0,0, not an error.
QRectF DesignCanvas::bandArea(const BandRef& band) const {
    for (const BandGeometry& geometry : layout_) {
        if (geometry.ref == band) {
            return geometry.area;
        }
    }
    return {};
}

// Element geometry is relative to the top left corner of its band's area, below the caption. With
// the area at 76,93 and 4 pixels per mm, an element at 10,5 mm is drawn at 116,113. An unknown
// element gives an empty rectangle.
QRectF DesignCanvas::elementRect(const ElementRef& ref) const {
    const ReportElement* element = document_.element(ref);
    if (!element) {
        return {};
    }
    const double ppm = pixelsPerMm();
    const QRectF& g = element->geometryMm;
    const QPointF topLeft = bandArea(ref.band).topLeft();
    return {topLeft.x() + g.x() * ppm, topLeft.y() + g.y() * ppm, g.width() * ppm,
            g.height() * ppm};
}

// Only the height of the point decides, so one over the side margins or the left ruler still finds
// its band, and the x in millimetres may be negative or past the width. The caption belongs to the
// band too: a point on it would give a negative y, which is raised to 0.
std::optional<BandRef> DesignCanvas::bandAt(QPointF pos, QPointF* mm) const {
    for (const BandGeometry& geometry : layout_) {
        const QRectF whole = geometry.caption.united(geometry.area);
        // The extra pixel includes the lower edge itself. The next caption starts at that same
        // height, and there the upper band wins because it is tried first.
        if (pos.y() >= whole.top() && pos.y() < whole.bottom() + 1) {
            if (mm) {
                const double ppm = pixelsPerMm();
                *mm = QPointF((pos.x() - geometry.area.left()) / ppm,
                              std::max(0.0, (pos.y() - geometry.area.top()) / ppm));
            }
            return geometry.ref;
        }
    }
    return std::nullopt;
}

// Rounds to the nearest grid multiple, halves away from zero: with a 2 mm grid, 2.9 gives 2, 3
// gives 4 and -3 gives -4. It serves for positions as well as for distances.
double DesignCanvas::snapped(double mm) const {
    return snap_ ? std::round(mm / gridMm_) * gridMm_ : mm;
}

std::optional<ElementRef> DesignCanvas::elementAt(QPointF pos) const {
    // The topmost first: the one drawn last.
    for (auto band = layout_.crbegin(); band != layout_.crend(); ++band) {
        // Elements are tried only in a band whose area, widened by 2 pixels, holds the point, so a
        // part that hangs further out of its band cannot be picked there.
        if (!band->area.adjusted(-2, -2, 2, 2).contains(pos)) {
            continue;
        }
        const int count = static_cast<int>(document_.band(band->ref)->elements.size());
        for (int i = count - 1; i >= 0; --i) {
            const ElementRef ref{band->ref, i};
            // The 2 pixel margin gives even an element with no height a strip 4 pixels tall to
            // click on.
            if (elementRect(ref).adjusted(-2, -2, 2, 2).contains(pos)) {
                return ref;
            }
        }
    }
    return std::nullopt;
}

// The order is a contract: draggedRect decides from the index which sides move, and updateCursor
// picks the cursor by it. Each square is centred on its point, so a corner at 100,50 gives 97,47
// to 103,53.
QList<QRectF> DesignCanvas::handleRects(const QRectF& r) const {
    const double h = kHandlePx;
    const QList<QPointF> points{r.topLeft(),     QPointF(r.center().x(), r.top()),
                                r.topRight(),    QPointF(r.right(), r.center().y()),
                                r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                                r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QList<QRectF> rects;
    for (const QPointF& p : points) {
        rects.append(QRectF(p.x() - h / 2, p.y() - h / 2, h, h));
    }
    return rects;
}

// With none or several elements selected there are no handles, and the answer is -1. The margin
// makes each grip 10 pixels wide, so on small elements grips overlap and the lowest index wins.
int DesignCanvas::handleAt(QPointF pos) const {
    if (selection_.size() != 1) {
        return -1;
    }
    const QList<QRectF> handles = handleRects(elementRect(selection_.first()));
    for (int i = 0; i < handles.size(); ++i) {
        if (handles[i].adjusted(-2, -2, 2, 2).contains(pos)) {
            return i;
        }
    }
    return -1;
}

// Grips 4 pixels above and below the lower edge. Unlike bandAt it also checks x, so the edge
// cannot be grabbed from the ruler or the margins.
std::optional<BandRef> DesignCanvas::bandEdgeAt(QPointF pos) const {
    for (const BandGeometry& geometry : layout_) {
        if (std::abs(pos.y() - geometry.area.bottom()) <= kEdgeGripPx &&
            pos.x() >= geometry.area.left() && pos.x() <= geometry.area.right()) {
            return geometry.ref;
        }
    }
    return std::nullopt;
}

// Shows the design, not data: fields, expressions and system values appear as marked placeholders.
// The painter's font and pen are left changed, so callers set their own before drawing again.
void DesignCanvas::paintElement(QPainter& painter, const ReportElement& e,
                                const QRectF& rect) const {
    const double ppm = pixelsPerMm();
    const double pen = std::max(1.0, e.penWidthMm * ppm);
    QFont font = e.font;
    // A 10 pt font at 4 pixels per mm gives 10 * 0.353 * 4 = 14.1, so 14 pixels. The floor of 1 is
    // needed because Qt rejects a pixel size of 0.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::round(e.font.pointSizeF() * kPointInMm * ppm))));
    painter.setFont(font);
    painter.setPen(e.color);
    const int flags =
        static_cast<int>(e.alignment) | (e.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Clips long text to the element's box; save and restore keep that clip from cutting off
    // whatever is painted next.
    const auto drawText = [&](const QString& text) {
        painter.save();
        painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
        painter.drawText(rect, flags, text);
        painter.restore();
    };
    switch (e.kind) {
        case ElementKind::Label:
            drawText(e.text);
            break;
        case ElementKind::Field:
            drawText(e.aggregate == SummaryKind::None ? QStringLiteral("[%1]").arg(e.field)
                                                      : QStringLiteral("Σ[%1]").arg(e.field));
            break;
        case ElementKind::Expression:
            drawText(QStringLiteral("=%1").arg(e.expression));
            break;
        case ElementKind::SystemValue:
            drawText(QStringLiteral("<%1>").arg(systemValueText(e.system)));
            break;
        case ElementKind::Line:
            painter.setPen(QPen(e.color, pen));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ElementKind::Rectangle:
            painter.setPen(QPen(e.color, pen));
            painter.drawRect(rect);
            break;
        case ElementKind::Image: {
            // Empty or undecodable data gives a null image, and a dashed box stands in for it. The
            // bytes are decoded again at every repaint.
            const QImage image = QImage::fromData(e.imageData);
            if (image.isNull()) {
                painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
                painter.drawRect(rect);
                painter.drawText(rect, Qt::AlignCenter, QStringLiteral("Imagen"));
            } else {
                // The picture is stretched to fill the box; its proportions are not kept.
                painter.drawImage(rect, image);
            }
            break;
        }
        case ElementKind::RichText: {
            QTextDocument text;
            text.setDefaultFont(font);
            text.setHtml(e.text);
            text.setTextWidth(rect.width());
            painter.save();
            // The text document draws from its own 0,0, so the painter moves to the element first,
            // and the clip that follows is given in those moved coordinates.
            painter.translate(rect.topLeft());
            painter.setClipRect(QRectF(QPointF(), rect.size()));
            text.drawContents(&painter);
            painter.restore();
            break;
        }
        case ElementKind::CheckMark: {
            painter.setPen(QPen(e.color, pen));
            // The box is the largest square that fits, at the top left: 20 by 16 pixels gives a
            // square of 16.
            const double side = std::min(rect.width(), rect.height());
            const QRectF box(rect.topLeft(), QSizeF(side, side));
            painter.drawRect(box);
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.topRight());
            break;
        }
    }
    // Borders come after the content, so they lie on top of it, whatever the kind.
    if (e.borders) {
        painter.setPen(QPen(e.color, pen));
        DrawBorders(painter, rect, e.borders);
    }
}

// Gives the rectangle a selected element would have if the drag ended now; others stay where they
// are. During a resize handle_ has to be 0 to 7, as -1 would pass the test for the top edge.
QRectF DesignCanvas::draggedRect(const ElementRef& ref) const {
    QRectF rect = elementRect(ref);
    if (!selection_.contains(ref)) {
        return rect;
    }
    const double ppm = pixelsPerMm();
    const QPointF delta = dragDeltaMm_ * ppm;
    if (drag_ == Drag::Move) {
        rect.translate(delta);
    } else if (drag_ == Drag::Resize) {
        // Handles 0..7 clockwise from the top left.
        if (handle_ == 0 || handle_ == 6 || handle_ == 7) {
            rect.setLeft(rect.left() + delta.x());
        }
        if (handle_ >= 2 && handle_ <= 4) {
            rect.setRight(rect.right() + delta.x());
        }
        if (handle_ <= 2) {
            rect.setTop(rect.top() + delta.y());
        }
        if (handle_ >= 4 && handle_ <= 6) {
            rect.setBottom(rect.bottom() + delta.y());
        }
    }
    // A side may be dragged past its opposite: with left 100 and right 140, moving left by 60
    // gives a width of -20, which this turns into 140 to 160.
    return rect.normalized();
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double ppm = pixelsPerMm();
    const PageSetup& page = document_.report().page;
    const QSizeF sheetSize = page.sheetSizeMm() * ppm;
    const QPointF origin = sheetOrigin();
    // When the bands reach below the paper, the white sheet is drawn longer, so that it still lies
    // behind all of them.
    const double sheetBottom = std::max(origin.y() + sheetSize.height(),
                                        static_cast<double>(sizeHint().height()) - kGapPx);
    const QRectF sheet(origin, QSizeF(sheetSize.width(), sheetBottom - origin.y()));

    // The sheet with a soft shadow, and the margins.
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 40));
    painter.fillRect(sheet, Qt::white);
    painter.setPen(QPen(QColor(0xc8, 0xd2, 0xe0), 1, Qt::DashLine));
    const QRectF content = page.contentRectMm();
    painter.drawRect(QRectF(origin.x() + content.left() * ppm, origin.y() + content.top() * ppm,
                            content.width() * ppm,
                            sheet.height() - (content.top() + page.marginsMm.bottom()) * ppm));

    // The ruler across the top, in millimetres from the sheet's edge.
    painter.fillRect(QRectF(0, 0, width(), kRulerPx), QColor(0xf4, 0xf5, 0xf7));
    painter.fillRect(QRectF(0, 0, kRulerPx, height()), QColor(0xf4, 0xf5, 0xf7));
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(QColor(0x55, 0x5f, 0x6d));
    for (int mm = 0; mm <= static_cast<int>(page.sheetSizeMm().width()); ++mm) {
        const double x = origin.x() + mm * ppm;
        const double tick = mm % 10 == 0 ? 9 : (mm % 5 == 0 ? 6 : 3);
        // Below 2.5 pixels per mm, as at zoom 0.5 on 96 dpi with 1.89, the single millimetre ticks
        // are left out and those at 5 and 10 mm stay.
        if (mm % 10 != 0 && ppm < 2.5 && mm % 5 != 0) {
            continue;
        }
        painter.drawLine(QPointF(x, kRulerPx - tick), QPointF(x, kRulerPx));
        if (mm % 10 == 0) {
            painter.drawText(QPointF(x + 2, 10), QString::number(mm / 10));
        }
    }
    painter.drawText(QPointF(3, 10), QStringLiteral("cm"));

    for (const BandGeometry& band : layout_) {
        // The band's name on its strip, and the left ruler from its top.
        painter.fillRect(band.caption, kCaption);
        painter.setPen(kCaptionText);
        QFont captionFont = font();
        captionFont.setPointSizeF(8);
        // An empty currentBand_ equals no band, so no caption is bold until one has been set,
        // although currentBand() already answers with its fallback.
        captionFont.setBold(currentBand_ == band.ref);
        painter.setFont(captionFont);
        painter.drawText(band.caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         document_.bandCaption(band.ref));
        painter.setFont(small);
        painter.setPen(QColor(0x55, 0x5f, 0x6d));
        const int heightMm = static_cast<int>(document_.band(band.ref)->heightMm);
        for (int mm = 0; mm <= heightMm; ++mm) {
            const double y = band.area.top() + mm * ppm;
            const double tick = mm % 10 == 0 ? 9 : (mm % 5 == 0 ? 6 : 3);
            if (mm % 5 != 0 && ppm < 2.5) {
                continue;
            }
            painter.drawLine(QPointF(kRulerPx - tick, y), QPointF(kRulerPx, y));
        }
        if (gridVisible_) {
            painter.setPen(QColor(0xb8, 0xc4, 0xd4));
            // Spacing below 6 pixels is doubled: 2 mm at 1.89 pixels per mm is 3.78, so the dots
            // stand 7.56 apart and mark every second snap position. The step has to be positive or
            // the loops below would not end.
            const double step = gridMm_ * ppm * (ppm * gridMm_ < 6 ? 2 : 1);
            for (double y = band.area.top() + step; y < band.area.bottom(); y += step) {
                for (double x = band.area.left() + step; x < band.area.right(); x += step) {
                    painter.drawPoint(QPointF(x, y));
                }
            }
        }
        painter.setPen(QPen(QColor(0x8a, 0x9a, 0xb0), 1));
        painter.drawLine(band.area.bottomLeft(), band.area.bottomRight());

        const ReportBand* model = document_.band(band.ref);
        for (int i = 0; i < model->elements.size(); ++i) {
            const ElementRef ref{band.ref, i};
            const QRectF rect = elementRect(ref);
            // A faint frame goes under each element, so that one without visible content can still
            // be found.
            painter.setPen(QPen(QColor(0xc0, 0xc8, 0xd4), 1, Qt::DotLine));
            painter.drawRect(rect);
            paintElement(painter, model->elements[i], rect);
        }
    }

    // The selection, where it is being dragged to.
    for (const ElementRef& ref : selection_) {
        const QRectF rect = draggedRect(ref);
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        if (selection_.size() == 1) {
            painter.setPen(kSelection);
            painter.setBrush(Qt::white);
            for (const QRectF& handle : handleRects(rect)) {
                painter.drawRect(handle);
            }
        }
    }
    if (drag_ == Drag::Band) {
        const QRectF area = bandArea(draggedBand_);
        // Previews the new lower edge; the bands below move only once the release has changed the
        // document.
        const double y = area.top() + draggedBandHeight_ * ppm;
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    if (drag_ == Drag::Rubber) {
        painter.setPen(QPen(kSelection, 1, Qt::DotLine));
        painter.setBrush(QColor(30, 100, 200, 30));
        // Dragging up or left gives the rectangle a negative size, hence the normalizing.
        painter.drawRect(rubber_.normalized());
    }
}

}  // namespace tarsell::reports
