// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "formats/csv.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace tarsell;

using Records = QList<QStringList>;

namespace {

// Exercises CsvReader and CsvWriter on in-memory buffers, from plain records to malformed input,
// size limits and failing devices. This helper reads every record of a text and, if asked, the
// line each one starts on; writeAll does the reverse, and the round-trip tests chain the two. Both
// classes report trouble by throwing TarsellError, whose Spanish message the tests compare,
// including the line number for bad input. An error therefore passes straight through the helpers
// to the test.
Records readAll(const QByteArray& input, QList<int>* lines = nullptr) {
    QBuffer buffer;
    // Has to come before open, as QBuffer refuses new data while it is open.
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    Records records;
    QStringList fields;
    while (reader.readRecord(fields)) {
        records.append(fields);
        if (lines != nullptr) {
            // Asked after the read, the reader gives the line where the record just returned
            // began, not the line it has reached.
            lines->append(reader.lineNumber());
        }
    }
    return records;
}

// The bytes are taken while the writer still exists, so this relies on writeRecord having handed
// everything to the device by the time it returns.
QByteArray writeAll(const Records& records) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    for (const QStringList& record : records) {
        writer.writeRecord(record);
    }
    return buffer.data();
}

}  // namespace

// Slots ending in _data fill the table for the test of the same name, which then runs once per
// row; the others run once.
class TestCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void reportsStartLineOfRecords_data();
    void reportsStartLineOfRecords();
    void rejectsMalformedInput_data();
    void rejectsMalformedInput();
    void readsAcrossChunkBoundaries();
    void writerQuotesOnlyWhenNeeded_data();
    void writerQuotesOnlyWhenNeeded();
    void writerReportsWriteFailure();
    void roundTripsAwkwardValues();
    void valueStartingWithByteOrderMarkSurvives_data();
    void valueStartingWithByteOrderMarkSurvives();
    void onlyTheFilesFirstBytesAreAByteOrderMark();
    void boundsWhatOneRecordMayUse_data();
    void boundsWhatOneRecordMayUse();
    void aFullDiskIsSaidInSpanishNamingTheFile();
};

void TestCsv::parses_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Records>("expected");

    QTest::newRow("plain crlf") << QByteArray("a,b,c\r\n1,2,3\r\n")
                                << Records{{"a", "b", "c"}, {"1", "2", "3"}};
    QTest::newRow("plain lf") << QByteArray("a,b\n1,2\n") << Records{{"a", "b"}, {"1", "2"}};
    // A CR with no LF after it ends a record too.
    QTest::newRow("lone cr") << QByteArray("a,b\r1,2\r") << Records{{"a", "b"}, {"1", "2"}};
    // The end of the input closes the last record just as a line break would.
    QTest::newRow("no final newline") << QByteArray("a,b\n1,2") << Records{{"a", "b"}, {"1", "2"}};
    QTest::newRow("spaces kept") << QByteArray(" a , b ") << Records{{" a ", " b "}};
    QTest::newRow("quoted") << QByteArray("\"a\",\"b c\"\n") << Records{{"a", "b c"}};
    // The second field is four quotes: one opens, two stand for a single quote, one closes.
    QTest::newRow("doubled quotes")
        << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\n") << Records{{"say \"hi\"", "\""}};
    // Line breaks inside quotes are data and stay byte for byte, so CR LF is not turned into LF.
    QTest::newRow("embedded comma and newlines")
        << QByteArray("\"a,b\",\"x\r\ny\",\"p\nq\"\n") << Records{{"a,b", "x\r\ny", "p\nq"}};
    QTest::newRow("empty fields") << QByteArray(",,\n\"\",x\n") << Records{{"", "", ""}, {"", "x"}};
    // A comma always announces another field, even when a line break or the end of the input
    // follows at once.
    QTest::newRow("trailing empty field") << QByteArray("a,\nb,") << Records{{"a", ""}, {"b", ""}};
    QTest::newRow("utf8") << QByteArray("ñ,€,中😀\n")
                          << Records{{QStringLiteral(u"ñ"), QStringLiteral(u"€"),
                                      QStringLiteral(u"中😀")}};
    // The literal is split because a hex escape takes in every hex digit after it, and the "a"
    // would be read as part of \xBF.
    QTest::newRow("bom") << QByteArray(
                                "\xEF\xBB\xBF"
                                "a,b\n")
                         << Records{{"a", "b"}};
    QTest::newRow("bom before quote") << QByteArray("\xEF\xBB\xBF\"a\"\n") << Records{{"a"}};
    // A blank line with data after it is a record holding one empty field.
    QTest::newRow("empty line in the middle")
        << QByteArray("a\n\r\n\nb\n") << Records{{"a"}, {""}, {""}, {"b"}};
    // The same blank lines with nothing after them give no records, so the reader can only tell
    // which case it has once it has looked further on.
    QTest::newRow("blank lines at the end ignored") << QByteArray("a\n\n\r\n") << Records{{"a"}};
    QTest::newRow("empty input") << QByteArray() << Records{};
    QTest::newRow("only bom") << QByteArray("\xEF\xBB\xBF") << Records{};
}

void TestCsv::parses() {
    QFETCH(QByteArray, input);
    QFETCH(Records, expected);

    QCOMPARE(readAll(input), expected);
}

void TestCsv::reportsStartLineOfRecords_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("quoted field spans lines")
        << QByteArray("h1,h2\n\"multi\nline\",x\nnext,y\n") << QList<int>{1, 2, 4};
    QTest::newRow("crlf inside quotes counts once")
        << QByteArray("\"a\r\nb\r\nc\"\r\nd\r\n") << QList<int>{1, 4};
    QTest::newRow("lone cr inside quotes") << QByteArray("\"a\rb\"\nc") << QList<int>{1, 3};
    QTest::newRow("blank lines") << QByteArray("a\n\n\nb\n\n") << QList<int>{1, 2, 3, 4};
    QTest::newRow("bom does not shift lines") << QByteArray(
                                                     "\xEF\xBB\xBF"
                                                     "a\nb")
                                              << QList<int>{1, 2};
}

void TestCsv::reportsStartLineOfRecords() {
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, lines);

    QList<int> actual;
    readAll(input, &actual);
    QCOMPARE(actual, lines);
}

void TestCsv::rejectsMalformedInput_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("quote in unquoted field")
        << QByteArray("a,b\nc\"d,e\n")
        << QStringLiteral("Línea 2: comillas dentro de un campo sin comillas");
    QTest::newRow("text after closing quote")
        << QByteArray("a\n\"b\"x,c\n")
        << QStringLiteral("Línea 2: texto después de las comillas de cierre");
    QTest::newRow("text after closing quote on a later line")
        << QByteArray("\"a\nb\" ,c\n")
        << QStringLiteral("Línea 2: texto después de las comillas de cierre");
    QTest::newRow("unterminated quote names its opening line")
        << QByteArray("a\n\"b\nc\nd") << QStringLiteral("Línea 2: comillas sin cerrar");
    QTest::newRow("invalid byte") << QByteArray("a\nb\xFF\n")
                                  << QStringLiteral("Línea 2: el texto no es UTF-8 válido");
    // \xC3 opens a two-byte character, but "(" cannot be its second byte. The line is the one
    // holding the bad byte.
    QTest::newRow("invalid byte inside multi-line field")
        << QByteArray("\"a\nb\nc\xC3(\"\n")
        << QStringLiteral("Línea 3: el texto no es UTF-8 válido");
    // The separator must not be swallowed as the missing second byte.
    QTest::newRow("sequence cut by separator")
        << QByteArray("x,\xC3,y\n") << QStringLiteral("Línea 1: el texto no es UTF-8 válido");
    // These two bytes spell "/" in a longer form than needed, which UTF-8 forbids.
    QTest::newRow("overlong encoding")
        << QByteArray("\xC0\xAF\n") << QStringLiteral("Línea 1: el texto no es UTF-8 válido");
    // These bytes would encode U+D800, half of a surrogate pair, which is not a character of its
    // own.
    QTest::newRow("encoded surrogate") << QByteArray("ok\n\xED\xA0\x80\n")
                                       << QStringLiteral("Línea 2: el texto no es UTF-8 válido");
}

void TestCsv::rejectsMalformedInput() {
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    try {
        readAll(input);
        // Reached only if the input was accepted. QFAIL records the failure and returns, so the
        // handler below does not see it.
        QFAIL("expected TarsellError");
    } catch (const TarsellError& error) {
        QCOMPARE(error.message(), message);
    }
}

// The reader works on 64 KiB chunks; slide an awkward record across a chunk boundary so that
// every byte of it (CR LF pair, multi-byte character, doubled quote) gets split once.
void TestCsv::readsAcrossChunkBoundaries() {
    // Has to match the reader's chunk size. If the two drift apart the test still passes but no
    // longer splits anything.
    constexpr int kChunk = 64 * 1024;
    const QByteArray awkward("\"x\r\n\"\"y\"\"\",\xC3\xB1\xE2\x82\xAC\r\nend\r\n");
    const Records expected{{"x\r\n\"y\"", QStringLiteral(u"ñ€")}, {"end"}};
    for (int shift = 1; shift <= awkward.size(); ++shift) {
        // Padding and its newline take kChunk - shift bytes, so the boundary falls after the first
        // shift bytes of the awkward record. With shift 3 that is 65533 bytes plus quote, x and
        // CR, which leaves the LF to the next chunk.
        const QByteArray padding = QByteArray(kChunk - shift - 1, 'p') + '\n';
        QList<int> lines;
        const Records records = readAll(padding + awkward, &lines);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.mid(1), expected);
        QCOMPARE(lines, (QList<int>{1, 2, 4}));
    }
}

void TestCsv::writerQuotesOnlyWhenNeeded_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes");

    // Records end in CR LF, and neither an inner space nor an empty field among others calls for
    // quotes.
    QTest::newRow("plain") << QStringList{"a", "b c", ""} << QByteArray("a,b c,\r\n");
    QTest::newRow("comma") << QStringList{"a,b"} << QByteArray("\"a,b\"\r\n");
    QTest::newRow("quotes doubled")
        << QStringList{"say \"hi\"", "\""} << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\r\n");
    QTest::newRow("line breaks") << QStringList{"a\nb", "c\rd"}
                                 << QByteArray("\"a\nb\",\"c\rd\"\r\n");
    // CsvReader keeps such spaces without quotes as well (see "spaces kept"), so reading back
    // would not reveal their loss; only this row holds the writer to them.
    QTest::newRow("edge spaces") << QStringList{" a", "a ", " "}
                                 << QByteArray("\" a\",\"a \",\" \"\r\n");
    QTest::newRow("utf8 without bom") << QStringList{QStringLiteral(u"ñ€😀")}
                                      << QByteArray("\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80\r\n");
    // Written bare, this record would be a blank line, which the reader drops at the end of a
    // file. The quotes keep it.
    QTest::newRow("single empty field stays a record") << QStringList{""} << QByteArray("\"\"\r\n");
}

void TestCsv::writerQuotesOnlyWhenNeeded() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);

    QCOMPARE(writeAll({fields}), bytes);
}

void TestCsv::writerReportsWriteFailure() {
    QBuffer buffer;
    // Opened for reading only, so that the write fails.
    buffer.open(QIODevice::ReadOnly);
    CsvWriter writer(buffer);
    // Must be set before the write. It silences Qt's warning and also makes the test fail if that
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ReadOnly device"));
    try {
        writer.writeRecord(QStringList{"a"});
        QFAIL("expected TarsellError");
    } catch (const TarsellError& error) {
        // Only the start is compared, since the device's own error text follows. A buffer has no
        // file name, so the colon comes straight after "fichero".
        QVERIFY2(error.message().startsWith("No se pudo escribir el fichero: "),
                 qPrintable(error.message()));
    }
}

// The single empty fields matter by position: one sits between other records and one comes last,
// where a blank line would be lost. The first record gathers values made only of characters that
// have a meaning in CSV.
void TestCsv::roundTripsAwkwardValues() {
    const Records records{
        {"", " ", "\"", "\"\"", ",", "a\r\nb", "\r", "\n", " lead", "trail "},
        {QStringLiteral(u"ñÑáº€中😀"), "\"quoted\", with comma", "x"},
        {""},
        {"last", ""},
        {""},
    };
    QCOMPARE(readAll(writeAll(records)), records);
}

void TestCsv::valueStartingWithByteOrderMarkSurvives_data() {
    QTest::addColumn<Records>("records");
    const QString bom(QChar::ByteOrderMark);
    QTest::newRow("first value of the file") << Records{{bom + "x", "y"}};
    // Left unquoted, the mark would be taken off and the first record would come back as an empty
    // field.
    QTest::newRow("bare mark first") << Records{{bom}, {"z"}};
    QTest::newRow("later value") << Records{{"a", bom + "b"}, {bom}};
}

// Unquoted at the very start of the file, U+FEFF would be taken for the byte order mark.
void TestCsv::valueStartingWithByteOrderMarkSurvives() {
    QFETCH(Records, records);
    QCOMPARE(readAll(writeAll(records)), records);
}

void TestCsv::onlyTheFilesFirstBytesAreAByteOrderMark() {
    const QString bom(QChar::ByteOrderMark);
    // Only the mark that opens the file is dropped; before "b" and "c" the same three bytes are
    // part of the value.
    QCOMPARE(readAll("\xEF\xBB\xBF"
                     "a,\xEF\xBB\xBF"
                     "b\n\xEF\xBB\xBF"
                     "c\n"),
             (Records{{"a", bom + "b"}, {bom + "c"}}));
    // With two marks in a row the first is dropped and the second belongs to the value.
    QCOMPARE(readAll("\xEF\xBB\xBF\xEF\xBB\xBF"
                     "a\n"),
             (Records{{bom + "a"}}));
}

void TestCsv::boundsWhatOneRecordMayUse_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // One byte over the limit, while almost stays one under it, so that the record row below
    // cannot trip the limit on single values.
    const QByteArray big(CsvReader::kMaxValueBytes + 1, 'x');
    const QByteArray almost(CsvReader::kMaxValueBytes - 1, 'x');
    QTest::newRow("unquoted value")
        << QByteArray("a\n" + big + "\n")
        << QStringLiteral(
               "Línea 2: un valor ocupa más de 1 MiB; el fichero no parece una tabla "
               "de datos");
    QTest::newRow("quoted value") << QByteArray("a\n\"" + big + "\"\n")
                                  << QStringLiteral(
                                         "Línea 2: un valor ocupa más de 1 MiB; el "
                                         "fichero no parece una tabla de datos");
    // Each value with its comma takes exactly kMaxValueBytes, so 17 of them come to 17 MiB, past
    // the record limit of 16.
    QTest::newRow("record") << QByteArray("a\n" + (almost + ",").repeated(17) + "\n")
                            << QStringLiteral(
                                   "Línea 2: el registro ocupa más de 16 MiB; el "
                                   "fichero no parece una tabla de datos");
    // That many commas separate one value more than kMaxFields, and all of them are empty, so the
    // size limits play no part.
    QTest::newRow("values") << QByteArray("a\n" + QByteArray(CsvReader::kMaxFields, ',') + "\n")
                            << QStringLiteral(
                                   "Línea 2: tiene más de 10000 valores; el fichero "
                                   "no parece una tabla");
}

void TestCsv::boundsWhatOneRecordMayUse() {
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    try {
        readAll(input);
        QFAIL("expected TarsellError");
    } catch (const TarsellError& error) {
        QCOMPARE(error.message(), message);
    }
    // Just below the bounds is still read.
    const QByteArray fits = QByteArray(CsvReader::kMaxValueBytes, 'y') + "," +
                            QByteArray(CsvReader::kMaxFields - 2, ',') + "\n";
    QCOMPARE(readAll(fits).first().size(), CsvReader::kMaxFields);
}

// /dev/full takes nothing: every write fails as on a full disk.
void TestCsv::aFullDiskIsSaidInSpanishNamingTheFile() {
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered sends each write straight to the system, so the error appears during writeRecord
    // and not at a later flush. Where the device cannot be opened the test is skipped.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no hay /dev/full en este sistema");
    CsvWriter writer(full);
    // Stays empty if nothing is thrown, and the comparison at the end then fails, so no QFAIL is
    // needed.
    QString message;
    try {
        writer.writeRecord(QStringList{QStringLiteral("Codnin"), QStringLiteral("nombren")});
    } catch (const tarsell::TarsellError& error) {
        message = error.message();
    }
    // Unlike the buffer above, a file has a name, and the message must give its path along with
    // the reason in Spanish.
    QCOMPARE(message,
             QStringLiteral(u"No se pudo escribir el fichero /dev/full: no queda espacio libre en "
                            u"el disco."));
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
