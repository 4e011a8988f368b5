// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/pdf/embeddedfont.h"
#include "reports/pdf/pdfcontent.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
class QImage;

namespace tarsell::pdf {

// A PDF file written as its pages come: each page goes to the device when it ends, and what
// the file keeps for the end (its cross-reference table and page list) is four bytes a
// page, so a file of a million pages is written in the memory of a few. The fonts the pages
// used are embedded at the end, each cut down to the glyphs shown. Offsets are 64-bit: files
// past 2 GB are as sound as small ones.
class PdfDocument {
public:
    // Starts the file on `out`, each page `pageSizePt` (points) large.
    PdfDocument(QIODevice& out, const QSizeF& pageSizePt);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void setTitle(const QString& title) { title_ = title; }
    void setCreator(const QString& creator) { creator_ = creator; }
    QSizeF pageSize() const { return pageSize_; }

    // The operators of the page being drawn.
    PdfBytes& content() { return content_; }
    // Ends the page being drawn and writes it; the next one starts empty.
    void endPage();
    int pageCount() const { return pages_; }

    // The resource names the content uses, made on first use.
    struct Font {
        EmbeddedFont* face = nullptr;
        QByteArray name;  // "/F1"
    };
    Font font(const QRawFont& face);
    QByteArray image(const QImage& image);  // "/Im1": the picture is written once per content
    QByteArray alphaState(int strokeAlpha, int fillAlpha);  // "/GA1": alphas out of 255

    // Writes the fonts, the page list and the cross-reference table: the file is whole.
    void finish();

private:
    struct FontEntry {
        std::unique_ptr<EmbeddedFont> face;
        int firstObject = 0;  // the font, its CID font, descriptor, file and ToUnicode
        QByteArray name;
    };

    int startObject(bool page = false);  // allocates the next object and writes its head
    int reserveObject();                 // a number for an object written at finish()
    void startReserved(int object);
    void write(QByteArrayView bytes);
    void throwIfFailed();
    QByteArray writeImage(const QImage& image);
    void writeStream(const QByteArray& dictionary, const QByteArray& data);
    void writeFont(int index, const FontEntry& font);

    QIODevice& out_;
    QSizeF pageSize_;
    QString title_;
    QString creator_;
    qint64 position_ = 0;
    bool failed_ = false;
    QString failure_;  // why, when it is not the device's
    int nextObject_ = 1;
    int pages_ = 0;
    PdfBytes content_;
    QByteArray pageHead_;  // the part of every page dictionary that does not change
    // Objects written in number order as they come: each the distance from the previous one,
    // the top bit set for a page. Objects written at the end are apart, with their offsets.
    std::vector<quint32> written_;
    qint64 lastWritten_ = 0;
    std::map<int, qint64> reserved_;
    QHash<QString, int> fontIndex_;
    std::vector<FontEntry> fonts_;
    QRawFont lastFace_;
    int lastFont_ = -1;
    QHash<quint64, QByteArray> images_;
    QHash<int, QByteArray> alphas_;
    QByteArray imageResources_;
    QByteArray alphaResources_;
    QByteArray deflated_;
};

}  // namespace tarsell::pdf
