// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the Windows icon file of the program from its PNG pictures: one icon file with every
// size, each picture stored as PNG (as Windows reads them since Vista).
//
//     tarsell_icono SALIDA.ico PNG...

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>
#include <cstdio>

namespace {

struct Picture {
    QByteArray png;
    quint32 width = 0;
    quint32 height = 0;
};

// The size from the PNG header: signature, then the IHDR chunk with width and height.
bool readPicture(const QString& path, Picture& picture) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    picture.png = file.readAll();
    if (picture.png.size() < 24 || !picture.png.startsWith("\x89PNG\r\n\x1a\n") ||
        picture.png.mid(12, 4) != "IHDR") {
        return false;
    }
    picture.width = qFromBigEndian<quint32>(picture.png.constData() + 16);
    picture.height = qFromBigEndian<quint32>(picture.png.constData() + 20);
    return picture.width > 0 && picture.width <= 256 && picture.height > 0 && picture.height <= 256;
}

void appendLittle16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLittle32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s SALIDA.ico PNG...\n", argv[0]);
        return 2;
    }
    QList<Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        Picture picture;
        if (!readPicture(QString::fromLocal8Bit(argv[i]), picture)) {
            std::fprintf(stderr, "%s no es una imagen PNG de 256 píxeles o menos\n", argv[i]);
            return 1;
        }
        pictures.append(picture);
    }
    // ICONDIR, one ICONDIRENTRY per picture (a size of 256 is written as 0), the pictures.
    QByteArray out;
    appendLittle16(out, 0);
    appendLittle16(out, 1);
    appendLittle16(out, static_cast<quint16>(pictures.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(pictures.size());
    for (const Picture& picture : pictures) {
        out.append(static_cast<char>(picture.width == 256 ? 0 : picture.width));
        out.append(static_cast<char>(picture.height == 256 ? 0 : picture.height));
        out.append('\0');  // no palette
        out.append('\0');
        appendLittle16(out, 1);   // colour planes
        appendLittle16(out, 32);  // bits per pixel
        appendLittle32(out, static_cast<quint32>(picture.png.size()));
        appendLittle32(out, offset);
        offset += static_cast<quint32>(picture.png.size());
    }
    for (const Picture& picture : pictures) {
        out.append(picture.png);
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "no se puede escribir %s\n", argv[1]);
        return 1;
    }
    return 0;
}
