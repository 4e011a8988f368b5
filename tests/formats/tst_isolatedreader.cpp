// SPDX-License-Identifier: GPL-3.0-or-later
// Table files of the formats read through C libraries (xls, dBase, Paradox, Access) are read by
// the reader process: what crashes, hangs or exhausts the library ends in a Spanish message
// naming the file, and the program goes on; our own checks of what the file says name the file
// and the column.

#include "core/error.h"
#include "formats/tablefile.h"

#include <QTest>

using namespace tarsell;

namespace {

const QString kData = QStringLiteral(TARSELL_TEST_DATA "/");

// Reads every row of every table of the file; the message of the error that stopped it, or an
// empty text when it read to the end.
QString readError(const QString& format, const QString& path) {
    try {
        const auto reader = OpenTableReader(format, path);
        QStringList tables = reader->tables();
        if (tables.isEmpty())
            tables << QString();
        for (const QString& table : tables) {
            if (!table.isEmpty())
                reader->selectTable(table);
            TableRow row;
            while (reader->readRow(row)) {
            }
        }
    } catch (const TarsellError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

class TestIsolatedReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void libraryFailureNamesTheFile_data();
    void libraryFailureNamesTheFile();
    void damagedFieldsNameFileAndColumn_data();
    void damagedFieldsNameFileAndColumn();
    void readerGoesOnAfterAFailure();
};

void TestIsolatedReader::cleanup() {
    qunsetenv("TARSELL_LECTOR_ESPERA");
    qunsetenv("TARSELL_LECTOR_MEMORIA");
}

void TestIsolatedReader::libraryFailureNamesTheFile_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("limit");  // "NAME=VALUE" set for the test, or empty
    QTest::addColumn<QString>("message");
    // A workbook whose damage makes freexl read through a wild pointer (SIGSEGV).
    QTest::newRow("crash") << "xls"
                           << "damaged/crashes-freexl.xls" << QByteArray()
                           << "El fichero crashes-freexl.xls está dañado o no se puede leer (la "
                              "biblioteca freexl falló al leerlo).";
    // A table with a wrong encryption code: pxlib follows its decrypted blocks for ever.
    QTest::newRow("hang") << "paradox"
                          << "damaged/wrong-key.db" << QByteArray("TARSELL_LECTOR_ESPERA=0.5")
                          << "El fichero wrong-key.db está dañado o no se puede leer (la lectura "
                             "no avanzó en 0,5 segundos).";
    QTest::newRow("hang, one second")
        << "paradox"
        << "damaged/wrong-key.db" << QByteArray("TARSELL_LECTOR_ESPERA=1")
        << "El fichero wrong-key.db está dañado o no se puede leer (la lectura "
           "no avanzó en 1 segundo).";
    // mdbtools prints dumps of the damaged pages on standard output, then goes round for ever:
    // what it prints must not be taken for the reader's answer.
    QTest::newRow("printing hang")
        << "access"
        << "damaged/prints-and-hangs.mdb" << QByteArray("TARSELL_LECTOR_ESPERA=0.5")
        << "El fichero prints-and-hangs.mdb está dañado o no se puede "
           "leer (la lectura no avanzó en 0,5 segundos).";
    // A whole database, with less memory than mdbtools takes to read it.
    QTest::newRow("memory") << "access"
                            << "tablefiles/testV1997.mdb" << QByteArray("TARSELL_LECTOR_MEMORIA=4")
                            << "El fichero testV1997.mdb está dañado o no se puede leer "
                               "(necesita más de 4 MB de memoria).";
}

void TestIsolatedReader::libraryFailureNamesTheFile() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QByteArray, limit);
    QFETCH(QString, message);
#if defined(__SANITIZE_ADDRESS__)
    if (limit.startsWith("TARSELL_LECTOR_MEMORIA"))
        QSKIP("AddressSanitizer's shadow memory leaves the reader process's memory uncapped.");
#endif
    if (!limit.isEmpty()) {
        const QList<QByteArray> parts = limit.split('=');
        qputenv(parts.at(0).constData(), parts.at(1));
    }
    QCOMPARE(readError(format, kData + file), message);
}

void TestIsolatedReader::damagedFieldsNameFileAndColumn_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // pxlib would copy the 8 bytes the file claims into a 4-byte value on its stack.
    QTest::newRow("Paradox field wider than its type")
        << "paradox"
        << "damaged/wide-date.db"
        << "wide-date.db: el campo «DATE» ocupa 8 bytes, que no son los de su tipo: la tabla "
           "está dañada.";
    QTest::newRow("Paradox field past the record")
        << "paradox"
        << "damaged/short-record.db"
        << "short-record.db: el campo «TIME» no cabe en el registro de 6 bytes: la tabla está "
           "dañada.";
    // Not a number: turned into whole days, it would be undefined.
    QTest::newRow("Paradox timestamp that is no time")
        << "paradox"
        << "damaged/bad-timestamp.db"
        << "bad-timestamp.db: Registro 1, columna «Timestamp»: la fecha y hora no es válida: la "
           "tabla está dañada.";
    // Our own loop would ask freexl for each of the 721 million rows the sheet claims.
    QTest::newRow("xls sheet taller than Excel's")
        << "xls"
        << "damaged/tall-sheet.xls"
        << "El fichero tall-sheet.xls está dañado: la hoja «example2» dice tener 721420288 filas "
           "y 0 columnas, y un libro de Excel 97-2003 tiene como mucho 65536 y 256.";
    QTest::newRow("dBase binary field narrower than its type")
        << "dbase"
        << "damaged/short-integer.dbf"
        << "short-integer.dbf: la columna «CODNIN», de tipo I, ocupa 2 bytes y ese tipo ocupa "
           "4: la tabla está dañada.";
}

void TestIsolatedReader::damagedFieldsNameFileAndColumn() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QCOMPARE(readError(format, kData + file), message);
}

// A reader process that failed leaves the program able to read the next file.
void TestIsolatedReader::readerGoesOnAfterAFailure() {
    QVERIFY(!readError(QStringLiteral("xls"), kData + "damaged/crashes-freexl.xls").isEmpty());
    const auto reader = OpenTableReader(QStringLiteral("dbase"), kData + "tablefiles/cp1251.dbf");
    int rows = 0;
    for (TableRow row; reader->readRow(row);)
        ++rows;
    QCOMPARE(rows, 4);
}

QTEST_GUILESS_MAIN(TestIsolatedReader)
#include "tst_isolatedreader.moc"
