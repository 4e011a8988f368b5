// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/pdf/embeddedfont.h"

#include "reports/pdf/pdfcontent.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace tarsell::pdf {

namespace {

// Big-endian reads that answer 0 past the end: the tables come from the system's font files,
// which are trusted to be fonts but not to be whole.
quint16 U16(const QByteArray& data, qsizetype at) {
    // A number is read whole or not at all: in 3 bytes, a read at 2 answers 0 instead of half a
    // value.
    if (at < 0 || at + 2 > data.size()) {
        return 0;
    }
    return static_cast<quint16>((static_cast<quint8>(data[at]) << 8) |
                                static_cast<quint8>(data[at + 1]));
}

qint16 S16(const QByteArray& data, qsizetype at) {
    return static_cast<qint16>(U16(data, at));
}

// Each half is checked on its own, so a value cut after two bytes keeps its high half and gets 0
// for the low one.
quint32 U32(const QByteArray& data, qsizetype at) {
    return (static_cast<quint32>(U16(data, at)) << 16) | U16(data, at + 2);
}

void Put16(QByteArray& data, quint16 value) {
    data.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

void Put32(QByteArray& data, quint32 value) {
    Put16(data, static_cast<quint16>(value >> 16));
    Put16(data, static_cast<quint16>(value & 0xFFFF));
}

// Overwrites in place, so the four bytes from `at` must already exist.
void Set32(QByteArray& data, qsizetype at, quint32 value) {
    data[at] = static_cast<char>(value >> 24);
    data[at + 1] = static_cast<char>((value >> 16) & 0xFF);
    data[at + 2] = static_cast<char>((value >> 8) & 0xFF);
    data[at + 3] = static_cast<char>(value & 0xFF);
}

// Sums big-endian words modulo 2^32, taking missing bytes at the end as 0: 00 00 00 01 02 gives 1
// + 0x02000000 = 0x02000001. A table therefore has the same sum before and after its padding.
quint32 Checksum(const QByteArray& table) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | (i + b < table.size() ? static_cast<quint8>(table[i + b]) : 0);
        }
        sum += word;
    }
    return sum;
}

// The glyphs a composite glyph is made of.
void Components(const QByteArray& glyph, std::vector<quint32>& out) {
    // A negative contour count marks a composite glyph; a simple one has no parts to add.
    if (glyph.size() < 10 || S16(glyph, 0) >= 0) {
        return;
    }
    constexpr quint16 kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040,
                      kTwoByTwo = 0x0080;
    qsizetype at = 10;
    for (int guard = 0; guard < 1024 && at + 4 <= glyph.size(); ++guard) {
        const quint16 flags = U16(glyph, at);
        out.push_back(U16(glyph, at + 2));
        // Each part has its flags and glyph number (4 bytes), two arguments of one or two bytes
        // each, and an optional scale. With flags 0x0021 the first part takes 8 bytes and the next
        // starts at 18.
        at += 4 + ((flags & kWords) ? 4 : 2);
        if (flags & kScale) {
            at += 2;
        } else if (flags & kXYScale) {
            at += 4;
        } else if (flags & kTwoByTwo) {
            at += 8;
        }
        if (!(flags & kMore)) {
            break;
        }
    }
}

// Ligatures stand for the letters they join.
QString TextOf(char32_t codePoint) {
    const QString text = QString::fromUcs4(&codePoint, 1);
    // U+FB01 becomes the two letters "fi", so searching and copying find the word.
    return codePoint >= 0xFB00 && codePoint <= 0xFB06
               ? text.normalized(QString::NormalizationForm_KC)
               : text;
}

}  // namespace

// The size is left out on purpose. The key also indexes the character maps cached by CharactersOf.
QString EmbeddedFont::KeyOf(const QRawFont& face) {
    return face.familyName() + u'\n' + face.styleName() + u'\n' + QString::number(face.weight()) +
           u'\n' + QString::number(static_cast<int>(face.style()));
}

EmbeddedFont::EmbeddedFont(const QRawFont& face) : face_(face) {
    const QByteArray head = face.fontTable("head");
    const QByteArray hhea = face.fontTable("hhea");
    const QByteArray maxp = face.fontTable("maxp");
    const QByteArray hmtx = face.fontTable("hmtx");
    italic_ = face.style() != QFont::StyleNormal;
    // These sizes cover the fixed offsets read below, and byte 50 of `head`, which subset() reads
    // and rewrites. On a short table the face stays not embeddable, with no advances and no glyph
    // that use() accepts.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) {
        return;
    }
    // The lower bound keeps the divisions by the em size away from zero.
    unitsPerEm_ = std::max<int>(16, U16(head, 18));
    for (int i = 0; i < 4; ++i) {
        box_[i] = S16(head, 36 + 2 * i);
    }
    ascender_ = S16(hhea, 4);
    descender_ = S16(hhea, 6);
    glyphCount_ = U16(maxp, 4);
    // Takes no more advances than `hmtx` really holds at 4 bytes a record: if `hhea` announces 200
    // but the table has 400 bytes, 100 are read.
    const int metrics = std::min<int>(U16(hhea, 34), static_cast<int>(hmtx.size() / 4));
    advances_.reserve(static_cast<std::size_t>(metrics));
    for (int i = 0; i < metrics; ++i) {
        advances_.push_back(U16(hmtx, 4 * i));
    }
    used_.assign(static_cast<std::size_t>(glyphCount_), false);
    // Faces with CFF outlines have no `glyf` or `loca` and end up not embeddable here.
    embeddable_ = glyphCount_ > 0 && !advances_.empty() && !face.fontTable("glyf").isEmpty() &&
                  !face.fontTable("loca").isEmpty();
}

// Glyphs past the last advance share it, as in fixed-width faces that store a single one. An
// advance of 1229 in an em of 2048 gives 600.098.
double EmbeddedFont::width(quint32 glyph) const {
    if (advances_.empty()) {
        return 0;
    }
    const double units = advances_[std::min<std::size_t>(glyph, advances_.size() - 1)];
    // Rounded as the widths array writes it, so that where a reader puts each glyph and where
    // the page's text operators think it is stay the same.
    return std::round(units * 1000 * 1000 / unitsPerEm_) / 1000;
}

// subset(), widths() and toUnicode() read these marks at the moment they are called, so all glyphs
// have to be marked before.
bool EmbeddedFont::use(quint32 glyph) {
    if (glyph >= used_.size()) {
        return false;
    }
    used_[glyph] = true;
    return true;
}

// Writes `index` in base 26 with letters as digits: 0 gives AAAAAA and 27 gives AAAABB. It must
// not be negative, and different indexes below 26^6 give different tags.
QByteArray EmbeddedFont::baseName(int index) const {
    QByteArray tag(6, 'A');
    for (int i = 5, n = index; i >= 0; --i, n /= 26) {
        tag[i] = static_cast<char>('A' + n % 26);
    }
    QByteArray name;
    for (const QChar c : face_.familyName() + face_.styleName()) {
        // Just ASCII letters and digits are kept, so the name needs no escaping in the PDF.
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            name.append(static_cast<char>(c.unicode()));
        }
    }
    return tag + '+' + (name.isEmpty() ? QByteArray("Font") : name);
}

// Needs an embeddable face. It gathers the glyphs to keep, rebuilds `glyf` and `loca` around them,
// and writes a new font file with the tables copied beside them.
QByteArray EmbeddedFont::subset() const {
    QByteArray head = face_.fontTable("head");
    const QByteArray loca = face_.fontTable("loca");
    const QByteArray glyf = face_.fontTable("glyf");
    const bool longOffsets = S16(head, 50) != 0;
    const auto offset = [&](quint32 glyph) -> qsizetype {
        // Short offsets are stored halved: an entry of 150 means byte 300. Clamping to the end of
        // `glyf` keeps a damaged entry from pointing outside it.
        const qsizetype at =
            longOffsets ? U32(loca, 4 * glyph) : qsizetype(U16(loca, 2 * glyph)) * 2;
        return std::min<qsizetype>(at, glyf.size());
    };
    // What the used glyphs need: .notdef and the parts of composite glyphs.
    std::vector<bool> keep = used_;
    if (!keep.empty()) {
        keep[0] = true;
    }
    std::vector<quint32> pending;
    for (std::size_t g = 0; g < keep.size(); ++g) {
        if (keep[g]) {
            pending.push_back(static_cast<quint32>(g));
        }
    }
    // Parts may be composite themselves, so they are followed in turn. A glyph is marked before it
    // is queued, which ends the walk even if glyphs refer to each other in a circle.
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        const qsizetype from = offset(g);
        // Offsets that run backwards count as an empty glyph.
        const qsizetype to = std::max(from, offset(g + 1));
        std::vector<quint32> parts;
        Components(glyf.mid(from, to - from), parts);
        for (const quint32 part : parts) {
            if (part < keep.size() && !keep[part]) {
                keep[part] = true;
                pending.push_back(part);
            }
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    // Every glyph number keeps its entry, because the pages use those numbers. A dropped glyph
    // starts where the next one does: if glyph 0 takes 20 bytes, 1 is dropped and 2 is kept, their
    // offsets are 0, 20 and 20.
    for (int g = 0; g < glyphCount_; ++g) {
        Put32(newLoca, static_cast<quint32>(newGlyf.size()));
        if (keep[static_cast<std::size_t>(g)]) {
            const qsizetype from = offset(static_cast<quint32>(g));
            const qsizetype to = std::max(from, offset(static_cast<quint32>(g) + 1));
            newGlyf.append(glyf.constData() + from, to - from);
            while (newGlyf.size() % 4) {
                newGlyf.append('\0');
            }
        }
    }
    // One entry more than there are glyphs, marking where the last one ends.
    Put32(newLoca, static_cast<quint32>(newGlyf.size()));
    // Long offsets from now on; the whole file's checksum is set last.
    head[50] = 0;
    head[51] = 1;
    // The adjustment field has to count as 0 in both the table's checksum and the file's.
    Set32(head, 8, 0);

    // The map keeps the tags sorted, as the table directory requires, and gives both loops below
    // the same order, so the offsets written first match the data written after.
    std::map<QByteArray, QByteArray> tables;
    tables["head"] = head;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    // The metrics tables can be copied unchanged because the glyph numbers are. The last three
    // serve the hinting instructions inside the kept glyphs.
    for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
        const QByteArray table = face_.fontTable(tag);
        if (!table.isEmpty()) {
            tables[tag] = table;
        }
    }
    const quint16 count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    // Finds the largest power of two not above the count, for the directory's search fields: 9
    // tables give 8 and 3, hence 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    Put32(file, 0x00010000);
    Put16(file, count);
    Put16(file, static_cast<quint16>(power * 16));
    Put16(file, log);
    Put16(file, static_cast<quint16>(count * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table, at 156 for 9
    // tables.
    qsizetype at = 12 + 16 * count;
    qsizetype headAt = 0;
    for (const auto& [tag, table] : tables) {
        file.append(tag.left(4));
        Put32(file, Checksum(table));
        Put32(file, static_cast<quint32>(at));
        Put32(file, static_cast<quint32>(table.size()));
        if (tag == "head") {
            headAt = at;
        }
        // The directory records the real length, while positions advance by the padded one: 57
        // bytes take up 60.
        at += (table.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, table] : tables) {
        file.append(table);
        while (file.size() % 4) {
            file.append('\0');
        }
    }
    // With the field still 0, storing the difference makes the words of the whole file add up to
    // 0xB1B0AFBA; unsigned wraparound is intended.
    Set32(file, headAt + 8, 0xB1B0AFBA - Checksum(file));
    return file;
}

QByteArray EmbeddedFont::widths() const {
    PdfBytes out;
    out << '[';
    // Groups consecutive used glyphs under their first number: 3, 4 and 9 give one group at 3 with
    // two widths and another at 9 with one. The inner loop advances `g` past the group.
    for (std::size_t g = 0; g < used_.size();) {
        if (!used_[g]) {
            ++g;
            continue;
        }
        out.integer(static_cast<qint64>(g)) << '[';
        for (; g < used_.size() && used_[g]; ++g) {
            out.num(width(static_cast<quint32>(g)));
        }
        out << ']';
    }
    out << ']';
    return out.bytes();
}

namespace {

// For each glyph of a face the character that shows it (0 for none): the face's character map
// read backwards, the first (lowest) character winning, so a blank stands for U+0020 and not
// for U+00A0. Made once per face for the whole program: a run of one PDF per family asks for
// it once per file.
std::shared_ptr<const std::vector<char32_t>> CharactersOf(const QRawFont& face, int glyphs) {
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<const std::vector<char32_t>>> made;
    const QString key = EmbeddedFont::KeyOf(face);
    // Held while a map is built too, so that two threads asking for the same face do not both
    // build it.
    const std::lock_guard lock(guard);
    if (const auto found = made.constFind(key); found != made.constEnd()) {
        return *found;
    }
    QString characters;
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
        // Surrogates are not characters by themselves. Without them each code takes one QChar, so
        // position i means the same in `characters`, `codes` and `indexes`.
        if (c < 0xD800 || c > 0xDFFF) {
            characters.append(QChar(static_cast<char16_t>(c)));
            codes.push_back(c);
        }
    }
    const QList<quint32> indexes = face.glyphIndexesForString(characters);
    auto shown = std::make_shared<std::vector<char32_t>>(static_cast<std::size_t>(glyphs), 0);
    for (qsizetype i = 0; i < indexes.size() && i < static_cast<qsizetype>(codes.size()); ++i) {
        const quint32 g = indexes[i];
        // Glyph 0 is what a face answers for a character it lacks.
        if (g != 0 && g < shown->size() && (*shown)[g] == 0) {
            (*shown)[g] = codes[static_cast<std::size_t>(i)];
        }
    }
    made.insert(key, shown);
    return shown;
}

}  // namespace

QByteArray EmbeddedFont::toUnicode() const {
    const auto characters = CharactersOf(face_, glyphCount_);
    std::map<quint32, char32_t> shown;
    // Used glyphs that no character maps to directly are left out of the CMap.
    for (std::size_t g = 0; g < used_.size() && g < characters->size(); ++g) {
        if (used_[g] && (*characters)[g] != 0) {
            shown[static_cast<quint32>(g)] = (*characters)[g];
        }
    }
    PdfBytes out;
    out << "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto next = shown.begin();
    while (next != shown.end()) {
        // A bfchar block may hold at most 100 entries: 250 glyphs make blocks of 100, 100 and 50.
        const auto end =
            std::next(next, std::min<std::ptrdiff_t>(100, std::distance(next, shown.end())));
        out.integer(std::distance(next, end)) << "beginbfchar\n";
        for (; next != end; ++next) {
            out << '<';
            // Glyph numbers fit in 16 bits because the count read from `maxp` does.
            out.glyph(static_cast<quint16>(next->first)) << "> <";
            // A ligature writes several code units for its one glyph.
            for (const QChar c : TextOf(next->second)) {
                out.glyph(c.unicode());
            }
            out << ">\n";
        }
        out << "endbfchar\n";
    }
    out << "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out.bytes();
}

QByteArray EmbeddedFont::boundingBox() const {
    PdfBytes out;
    out << '[';
    for (const int v : box_) {
        out.integer(scaled(v));
    }
    out << ']';
    return out.bytes();
}

}  // namespace tarsell::pdf
