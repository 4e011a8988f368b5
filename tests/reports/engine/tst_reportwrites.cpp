// SPDX-License-Identifier: GPL-3.0-or-later
// A report's PDF or its .QR2 written where it cannot be: over an earlier file in a folder that
// fills up (here a file size limit) or is read-only, or into a folder that is gone. The write
// says why in the user's words, naming the file, keeps the earlier file and leaves nothing
// else; and a write removes first what killed writes of its file left.

#include "core/error.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"
#include "toolrun.h"

#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// In KiB, as `ulimit -f` takes it: below what either file takes.
constexpr int kSizeLimit = 8;
const QByteArray kOldContents = "el fichero de antes\n";
const QString kWriteArgument = QStringLiteral("--escribir");

// A report whose picture, noise that no compression shrinks, makes both its PDF and its .QR2
// larger than the size limit.
Report PictureReport() {
    QImage noise(128, 128, QImage::Format_RGB32);
    QRandomGenerator random(233);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, random.generate());
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    ReportElement picture;
    picture.kind = ElementKind::Image;
    picture.geometryMm = {0, 0, 60, 60};
    picture.imageData = png;
    Report report;
    report.title = QStringLiteral("Listado");
    report.titleBand.emplace();
    report.titleBand->heightMm = 70;
    report.titleBand->elements << picture;
    return report;
}

// Writes the report's PDF ("pdf") or its file ("qr2") at `path`.
void WriteReport(const QString& kind, const QString& path) {
    const Report report = PictureReport();
    if (kind == u"pdf") {
        ReportRun run(report, nullptr);
        run.layOut();
        WriteReportPdf(run, path);
    } else {
        SaveReport(report, path);
    }
}

// The child's job: writes, and says on stdout what the write said.
int WriteInChild(const QString& kind, const QString& path) {
    try {
        WriteReport(kind, path);
    } catch (const TarsellError& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}

enum class Problem { FullDisk, ReadOnlyFolder, MissingFolder };

// Runs the write in a child process that meets `problem`: a file size limit past which a write
// answers "file too large", or for the superuser, whom permissions do not stop, no power to
// write where the folder's permissions say no.
test::ToolRun WriteMeeting(Problem problem, const QString& kind, const QString& target) {
    const QStringList child = {QCoreApplication::applicationFilePath(), kWriteArgument, kind,
                               target};
    if (problem == Problem::FullDisk) {
        return test::RunTool(
            QStringLiteral("/bin/bash"),
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(kSizeLimit)} +
                child);
    }
    if (problem == Problem::ReadOnlyFolder && geteuid() == 0) {
        return test::RunTool(
            QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                        QStringLiteral("--")} +
                child);
    }
    return test::RunTool(child.front(), child.mid(1));
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

Q_DECLARE_METATYPE(Problem)

class TestReportWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFailedWriteSaysWhyAndKeepsTheEarlierFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("message");
        const QString message = QStringLiteral("No se pudo escribir el fichero %1: %2.");
        for (const QString& kind : {QStringLiteral("pdf"), QStringLiteral("qr2")}) {
            const QString name = QStringLiteral("informe.") + kind;
            const auto row = [&](const char* problem) -> QTestData& {
                return QTest::newRow(qPrintable(kind + QStringLiteral(", ") + problem)) << kind;
            };
            row("disco lleno") << Problem::FullDisk
                               << message.arg(
                                      name, QStringLiteral("el fichero supera el tamaño máximo que "
                                                           "admiten el disco o el sistema"));
            row("carpeta de solo lectura")
                << Problem::ReadOnlyFolder
                << message.arg(name,
                               QStringLiteral("no tiene permiso para escribir en esa carpeta"));
            row("carpeta que ya no existe")
                << Problem::MissingFolder
                << message.arg(name, QStringLiteral("no existe la carpeta en la que se guarda"));
        }
    }
    void aFailedWriteSaysWhyAndKeepsTheEarlierFile() {
        QFETCH(QString, kind);
        QFETCH(Problem, problem);
        QFETCH(QString, message);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder =
            root.filePath(problem == Problem::MissingFolder ? "quitada" : "informes");
        const QString name = QStringLiteral("informe.") + kind;
        const QString target = QDir(folder).filePath(name);
        if (problem != Problem::MissingFolder) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(kOldContents);
        }
        if (problem == Problem::ReadOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const test::ToolRun run = WriteMeeting(problem, kind, target);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QString::fromUtf8(run.out), message);
        QCOMPARE(run.exitCode, 1);
        if (problem == Problem::MissingFolder) {
            QCOMPARE(Entries(root.path()), QStringList());
            return;
        }
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), kOldContents);
        QCOMPARE(Entries(folder), QStringList{name});
    }

    // Where the file system gives QSaveFile no unnamed file (network folders, Windows), a killed
    // write leaves "name.XXXXXX" beside the target; killed writes of other files leave their
    // pending folders. The next write of the report removes both and keeps the user's files.
    void aWriteRemovesWhatKilledWritesLeft_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("qr2") << "qr2";
    }
    void aWriteRemovesWhatKilledWritesLeft() {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = QStringLiteral("informe.") + kind;
        const auto leave = [&](const QString& file, const QByteArray& bytes = "resto") {
            QFile left(folder.filePath(file));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(bytes);
        };
        leave(name + QStringLiteral(".Ab12Cd"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".tarsell-Zz9Yy8")));
        leave(QStringLiteral(".tarsell-Zz9Yy8/informe.pdf"));
        // Its lock names a process of this computer that is gone.
        leave(QStringLiteral(".tarsell-Zz9Yy8.lock"),
              "999999999\ntarsell-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        leave(name + QStringLiteral(".copia"));
        WriteReport(kind, folder.filePath(name));
        QCOMPARE(Entries(folder.path()), (QStringList{name, name + QStringLiteral(".copia")}));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the PDF writer draws its pages
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == kWriteArgument) {
        return WriteInChild(arguments.at(2), arguments.at(3));
    }
    TestReportWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportwrites.moc"
