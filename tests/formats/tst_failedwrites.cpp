#include "data/error.h"
#include "formats/tablefile.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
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
int WriteTable(const QString& format, const QString& path) {
    try {
        const auto writer = CreateTableWriter(format, path, Columns(), QStringLiteral("Niños"));
        for (int code = 1; code <= kRows; ++code)
            writer->writeRow({code, QStringLiteral("Alumno número %1").arg(code), code + 0.25});
        writer->finish();
    } catch (const TarsellError& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}

}  // namespace

class TestFailedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWriteThatFailsSaysWhyAndKeepsTheOldFile_data();
    void aWriteThatFailsSaysWhyAndKeepsTheOldFile();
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
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("niños.") + FindTableFormat(format)->extensions.first();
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
         QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(kSizeLimit),
         QCoreApplication::applicationFilePath(), kWriteArgument, format, target});
    QCOMPARE(QString::fromUtf8(run.out), message);
    QCOMPARE(run.exitCode, 1);
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), kOldContents);
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{name});
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the PDF writer draws its pages
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == kWriteArgument)
        return WriteTable(arguments.at(2), arguments.at(3));
    TestFailedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failedwrites.moc"
