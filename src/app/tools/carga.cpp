// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the splash window's picture at build time, so that the window shows at once without
// building the font database or shaping any text while the program starts:
//
//     tarsell_carga OUTPUT WIDTH HEIGHT SCALE
//
// SCALE 2 draws the picture for screens of twice the pixel density. The file holds the
// picture's pixels as they lie in memory (opaque RGB, 32 bits each, row after row),
// so that showing it decodes nothing: it is a resource of the program built on this machine.

#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cstdio>

namespace {

// One toy block of the picture: a rounded square in a bright colour with a digit on it.
void drawBlock(QPainter& painter, const QRectF& rect, const QColor& colour, const QString& digit,
               qreal angle) {
    painter.save();
    painter.translate(rect.center());
    painter.rotate(angle);
    const QRectF box(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(box.translated(3, 4), 9, 9);

    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0.0, colour.lighter(125));
    fill.setColorAt(1.0, colour.darker(112));
    painter.setBrush(fill);
    painter.setPen(QPen(colour.darker(140), 1.5));
    painter.drawRoundedRect(box, 9, 9);

    painter.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(5, 5, -5, -5), 6, 6);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(rect.height() * 0.58));
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawText(box.translated(1.5, 2), Qt::AlignCenter, digit);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, digit);
    painter.restore();
}

QImage picture(const QSize& size, qreal devicePixelRatio) {
    // Opaque, as the window it fills: shown without a look for transparent pixels.
    QImage pixmap(size * devicePixelRatio, QImage::Format_RGB32);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    const qreal w = size.width();
    const qreal h = size.height();

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A morning sky fading into a warm floor.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0x7f, 0xc8, 0xf0));
    sky.setColorAt(0.55, QColor(0xd9, 0xf0, 0xfb));
    sky.setColorAt(1.0, QColor(0xff, 0xf4, 0xdc));
    painter.fillRect(QRectF(0, 0, w, h), sky);

    // The sun and two clouds.
    QRadialGradient sun(QPointF(w - 52, 44), 34);
    sun.setColorAt(0.0, QColor(0xff, 0xe5, 0x6b));
    sun.setColorAt(0.75, QColor(0xff, 0xc9, 0x3c));
    sun.setColorAt(1.0, QColor(0xff, 0xc9, 0x3c, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(w - 52, 44), 34, 34);
    painter.setBrush(QColor(255, 255, 255, 225));
    for (const QPointF& cloud : {QPointF(58, 40), QPointF(16, 112)}) {
        painter.drawEllipse(cloud, 22, 13);
        painter.drawEllipse(cloud + QPointF(18, -8), 18, 15);
        painter.drawEllipse(cloud + QPointF(36, 0), 20, 12);
    }

    // Three toy blocks spelling the declaration's number.
    const qreal block = 54;
    const qreal gap = 12;
    const qreal left = (w - (3 * block + 2 * gap)) / 2;
    const qreal top = 62;
    drawBlock(painter, QRectF(left, top + 4, block, block), QColor(0xe8, 0x4a, 0x5f),
              QStringLiteral("2"), -6);
    drawBlock(painter, QRectF(left + block + gap, top - 6, block, block), QColor(0x3a, 0xa6, 0x5a),
              QStringLiteral("3"), 3);
    drawBlock(painter, QRectF(left + 2 * (block + gap), top + 4, block, block),
              QColor(0x2f, 0x7f, 0xd8), QStringLiteral("3"), 7);

    // The name and what the program is for.
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setBold(true);
    title.setPixelSize(44);
    painter.setFont(title);
    const QRectF titleBox(0, 132, w, 56);
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawText(titleBox.translated(0, 2), Qt::AlignCenter, QStringLiteral("Tarsell"));
    painter.setPen(QColor(0x1d, 0x3a, 0x6b));
    painter.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Tarsell"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(13);
    painter.setFont(subtitle);
    painter.setPen(QColor(0x2c, 0x4a, 0x70));
    painter.drawText(QRectF(24, 186, w - 48, 40),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("Modelo 233 para centros de educación infantil"));

    // Two soft hills behind the band.
    const qreal ground = h - 52;
    QPainterPath backHill(QPointF(0, ground));
    backHill.cubicTo(QPointF(w * 0.25, ground - 34), QPointF(w * 0.45, ground - 30),
                     QPointF(w * 0.62, ground - 10));
    backHill.lineTo(QPointF(w * 0.62, ground));
    backHill.closeSubpath();
    QPainterPath frontHill(QPointF(w * 0.30, ground));
    frontHill.cubicTo(QPointF(w * 0.55, ground - 40), QPointF(w * 0.85, ground - 36),
                      QPointF(w, ground - 18));
    frontHill.lineTo(QPointF(w, ground));
    frontHill.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xb9, 0xe0, 0x9a));
    painter.drawPath(backHill);
    painter.setBrush(QColor(0x9c, 0xd3, 0x7a));
    painter.drawPath(frontHill);

    // The loading band along the bottom.
    const QRectF band(0, h - 52, w, 52);
    QLinearGradient bandFill(band.topLeft(), band.bottomLeft());
    bandFill.setColorAt(0.0, QColor(0x1d, 0x3a, 0x6b, 215));
    bandFill.setColorAt(1.0, QColor(0x12, 0x27, 0x4a, 235));
    painter.fillRect(band, bandFill);
    QFont loading(QStringLiteral("DejaVu Sans"));
    loading.setPixelSize(14);
    loading.setBold(true);
    painter.setFont(loading);
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(0, 0, 0, -14), Qt::AlignCenter, QStringLiteral("Cargando..."));
    const QColor dots[] = {QColor(0xe8, 0x4a, 0x5f), QColor(0xff, 0xc9, 0x3c),
                           QColor(0x3a, 0xa6, 0x5a), QColor(0x2f, 0x7f, 0xd8)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(dots[i]);
        painter.drawEllipse(QPointF(w / 2 - 27 + i * 18, h - 14), 4, 4);
    }

    painter.setPen(QPen(QColor(0x1d, 0x3a, 0x6b, 120), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return pixmap;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Text is drawn: fonts need the graphical application, on no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s SALIDA ANCHO ALTO ESCALA\n", argv[0]);
        return 2;
    }
    const QSize size(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    const qreal scale = QByteArray(argv[4]).toDouble();
    if (size.isEmpty() || scale < 1) {
        std::fprintf(stderr, "tamaño o escala no válidos\n");
        return 2;
    }
    const QImage drawn = picture(size, scale);
    QFile file(QString::fromLocal8Bit(argv[1]));
    const auto bytes = static_cast<qint64>(drawn.sizeInBytes());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(drawn.constBits()), bytes) != bytes) {
        std::fprintf(stderr, "no se puede escribir %s\n", argv[1]);
        return 1;
    }
    return 0;
}
