// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/commandicons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tarsell {

namespace {

using Drawing = std::function<void(QPainter&)>;

// The drawing is made on a 64-unit square and rendered at the usual toolbar and menu sizes.
QIcon drawnIcon(const Drawing& draw) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(size / 64.0, size / 64.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A white sheet with a folded corner, slightly turned like the paper of the illustration.
void drawSheet(QPainter& p, const QRectF& sheet) {
    QPainterPath outline;
    const qreal fold = 10;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x96, 0xa8), 1.6));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    p.setBrush(QColor(0xdd, 0xe3, 0xec));
    p.drawPath(corner);
}

void drawLines(QPainter& p, qreal left, qreal right, qreal top, int count, qreal gap) {
    p.setPen(QPen(QColor(0xa9, 0xb4, 0xc4), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        const qreal y = top + i * gap;
        // Every other line shorter, as text lines are.
        p.drawLine(QPointF(left, y), QPointF(i % 2 == 0 ? right : right - 8, y));
    }
}

}  // namespace

QIcon DeclarationIcon() {
    return drawnIcon([](QPainter& p) {
        const QRectF sheet(10, 4, 44, 56);
        drawSheet(p, sheet);
        // The blue head with the form's number.
        const QRectF head(sheet.left() + 0.8, sheet.top() + 9, sheet.width() - 1.6, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2a, 0x66, 0xb3));
        p.drawRect(head);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(head, Qt::AlignCenter, QStringLiteral("233"));
        drawLines(p, sheet.left() + 6, sheet.right() - 6, head.bottom() + 8, 4, 7);
        // A green tick: the record is checked and ready to send.
        p.setPen(QPen(QColor(0x2e, 0x9a, 0x4b), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(38, 50), QPointF(44, 56), QPointF(58, 40)}));
    });
}

QIcon CertificateIcon() {
    return drawnIcon([](QPainter& p) {
        const QRectF sheet(6, 4, 44, 52);
        drawSheet(p, sheet);
        drawLines(p, sheet.left() + 6, sheet.right() - 6, sheet.top() + 11, 4, 7);
        // The ribbon under the seal.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc6, 0x3b, 0x3b));
        p.drawPolygon(QPolygonF(
            {QPointF(40, 46), QPointF(36, 62), QPointF(42, 58), QPointF(46, 63), QPointF(48, 47)}));
        p.drawPolygon(QPolygonF(
            {QPointF(48, 47), QPointF(50, 63), QPointF(54, 58), QPointF(60, 62), QPointF(56, 46)}));
        // The seal.
        p.setBrush(QColor(0xf2, 0xb8, 0x2c));
        p.setPen(QPen(QColor(0xb9, 0x7f, 0x10), 1.6));
        p.drawEllipse(QPointF(48, 42), 10, 10);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(48, 42), 6, 6);
    });
}

}  // namespace tarsell
