// SPDX-License-Identifier: GPL-3.0-or-later
// A write of tarsell-cli killed half way (SIGKILL, as a crash or a power cut ends it) leaves the
// earlier file as it was, or nothing, and the next write in that folder removes what the
// killed one left: its pending folder and its lock.

#include "reports/engine/reportfile.h"
#include "toolrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

const QString kCli = QStringLiteral(TARSELL_CLI);

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no existe>");
}

// Entries of a folder, hidden ones included.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The pending folder a write keeps in `folder`, once `ready` says it is far enough.
QString PendingFolderIn(const QString& folder) {
    for (const QString& entry : Entries(folder)) {
        if (entry.startsWith(u".tarsell-") && !entry.endsWith(u".lock"))
            return QDir(folder).filePath(entry);
    }
    return {};
}

// An application folder whose register holds `records` declarations.
void MakeInstallation(const QString& app, const QString& work, int records) {
    QVERIFY(QDir().mkpath(app + "/db"));
    QByteArray csv = "Codnin,Ano,nombren,1apell,2apell,Ene,Feb,Mar\n";
    for (int i = 1; i <= records; ++i) {
        csv += QByteArray::number(i) + ",2024,NIÑO " + QByteArray::number(i) + ",GARCIA,LOPEZ," +
               QByteArray::number(i % 300) + ".5,12,13\n";
    }
    const QString input = QDir(work).filePath("registros.csv");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    const test::ToolRun run = test::RunTool(kCli, {"--carpeta", app, "importar", input});
    QVERIFY2(run.exitCode == 0, run.err.constData());
}

// Starts the tool, waits until `midWay` holds for the pending folder it writes in `folder`,
// and kills it there. False when the run ended before.
bool KillMidWay(const QString& app, const QStringList& args, const QString& folder,
                const std::function<bool(const QString&)>& midWay) {
    QProcess process;
    process.start(kCli, QStringList{"--carpeta", app} + args);
    if (!process.waitForStarted())
        return false;
    bool killed = false;
    QElapsedTimer guard;
    guard.start();
    while (process.state() == QProcess::Running && guard.elapsed() < 60000) {
        const QString pending = PendingFolderIn(folder);
        if (!pending.isEmpty() && midWay(pending)) {
            process.kill();  // SIGKILL
            killed = true;
            break;
        }
        process.waitForFinished(1);
    }
    process.waitForFinished();
    return killed;
}

}  // namespace

class TestKilledWrites : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString big_;    // enough records for an export to take a while
    QString small_;  // few records, for certificates

private Q_SLOTS:
    void initTestCase() {
        big_ = work_.filePath("grande");
        small_ = work_.filePath("pequena");
        MakeInstallation(big_, work_.path(), 40000);
        MakeInstallation(small_, work_.path(), 60);
        reports::Report report;
        report.title = "Certificado";
        report.dataSet = "hacienda";
        reports::ReportBand detail;
        detail.heightMm = 30;
        detail.startNewPage = true;
        reports::ReportElement code;
        code.kind = reports::ElementKind::Expression;
        code.expression = "\"Código \" + Codnin";
        code.geometryMm = {0, 0, 120, 5};
        detail.elements << code;
        report.detail = detail;
        QVERIFY_THROWS_NO_EXCEPTION(reports::SaveReport(report, work_.filePath("certificado.QR2")));
    }

    void killedExportLeavesEarlierFileAndNothingElse_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("earlier");  // whether a file was there before
        // Paradox (db) writes through the same pending file as dBase and SQLite, only slower.
        for (const char* format : {"xlsx", "ods", "dbf", "sqlite"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, sobre uno anterior").arg(format)))
                << format << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, nuevo").arg(format))) << format << false;
        }
    }
    void killedExportLeavesEarlierFileAndNothingElse() {
        QFETCH(QString, format);
        QFETCH(bool, earlier);
        QTemporaryDir out;
        const QString target = out.filePath("exportado." + format);
        if (earlier) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("anterior");
        }
        // Mid-way: the pending file has been written to, or (xlsx, written whole at the end)
        // the pending folder exists.
        const bool killed =
            KillMidWay(big_, {"exportar", target}, out.path(), [&](const QString& pending) {
                const QStringList files = QDir(pending).entryList(QDir::Files);
                if (format == u"xlsx")
                    return !files.isEmpty();
                for (const QString& name : files) {
                    if (QFileInfo(QDir(pending).filePath(name)).size() > 16 * 1024)
                        return true;
                }
                return false;
            });
        QVERIFY2(killed, "the export ended before it could be killed");
        QCOMPARE(ReadBytes(target), earlier ? QByteArray("anterior") : QByteArray("<no existe>"));
        QVERIFY(!PendingFolderIn(out.path()).isEmpty());  // what the killed run left

        // The next write in the folder (here the same export, whole) clears it.
        const test::ToolRun next = test::RunTool(kCli, {"--carpeta", big_, "exportar", target});
        QVERIFY2(next.exitCode == 0, next.err.constData());
        QCOMPARE(Entries(out.path()), QStringList{"exportado." + format});
        QVERIFY(ReadBytes(target).size() > 1000);
    }

    // Writers whose file system gives them an unnamed temporary file leave nothing visible
    // when killed; where it gives none (network folders, Windows) they leave "name.XXXXXX".
    // Their next write removes that and what killed writers of other formats left there.
    void nextWriteClearsWhatKilledWritesLeft_data() {
        QTest::addColumn<QString>("file");
        for (const char* file :
             {"exportado.csv", "exportado.txt", "exportado.xml", "exportado.html", "exportado.sql",
              "exportado.xls", "exportado.rtf", "exportado.pdf", "exportado.xlsx"})
            QTest::newRow(file) << file;
    }
    void nextWriteClearsWhatKilledWritesLeft() {
        QFETCH(QString, file);
        QTemporaryDir out;
        const QDir dir(out.path());
        const auto touch = [&](const QString& name, const QByteArray& bytes = "resto") {
            QFile left(dir.filePath(name));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(bytes);
        };
        touch(file + ".Ab12Cd");  // QSaveFile's temporary name
        // A pending folder whose lock names a process of this computer that is gone.
        QVERIFY(dir.mkpath(".tarsell-Zz9Yy8"));
        touch(".tarsell-Zz9Yy8/fichero.tmp");
        touch(".tarsell-Zz9Yy8.lock",
              "999999999\ntarsell-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        // Files of the user that only look alike stay.
        touch(file + ".copia");
        touch(".tarsell-notas.txt");

        const test::ToolRun run =
            test::RunTool(kCli, {"--carpeta", small_, "exportar", dir.filePath(file)});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(Entries(out.path()), (QStringList{".tarsell-notas.txt", file, file + ".copia"}));
    }

    // The certificates come all at once: a killed run leaves no certificate, and the next run
    // writes them all with nothing of the killed one left.
    void killedCertificatesLeaveNoCertificate_data() {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("carpeta vacía") << true;
        QTest::newRow("carpeta nueva") << false;
    }
    void killedCertificatesLeaveNoCertificate() {
        QFETCH(bool, folderExists);
        QTemporaryDir out;
        const QString folder = out.filePath("certificados");
        if (folderExists)
            QVERIFY(QDir().mkdir(folder));
        const QStringList args = {"informe", work_.filePath("certificado.QR2"), "--por-registro",
                                  folder};
        const bool killed = KillMidWay(small_, args, out.path(), [](const QString& pending) {
            return QDir(pending).entryList({"*.pdf"}, QDir::Files).size() >= 3;
        });
        QVERIFY2(killed, "the certificates were written before they could be killed");
        QCOMPARE(Entries(folder), QStringList());
        QCOMPARE(QFileInfo::exists(folder), folderExists);

        const test::ToolRun next = test::RunTool(kCli, QStringList{"--carpeta", small_} + args);
        QVERIFY2(next.exitCode == 0, next.err.constData());
        QCOMPARE(Entries(out.path()), QStringList{"certificados"});
        QCOMPARE(QDir(folder).entryList({"*.pdf"}, QDir::Files).size(), 60);
    }

    void certificatesRefuseAFolderWithFiles() {
        QTemporaryDir out;
        QFile other(out.filePath("otro.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const test::ToolRun run =
            test::RunTool(kCli, {"--carpeta", small_, "informe", work_.filePath("certificado.QR2"),
                                 "--por-registro", out.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("no está vacía"), run.err.constData());
        QCOMPARE(Entries(out.path()), QStringList{"otro.txt"});
    }
};

QTEST_GUILESS_MAIN(TestKilledWrites)
#include "tst_killedwrites.moc"
