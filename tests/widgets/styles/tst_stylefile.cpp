// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "widgets/styles/stylefile.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

using E = GridStyleElement;

// Hands over the sheet when the text yields exactly one, otherwise logs the count and returns
// null. Callers that check the pointer with QVERIFY then fail with a message instead of
// dereferencing null.
std::unique_ptr<GridStyleSheet> onlySheet(const QString& text) {
    auto sheets = ReadStyleSheets(text);
    if (sheets.size() != 1) {
        qWarning() << "expected one sheet, got" << sheets.size();
        return nullptr;
    }
    return std::move(sheets.front());
}

// Adapts the owning vector from ReadStyleSheets() to the list of plain pointers that the writing
// functions take. The list owns nothing, so the vector must outlive it.
QList<const GridStyleSheet*> constSheets(
    const std::vector<std::unique_ptr<GridStyleSheet>>& sheets) {
    QList<const GridStyleSheet*> list;
    for (const auto& sheet : sheets) {
        list.append(sheet.get());
    }
    return list;
}

// Gives neighbouring pixels different colours, so that swapped rows, columns or channels would
// show in a comparison. The pixel at (10, 10) is red 50, green 70, blue 100; the remainder keeps
// larger products within 0 to 255, as with x = 63, where 315 becomes 59.
QImage patternImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, (x * y) % 256));
        }
    }
    return image;
}

QStringList keysOf(const QString& text) {
    QStringList keys;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        // Above zero, not merely found: a line without "=" gives -1 and one that starts with "="
        // gives 0, and neither has a key. Section headers without "=" drop out the same way.
        if (equals > 0) {
            keys.append(line.left(equals));
        }
    }
    return keys;
}

QString valueOf(const QString& text, const QString& key) {
    for (const QString& line : text.split(u'\n')) {
        // The "=" belongs to the prefix, so asking for "Content" does not stop at
        // "ContentBitmap0=". The first match wins, and a missing key gives the same empty result
        // as a key without a value.
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

}  // namespace

// Checks the style file in both directions. ReadStyleSheets() turns text into sheets, one for a
// section that holds keys, and WriteStyleSheets() merges sheets into a text already present,
// leaving alone what it does not know. ReadStyleFile() and WriteStyleFile() do the same on disk.
// The test functions share no state; those that need a file make their own temporary folder.
class TestStyleFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three sections give two sheets, because "[Vacía]" has no keys. The others keep the order of
    // the text, and an element without a key has no style at all.
    void sheetsFollowTheSectionsInOrder() {
        const auto sheets = ReadStyleSheets(QStringLiteral(
            "[Verde agua]\nContent=16777215,0\n\n[Vacía]\n\n[Clásico]\nHeader=default,default\n"));
        QCOMPARE(sheets.size(), std::size_t(2));
        QCOMPARE(sheets[0]->caption(), QStringLiteral("Verde agua"));
        QCOMPARE(sheets[1]->caption(), QStringLiteral("Clásico"));
        QVERIFY(sheets[0]->style(E::Content).has_value());
        QVERIFY(!sheets[0]->style(E::Header).has_value());
    }

    // An invalid QColor or an empty font text stands for "not assigned", which is not the same as
    // black. Colour numbers hold red in the lowest byte: 255 is pure red, 65280 (0x00FF00) green
    // and 16711680 (0xFF0000) blue. 16777216 is 0x1000000, one past the 24 bits of a colour, so it
    // is refused while the text colour beside it is still read.
    void values_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("color");      // invalid: not assigned
        QTest::addColumn<QColor>("textColor");  // invalid: not assigned
        QTest::addColumn<QString>("font");      // "family/points/BIUS", empty: not assigned
        const QColor none;
        QTest::newRow("default twice") << "default,default" << none << none << QString();
        QTest::newRow("a single number is the background")
            << "255" << QColor(255, 0, 0) << none << QString();
        QTest::newRow("colour numbers are blue-green-red")
            << "16711680,65280" << QColor(0, 0, 255) << QColor(0, 255, 0) << QString();
        QTest::newRow("font with every letter")
            << "default,0,Arial,10,[BIUS]" << none << QColor(0, 0, 0) << "Arial/10/BIUS";
        QTest::newRow("plain font") << "8421504,16777215,Segoe UI,9,[]" << QColor(128, 128, 128)
                                    << QColor(255, 255, 255) << "Segoe UI/9/";
        QTest::newRow("letters in any case and order")
            << "0,0,Tahoma,8,[sb]" << QColor(0, 0, 0) << QColor(0, 0, 0) << "Tahoma/8/BS";
        QTest::newRow("bad background, good text")
            << "rojo,255" << none << QColor(255, 0, 0) << QString();
        QTest::newRow("number beyond 32 bits")
            << "99999999999,255" << none << QColor(255, 0, 0) << QString();
        QTest::newRow("palette index is not a colour")
            << "16777216,0" << none << QColor(0, 0, 0) << QString();
        QTest::newRow("spaces around values")
            << " 255 , 0 " << QColor(255, 0, 0) << QColor(0, 0, 0) << QString();
    }
    // Puts the value under a single Content key and compares the parts with the row.
    void values() {
        QFETCH(QString, value);
        QFETCH(QColor, color);
        QFETCH(QColor, textColor);
        QFETCH(QString, font);
        const auto sheet = onlySheet(QStringLiteral("[S]\nContent=") + value + u'\n');
        QVERIFY(sheet);
        const std::optional<GridStyle>& style = sheet->style(E::Content);
        // Holds for "default,default" too: the key makes a style, although nothing in it is
        // assigned. Compare damagedFileLoadsWhatItCan(), where a value with nothing readable makes
        // no style.
        QVERIFY(style.has_value());
        QCOMPARE(style->color.has_value(), color.isValid());
        if (color.isValid()) {
            QCOMPARE(style->color->rgb(), color.rgb());
        }
        QCOMPARE(style->textColor.has_value(), textColor.isValid());
        if (textColor.isValid()) {
            QCOMPARE(style->textColor->rgb(), textColor.rgb());
        }
        QCOMPARE(style->font.has_value(), !font.isEmpty());
        if (style->font) {
            QString letters;
            // The letters are collected in the fixed order B, I, U, S whatever the order in the
            // file, so "[sb]" is expected as "BS".
            letters += style->font->bold() ? u"B" : u"";
            letters += style->font->italic() ? u"I" : u"";
            letters += style->font->underline() ? u"U" : u"";
            letters += style->font->strikeOut() ? u"S" : u"";
            QCOMPARE(QStringLiteral("%1/%2/%3")
                         .arg(style->font->family())
                         .arg(style->font->pointSize())
                         .arg(letters),
                     font);
        }
        QVERIFY(style->bitmap.isNull());
    }

    // Negative numbers of this kind name a role, not a fixed colour: -16777203 must give the
    // palette's highlight and -16777202 its text. The expected values come from the running
    // application's palette because they vary with platform and theme.
    void systemColoursComeFromThePalette() {
        const auto sheet = onlySheet(QStringLiteral("[S]\nSelection=-16777203,-16777202\n"));
        QVERIFY(sheet);
        const QPalette palette = QApplication::palette();
        QCOMPARE(sheet->style(E::Selection)->color->rgb(),
                 palette.color(QPalette::Highlight).rgb());
        QCOMPARE(sheet->style(E::Selection)->textColor->rgb(),
                 palette.color(QPalette::HighlightedText).rgb());
    }

    // The rows are spelled as the writer spells them, with capital letters in the order BIUS. The
    // single letters have rows of their own because a mix-up between two of them would not show in
    // "[BIUS]".
    void valuesWriteBackAsRead_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("default twice") << "default,default";
        QTest::newRow("colours") << "16711680,65280";
        QTest::newRow("system colours stay system colours") << "-16777211,-16777208";
        QTest::newRow("no letters") << "0,0,Arial,10,[]";
        QTest::newRow("bold") << "0,0,Arial,10,[B]";
        QTest::newRow("italic") << "0,0,Arial,10,[I]";
        QTest::newRow("underline") << "0,0,Arial,10,[U]";
        QTest::newRow("strike-out") << "0,0,Arial,10,[S]";
        QTest::newRow("every letter") << "default,16777215,Courier New,12,[BIUS]";
    }
    void valuesWriteBackAsRead() {
        QFETCH(QString, value);
        const QString text = QStringLiteral("[S]\nContent=") + value + u'\n';
        const auto sheets = ReadStyleSheets(text);
        // Writing starts from an empty text, so the value has to be built from the sheet and
        // cannot simply be carried over from the text that was read.
        QCOMPARE(
            valueOf(WriteStyleSheets(QString(), constSheets(sheets)), QStringLiteral("Content")),
            value);
    }

    // A system colour keeps its number only while it is unchanged. QColor(1, 2, 3) becomes 3 *
    // 65536 + 2 * 256 + 1 = 197121, while the untouched text colour is still written as -16777208.
    void aChangedSystemColourIsWrittenAsAColour() {
        const auto sheets = ReadStyleSheets(QStringLiteral("[S]\nContent=-16777211,-16777208\n"));
        GridStyle style = *sheets[0]->style(E::Content);
        style.color = QColor(1, 2, 3);
        sheets[0]->setStyle(E::Content, style);
        QCOMPARE(
            valueOf(WriteStyleSheets(QString(), constSheets(sheets)), QStringLiteral("Content")),
            QStringLiteral("197121,-16777208"));
    }

    // A bitmap is stored as hexadecimal digits, cut into keys of at most 2047. At three bytes a
    // pixel, 48 by 32 pixels take 4608 bytes or 9216 digits, more than four full pieces hold
    // (8188). The Header style is there to show that the pieces come before the next element's
    // key.
    void longBitmapGoesIntoNumberedKeys() {
        GridStyleSheet sheet(QStringLiteral("Con imagen"));
        GridStyle style;
        style.color = QColor(Qt::white);
        style.bitmap = patternImage(48, 32);
        sheet.setStyle(E::Content, style);
        sheet.setStyle(E::Header, GridStyle{});

        const QString text = WriteStyleSheets(QString(), {&sheet});
        const QStringList keys = keysOf(text);
        // The pieces follow their element's key, in order, each at most 2047 digits.
        QCOMPARE(keys.first(), QStringLiteral("Content"));
        int pieces = 0;
        // Starts at the second key, since the first is "Content" itself, and counts while the
        // numbers run on without a gap. Afterwards keys[pieces + 1] is the first key that is not a
        // piece.
        while (pieces + 1 < keys.size() &&
               keys[pieces + 1] == QStringLiteral("ContentBitmap%1").arg(pieces)) {
            ++pieces;
        }
        QVERIFY2(pieces >= 3, qPrintable(keys.join(u' ')));
        QCOMPARE(keys[pieces + 1], QStringLiteral("Header"));
        QString hex;
        for (int i = 0; i < pieces; ++i) {
            const QString piece = valueOf(text, QStringLiteral("ContentBitmap%1").arg(i));
            QVERIFY(piece.size() <= 2047);
            if (i + 1 < pieces) {
                QCOMPARE(piece.size(), 2047);
            }
            // The pieces must be joined before decoding: 2047 is odd and a byte takes two digits,
            // so a full first piece ends in the middle of a byte.
            hex += piece;
        }
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch());
        QVERIFY(hex.startsWith(QStringLiteral("424D")));  // "BM", a bitmap file

        const auto back = onlySheet(text);
        QVERIFY(back);
        // QImage treats images of different formats as unequal, so the bitmap read back is
        // converted to the format of the pattern first.
        QCOMPARE(back->style(E::Content)->bitmap.convertToFormat(QImage::Format_RGB32),
                 style.bitmap);
        QCOMPARE(back->style(E::Content)->color->rgb(), QColor(Qt::white).rgb());
    }

    // Each text written here is the present text of the next call. Numbered keys left over from
    // the large bitmap would otherwise be joined to the small one when reading, so the writer has
    // to remove them.
    void aShorterBitmapDropsTheOldPieces() {
        GridStyleSheet sheet(QStringLiteral("S"));
        GridStyle style;
        style.bitmap = patternImage(64, 64);
        sheet.setStyle(E::Background, style);
        const QString large = WriteStyleSheets(QString(), {&sheet});

        style.bitmap = patternImage(4, 4);
        sheet.setStyle(E::Background, style);
        const QString small = WriteStyleSheets(large, {&sheet});
        QCOMPARE(keysOf(small), QStringList({"Background", "BackgroundBitmap0"}));
        QCOMPARE(
            onlySheet(small)->style(E::Background)->bitmap.convertToFormat(QImage::Format_RGB32),
            style.bitmap);

        // Without a bitmap the last piece goes too, but the element's own key stays, since the
        // sheet still has a style for it.
        sheet.setStyle(E::Background, GridStyle{});
        QCOMPARE(keysOf(WriteStyleSheets(small, {&sheet})), QStringList({"Background"}));
    }

    // Shows how a sheet is merged into a text. Content is replaced where it stands, the unknown
    // key and the comments keep their places, Header is added after the section's last key and
    // before the blank line, and the new section goes to the end, set off by a blank line.
    void unknownSectionsAndKeysStay() {
        const QString present = QStringLiteral(
            "; estilos de la escuela\n"
            "[Otro]\nX=1\n\n"
            "[Azul]\nContent=0,0\nFoo=bar\n; nota\nGroup=255,0\n\n"
            "[Final]\nY=2\n");
        auto sheets = ReadStyleSheets(present);
        QCOMPARE(sheets.size(), std::size_t(3));  // "Otro" and "Final" hold keys, though none known
        GridStyleSheet& azul = *sheets[1];
        azul.setStyle(E::Content, GridStyle{QColor(255, 0, 0), std::nullopt, std::nullopt, {}});
        azul.setStyle(E::Group, std::nullopt);  // no style in memory: the key stays
        azul.setStyle(E::Header, GridStyle{});
        auto nuevo = std::make_unique<GridStyleSheet>(QStringLiteral("Nuevo"));
        nuevo->setStyle(E::Footer, GridStyle{});
        sheets.push_back(std::move(nuevo));

        const QString written = WriteStyleSheets(present, constSheets(sheets));
        QCOMPARE(written,
                 QStringLiteral("; estilos de la escuela\n"
                                "[Otro]\nX=1\n\n"
                                "[Azul]\nContent=255,default\nFoo=bar\n; nota\nGroup=255,0\n"
                                "Header=default,default\n\n"
                                "[Final]\nY=2\n\n"
                                "[Nuevo]\nFooter=default,default\n"));
        // Four sheets now, "Nuevo" being the last. Group reads as red because its key was left in
        // the text although the sheet in memory had no style for it.
        const auto back = ReadStyleSheets(written);
        QCOMPARE(back.size(), std::size_t(4));
        QCOMPARE(back[1]->style(E::Group)->color->rgb(), QColor(255, 0, 0).rgb());
    }

    // The text uses CR LF throughout, and an unchanged sheet must give back exactly the same
    // characters. The carriage return must not end up in the caption or the value either.
    void keepsWindowsLineEnds() {
        const QString present = QStringLiteral("[S]\r\nContent=0,0\r\n");
        const auto sheets = ReadStyleSheets(present);
        QCOMPARE(WriteStyleSheets(present, constSheets(sheets)), present);
    }

    // A sheet without styles does not empty the section that bears its caption, and an empty list
    // does not empty the text. The second half repeats both cases on disk and compares the bytes.
    void nothingToWriteKeepsTheFile() {
        const QString present = QStringLiteral("[Azul]\nContent=0,0\n[Otro]\nX=1\n");
        GridStyleSheet empty(QStringLiteral("Azul"));
        QCOMPARE(WriteStyleSheets(present, {&empty}), present);
        QCOMPARE(WriteStyleSheets(present, {}), present);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("estilos.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(present.toUtf8());
        file.close();
        WriteStyleFile(path, {});
        WriteStyleFile(path, {&empty});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), present.toUtf8());
    }

    // Saving merges into what the file holds, so the old contents must be read first. Taking an
    // unreadable file for an empty one would lose "Azul" and "Verde"; the call must throw and
    // leave the bytes as they were.
    void anUnreadableFileIsNotReplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("estilos.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Azul]\nContent=0,0\n[Verde]\nContent=1,1\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        // Root can open the file in spite of its permissions, and then the situation under test
        // cannot be set up. The permissions are put back before the test is skipped.
        if (file.open(QIODevice::ReadOnly)) {
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSKIP("this user reads files without read permission (root)");
        }
        GridStyleSheet sheet(QStringLiteral("Rojo"));
        sheet.setStyle(E::Content, GridStyle{});
        try {
            WriteStyleFile(path, {&sheet});
            QFAIL("saving over a file that cannot be read must fail");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("no se puede leer")),
                     qPrintable(error.message()));
        }
        // Read permission has to return before the contents can be compared.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Azul]\nContent=0,0\n[Verde]\nContent=1,1\n"));
    }

    // Damage must cost only the part it touches. Lines without "=" or without a key are passed
    // over, "[]" makes no sheet, and "Elemento" is no known element, so two sheets remain: "Buena"
    // and "Mala".
    void damagedFileLoadsWhatItCan() {
        const QString text = QStringLiteral(
            "basura antes de las secciones\n"
            "[Buena]\n"
            "Content=16777215,0\n"
            "Header=no es un número\n"         // nothing readable: no style
            "Footer=12,34,Arial,grande,[B]\n"  // bad size: the font keeps its name
            "Group=255,0,Arial,10,[B\n"        // broken letters: the colours stay
            "GroupBitmap0=424D00\n"            // truncated bitmap: colours stay
            "Selection=65280,0\n"
            "SelectionBitmap0=XYZ\n"  // not hexadecimal
            "Indicator=\n"
            "Elemento=1,2\n"
            "sin signo igual\n"
            "=sin clave\n"
            "[Rota\n"
            "Preview=1\n"
            "[]\n"
            "\x01\x02\n"
            "[Mala]\n"
            "Content=,\n");
        std::vector<std::unique_ptr<GridStyleSheet>> sheets;
        try {
            sheets = ReadStyleSheets(text);
        } catch (...) {
            // Catching everything here reports the broken rule by name instead of ending in an
            // unexpected exception.
            QFAIL("a damaged file must not throw");
        }
        QCOMPARE(sheets.size(), std::size_t(2));
        const GridStyleSheet& buena = *sheets[0];
        QCOMPARE(buena.caption(), QStringLiteral("Buena"));
        QCOMPARE(buena.style(E::Content)->color->rgb(), QColor(255, 255, 255).rgb());
        QVERIFY(!buena.style(E::Header));
        // The word "grande" is no size, yet the font is kept for its family name.
        QCOMPARE(buena.style(E::Footer)->font->family(), QStringLiteral("Arial"));
        QVERIFY(buena.style(E::Group)->color.has_value());
        QVERIFY(buena.style(E::Group)->bitmap.isNull());
        QCOMPARE(buena.style(E::Selection)->color->rgb(), QColor(0, 255, 0).rgb());
        QVERIFY(buena.style(E::Selection)->bitmap.isNull());
        QVERIFY(!buena.style(E::Indicator));
        // "[Rota" is no section: its key belongs to "Buena".
        QCOMPARE(buena.style(E::Preview)->color->rgb(), QColor(1, 0, 0).rgb());
        // "[Mala]": a key with nothing readable still makes a sheet without that style.
        QCOMPARE(sheets[1]->caption(), QStringLiteral("Mala"));
        QVERIFY(!sheets[1]->style(E::Content));
    }

    void fileReadingAndEncodings() {
        QTemporaryDir dir;
        // A missing file is no error and gives an empty list.
        QVERIFY(ReadStyleFile(dir.filePath(QStringLiteral("falta.ini"))).empty());

        const QString ansi = dir.filePath(QStringLiteral("ansi.ini"));
        QFile file(ansi);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte E1 is "á" in Latin-1, but before an "s" it is not valid UTF-8, so the caption
        // comes out right only if the reader falls back to a single-byte encoding.
        file.write("[Cl\xe1sico]\r\nContent=0,0\r\n");
        file.close();
        const auto sheets = ReadStyleFile(ansi);
        QCOMPARE(sheets.size(), std::size_t(1));
        QCOMPARE(sheets[0]->caption(), QStringLiteral("Clásico"));

        // Written back as UTF-8, read back the same.
        WriteStyleFile(ansi, constSheets(sheets));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // In UTF-8 "á" takes the two bytes C3 A1. Only the encoding changes; the CR LF line ends
        // stay.
        QCOMPARE(file.readAll(), QByteArray("[Cl\xc3\xa1sico]\r\nContent=0,0\r\n"));
        file.close();
        QCOMPARE(ReadStyleFile(ansi)[0]->caption(), QStringLiteral("Clásico"));
    }

    // Neither "app" nor "app/ini" exists beforehand, so the writer must create both levels.
    void writingCreatesTheFolder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app/ini/estilos.ini"));
        GridStyleSheet sheet(QStringLiteral("S"));
        sheet.setStyle(E::Content, GridStyle{});
        WriteStyleFile(path, {&sheet});
        QCOMPARE(ReadStyleFile(path).size(), std::size_t(1));
    }

    // A plain file occupies the name of the folder that would have to be created. The user sees
    // the message, so its beginning and its reason are both checked.
    void writingWhereItCannotFailsInSpanish() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("ini"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));  // a file where the folder should be
        file.close();
        GridStyleSheet sheet(QStringLiteral("S"));
        sheet.setStyle(E::Content, GridStyle{});
        try {
            WriteStyleFile(blocker + QStringLiteral("/estilos.ini"), {&sheet});
            QFAIL("writing must fail");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("No se pudo guardar el archivo de estilos \"")),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("no se puede crear la carpeta")));
        }
        // The file in the way must still be there, and still empty, after the failed attempt.
        QCOMPARE(QFileInfo(blocker).size(), 0);
    }

    // Ties the test to the styles file in the source tree: its captions, their order and their
    // number are repeated here, so a change there needs one here as well.
    void shippedStylesLoad() {
        const auto sheets =
            ReadStyleFile(QStringLiteral(TARSELL_TEST_DATA "/../../ini/estilos.ini"));
        QCOMPARE(sheets.size(), std::size_t(3));
        QCOMPARE(sheets[0]->caption(), QStringLiteral("Clásico"));
        QCOMPARE(sheets[1]->caption(), QStringLiteral("Azul"));
        QCOMPARE(sheets[2]->caption(), QStringLiteral("Verde agua"));
        for (const auto& sheet : sheets) {
            for (const E element : {E::Content, E::Header, E::Selection, E::Footer, E::Group,
                                    E::GroupByBox, E::Indicator, E::IncSearch}) {
                // The style is tested before its colour is looked at, because a sheet may have no
                // style for an element.
                QVERIFY2(sheet->style(element) && sheet->style(element)->color,
                         qPrintable(sheet->caption() + u' ' + GridStyleElementName(element)));
            }
        }
    }

    // Goes through the whole range of the enumeration, so an element without a name of its own
    // would be noticed. Looking up the lower-case form shows that case does not matter.
    void elementNames() {
        for (int i = 0; i < kGridStyleElementCount; ++i) {
            const auto element = static_cast<E>(i);
            QCOMPARE(GridStyleElementFromName(GridStyleElementName(element).toLower()), element);
        }
        QCOMPARE(GridStyleElementName(E::GroupFooterSortedSummary),
                 QStringLiteral("GroupFooterSortedSummary"));
        // Keys of bitmap pieces must not pass for elements, or a piece would be read as a style
        // value.
        QVERIFY(!GridStyleElementFromName(QStringLiteral("ContentBitmap0")));
    }
};

QTEST_MAIN(TestStyleFile)
#include "tst_stylefile.moc"
