// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/pdf/pdfdocument.h"

#include "core/checkedsavefile.h"
#include "core/error.h"

#include <zlib.h>
#include <QDateTime>
#include <QIODevice>
#include <QImage>

namespace tarsell::pdf {

namespace {

// Streams a PDF to a device in one forward pass, noting where objects start so that the
// cross-reference table can come last. Page operators gather in content_ and leave at endPage(),
// while fonts, resources, page list, info and catalog get their numbers early and their bytes in
// finish(), so pages can refer to them before they exist. Two records hold the offsets: reserved_
// by object number, written_ as distances in number order. Write failures are remembered and
// thrown from endPage() or finish(), and finish() has to be the last call.
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;
constexpr quint32 kPageBit = 0x80000000u;

// Page streams at zlib's fastest level (their operators shrink well even so); fonts and
// pictures, written once, at the default.
void Deflate(const QByteArray& data, int level, QByteArray& out) {
    // compressBound() gives the worst case, so compress2() does not run out of room. `size` goes
    // in as the capacity and comes back as the length used, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    out.resize(static_cast<qsizetype>(size));
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                  level) != Z_OK) {
        throw TarsellError(QStringLiteral("No se puede comprimir una página del PDF"));
    }
    out.resize(static_cast<qsizetype>(size));
}

// The trailing Z states UTC, hence the conversion first: 14:05:00 at two hours ahead of UTC ends
// in 120500Z.
QByteArray PdfDate(const QDateTime& when) {
    const QDateTime utc = when.toUTC();
    return "D:" + utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
}

}  // namespace

PdfDocument::PdfDocument(QIODevice& out, const QSizeF& pageSizePt)
    : out_(out), pageSize_(pageSizePt) {
    // nextObject_ starts at 1, so reserving four numbers before anything else makes them match
    // kCatalog to kInfo. An object started earlier would shift them.
    for (int i = kCatalog; i <= kInfo; ++i) {
        reserveObject();
    }
    // These 15 bytes go out at once, so the first object written starts at offset 15.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    PdfBytes head;
    head << "<< /Type /Page /Parent ";
    head.ref(kPages) << "/MediaBox [0 0 ";
    head.num(pageSize_.width()).num(pageSize_.height()) << "] /Resources ";
    head.ref(kResources) << "/Contents ";
    // Left open after "/Contents ": endPage() adds the reference and closes the dictionary.
    pageHead_ = head.bytes();
}

// Does not finish the file: without a call to finish() the device is left with no page list and no
// cross-reference table.
PdfDocument::~PdfDocument() = default;

void PdfDocument::write(QByteArrayView bytes) {
    // A failure is kept and thrown when the page or the file ends: pictures are written while
    // QPainter draws, and nothing is thrown through its frames.
    if (bytes.isEmpty() || failed_) {
        return;
    }
    // A short write counts as a failure too. From then on nothing more is sent, so position_
    // matches the bytes on the device for as long as offsets matter.
    if (out_.write(bytes.data(), bytes.size()) != bytes.size()) {
        failed_ = true;
        return;
    }
    position_ += bytes.size();
}

void PdfDocument::throwIfFailed() {
    if (!failed_) {
        return;
    }
    // Set by image() for an error that did not come from the device, whose own error text would
    // then say nothing about the cause.
    if (!failure_.isEmpty()) {
        throw TarsellError(failure_);
    }
    if (auto* checked = dynamic_cast<CheckedSaveFile*>(&out_)) {
        checked->fail();  // the system's reason, in the user's words
    }
    throw TarsellError(QStringLiteral("No se puede escribir el PDF: %1").arg(out_.errorString()));
}

// The entry is made at once, with -1 for "no offset yet", because its presence in the map is what
// tells finish() that this number is not one of those in written_.
int PdfDocument::reserveObject() {
    const int object = nextObject_++;
    reserved_[object] = -1;
    return object;
}

// The offset is noted before the head is written, since the cross-reference table has to point at
// the object number itself. Bytes still waiting in a caller's buffer must be written before this
// call.
void PdfDocument::startReserved(int object) {
    reserved_[object] = position_;
    PdfBytes head;
    head.integer(object) << "0 obj\n";
    write(head.bytes());
}

// Takes a number and writes its head straight away, which keeps written_ in number order without
// storing the numbers. Objects at offsets 15 and 400 are kept as 15 and 385, because lastWritten_
// starts at 0.
int PdfDocument::startObject(bool page) {
    const int object = nextObject_++;
    const qint64 distance = position_ - lastWritten_;
    // The page mark takes the top bit, leaving 31 bits for the distance; a larger one would be
    // read back as a page.
    if (distance >= kPageBit) {
        throw TarsellError(QStringLiteral("No se puede escribir el PDF: un objeto pasa de 2 GB"));
    }
    written_.push_back(static_cast<quint32>(distance) | (page ? kPageBit : 0));
    lastWritten_ = position_;
    PdfBytes head;
    head.integer(object) << "0 obj\n";
    write(head.bytes());
    return object;
}

// Takes the dictionary's entries without their brackets and also closes the object, so
// startObject() or startReserved() must come just before. /Length counts the data alone, not the
// line break ahead of "endstream".
void PdfDocument::writeStream(const QByteArray& dictionary, const QByteArray& data) {
    PdfBytes head;
    head << "<< " << dictionary << " /Length ";
    head.integer(data.size()) << ">>\nstream\n";
    write(head.bytes());
    write(data);
    write("\nendstream\nendobj\n");
}

// The content stream goes first so that its number is known when the page dictionary refers to it.
// Clearing content_ empties the same object, so references to content() stay valid for the next
// page.
void PdfDocument::endPage() {
    Deflate(content_.bytes(), Z_BEST_SPEED, deflated_);
    content_.clear();
    const int contents = startObject();
    writeStream("/Filter /FlateDecode", deflated_);
    startObject(true);
    PdfBytes page;
    page << pageHead_;
    page.ref(contents) << ">>\nendobj\n";
    write(page.bytes());
    ++pages_;
    throwIfFailed();
}

PdfDocument::Font PdfDocument::font(const QRawFont& face) {
    // Text tends to stay in one font from run to run, so the last face is compared before a key is
    // built.
    if (lastFont_ < 0 || !(face == lastFace_)) {
        const QString key = EmbeddedFont::KeyOf(face);
        auto found = fontIndex_.constFind(key);
        if (found == fontIndex_.constEnd()) {
            FontEntry entry;
            entry.face = std::make_unique<EmbeddedFont>(face);
            entry.firstObject = nextObject_;
            // writeFont() finds the five objects by counting up from firstObject, so their numbers
            // must be consecutive, with no other object started in between.
            for (int i = 0; i < 5; ++i) {
                reserveObject();
            }
            entry.name = "/F" + QByteArray::number(static_cast<int>(fonts_.size()) + 1);
            fonts_.push_back(std::move(entry));
            found = fontIndex_.insert(key, static_cast<int>(fonts_.size()) - 1);
        }
        lastFace_ = face;
        lastFont_ = *found;
    }
    const FontEntry& entry = fonts_[static_cast<std::size_t>(lastFont_)];
    // fonts_ may move its entries when it grows, but the EmbeddedFont sits behind a unique_ptr, so
    // the pointer handed out stays valid.
    return {entry.face.get(), entry.name};
}

QByteArray PdfDocument::image(const QImage& source) {
    // Called while QPainter draws: what fails is thrown when the page ends.
    try {
        return writeImage(source);
    } catch (const TarsellError& error) {
        // Setting failed_ also stops later writes, and the empty name tells the paint engine to
        // leave the picture out.
        failed_ = true;
        failure_ = error.message();
        return {};
    }
}

QByteArray PdfDocument::writeImage(const QImage& source) {
    const QImage picture = source.hasAlphaChannel()
                               ? source.convertToFormat(QImage::Format_RGBA8888)
                               : source.convertToFormat(QImage::Format_RGB888);
    const quint64 key = (static_cast<quint64>(qHashBits(picture.constBits(),
                                                        static_cast<size_t>(picture.sizeInBytes())))
                         << 1) ^
                        (static_cast<quint64>(picture.width()) << 40) ^
                        static_cast<quint64>(picture.height());
    if (const auto found = images_.constFind(key); found != images_.constEnd()) {
        return *found;
    }
    const int w = picture.width();
    const int h = picture.height();
    QByteArray rgb;
    QByteArray alpha;
    rgb.reserve(qsizetype(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uchar* line = picture.constScanLine(y);
        if (picture.hasAlphaChannel()) {
            for (int x = 0; x < w; ++x) {
                rgb.append(reinterpret_cast<const char*>(line + 4 * x), 3);
                alpha.append(static_cast<char>(line[4 * x + 3]));
            }
        } else {
            rgb.append(reinterpret_cast<const char*>(line), qsizetype(w) * 3);
        }
    }
    PdfBytes size;
    size << "/Type /XObject /Subtype /Image /Width ";
    size.integer(w) << "/Height ";
    size.integer(h) << "/BitsPerComponent 8 /Filter /FlateDecode ";
    // Object numbers start at 1, so 0 can mean "no mask". The mask is written first because the
    // picture's dictionary needs its number, and deflated_ is free again once writeStream()
    // returns.
    int mask = 0;
    if (!alpha.isEmpty()) {
        Deflate(alpha, Z_DEFAULT_COMPRESSION, deflated_);
        mask = startObject();
        writeStream(size.bytes() + "/ColorSpace /DeviceGray", deflated_);
    }
    Deflate(rgb, Z_DEFAULT_COMPRESSION, deflated_);
    const int object = startObject();
    PdfBytes dictionary;
    dictionary << size.bytes() << "/ColorSpace /DeviceRGB";
    if (mask) {
        dictionary << " /SMask ";
        dictionary.ref(mask);
    }
    writeStream(dictionary.bytes(), deflated_);
    const QByteArray name = "/Im" + QByteArray::number(images_.size() + 1);
    PdfBytes resource;
    resource << name << ' ';
    resource.ref(object);
    imageResources_.append(resource.bytes());
    images_.insert(key, name);
    return name;
}

QByteArray PdfDocument::alphaState(int strokeAlpha, int fillAlpha) {
    // Unique as long as both alphas lie in 0 to 255: stroke 128 with fill 255 gives 0x80FF, or
    // 33023. The resource then reads /CA 0.502 /ca 1.
    const int key = (strokeAlpha << 8) | fillAlpha;
    if (const auto found = alphas_.constFind(key); found != alphas_.constEnd()) {
        return *found;
    }
    const QByteArray name = "/GA" + QByteArray::number(alphas_.size() + 1);
    PdfBytes resource;
    resource << name << " << /CA ";
    resource.num(strokeAlpha / 255.0) << "/ca ";
    resource.num(fillAlpha / 255.0) << ">> ";
    alphaResources_.append(resource.bytes());
    alphas_.insert(key, name);
    return name;
}

// Heads go straight to the device through startReserved(), while bodies gather in `out`. Each body
// must therefore be written and cleared before the next head, or it would land inside the wrong
// object.
void PdfDocument::writeFont(int index, const FontEntry& font) {
    const EmbeddedFont& face = *font.face;
    const int type0 = font.firstObject;
    const int cid = type0 + 1;
    const int descriptor = type0 + 2;
    const int file = type0 + 3;
    const int toUnicode = type0 + 4;
    const QByteArray name = face.baseName(index);
    PdfBytes out;
    startReserved(type0);
    // Identity-H here and the identity CIDToGIDMap below make a two-byte code in the text equal to
    // the glyph index in the font file, which is what PdfBytes::glyph() writes.
    out << "<< /Type /Font /Subtype /Type0 /BaseFont /" << name
        << " /Encoding /Identity-H /DescendantFonts [";
    out.ref(cid) << "] /ToUnicode ";
    out.ref(toUnicode) << ">>\nendobj\n";
    write(out.bytes());
    out.clear();
    startReserved(cid);
    out << "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" << name
        << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor ";
    out.ref(descriptor) << "/CIDToGIDMap /Identity /DW 0 /W " << face.widths() << " >>\nendobj\n";
    write(out.bytes());
    out.clear();
    startReserved(descriptor);
    out << "<< /Type /FontDescriptor /FontName /" << name << " /Flags "
        << (face.italic() ? "96" : "32") << " /FontBBox " << face.boundingBox() << " /ItalicAngle "
        << (face.italic() ? "-12" : "0") << " /Ascent ";
    out.integer(face.ascent()) << "/Descent ";
    out.integer(face.descent()) << "/CapHeight ";
    out.integer(face.ascent()) << "/StemV 80 /FontFile2 ";
    out.ref(file) << ">>\nendobj\n";
    write(out.bytes());
    out.clear();
    // Taken here, after the last page, because the glyphs to keep are known only once drawing has
    // ended. /Length1 is the size before compression.
    const QByteArray subset = face.subset();
    Deflate(subset, Z_DEFAULT_COMPRESSION, deflated_);
    startReserved(file);
    PdfBytes fileDictionary;
    fileDictionary << "/Filter /FlateDecode /Length1 ";
    fileDictionary.integer(subset.size());
    writeStream(fileDictionary.bytes(), deflated_);
    Deflate(face.toUnicode(), Z_DEFAULT_COMPRESSION, deflated_);
    startReserved(toUnicode);
    writeStream("/Filter /FlateDecode", deflated_);
}

void PdfDocument::finish() {
    // A document without pages still gets a blank one. When the caller has already ended its last
    // page, content_ is empty and no page is added.
    if (!content_.bytes().isEmpty() || pages_ == 0) {
        endPage();
    }
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        writeFont(static_cast<int>(i), fonts_[i]);
    }
    PdfBytes out;
    startReserved(kResources);
    out << "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ";
    for (const FontEntry& font : fonts_) {
        out << font.name << ' ';
        out.ref(font.firstObject);
    }
    out << ">> /XObject << " << imageResources_ << ">> /ExtGState << " << alphaResources_
        << ">> >>\nendobj\n";
    write(out.bytes());
    out.clear();

    // The page list, from the numbers the pages got as they were written.
    startReserved(kPages);
    write("<< /Type /Pages /Kids [");
    int object = 1;
    // The numbers missing from written_ are recovered by counting and skipping the reserved ones.
    // With 1 to 4 reserved at the start and 5 to 9 for a font used on page one, the first two
    // entries are object 10, the contents, and object 11, the page, and only 11 is listed.
    for (const quint32 entry : written_) {
        while (reserved_.count(object)) {
            ++object;
        }
        if (entry & kPageBit) {
            out.ref(object);
            // Flushed in pieces, so the list for a very long document does not gather in memory.
            if (out.size() > 65536) {
                write(out.bytes());
                out.clear();
            }
        }
        ++object;
    }
    out << "] /Count ";
    out.integer(pages_) << ">>\nendobj\n";
    write(out.bytes());
    out.clear();

    startReserved(kInfo);
    out << "<< /Title ";
    out.text(title_) << "/Creator ";
    out.text(creator_) << "/Producer ";
    out.text(creator_) << "/CreationDate (" << PdfDate(QDateTime::currentDateTime())
                       << ") >>\nendobj\n";
    write(out.bytes());
    out.clear();
    startReserved(kCatalog);
    out << "<< /Type /Catalog /Pages ";
    out.ref(kPages) << ">>\nendobj\n";
    write(out.bytes());
    out.clear();

    // `out` is empty here, so position_ is where the "xref" keyword will land.
    const qint64 xref = position_;
    // The table also covers object 0, the head of the free list, so its count is one more than the
    // highest number.
    out << "xref\n0 " << QByteArray::number(nextObject_) << "\n0000000000 65535 f \n";
    qint64 offset = 0;
    auto next = written_.cbegin();
    char line[24];
    for (object = 1; object < nextObject_; ++object) {
        const auto late = reserved_.find(object);
        qint64 at = 0;
        if (late != reserved_.end()) {
            at = late->second;
        } else if (next != written_.cend()) {
            // Strips the page mark and adds the distance to a running sum, turning 15 and 385 back
            // into offsets 15 and 400. This relies on walking the numbers in the order
            // startObject() gave them.
            offset += *next++ & ~kPageBit;
            at = offset;
        }
        // Readers find an entry by multiplying its number by 20, so the blank before the line
        // break is part of the format.
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(at));
        out << QByteArrayView(line, 20);
        if (out.size() > 65536) {
            write(out.bytes());
            out.clear();
        }
    }
    out << "trailer\n<< /Size ";
    out.integer(nextObject_) << "/Root ";
    out.ref(kCatalog) << "/Info ";
    out.ref(kInfo) << ">>\nstartxref\n";
    out << QByteArray::number(xref) << "\n%%EOF\n";
    write(out.bytes());
    throwIfFailed();
}

}  // namespace tarsell::pdf
