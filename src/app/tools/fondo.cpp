// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window's background picture, bmp/fondo.bmp of the application folder: the
// program's illustration, faded, on a soft light halo over white, so that the frame's white
// area shows it centred without competing with the windows opened over it. The file keeps the
// name the program and its users have always known, and holds a PNG picture (some 70 KB where
// the bitmap took 1.8 MB); the program tells a picture's format by its content.
//
//     tarsell_fondo ILLUSTRATION.png OUTPUT.bmp

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s ILUSTRACION.png SALIDA.bmp\n", argv[0]);
        return 2;
    }
    QImage illustration(QString::fromLocal8Bit(argv[1]));
    // Drawn at its pixel size, whatever the "@2x" of its name says.
    illustration.setDevicePixelRatio(1);
    if (illustration.isNull()) {
        std::fprintf(stderr, "no se puede leer %s\n", argv[1]);
        return 1;
    }
    const QSize size(960, 640);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A pale blue halo that fades into the white of the frame at the picture's edges.
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    QRadialGradient halo(centre, size.height() * 0.62);
    halo.setColorAt(0.0, QColor(0xe4, 0xee, 0xfa));
    halo.setColorAt(0.7, QColor(0xf3, 0xf7, 0xfd));
    halo.setColorAt(1.0, Qt::white);
    painter.fillRect(picture.rect(), halo);

    // The illustration, faded, in the middle.
    const QImage scaled =
        illustration.scaled(QSize(560, 452), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.setOpacity(0.28);
    painter.drawImage(
        QPointF(centre.x() - scaled.width() / 2.0, centre.y() - scaled.height() / 2.0), scaled);
    painter.end();

    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "no se puede escribir %s\n", argv[2]);
        return 1;
    }
    return 0;
}
