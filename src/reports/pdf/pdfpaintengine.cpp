// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/pdf/pdfpaintengine.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>
#include <climits>
#include <cmath>

namespace tarsell::pdf {

// Lets a QPainter draw on PDF pages: the device owns a document and an engine, and the engine
// turns paint calls into operators in the document's content buffer. Shapes funnel into
// paintPath(), pictures into drawImage() and text into drawRun(). The engine keeps a copy of the
// painter's state and another of what the page was last told, so colours, line settings and alphas
// are written when they change. A page opens with a transform to device pixels and a saved
// graphics state that endPage() restores. finish() must follow the last drawing.
PdfPageDevice::PdfPageDevice(QIODevice& out, const QSizeF& sheetMm, int dpi)
    : sheetMm_(sheetMm),
      dpi_(dpi),
      document_(std::make_unique<PdfDocument>(out, sheetMm * (72 / 25.4))),
      engine_(std::make_unique<PdfPaintEngine>(*document_, 72.0 / dpi)) {
    // The first page is open from here on, so newPage() belongs between pages and not before the
    // first.
    engine_->startPage();
}

PdfPageDevice::~PdfPageDevice() = default;

// The engine's closing operator has to be in the buffer before the document compresses and clears
// it, and the next page's opening ones must come after that.
void PdfPageDevice::newPage() {
    engine_->endPage();
    document_->endPage();
    engine_->startPage();
}

// Writes the open page even if nothing was drawn on it. The document then finds its buffer empty
// and adds no further page.
void PdfPageDevice::finish() {
    engine_->endPage();
    document_->endPage();
    document_->finish();
}

QPaintEngine* PdfPageDevice::paintEngine() const {
    return engine_.get();
}

int PdfPageDevice::devType() const {
    return QInternal::Printer;
}

int PdfPageDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            // A sheet 210 mm wide at 600 dpi gives 4960.63, rounded to 4961 pixels.
            return qRound(sheetMm_.width() / 25.4 * dpi_);
        case PdmHeight:
            return qRound(sheetMm_.height() / 25.4 * dpi_);
        case PdmWidthMM:
            return qRound(sheetMm_.width());
        case PdmHeightMM:
            return qRound(sheetMm_.height());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

// The pointer to the content buffer is taken once and stays good across pages, because the
// document empties that buffer rather than replacing it.
PdfPaintEngine::PdfPaintEngine(PdfDocument& document, double pixelsToPoints)
    : QPaintEngine(AllFeatures),
      document_(document),
      out_(&document.content()),
      pixelsToPoints_(pixelsToPoints) {}

// Gives null for a painter that is inactive or draws on some other kind of device, so the caller
// has to test the result.
PdfPaintEngine* PdfPaintEngine::Of(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == kType ? static_cast<PdfPaintEngine*>(engine) : nullptr;
}

// Opens no page: that is left to startPage() and endPage(), so one painter can stay active across
// newPage().
bool PdfPaintEngine::begin(QPaintDevice*) {
    setActive(true);
    return true;
}

bool PdfPaintEngine::end() {
    setActive(false);
    return true;
}

void PdfPaintEngine::startPage() {
    // Device pixels from the sheet's top left, as the painter draws them.
    out_->num(pixelsToPoints_) << "0 0 ";
    // PDF counts upwards from the bottom left, so y is negated and moved up by the page height. At
    // 600 dpi the factor is 0.12, and pixel (100, 200) on a page 842 points high lands at (12,
    // 818). The q comes after this matrix, so a later Q returns to device pixels and not to
    // points.
    out_->num(-pixelsToPoints_).num(0).num(document_.pageSize().height()) << "cm\nq\n";
    // A new page starts from PDF's defaults, so nothing written on the last one still holds. The
    // painter's clip does carry over, and Qt does not send it again, so it is repeated here.
    forgetEmitted();
    if (clipOn_) {
        applyClip();
    }
}

// Balances the q of startPage(), or the one written by the latest clip change.
void PdfPaintEngine::endPage() {
    *out_ << "Q\n";
}

void PdfPaintEngine::forgetEmitted() {
    emitted_ = Emitted();
}

void PdfPaintEngine::updateState(const QPaintEngineState& state) {
    const DirtyFlags flags = state.state();
    // Must come before the clip is handled, since a clip path arriving in the same update is
    // mapped with this transform.
    if (flags & DirtyTransform) {
        transform_ = state.transform();
    }
    if (flags & DirtyPen) {
        pen_ = state.pen();
    }
    if (flags & DirtyBrush) {
        brush_ = state.brush();
    }
    if (flags & DirtyOpacity) {
        opacity_ = state.opacity();
    }
    bool clipChanged = false;
    if (flags & DirtyClipEnabled) {
        // Switching the clip off keeps clip_, so switching it on again can bring it back without a
        // new path.
        clipOn_ = state.isClipEnabled() && state.clipOperation() != Qt::NoClip;
        clipChanged = true;
    }
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
        QPainterPath path;
        if (flags & DirtyClipPath) {
            path = state.clipPath();
        } else {
            path.addRegion(state.clipRegion());
        }
        // Mapped to device pixels now, because the transform may change later while the clip must
        // stay where it was set.
        const QPainterPath mapped = transform_.map(path);
        switch (state.clipOperation()) {
            case Qt::NoClip:
                clipOn_ = false;
                clip_ = QPainterPath();
                break;
            case Qt::ReplaceClip:
                clip_ = mapped;
                clipOn_ = true;
                break;
            case Qt::IntersectClip:
                // With no clip in force there is nothing to intersect with, and the new path
                // becomes the clip.
                clip_ = clipOn_ ? clip_.intersected(mapped) : mapped;
                clipOn_ = true;
                break;
        }
        clipChanged = true;
    }
    // PDF can narrow a clip but not widen it, so the state saved before any clip is restored and
    // saved again, and the new clip is set on top. That also undoes colours, widths and alphas,
    // which is why the record of them is dropped before drawing goes on.
    if (clipChanged) {
        *out_ << "Q q\n";
        forgetEmitted();
        applyClip();
    }
}

void PdfPaintEngine::applyClip() {
    if (!clipOn_) {
        return;
    }
    // An empty clip hides everything, which a rectangle without area achieves; without it the
    // drawing would go unclipped. The n ends the path without painting it.
    if (clip_.isEmpty()) {
        *out_ << "0 0 0 0 re W n\n";
        return;
    }
    emitPath(clip_, QTransform());  // kept in device pixels already
    *out_ << (clip_.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n");
}

// Points are transformed here instead of through a PDF matrix, so the pen's width does not follow
// by itself and setStroke() has to scale it.
void PdfPaintEngine::emitPath(const QPainterPath& path, const QTransform& toDevice) {
    PdfBytes& out = *out_;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        switch (e.type) {
            case QPainterPath::MoveToElement:
                out.at(p.x()).at(p.y()) << "m\n";
                break;
            case QPainterPath::LineToElement:
                out.at(p.x()).at(p.y()) << "l\n";
                break;
            case QPainterPath::CurveToElement: {
                // Qt stores a cubic curve as three elements, the first control point and then two
                // data elements. If the path ends before they are complete, output stops instead
                // of reading past its end.
                if (i + 2 >= path.elementCount()) {
                    return;
                }
                const QPainterPath::Element& c2 = path.elementAt(i + 1);
                const QPainterPath::Element& end = path.elementAt(i + 2);
                const QPointF q = toDevice.map(QPointF(c2.x, c2.y));
                const QPointF r = toDevice.map(QPointF(end.x, end.y));
                out.at(p.x()).at(p.y()).num(q.x()).num(q.y()).num(r.x()).num(r.y()) << "c\n";
                // Steps over the two data elements just used, so they do not come round as
                // elements of their own.
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
}

// Takes the colours' own alphas and applies the painter's opacity: 255 at opacity 0.5 becomes 128.
void PdfPaintEngine::setAlpha(int stroke, int fill) {
    stroke = qBound(0, qRound(stroke * opacity_), 255);
    fill = qBound(0, qRound(fill * opacity_), 255);
    const int key = (stroke << 8) | fill;
    // Full opacity is PDF's starting state, so while no alpha has been written on the page, 0xFFFF
    // needs no operator.
    if (emitted_.alpha == key || (emitted_.alpha < 0 && key == 0xFFFF)) {
        return;
    }
    *out_ << document_.alphaState(stroke, fill) << " gs\n";
    emitted_.alpha = key;
}

void PdfPaintEngine::setFill(const QColor& color) {
    // The alpha byte is cut off because transparency travels through setAlpha().
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    // Black is 0 as a number, so a separate flag tells "black was written" from "nothing was
    // written yet".
    if (emitted_.fillSet && emitted_.fill == rgb) {
        return;
    }
    out_->num(qRed(rgb) / 255.0).num(qGreen(rgb) / 255.0).num(qBlue(rgb) / 255.0) << "rg\n";
    emitted_.fill = rgb;
    emitted_.fillSet = true;
}

void PdfPaintEngine::setStroke() {
    PdfBytes& out = *out_;
    const QRgb rgb = pen_.color().rgb() & 0xFFFFFF;
    if (!emitted_.strokeSet || emitted_.stroke != rgb) {
        out.num(qRed(rgb) / 255.0).num(qGreen(rgb) / 255.0).num(qBlue(rgb) / 255.0) << "RG\n";
        emitted_.stroke = rgb;
        emitted_.strokeSet = true;
    }
    // A cosmetic pen is as wide on the device whatever the transform; a width of 0 is one
    // device pixel.
    double width = pen_.widthF();
    if (pen_.isCosmetic() || width <= 0) {
        width = width <= 0 ? 1 : width;
    } else {
        // The square root of the determinant is the mean scale of the two axes. Scaled by 2 across
        // and 8 down, the determinant is 16 and the factor 4, so a pen of 1.5 becomes 6 pixels
        // wide.
        width *= std::sqrt(std::abs(transform_.determinant()));
    }
    if (emitted_.width != width) {
        out.at(width) << "w\n";
        emitted_.width = width;
    }
    int cap = 0;
    switch (pen_.capStyle()) {
        case Qt::RoundCap:
            cap = 1;
            break;
        case Qt::SquareCap:
            cap = 2;
            break;
        default:
            break;
    }
    int join = 0;
    switch (pen_.joinStyle()) {
        case Qt::RoundJoin:
            join = 1;
            break;
        case Qt::BevelJoin:
            join = 2;
            break;
        default:
            break;
    }
    // The join is at most 2, so multiplying the cap by 4 keeps the pairs apart: a round cap with a
    // bevel join is 6.
    if (emitted_.capJoin != cap * 4 + join) {
        out.integer(cap) << "J ";
        out.integer(join) << "j\n";
        emitted_.capJoin = cap * 4 + join;
    }
    // Built aside so it can be compared with the last one written. Qt measures dashes in pen
    // widths and PDF in plain units: with a width of 3 the pattern 4, 2 becomes 12, 6. A solid
    // line gives an empty array, which also ends an earlier dash.
    PdfBytes dash;
    dash << '[';
    if (pen_.style() != Qt::SolidLine) {
        for (const qreal length : pen_.dashPattern()) {
            dash.num(length * std::max(width, 1.0));
        }
    }
    dash << "] ";
    dash.num(pen_.style() != Qt::SolidLine ? pen_.dashOffset() * std::max(width, 1.0) : 0) << "d\n";
    if (emitted_.dash != dash.bytes()) {
        out << dash.bytes();
        emitted_.dash = dash.bytes();
    }
}

void PdfPaintEngine::paintPath(const QPainterPath& path, bool fill, bool stroke) {
    if ((!fill && !stroke) || path.isEmpty()) {
        return;
    }
    // The side that is not painted passes 255, so the alpha of an unused pen or brush has no
    // influence. This and the colours must precede emitPath(), because PDF allows no state
    // operators between building a path and painting it.
    setAlpha(stroke ? pen_.color().alpha() : 255, fill ? brush_.color().alpha() : 255);
    if (stroke) {
        setStroke();
    }
    if (fill) {
        setFill(brush_.color());
    }
    emitPath(path, transform_);
    // The starred operators fill by the even-odd rule, the plain ones by winding. A stroke alone
    // has no use for either.
    const bool oddEven = path.fillRule() == Qt::OddEvenFill;
    if (fill && stroke) {
        *out_ << (oddEven ? "B*\n" : "B\n");
    } else if (fill) {
        *out_ << (oddEven ? "f*\n" : "f\n");
    } else {
        *out_ << "S\n";
    }
}

void PdfPaintEngine::drawPath(const QPainterPath& path) {
    paintPath(path, brush_.style() != Qt::NoBrush, pen_.style() != Qt::NoPen);
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    if (count < 1) {
        return;
    }
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i) {
        path.lineTo(points[i]);
    }
    // A polyline stays open and is not filled, whatever the brush.
    if (mode == PolylineMode) {
        paintPath(path, false, pen_.style() != Qt::NoPen);
        return;
    }
    // Closing adds the edge back to the first point, so the outline is stroked all the way round
    // with a proper join there.
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    paintPath(path, brush_.style() != Qt::NoBrush, pen_.style() != Qt::NoPen);
}

void PdfPaintEngine::drawRects(const QRectF* rects, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        path.addRect(rects[i]);
    }
    paintPath(path, brush_.style() != Qt::NoBrush, pen_.style() != Qt::NoPen);
}

// The lines become separate subpaths of one path, painted by a single stroke operator.
void PdfPaintEngine::drawLines(const QLineF* lines, int count) {
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    paintPath(path, false, pen_.style() != Qt::NoPen);
}

void PdfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) {
    drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
}

void PdfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags) {
    if (image.isNull() || r.isEmpty()) {
        return;
    }
    // The source rectangle is widened to whole pixels and then cut to the picture, so copy() is
    // not asked for pixels outside it.
    const QRect part = source.toAlignedRect() & image.rect();
    if (part.isEmpty()) {
        return;
    }
    const QByteArray name = document_.image(part == image.rect() ? image : image.copy(part));
    // No name means the picture could not be written. The document keeps the error and throws it
    // when the page ends, so drawing goes on without it.
    if (name.isEmpty()) {
        return;
    }
    // PDF draws a picture into a unit square whose y axis points up. For a target at (10, 20)
    // sized 100 by 50, the square's (0, 0) goes to (10, 70), the bottom left, and (0, 1) to (10,
    // 20), the top left.
    const QTransform placed =
        QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * transform_;
    PdfBytes& out = *out_;
    // The matrix and the alpha end with the closing Q, so emitted_ still describes the page
    // afterwards and needs no update.
    out << "q ";
    if (opacity_ < 1) {
        const int alpha = qBound(0, qRound(255 * opacity_), 255);
        out << document_.alphaState(alpha, alpha) << " gs ";
    }
    out.num(placed.m11()).num(placed.m12()).num(placed.m21()).num(placed.m22());
    out.at(placed.dx()).at(placed.dy()) << "cm " << name << " Do Q\n";
}

void PdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    const QString text = item.text();
    if (text.isEmpty()) {
        return;
    }
    // The item is one run of one font, laid out already; laid out again here from its text,
    // which gives the same glyphs, to reach them through Qt's public interface.
    QTextLayout layout(text, item.font(), paintDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(item.renderFlags() & QTextItem::RightToLeft ? Qt::RightToLeft
                                                                        : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        return;
    }
    // `p` lies on the baseline, while the layout measures glyph positions from the top of the
    // line.
    const QPointF origin = p - QPointF(0, line.ascent());
    QList<QGlyphRun> runs = line.glyphRuns();
    // A justified line's item is wider than its text: the layout widened its blanks, and so
    // is it shown here.
    const double extra = item.width() - line.naturalTextWidth();
    const qsizetype blanks = text.count(u' ');
    // Half a pixel or less is taken as rounding, not justification. Right-to-left text keeps the
    // layout's own positions.
    if (extra > 0.5 && blanks > 0 && !(item.renderFlags() & QTextItem::RightToLeft)) {
        const double widening = extra / blanks;
        double shift = 0;
        for (QGlyphRun& run : runs) {
            // Looked up run by run, because a glyph index means something only within its own
            // font. Index 0 is the missing glyph, so it does not count as a blank below.
            const QList<quint32> space = run.rawFont().glyphIndexesForString(QStringLiteral(" "));
            const quint32 blank = space.isEmpty() ? 0 : space.constFirst();
            const QList<quint32> glyphs = run.glyphIndexes();
            QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < positions.size() && i < glyphs.size(); ++i) {
                // The shift is applied before it grows, so a blank stays put and what follows it
                // moves. With 12 pixels over 3 blanks, the glyphs after them move by 4, 8 and 12.
                // The shift carries on from one run to the next.
                positions[i].rx() += shift;
                if (blank != 0 && glyphs[i] == blank) {
                    shift += widening;
                }
            }
            run.setPositions(positions);
        }
    }
    for (const QGlyphRun& run : runs) {
        drawRun(origin, run, pen_.color());
    }
}

void PdfPaintEngine::drawGlyphRun(const QPointF& position, const QGlyphRun& run) {
    // Qt brings the engine's state up to date before its own drawing calls, but this one is not
    // among them. Without it the transform and pen used here could be out of date.
    syncState();
    drawRun(position, run, pen_.color());
    const QRawFont face = run.rawFont();
    const QList<QPointF> positions = run.positions();
    const QList<quint32> glyphs = run.glyphIndexes();
    if (positions.isEmpty() || !(run.underline() || run.overline() || run.strikeOut())) {
        return;
    }
    // The lines over the run's whole width, as QPainter draws them for a glyph run.
    QPointF last;
    face.advancesForGlyphIndexes(&glyphs.constLast(), &last, 1);
    const double left = positions.constFirst().x();
    const double width = positions.constLast().x() + last.x() - left;
    const double baseline = positions.constFirst().y();
    const double thickness = std::max(face.lineThickness(), 1.0);
    QPainterPath lines;
    if (run.underline()) {
        lines.addRect(QRectF(left, baseline + face.underlinePosition(), width, thickness));
    }
    if (run.overline()) {
        lines.addRect(QRectF(left, baseline - face.ascent(), width, thickness));
    }
    if (run.strikeOut()) {
        lines.addRect(QRectF(left, baseline - face.ascent() / 3, width, thickness));
    }
    // paintPath() reads brush_, so the text colour is lent to it for this call. Both members must
    // be put back, because Qt reports changes alone and would not send the painter's own brush and
    // pen again.
    const QBrush brush = brush_;
    const QPen pen = pen_;
    brush_ = QBrush(pen.color());
    pen_ = QPen(Qt::NoPen);
    paintPath(lines.translated(position), true, false);
    brush_ = brush;
    pen_ = pen;
}

void PdfPaintEngine::drawRun(const QPointF& position, const QGlyphRun& run, const QColor& color) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qsizetype count = std::min(glyphs.size(), positions.size());
    if (count == 0) {
        return;
    }
    const QRawFont face = run.rawFont();
    const PdfDocument::Font font = document_.font(face);
    // Glyphs are filled, not stroked, so the text's alpha goes to the fill side.
    setAlpha(255, color.alpha());
    if (!font.face->isEmbeddable()) {
        // No TrueType outlines to embed: the glyphs' own outlines, filled.
        QPainterPath outlines;
        for (qsizetype i = 0; i < count; ++i) {
            outlines.addPath(face.pathForGlyph(glyphs[i]).translated(position + positions[i]));
        }
        setFill(color);
        emitPath(outlines, transform_);
        *out_ << "f\n";
        return;
    }
    setFill(color);
    PdfBytes& out = *out_;
    const double size = face.pixelSize();
    out << "BT " << font.name << ' ';
    out.num(size) << "Tf\n";
    bool open = false;
    bool inHex = false;
    QPointF previous;
    double shownX = 0;  // where the PDF puts the next glyph
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 glyph = glyphs[i];
        // A refused glyph is left out. The gap it leaves is made up at the next glyph, whose
        // position is checked against shownX.
        if (!font.face->use(glyph)) {
            continue;
        }
        const QPointF at = position + positions[i];
        // Adjustments inside TJ move along the baseline only, so a change of height closes the
        // array and starts another with its own text matrix.
        if (!open || at.y() != previous.y()) {
            if (open) {
                out << (inHex ? ">] TJ\n" : "] TJ\n");
            }
            // The page matrix has turned y downwards, which would draw the letters upside down;
            // the -1 turns them upright again.
            const QTransform placed = QTransform(1, 0, 0, -1, at.x(), at.y()) * transform_;
            out.num(placed.m11()).num(placed.m12()).num(placed.m21()).num(placed.m22());
            out.at(placed.dx()).at(placed.dy()) << "Tm [<";
            shownX = at.x();
            open = true;
            inHex = true;
        } else {
            // TJ moves by the font's advance; where the layout put the glyph elsewhere, by a
            // thousandth of the text size or more, the difference is written (in thousandths).
            // Smaller ones (the layout's rounding) are let add up until they make one.
            const double adjust = (shownX - at.x()) * 1000 / size;
            if (std::abs(adjust) >= 1) {
                // The number just written moves the PDF's position to the layout's, so counting
                // starts afresh from there.
                shownX = at.x();
                if (inHex) {
                    out << "> ";
                }
                out.num(adjust) << '<';
                inHex = true;
            } else if (!inHex) {
                out << '<';
                inHex = true;
            }
        }
        out.glyph(static_cast<quint16>(glyph));
        previous = at;
        // Widths are in thousandths of the text size: 500 at size 20 moves on by 10 pixels. They
        // have to agree with the widths embedded with the font, or shownX would drift from what a
        // reader shows.
        shownX += font.face->width(glyph) * size / 1000;
    }
    // Nothing was opened if no glyph could be used; the text object then holds just its font and
    // is closed as usual.
    if (open) {
        out << (inHex ? ">] TJ\n" : "] TJ\n");
    }
    out << "ET\n";
}

}  // namespace tarsell::pdf
