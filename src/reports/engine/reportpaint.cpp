// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a laid-out page: each placed band's elements, as their instance shows them.

#include "reports/engine/bandinstance.h"
#include "reports/engine/elementborders.h"

#include "reports/engine/reportrun.h"
#include "reports/engine/shapedtext.h"
#include "reports/engine/textmeasure.h"
#include "reports/pdf/pdfpaintengine.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace tarsell::reports {

namespace {

// A picture from a report or from the data can come from anywhere: one that would take more
// than this is not decoded (it prints as nothing).
constexpr int kLargestImageSide = 8000;
// A picture of 8000 by 8000 pixels at four bytes each takes about 244 MB, so one at the side limit
// still fits; deeper pixel formats may not.
constexpr int kImageDecodeLimitMb = 256;

// Empty, oversized and unreadable bytes all give a null image, which paintPage leaves undrawn.
QImage DecodeImage(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kImageDecodeLimitMb);
    // Asked before read(), so an oversized picture is refused without decoding its pixels. A
    // format that cannot tell its size gives an invalid one, and then only the allocation limit
    // applies.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kLargestImageSide || size.height() > kLargestImageSide)) {
        return {};
    }
    return reader.read();
}

}  // namespace

// An element without a field shows its embedded bytes. Otherwise the field is looked up as a
// column of the record at sourceRow and, failing that, through oneRowValue; a value that is not a
// QByteArray gives a null image.
QImage ReportRun::elementImage(const ReportElement& element, int sourceRow) const {
    if (element.field.isEmpty()) {
        return DecodeImage(element.imageData);
    }
    const int c = column(element.field);
    const QVariant value =
        c >= 0 ? fieldValue(c, sourceRow) : oneRowValue(element.field).value_or(QVariant());
    return value.metaType().id() == QMetaType::QByteArray ? DecodeImage(value.toByteArray())
                                                          : QImage();
}

// A label's text as its first page laid it out, when this placement shows the same text in a
// rectangle of the same size; laid out now on the first page.
const ShapedText* ReportRun::shapedLabel(const ReportElement& e, const QString& text,
                                         const QSizeF& box, int flags, QPainter& painter) const {
    // Shaped for one device: glyphs of another device's fonts may differ.
    const QPaintDevice* device = painter.device();
    // The cache serves one device at a time. The resolution is compared too, since the same device
    // can be set to another one between pages.
    if (device != shapedFor_.device || device->logicalDpiX() != shapedFor_.dpi) {
        shapedLabels_.clear();
        shapedFor_ = {device, device->logicalDpiX()};
    }
    auto found = shapedLabels_.find(&e);
    if (found == shapedLabels_.end()) {
        // Entries are keyed by the element's address, so the elements must stay where they are
        // while the cache is in use. A failed shaping is stored as well and is not tried again for
        // this device.
        found =
            shapedLabels_.emplace(&e, ShapedText::Shape(text, e.font, flags, box, painter.device()))
                .first;
    }
    // When the text or the size differs from the first page's, the entry stays as it is and the
    // caller gets null, then draws the text another way.
    return found->second && found->second->fits(text, box) ? &*found->second : nullptr;
}

// Fills in each placed band again for its record, group and page index, then draws its elements in
// list order, so later ones cover earlier ones. Millimetres become device pixels through the
// painter's resolution: 210 mm at 600 dpi is about 4961 pixels.
void ReportRun::paintPage(const LaidOutPage& laidOut, int index, QPainter& painter) const {
    const double dpi = painter.device()->logicalDpiX();
    const auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    const auto rect = [&](const QRectF& mm) {
        return QRectF(px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height()));
    };
    const QPointF origin = report_.page.contentRectMm().topLeft();
    const bool toPdf = pdf::PdfPaintEngine::Of(painter) != nullptr;
    // Paired with the restore at the end: callers use one painter for many pages, and the pens,
    // fonts and brushes set here must not reach the next.
    painter.save();
    BandInstance instance;
    for (const PlacedBand& placed : laidOut.bands) {
        // One instance is reused for all bands. A band that cannot be filled in or is not printed
        // is skipped, and the rest of the page is still painted.
        if (!instantiate(*placed.band, placed.sourceRow, placed.group, index, instance, nullptr) ||
            !instance.printed) {
            continue;
        }
        const QPointF bandOrigin = origin + QPointF(0, placed.topMm);
        for (qsizetype i = 0; i < placed.band->elements.size(); ++i) {
            const ReportElement& e = placed.band->elements[i];
            const ElementInstance& shown = instance.elements[static_cast<std::size_t>(i)];
            if (!shown.visible) {
                continue;
            }
            const QRectF box = rect(shown.geometryMm.translated(bandOrigin));
            // At 96 dpi a 0.1 mm line would be 0.38 pixels wide and is raised to 0.5. The floor
            // also keeps a width of 0 from reaching Qt, which draws it one pixel wide at any
            // scale.
            const QPen pen(shown.color, std::max(px(e.penWidthMm), 0.5));
            switch (e.kind) {
                case ElementKind::Label:
                case ElementKind::Field:
                case ElementKind::SystemValue:
                case ElementKind::Expression: {
                    int flags = static_cast<int>(e.alignment);
                    if (e.wordWrap || e.growWithText) {
                        flags |= Qt::TextWordWrap;
                    }
                    // Laid out at the PDF's resolution and scaled to this device: glyphs
                    // fitted to a coarse screen's pixels are wider or narrower than the page
                    // allows, so a title that just fits its frame in print was cut on screen
                    // and lines broke elsewhere.
                    const double scale = dpi / kMeasureDpi;
                    // At the layout resolution no scaling is needed. A label first tries its
                    // cached shape; failing that, text for a PDF is shaped here, and anything else
                    // goes through drawText.
                    if (qFuzzyCompare(scale, 1.0)) {
                        painter.setFont(e.font);
                        painter.setPen(shown.color);
                        if (const ShapedText* shaped =
                                e.kind == ElementKind::Label
                                    ? shapedLabel(e, shown.text, box.size(), flags, painter)
                                    : nullptr) {
                            shaped->draw(painter, box);
                        } else if (const std::optional<ShapedText> once =
                                       toPdf ? ShapedText::Shape(shown.text, e.font, flags,
                                                                 box.size(), painter.device())
                                             : std::nullopt) {
                            // Shaped here and handed to the PDF as glyphs: once, not twice.
                            once->draw(painter, box);
                        } else {
                            painter.drawText(box, flags, shown.text);
                        }
                        // Leaves only the switch, so the frame below is still drawn.
                        break;
                    }
                    // The font grows by as much as the painter shrinks. On a device with a tenth
                    // of the layout resolution, 9 points become 90 and the painter scales by 0.1,
                    // so the glyphs are measured at the pixel size they have in the PDF.
                    QFont font = e.font;
                    if (font.pointSizeF() > 0) {
                        font.setPointSizeF(font.pointSizeF() / scale);
                    } else if (font.pixelSize() > 0) {
                        // Qt does not accept a pixel size of zero, which rounding could give on a
                        // device finer than the layout resolution.
                        font.setPixelSize(std::max(1, qRound(font.pixelSize() / scale)));
                    }
                    painter.save();
                    painter.setFont(font);
                    painter.setPen(shown.color);
                    painter.scale(scale, scale);
                    // The box is divided by the scale because the painter multiplies it back to
                    // its place.
                    painter.drawText(QRectF(box.topLeft() / scale, box.size() / scale), flags,
                                     shown.text);
                    painter.restore();
                    break;
                }
                case ElementKind::RichText: {
                    QTextDocument document;
                    PrepareDocument(document, e, shown.text);
                    QAbstractTextDocumentLayout::PaintContext context;
                    // Used for text that has no colour of its own in the HTML.
                    context.palette.setColor(QPalette::Text, shown.color);
                    const double scale = dpi / kMeasureDpi;
                    context.clip = QRectF(0, 0, box.width() / scale, box.height() / scale);
                    painter.save();
                    painter.translate(box.topLeft());
                    painter.scale(scale, scale);
                    // The context's clip lets the layout skip blocks outside the box, while the
                    // painter's clip cuts those that cross its edge. The restore below removes it
                    // before the frame is drawn.
                    painter.setClipRect(context.clip);
                    document.documentLayout()->draw(&painter, context);
                    painter.restore();
                    break;
                }
                case ElementKind::Line:
                    painter.setPen(pen);
                    painter.drawLine(box.topLeft(), box.bottomRight());
                    break;
                case ElementKind::Rectangle:
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    break;
                case ElementKind::CheckMark: {
                    // A square box at the element's left, ticked with two strokes.
                    const double side = std::min(box.width(), box.height());
                    // Centred in height: a box 10 wide and 4 high gets a square of side 4 at its
                    // left edge.
                    const QRectF square(box.left(), box.center().y() - side / 2, side, side);
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(square);
                    // Only whether the text is empty counts here; what it says is not looked at.
                    if (!shown.text.isEmpty()) {
                        QPen tick = pen;
                        tick.setWidthF(pen.widthF() * 1.5);
                        painter.setPen(tick);
                        const QPointF points[] = {
                            {square.left() + side * 0.2, square.top() + side * 0.55},
                            {square.left() + side * 0.42, square.top() + side * 0.78},
                            {square.left() + side * 0.82, square.top() + side * 0.22}};
                        painter.drawPolyline(points, 3);
                    }
                    break;
                }
                case ElementKind::Image: {
                    const QImage image = elementImage(e, placed.sourceRow);
                    if (!image.isNull()) {
                        // The picture grows or shrinks to fit with its proportions kept: 400 by
                        // 200 in a box of 100 by 100 is drawn 100 by 50 at the top left, and the
                        // rest stays blank.
                        const QSizeF fitted =
                            QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                        painter.drawImage(QRectF(box.topLeft(), fitted), image);
                    }
                    break;
                }
            }
            // Drawn after the text, so the frame lies over it.
            if (e.borders && IsText(e.kind)) {
                painter.setPen(pen);
                DrawBorders(painter, box, e.borders);
            }
        }
    }
    painter.restore();
}

}  // namespace tarsell::reports
