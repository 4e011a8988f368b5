// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/pdf/pdfdocument.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <memory>

class QGlyphRun;
class QPainter;

namespace tarsell::pdf {

class PdfPaintEngine;

// A sheet of a PdfDocument to paint on with QPainter, `dpi` device pixels an inch. Pages are
// ended by newPage() and the file by finish(), both outside a painter's calls, so what stops
// a write (a full disk) is thrown from there.
class PdfPageDevice : public QPaintDevice {
public:
    PdfPageDevice(QIODevice& out, const QSizeF& sheetMm, int dpi);
    ~PdfPageDevice() override;

    PdfDocument& document() { return *document_; }
    void newPage();
    void finish();

    QPaintEngine* paintEngine() const override;
    // A printer's: Qt lays text out for it in the fonts' own metrics, unhinted, as on paper.
    int devType() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF sheetMm_;
    int dpi_;
    std::unique_ptr<PdfDocument> document_;
    std::unique_ptr<PdfPaintEngine> engine_;
};

// Turns QPainter's calls into the page's PDF operators: paths, lines, rectangles and polygons
// with the pen's width, caps, joins and dashes and the brush's colour; pictures; clipping;
// text as embedded glyphs, selectable and found by text extraction. Brushes other than solid
// ones fill with their colour.
class PdfPaintEngine : public QPaintEngine {
public:
    static constexpr Type kType = static_cast<Type>(QPaintEngine::User + 33);

    PdfPaintEngine(PdfDocument& document, double pixelsToPoints);

    // The engine of a painter that paints on a PDF page; none for any other device.
    static PdfPaintEngine* Of(QPainter& painter);

    // Draws a shaped run at `position` with the painter's pen, transform and clip: laid-out
    // text reaches the page without being shaped again.
    void drawGlyphRun(const QPointF& position, const QGlyphRun& run);

    void startPage();
    void endPage();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    Type type() const override { return kType; }

private:
    void emitPath(const QPainterPath& path, const QTransform& toDevice);
    void paintPath(const QPainterPath& path, bool fill, bool stroke);
    void setStroke();
    void setFill(const QColor& color);
    void setAlpha(int stroke, int fill);
    void applyClip();
    void forgetEmitted();
    void drawRun(const QPointF& position, const QGlyphRun& run, const QColor& color);

    PdfDocument& document_;
    PdfBytes* out_;
    double pixelsToPoints_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    double opacity_ = 1;
    QPainterPath clip_;  // in device pixels
    bool clipOn_ = false;
    // What the content has set since the last restore, to write only changes.
    struct Emitted {
        QRgb stroke = 0;
        QRgb fill = 0;
        double width = -1;
        int capJoin = -1;
        QByteArray dash;
        int alpha = -1;
        bool strokeSet = false;
        bool fillSet = false;
    } emitted_;
};

}  // namespace tarsell::pdf
