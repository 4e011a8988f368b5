// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/shapedtext.h"

#include "reports/pdf/pdfpaintengine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace tarsell::reports {

// Lays a text out once and keeps its glyph runs with their offsets, so that drawing only has to
// place them. Shape breaks the lines, aligns the block vertically and each line horizontally, and
// notes whether anything overflows. draw adds the rectangle's corner to the stored offsets. fits()
// compares just the text and the size, so a caller that changes the font or the flags has to shape
// again.
std::optional<ShapedText> ShapedText::Shape(const QString& text, const QFont& font, int flags,
                                            const QSizeF& box, QPaintDevice* device) {
    if (text.isEmpty() || text.front().isSpace() || text.contains(u'\t') ||
        (flags & (Qt::TextShowMnemonic | Qt::TextWrapAnywhere | Qt::TextJustificationForced |
                  Qt::TextDontClip | Qt::TextExpandTabs))) {
        return std::nullopt;
    }
    ShapedText shaped;
    shaped.text_ = text;
    shaped.box_ = box;
    QString laidOut = text;
    // QTextLayout breaks lines at the separator character, not at '\n'. `text_` keeps the
    // original, which is what fits() compares.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font, device);
    QTextOption option;
    // Horizontal alignment is applied line by line below, as drawText does; only justifying is
    // the layout's own.
    option.setAlignment(flags & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setFlags(flags & Qt::TextWordWrap ? QTextOption::Flags()
                                             : QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Keeps the shaping after endLayout, for the glyph runs read below.
    layout.setCacheEnabled(true);
    const bool wrap = flags & Qt::TextWordWrap;
    // Without wrapping the width is so large that lines end just at the separators.
    const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(font, device).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);  // lines on whole pixels
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();  // as drawText: not rounded up
        width = std::max(width, line.naturalTextWidth());
        // The line that reaches the bottom is kept, and the ones after it are never laid out.
        if (height >= box.height()) {
            break;
        }
    }
    layout.endLayout();
    qreal top = 0;
    if (flags & Qt::AlignBottom) {
        top = box.height() - height;
    } else if (flags & Qt::AlignVCenter) {
        top = (box.height() - height) / 2;
    }
    qreal left = 0;
    if (flags & Qt::AlignRight) {
        left = box.width() - width;
    } else if (flags & Qt::AlignHCenter) {
        left = (box.width() - width) / 2;
    }
    // Text taller than its box and aligned to the bottom gets a negative `top`, so this catches
    // overflow on any side.
    shaped.clip_ = !QRectF(QPointF(0, 0), box).contains(QRectF(left, top, width, height));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight) {
            x = box.width() - advance;
        } else if (flags & Qt::AlignHCenter) {
            x = (box.width() - advance) / 2;
        }
        // The runs already hold each line's height within the layout, so the offset adds just the
        // line's `x` and the block's `top`.
        for (const QGlyphRun& run : line.glyphRuns()) {
            shaped.runs_.append({QPointF(x, top), run});
        }
    }
    return shaped;
}

void ShapedText::draw(QPainter& painter, const QRectF& box) const {
    // The PDF writer takes the glyphs as they are; through QPainter they would be shaped again.
    pdf::PdfPaintEngine* pdf = pdf::PdfPaintEngine::Of(painter);
    if (clip_) {
        painter.save();
        // Intersecting keeps a clip the caller has already set.
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (const auto& [offset, run] : runs_) {
        if (pdf) {
            pdf->drawGlyphRun(box.topLeft() + offset, run);
        } else {
            painter.drawGlyphRun(box.topLeft() + offset, run);
        }
    }
    if (clip_) {
        painter.restore();
    }
}

}  // namespace tarsell::reports
