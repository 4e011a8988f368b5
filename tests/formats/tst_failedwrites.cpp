// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "formats/tablefile.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace tarsell;

namespace {

// Enough rows for every format to pass the size limit below.
constexpr int kRows = 3000;
// In KiB, as `ulimit -f` takes it.
constexpr int kSizeLimit = 20;
const QByteArray kOldContents = "el fichero de antes\n";
const QString kWriteArgument = QStringLiteral("--escribir");

std::vector<TableColumn> Columns() {
    return {{QStringLiteral("Codnin"), CellType::Number, 6, 0, false},
            {QStringLiteral("nombren"), CellType::Text, 40, 0},
            {QStringLiteral("Mens"), CellType::Number, 10, 2}};
}

// The child's job: writes the table, and says on stdout what the write said.
int WriteTable(const QString& format, const QString& path, int rows) {
    try {
        const auto writer = CreateTableWriter(format, path, Columns(), QStringLiteral("Niños"));
        for (int code = 1; code <= rows; ++code)
            writer->writeRow({code, QStringLiteral("Alumno número %1").arg(code), code + 0.25});
        writer->finish();
    } catch (const TarsellError& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}

// Writes `rows` rows as `format` over an earlier file `name` under the size limit: the write
// must fail with `message` (on the child's stdout), leave the earlier file as it was and
// nothing else in the folder.
void CheckFailedWrite(const QString& format, const QString& name, int rows, const QString& message,
                      qint64 sizeLimit = kSizeLimit) {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(name);
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOldContents);
    }
    // Past the limit a write answers "file too large" instead of ending the program.
    const test::ToolRun run = test::RunTool(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(sizeLimit),
         QCoreApplication::applicationFilePath(), kWriteArgument, format, target,
         QString::number(rows)});
    QCOMPARE(QString::fromUtf8(run.out), message);
    QCOMPARE(run.exitCode, 1);
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), kOldContents);
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{name});
}

}  // namespace

class TestFailedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWriteThatFailsSaysWhyAndKeepsTheOldFile_data();
    void aWriteThatFailsSaysWhyAndKeepsTheOldFile();
    void aDbaseTableWhoseLastRowDoesNotFitIsNotWritten();
    void aWriteWhoseLastBytesDoNotFitFails_data();
    void aWriteWhoseLastBytesDoNotFitFails();
    void aWriteIntoAMissingFolderSaysSo_data();
    void aWriteIntoAMissingFolderSaysSo();
};

void TestFailedWrites::aWriteThatFailsSaysWhyAndKeepsTheOldFile_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");
    const auto tooLarge = [](const QString& name) {
        return QStringLiteral(
                   "No se pudo escribir el fichero %1: el fichero supera el tamaño "
                   "máximo que admiten el disco o el sistema.")
            .arg(name);
    };
    for (const TableFormat& format : TableFormats()) {
        if (!format.canWrite)
            continue;
        const QString name = QStringLiteral("niños.") + format.extensions.first();
        QString message = tooLarge(name);
        // The engine's own failure, said as for the register's database.
        if (format.key == u"sqlite") {
            message = QStringLiteral(
                          "No se pudo escribir el fichero %1: falló la lectura o "
                          "escritura del disco (compruebe el disco o la unidad de red).")
                          .arg(name);
        }
        QTest::newRow(qPrintable(format.key)) << format.key << message;
    }
}

// A disk that fills up half way, here a file size limit: the write fails with the system's
// reason in Spanish naming the file, the file written before stays as it was and nothing
// else is left in the folder.
void TestFailedWrites::aWriteThatFailsSaysWhyAndKeepsTheOldFile() {
    QFETCH(QString, format);
    QFETCH(QString, message);
    const QString name = QStringLiteral("niños.") + FindTableFormat(format)->extensions.first();
    CheckFailedWrite(format, name, kRows, message);
}

// shapelib writes a table's last row only on closing, and never says whether it could.
void TestFailedWrites::aDbaseTableWhoseLastRowDoesNotFitIsNotWritten() {
    QTemporaryDir sizes;
    QVERIFY(sizes.isValid());
    const QString one = sizes.filePath(QStringLiteral("una.dbf"));
    const QString two = sizes.filePath(QStringLiteral("dos.dbf"));
    QCOMPARE(WriteTable(QStringLiteral("dbase"), one, 1), 0);
    QCOMPARE(WriteTable(QStringLiteral("dbase"), two, 2), 0);
    const qint64 row = QFileInfo(two).size() - QFileInfo(one).size();
    const qint64 header = QFileInfo(one).size() - row;  // with the end-of-file mark
    // Every row but the last fits under the limit.
    const int rows = int((kSizeLimit * 1024 - header) / row) + 1;
    CheckFailedWrite(QStringLiteral("dbase"), QStringLiteral("niños.dbf"), rows,
                     QStringLiteral("No se pudo escribir el fichero niños.dbf: el fichero supera "
                                    "el tamaño máximo que admiten el disco o el sistema."));
}

void TestFailedWrites::aWriteWhoseLastBytesDoNotFitFails_data() {
    aWriteThatFailsSaysWhyAndKeepsTheOldFile_data();
}

// The disk fills up with the last kilobyte of the file, which writers put on closing.
void TestFailedWrites::aWriteWhoseLastBytesDoNotFitFails() {
    QFETCH(QString, format);
    QFETCH(QString, message);
    const QString name = QStringLiteral("niños.") + FindTableFormat(format)->extensions.first();
    QTemporaryDir sizes;
    QVERIFY(sizes.isValid());
    QCOMPARE(WriteTable(format, sizes.filePath(name), kRows), 0);
    const qint64 size = QFileInfo(sizes.filePath(name)).size();
    CheckFailedWrite(format, name, kRows, message, (size - 1) / 1024);
}

void TestFailedWrites::aWriteIntoAMissingFolderSaysSo_data() {
    QTest::addColumn<QString>("format");
    for (const TableFormat& format : TableFormats()) {
        if (format.canWrite)
            QTest::newRow(qPrintable(format.key)) << format.key;
    }
}

// The folder was removed (a USB stick taken out) between choosing it and writing.
void TestFailedWrites::aWriteIntoAMissingFolderSaysSo() {
    QFETCH(QString, format);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("niños.") + FindTableFormat(format)->extensions.first();
    const QString missing = folder.filePath(QStringLiteral("falta"));
    QString message;
    try {
        CreateTableWriter(format, missing + u'/' + name, Columns());
    } catch (const TarsellError& error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("No se pudo escribir el fichero %1: no existe la carpeta en "
                                     "la que se guarda.")
                          .arg(name));
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{});
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the PDF writer draws its pages
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments.at(1) == kWriteArgument)
        return WriteTable(arguments.at(2), arguments.at(3), arguments.at(4).toInt());
    TestFailedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failedwrites.moc"
