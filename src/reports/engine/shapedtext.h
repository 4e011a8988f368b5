// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

class QPaintDevice;
class QPainter;

namespace tarsell::reports {

// A text laid out once in a rectangle, line by line as QPainter::drawText(rect, flags, text)
// lays it out, and drawn again from its glyphs: a label printed on every page is shaped once
// per report instead of once per page.
class ShapedText {
public:
    // None for what drawText alone lays out right (tabs, blanks at the start, mnemonics).
    static std::optional<ShapedText> Shape(const QString& text, const QFont& font, int flags,
                                           const QSizeF& box, QPaintDevice* device);

    // Whether this is the layout of that text in a rectangle of that size.
    bool fits(const QString& text, const QSizeF& box) const { return text == text_ && box == box_; }
    // Draws the text in `box` (of the size it was shaped for) with the painter's pen.
    void draw(QPainter& painter, const QRectF& box) const;

private:
    QString text_;
    QSizeF box_;
    bool clip_ = false;  // the text overflows its rectangle, so it is clipped as drawText clips
    QList<std::pair<QPointF, QGlyphRun>> runs_;  // from the rectangle's top left
};

}  // namespace tarsell::reports
