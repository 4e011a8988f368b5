// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/styles/stylefile.h"

#include "core/error.h"
#include "core/inidocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVariantHash>
#include <algorithm>
#include <limits>

namespace tarsell {

namespace {

// Converts grid style sheets to and from INI text, one section per sheet. An element's key holds
// background, text colour and font, and numbered keys beside it hold its bitmap as hexadecimal.
// Reading is lenient field by field; writing merges the sheets into the text already in the file,
// so what they do not cover stays. System colour numbers travel from reader to writer as a
// property of the sheet. WriteStyleFile reads the present file first and throws if it cannot. The
// names below must keep the order of GridStyleElement, whose value is the index.
constexpr std::array<const char*, kGridStyleElementCount> kElementNames = {
    "Background",
    "Content",
    "ContentEven",
    "ContentOdd",
    "FilterBox",
    "Inactive",
    "IncSearch",
    "Selection",
    "FilterRowInfoText",
    "Footer",
    "Group",
    "GroupByBox",
    "GroupFooterSortedSummary",
    "GroupSortedSummary",
    "GroupSummary",
    "Header",
    "Indicator",
    "NewItemRowInfoText",
    "Preview",
};

// An odd length, so a piece can end in the middle of a byte; the pieces must be joined before they
// are decoded.
constexpr qsizetype kBitmapPieceLength = 2047;
// Written for a colour that is not set, and read back in upper or lower case.
const QString kDefaultWord = QStringLiteral("default");

// A system colour read from the file is painted with the palette's present colour but written
// back as the same system colour number, as long as it was not changed. The numbers travel
// with the style sheet, keyed by element and slot ("Content/0" background, "/1" text).
constexpr char kSystemColorsProperty[] = "tarsellSystemColors";

// The first piece of Header is HeaderBitmap0.
QString bitmapKey(const QString& elementKey, qsizetype piece) {
    return elementKey + QStringLiteral("Bitmap") + QString::number(piece);
}

// Without an application object there is no palette to ask, and a plain one built from white lets
// system colours resolve all the same.
QPalette applicationPalette() {
    return qGuiApp != nullptr ? QGuiApplication::palette() : QPalette(Qt::white);
}

// The platform's system colour indices, painted with the nearest palette role.
std::optional<QColor> systemColor(int index) {
    const QPalette palette = applicationPalette();
    const auto role = [&palette](QPalette::ColorRole r,
                                 QPalette::ColorGroup group = QPalette::Active) {
        return std::optional<QColor>(palette.color(group, r));
    };
    switch (index) {
        case 0:   // scroll bar
        case 15:  // button face
            return role(QPalette::Button);
        case 1:   // desktop
        case 12:  // application work space
        case 16:  // button shadow
            return role(QPalette::Dark);
        case 2:   // active caption
        case 13:  // highlight
        case 27:  // gradient active caption
        case 29:  // menu highlight
            return role(QPalette::Highlight);
        case 3:   // inactive caption
        case 28:  // gradient inactive caption
            return role(QPalette::Highlight, QPalette::Inactive);
        case 4:   // menu
        case 10:  // active border
        case 11:  // inactive border
        case 30:  // menu bar
            return role(QPalette::Window);
        case 5:  // window
            return role(QPalette::Base);
        case 6:   // window frame
        case 21:  // 3D dark shadow
            return role(QPalette::Shadow);
        case 7:  // menu text
            return role(QPalette::WindowText);
        case 8:  // window text
            return role(QPalette::Text);
        case 9:   // caption text
        case 14:  // highlight text
            return role(QPalette::HighlightedText);
        case 17:  // grey text
        case 19:  // inactive caption text
            return role(QPalette::Text, QPalette::Disabled);
        case 18:  // button text
            return role(QPalette::ButtonText);
        case 20:  // button highlight
            return role(QPalette::Light);
        case 22:  // 3D light
            return role(QPalette::Midlight);
        case 23:  // tooltip text
            return role(QPalette::ToolTipText);
        case 24:  // tooltip background
            return role(QPalette::ToolTipBase);
        case 26:  // hot-tracked item
            return role(QPalette::Link);
        // Index 25 and those above 30 have no colour, and a field that holds one counts as
        // unreadable.
        default:
            return std::nullopt;
    }
}

// A decimal integer as the platform reads it, or "$" followed by hexadecimal digits; 32 bits.
std::optional<qint64> parseNumber(const QString& text) {
    bool ok = false;
    qint64 number = 0;
    if (text.startsWith(u'$')) {
        const quint64 bits = text.mid(1).toULongLong(&ok, 16);
        if (!ok || bits > std::numeric_limits<quint32>::max()) {
            return std::nullopt;
        }
        // Going through 32 bits brings back the sign: $FF00000F becomes -16777201, the same number
        // the decimal form would give.
        number = static_cast<qint32>(static_cast<quint32>(bits));
    } else {
        number = text.toLongLong(&ok, 10);
        if (!ok || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max()) {
            return std::nullopt;
        }
    }
    return number;
}

// An absent colour equals nothing.
bool sameColor(const std::optional<QColor>& a, const QColor& b) {
    return a.has_value() && a->rgb() == b.rgb();
}

// Tells "default" from a field that makes no sense: both have no colour, but only the first is
// readable. systemNumber is set just for a system colour.
struct ParsedColor {
    bool readable = false;
    std::optional<QColor> color;
    std::optional<qint64> systemNumber;
};

// For example, "255" gives red, "-16777201" gives the button face together with its number, and
// "16777216" is unreadable because it is one past the largest RGB value.
ParsedColor parseColor(const QString& text) {
    if (text.compare(kDefaultWord, Qt::CaseInsensitive) == 0) {
        return {true, std::nullopt, std::nullopt};
    }
    const std::optional<qint64> number = parseNumber(text);
    if (!number) {
        return {};
    }
    const std::optional<QColor> color = ColorFromNumber(*number);
    if (!color) {
        return {};
    }
    // Only system colours are negative among the numbers ColorFromNumber takes, so the sign is
    // enough to tell them apart.
    return {true, color, *number < 0 ? number : std::nullopt};
}

// Name, size in points and "[BIUS]", read from the end so that a comma inside a font name does
// no harm. A bad size leaves the application's size; only a missing name gives no font.
std::optional<QFont> parseFont(QStringList parts) {
    // From the parts Foo, Bar, 10 and [BI], first [BI] is taken off, then 10, and the rest is
    // joined again as the name "Foo,Bar".
    QString letters;
    if (!parts.isEmpty() && parts.last().startsWith(u'[') && parts.last().endsWith(u']')) {
        letters = parts.takeLast().toUpper();
    }
    double size = 0;
    // A single part left is the name, never the size. With two or more, the last is used up as the
    // size even when it is no number, so it does not end up in the name.
    if (parts.size() >= 2) {
        bool ok = false;
        size = parts.takeLast().toDouble(&ok);
        if (!ok) {
            size = 0;
        }
    }
    const QString name = parts.join(u',').trimmed();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    QFont font = qGuiApp != nullptr ? QGuiApplication::font() : QFont();
    font.setFamilies({name});
    if (size > 0 && size <= 1000) {
        font.setPointSizeF(size);
    }
    // Each effect is set either way, so that a bold or italic application font does not show
    // through.
    font.setBold(letters.contains(u'B'));
    font.setItalic(letters.contains(u'I'));
    font.setUnderline(letters.contains(u'U'));
    font.setStrikeOut(letters.contains(u'S'));
    return font;
}

// Whole points, so 10.5 is written as 11. A font sized in pixels is converted at 96 pixels per
// inch, 16 pixels giving 12 points, with 1 as the least.
int fontPoints(const QFont& font) {
    if (font.pointSizeF() > 0) {
        return qRound(font.pointSizeF());
    }
    return qMax(1, qRound(font.pixelSize() * 72.0 / 96.0));
}

// Gives text such as "Foo,10,[BI]". The brackets are written even when empty, and parseFont still
// takes them off as the letters.
QString formatFont(const QFont& font) {
    QString letters;
    if (font.bold()) {
        letters += u'B';
    }
    if (font.italic()) {
        letters += u'I';
    }
    if (font.underline()) {
        letters += u'U';
    }
    if (font.strikeOut()) {
        letters += u'S';
    }
    return font.family() + u',' + QString::number(fontPoints(font)) + QStringLiteral(",[") +
           letters + u']';
}

QString formatColor(const std::optional<QColor>& color, const QVariant& systemNumber) {
    if (!color) {
        return kDefaultWord;
    }
    // The number is kept only while it still stands for the colour in the style. A button face
    // left alone goes back as -16777201; changed to red it is written as 255.
    if (systemNumber.isValid() && sameColor(ColorFromNumber(systemNumber.toLongLong()), *color)) {
        return QString::number(systemNumber.toLongLong());
    }
    return QString::number(ColorNumber(*color));
}

QImage decodeBitmap(const QString& hex) {
    // No digits means no bitmap, and an odd count means a damaged one; both give a null image.
    if (hex.isEmpty() || hex.size() % 2 != 0) {
        return {};
    }
    const auto isHexDigit = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
    };
    // fromHex skips characters that are not digits, which would shift the bytes after them, so
    // such text is refused beforehand.
    if (!std::all_of(hex.cbegin(), hex.cend(), isHexDigit)) {
        return {};
    }
    QImage image;
    image.loadFromData(QByteArray::fromHex(hex.toLatin1()), "BMP");
    return image;
}

// When the image cannot be encoded the result is empty, and WriteStyleSheets then writes no
// pieces.
QString encodeBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) {
        return {};
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Reads one element's value; nothing when not one of its fields could be read.
std::optional<GridStyle> parseStyle(const QString& value, const QString& elementKey,
                                    QVariantHash& systemNumbers) {
    // Splitting gives at least one part even for an empty value, so the first can be read without
    // a check.
    QStringList parts = value.split(u',');
    for (QString& part : parts) {
        part = part.trimmed();
    }
    GridStyle style;
    bool readable = false;
    const ParsedColor color = parseColor(parts.at(0));
    readable = readable || color.readable;
    style.color = color.color;
    // A system number comes only from a readable field, so entries are added just for styles that
    // are returned.
    if (color.systemNumber) {
        systemNumbers.insert(elementKey + QStringLiteral("/0"), *color.systemNumber);
    }
    if (parts.size() >= 2) {
        const ParsedColor text = parseColor(parts.at(1));
        readable = readable || text.readable;
        style.textColor = text.color;
        if (text.systemNumber) {
            systemNumbers.insert(elementKey + QStringLiteral("/1"), *text.systemNumber);
        }
    }
    // Everything from the third field on belongs to the font, whose name may itself contain
    // commas.
    if (parts.size() >= 3) {
        style.font = parseFont(parts.mid(2));
        readable = readable || style.font.has_value();
    }
    // One good field is enough, and the bad ones stay unset: "xyz,255" gives red text and no
    // background colour.
    if (!readable) {
        return std::nullopt;
    }
    return style;
}

// Both colours are written even when unset, because fields are told apart by position and the font
// must start at the third: "-16777201,default,Foo,10,[B]".
QString formatStyle(const GridStyle& style, const QString& elementKey,
                    const QVariantHash& systemNumbers) {
    QString value =
        formatColor(style.color, systemNumbers.value(elementKey + QStringLiteral("/0"))) + u',' +
        formatColor(style.textColor, systemNumbers.value(elementKey + QStringLiteral("/1")));
    if (style.font) {
        value += u',' + formatFont(*style.font);
    }
    return value;
}

// UTF-8 is tried first because accented text in a single-byte encoding seldom passes as UTF-8: the
// byte F1, "ñ" in windows-1252, followed by a plain letter is an error. The whole text is then
// decoded again as windows-1252, or as Latin-1 where that decoder is not available.
QString decodeFileText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) {
        return ansi.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

// The file's text; nothing when it exists but cannot be read whole.
std::optional<QString> readFileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file counts as empty text, so that WriteStyleFile can create it.
        return file.exists() ? std::nullopt : std::optional<QString>(QString());
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error. Taken for the whole file, that part would be
    // written back and the rest lost.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return decodeFileText(bytes);
}

// Both writing functions ask this first, so that sheets without styles leave the text and the file
// alone.
bool hasAnyStyle(const QList<const GridStyleSheet*>& sheets) {
    for (const GridStyleSheet* sheet : sheets) {
        for (int i = 0; i < kGridStyleElementCount; ++i) {
            if (sheet->style(static_cast<GridStyleElement>(i))) {
                return true;
            }
        }
    }
    return false;
}

// Keeps the line ends the file already has.
QString lineEndOf(const QString& text) {
    // A single "\r\n" makes the whole text use it. Text without any line end, such as that of a
    // new file, gets the platform's own.
    if (text.contains(u'\n')) {
        return text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n")
                                                     : QStringLiteral("\n");
    }
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

// Always throws, so callers can go on after it as if the check had passed, for instance by using
// the text that was read.
[[noreturn]] void failSaving(const QString& path, const QString& reason) {
    throw TarsellError(QStringLiteral("No se pudo guardar el archivo de estilos \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), reason));
}

}  // namespace

// The element is used as an index without a check, so it must be one of the real values.
QString GridStyleElementName(GridStyleElement element) {
    return QString::fromLatin1(kElementNames[static_cast<std::size_t>(element)]);
}

// Ignores case. Other keys, such as HeaderBitmap0, match no name, which is how ReadStyleSheets
// passes over them in its main loop.
std::optional<GridStyleElement> GridStyleElementFromName(const QString& name) {
    for (int i = 0; i < kGridStyleElementCount; ++i) {
        if (name.compare(QLatin1String(kElementNames[static_cast<std::size_t>(i)]),
                         Qt::CaseInsensitive) == 0) {
            return static_cast<GridStyleElement>(i);
        }
    }
    return std::nullopt;
}

// Red is in the lowest byte: 255 is red, 65280 green and 16711680 blue. A negative number whose 32
// bits start with FF0000 carries a system colour index in its last byte, so -16777201 means index
// 15. Other numbers give nothing.
std::optional<QColor> ColorFromNumber(qint64 number) {
    if (number >= 0 && number <= 0xFFFFFF) {
        return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                      static_cast<int>((number >> 16) & 0xFF));
    }
    const quint32 bits = static_cast<quint32>(number);
    if (number < 0 && (bits & 0xFFFFFF00u) == 0xFF000000u) {
        return systemColor(static_cast<int>(bits & 0xFFu));
    }
    return std::nullopt;
}

// The reverse of ColorFromNumber for plain colours: red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023. Transparency is dropped.
qint64 ColorNumber(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<qint64>(rgb.red()) | (static_cast<qint64>(rgb.green()) << 8) |
           (static_cast<qint64>(rgb.blue()) << 16);
}

std::vector<std::unique_ptr<GridStyleSheet>> ReadStyleSheets(const QString& text) {
    const IniDocument document = IniDocument::fromText(text);
    std::vector<std::unique_ptr<GridStyleSheet>> sheets;
    for (const QString& section : document.sections()) {
        const QStringList keys = document.keys(section);
        // A section without keys makes no sheet, whereas one with only unknown keys makes a sheet
        // without styles.
        if (keys.isEmpty()) {
            continue;
        }
        auto sheet = std::make_unique<GridStyleSheet>(section);
        QVariantHash systemNumbers;
        for (const QString& key : keys) {
            const std::optional<GridStyleElement> element = GridStyleElementFromName(key);
            // When two keys name the same element, the first one that can be read wins; an
            // unreadable one does not block a later one.
            if (!element || sheet->style(*element)) {
                continue;
            }
            // The table's spelling, not the one in the file, because WriteStyleSheets looks up the
            // system colour numbers under it.
            const QString elementKey = GridStyleElementName(*element);
            std::optional<GridStyle> style = parseStyle(
                document.value(section, key).value_or(QString()), elementKey, systemNumbers);
            if (!style) {
                continue;
            }
            QString hex;
            // Counts up from 0 and stops at the first missing number: with pieces 0, 1 and 3, only
            // 0 and 1 are joined.
            for (qsizetype piece = 0;; ++piece) {
                const std::optional<QString> digits =
                    document.value(section, bitmapKey(elementKey, piece));
                if (!digits) {
                    break;
                }
                hex += *digits;
            }
            // A damaged bitmap becomes a null image, and the element keeps its colours and font.
            style->bitmap = decodeBitmap(hex);
            sheet->setStyle(*element, std::move(style));
        }
        if (!systemNumbers.isEmpty()) {
            sheet->setProperty(kSystemColorsProperty, systemNumbers);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// An unreadable file gives no sheets, just like an empty one, and raises no error here.
std::vector<std::unique_ptr<GridStyleSheet>> ReadStyleFile(const QString& path) {
    return ReadStyleSheets(readFileText(path).value_or(QString()));
}

// Elements for which a sheet has no style are passed over, so their present keys stay in the text
// as they are.
QString WriteStyleSheets(const QString& presentText, const QList<const GridStyleSheet*>& sheets) {
    if (!hasAnyStyle(sheets)) {
        return presentText;
    }
    IniDocument document = IniDocument::fromText(presentText);
    for (const GridStyleSheet* sheet : sheets) {
        const QString section = sheet->caption();
        const QVariantHash systemNumbers = sheet->property(kSystemColorsProperty).toHash();
        for (int i = 0; i < kGridStyleElementCount; ++i) {
            const auto element = static_cast<GridStyleElement>(i);
            const std::optional<GridStyle>& style = sheet->style(element);
            if (!style) {
                continue;
            }
            const QString key = GridStyleElementName(element);
            document.setValue(section, key, formatStyle(*style, key, systemNumbers));

            // Pieces of an earlier, longer bitmap would be joined to the new one when read.
            const QString prefix = key + QStringLiteral("Bitmap");
            QStringList pieces;
            for (const QString& existing : document.keys(section)) {
                bool numbered = false;
                if (existing.startsWith(prefix, Qt::CaseInsensitive)) {
                    // Only a number after the prefix marks a piece: HeaderBitmap3 is one,
                    // HeaderBitmapX is not.
                    existing.mid(prefix.size()).toUInt(&numbered);
                }
                if (numbered) {
                    pieces << existing;
                }
            }
            document.removeKeys(section, pieces);
            // Comes after the removal, so that a bitmap taken out of the style also goes from the
            // text.
            if (style->bitmap.isNull()) {
                continue;
            }
            const QString hex = encodeBitmap(style->bitmap);
            // Each piece is passed along with the key written just before it, which makes the
            // chain Header, HeaderBitmap0, HeaderBitmap1.
            QString previous = key;
            // 5000 digits make pieces of 2047, 2047 and 906.
            for (qsizetype start = 0, piece = 0; start < hex.size();
                 start += kBitmapPieceLength, ++piece) {
                const QString pieceKey = bitmapKey(key, piece);
                document.setValue(section, pieceKey, hex.mid(start, kBitmapPieceLength), previous);
                previous = pieceKey;
            }
        }
    }
    return document.toText(lineEndOf(presentText));
}

void WriteStyleFile(const QString& path, const QList<const GridStyleSheet*>& sheets) {
    // With nothing loaded (a missing or unreadable file at start) there is nothing to add, and
    // the file keeps what it holds.
    if (!hasAnyStyle(sheets)) {
        return;
    }
    // The file is rewritten from its present text; one that cannot be read would lose the
    // sections that are not in memory.
    const std::optional<QString> present = readFileText(path);
    if (!present) {
        failSaving(path, QStringLiteral("no se puede leer el archivo actual, y guardar sin leerlo "
                                        "perdería los estilos que contiene. El archivo no ha "
                                        "cambiado."));
    }
    // The new text is complete before the disk is touched, so a failure up to here changes
    // nothing.
    const QString text = WriteStyleSheets(*present, sheets);
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // mkpath also creates missing parent folders, so a first save works where none of the path
    // exists yet.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        failSaving(path, QStringLiteral("no se puede crear la carpeta \"%1\".")
                             .arg(QDir::toNativeSeparators(folder)));
    }
    // QSaveFile writes to a temporary file and replaces the old one only in commit, so a failed
    // save leaves the old contents in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failSaving(path, QStringLiteral("no se puede escribir en él. Compruebe que tiene permiso "
                                        "de escritura en la carpeta \"%1\".")
                             .arg(QDir::toNativeSeparators(folder)));
    }
    // The result needs no check here because commit fails after a write error. The file is written
    // as UTF-8 whatever it was before, and decodeFileText tries that first.
    file.write(text.toUtf8());
    if (!file.commit()) {
        failSaving(path, QStringLiteral("la escritura no se completó (¿disco lleno o sin "
                                        "permiso?). El archivo anterior no ha cambiado."));
    }
}

}  // namespace tarsell
