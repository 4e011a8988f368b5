// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridicons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace tarsell::GridIcons {

namespace {

// Paints the grid's glyphs on a canvas of 16 by 16 units and hands them out as icons. icon() puts
// a glyph into an icon engine, and the engine draws it when Qt asks for a size. Both paint() and
// pixmap() end in the same hash of finished pixmaps, so a size and mode already drawn is not drawn
// again. On a miss, pixmap() scales the canvas to the wanted size, calls drawGlyph(), and lets the
// application's style derive the disabled and selected looks.
const QColor kInk(52, 64, 84);
const QColor kAccent(41, 105, 189);
const QColor kRed(196, 52, 52);
const QColor kGreen(44, 140, 74);

// A triangle pointing left (dir -1) or right (dir 1) with its tip at x.
void triangle(QPainter& p, double x, int dir, double half) {
    // The base lies 1.1 * half behind the tip and reaches half above and below y 8. Prior passes x
    // 5, dir -1 and half 4.5: the tip is at (5, 8) and the base runs from (9.95, 3.5) to (9.95,
    // 12.5).
    QPainterPath path;
    path.moveTo(x, 8);
    path.lineTo(x - dir * half * 1.1, 8 - half);
    path.lineTo(x - dir * half * 1.1, 8 + half);
    path.closeSubpath();
    // The colour is the painter's current brush, so it must be set before the call; drawGlyph()
    // sets kInk.
    p.fillPath(path, p.brush());
}

// Coordinates run from 0 to 16 whatever the final size, so the caller scales the painter first.
// Pen and brush are left as the glyph set them.
void drawGlyph(QPainter& p, Glyph glyph) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    switch (glyph) {
        case Glyph::First:
            p.fillRect(QRectF(3, 3.5, 1.6, 9), kInk);
            triangle(p, 5.5, -1, 4.5);
            break;
        case Glyph::PriorPage:
            triangle(p, 2.5, -1, 4.5);
            triangle(p, 7.5, -1, 4.5);
            break;
        case Glyph::Prior:
            triangle(p, 5, -1, 4.5);
            break;
        case Glyph::Next:
            triangle(p, 11, 1, 4.5);
            break;
        case Glyph::NextPage:
            triangle(p, 8.5, 1, 4.5);
            triangle(p, 13.5, 1, 4.5);
            break;
        case Glyph::Last:
            triangle(p, 10.5, 1, 4.5);
            // Mirror image of First about x 8: the bar from 3 to 4.6 becomes 11.4 to 13, and the
            // tip at 5.5 becomes 10.5. Change the two together.
            p.fillRect(QRectF(11.4, 3.5, 1.6, 9), kInk);
            break;
        case Glyph::Insert:
            p.fillRect(QRectF(7, 3, 2, 10), kGreen);
            p.fillRect(QRectF(3, 7, 10, 2), kGreen);
            break;
        case Glyph::Delete:
            p.fillRect(QRectF(3, 7, 10, 2), kRed);
            break;
        case Glyph::Edit: {
            QPen pen(kInk, 1.6);
            p.setPen(pen);
            p.drawLine(QPointF(4, 12), QPointF(11.5, 4.5));
            p.drawLine(QPointF(3.5, 12.5), QPointF(5.5, 12.5));
            break;
        }
        case Glyph::Post: {
            QPen pen(kGreen, 2);
            p.setPen(pen);
            p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
            break;
        }
        case Glyph::Cancel:
        case Glyph::Close: {
            QPen pen(glyph == Glyph::Cancel ? kRed : kInk, 1.7);
            p.setPen(pen);
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
            break;
        }
        case Glyph::Refresh: {
            QPen pen(kAccent, 1.6);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree, counterclockwise from three o'clock. The arc
            // starts at 60 and spans 280 degrees to 340, which leaves a gap of 80 degrees at the
            // right; the arrowhead sits on the 60 degree end.
            p.drawArc(QRectF(3.5, 3.5, 9, 9), 60 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            QPainterPath head;
            head.moveTo(10.5, 1.8);
            head.lineTo(13.6, 5.2);
            head.lineTo(9.2, 6.2);
            head.closeSubpath();
            p.fillPath(head, kAccent);
            break;
        }
        case Glyph::SaveBookmark:
        case Glyph::GotoBookmark: {
            QPainterPath flag;
            flag.moveTo(4.5, 2.5);
            flag.lineTo(11.5, 2.5);
            flag.lineTo(11.5, 13.5);
            flag.lineTo(8, 10.5);
            flag.lineTo(4.5, 13.5);
            flag.closeSubpath();
            if (glyph == Glyph::SaveBookmark) {
                p.fillPath(flag, kAccent);
            } else {
                p.setPen(QPen(kAccent, 1.3));
                p.setBrush(Qt::NoBrush);
                p.drawPath(flag);
            }
            break;
        }
        case Glyph::Filter: {
            QPainterPath funnel;
            funnel.moveTo(2.5, 3);
            funnel.lineTo(13.5, 3);
            funnel.lineTo(9.2, 8.2);
            funnel.lineTo(9.2, 13);
            funnel.lineTo(6.8, 11.6);
            funnel.lineTo(6.8, 8.2);
            funnel.closeSubpath();
            p.fillPath(funnel, kInk);
            break;
        }
        case Glyph::Columns: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            // Painted after the frame so that it covers the white fill. The band ends at 3.5 + 2.5
            // = 6, where the two dividers begin.
            p.fillRect(QRectF(2.5, 3.5, 11, 2.5), kInk);
            p.drawLine(QPointF(6.2, 6), QPointF(6.2, 12.5));
            p.drawLine(QPointF(9.8, 6), QPointF(9.8, 12.5));
            break;
        }
    }
}

// Draws a glyph only when a size of it is first shown, at that size: a grid builds a score
// of buttons, most of them never shown or shown at one size.
class GlyphIconEngine : public QIconEngine {
public:
    explicit GlyphIconEngine(Glyph glyph) : glyph_(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rect is in logical pixels, the cache in device pixels: a 16 by 16 rect at ratio 1.5
        // asks for a 24 by 24 pixmap.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        // Changing the ratio detaches this copy, so the cached pixmap keeps its own.
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    // `size` in device pixels; the icon sets the pixmap's pixel ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Width fills the upper 32 bits, height starts at bit 2 and the mode, 0 to 3, takes the
        // two lowest. For 16 by 16 disabled the lower half is 64 + 1 = 65. The state is left out
        // because it does not alter the drawing.
        const quint64 key =
            (quint64(size.width()) << 32) | (quint64(size.height()) << 2) | quint64(mode);
        const auto cached = drawn_.constFind(key);
        if (cached != drawn_.cend()) {
            return *cached;
        }
        QPixmap result(size);
        // A new pixmap has undefined content, so it is cleared before the glyph goes on top.
        result.fill(Qt::transparent);
        {
            // The block ends the painter before the pixmap is handed to the style or copied into
            // the cache.
            QPainter p(&result);
            // The axes scale separately: 24 by 24 gives a factor of 1.5, while a size that is not
            // square stretches the glyph.
            p.scale(size.width() / 16.0, size.height() / 16.0);
            drawGlyph(p, glyph_);
        }
        if (mode != QIcon::Normal && mode != QIcon::Active) {
            QStyleOption option;
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        drawn_.insert(key, result);
        return result;
    }

    // Any size can be drawn to order, so the request is returned as it is.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QString key() const override { return QStringLiteral("tarsell-glyph"); }
    // The clone starts with an empty cache and draws its sizes again.
    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_); }

private:
    Glyph glyph_;
    QHash<quint64, QPixmap> drawn_;
};

}  // namespace

QIcon icon(Glyph glyph) {
    return QIcon(new GlyphIconEngine(glyph));  // the icon owns its engine
}

}  // namespace tarsell::GridIcons
