// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/textmeasure.h"

#include "reports/engine/richtextnesting.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QTextDocument>

namespace tarsell::reports {

namespace {

// Measures text in millimetres by laying it out on an in-memory device of the PDF's resolution.
// Element widths are converted to device pixels, Qt lays out the text at that width, and the
// resulting height is converted back. Rich text goes through a QTextDocument and other text
// through font metrics, both on the same shared device. The image is a single pixel because its
// resolution is what matters: 600 / 0.0254 rounds to 23622 dots per metre.
QPaintDevice& MeasureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// 25.4 mm become 600 px.
double ToMeasurePx(double mm) {
    return mm * kMeasureDpi / 25.4;
}

double FromMeasurePx(double px) {
    return px * 25.4 / kMeasureDpi;
}

}  // namespace

bool IsText(ElementKind kind) {
    return kind == ElementKind::Label || kind == ElementKind::Field ||
           kind == ElementKind::SystemValue || kind == ElementKind::Expression ||
           kind == ElementKind::RichText;
}

void PrepareDocument(QTextDocument& document, const ReportElement& e, const QString& html) {
    // The device is set before the content and the width, so the layout works in the pixels that
    // ToMeasurePx yields.
    document.documentLayout()->setPaintDevice(&MeasureDevice());
    // The document's default margin would narrow the lines and add to the height.
    document.setDocumentMargin(0);
    document.setDefaultFont(e.font);
    // A run refuses a text nested too deeply before it gets here; this keeps any other caller
    // from handing it to Qt's layout.
    if (RichTextNesting::Measure(html).excess().isEmpty()) {
        document.setHtml(html);
    } else {
        document.setPlainText(html);
    }
    document.setTextWidth(ToMeasurePx(e.geometryMm.width()));
}

// The height the text needs at the element's width.
double TextHeightMm(const ReportElement& e, const QString& text) {
    if (e.kind == ElementKind::RichText) {
        QTextDocument document;
        PrepareDocument(document, e, text);
        return FromMeasurePx(document.size().height());
    }
    const QFontMetricsF metrics(e.font, &MeasureDevice());
    // The room is tall enough not to limit the text, so the width alone decides the line breaks.
    const QRectF room(0, 0, ToMeasurePx(e.geometryMm.width()), 1e7);
    return FromMeasurePx(
        metrics
            .boundingRect(room, Qt::TextWordWrap | int(e.alignment & Qt::AlignHorizontal_Mask),
                          text)
            .height());
}

}  // namespace tarsell::reports
