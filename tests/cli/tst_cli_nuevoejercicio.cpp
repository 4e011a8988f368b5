// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli nuevo-ejercicio, and the archive it leaves: read with --bd archivo/AÑO, refused
// to every order that writes, never overwritten.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tarsell::test::ToolRun;

namespace {

// The dates sit on both sides of the limit for moving to 2027: LUIS, born 31/12/2023, retires,
// while EVA, born a day later on 01/01/2024, passes, and so does the child with no date. VIEJO
// belongs to 2025, so closing 2026 neither counts nor moves that record.
const QByteArray kChildren =
    "Codnin,Ano,nombren,fecnac,Mens,Ene1,Ene\r\n"
    "1,2026,ANA,15/03/2024,100,S,100\r\n"
    "2,2026,LUIS,31/12/2023,100,S,100\r\n"
    "3,2026,EVA,01/01/2024,50,N,\r\n"
    "4,2026,SIN FECHA,,50,,\r\n"
    "5,2025,VIEJO,01/01/2022,10,,\r\n";

// A file that can't be opened yields a marker instead of empty bytes, so a missing file is not
// taken for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<sin fichero>");
}

}  // namespace

// Each test closes 2026 in a folder of its own, or tries to, then judges the result from outside:
// by the exit code, the messages, what listar prints and the bytes of the files. No test opens the
// database itself.
class TestCliNuevoEjercicio : public QObject {
    Q_OBJECT

    // Runs the tool in the application folder, so that --bd archivo/2026 is the archive.
    ToolRun run(const QStringList& args) {
        QProcess process;
        // Relative file arguments, such as ninos.csv in the refused import, resolve against this
        // folder too.
        process.setWorkingDirectory(app_->path());
        return tarsell::test::RunTool(process, QStringLiteral(TARSELL_CLI),
                                      QStringList{u"--carpeta"_s, app_->path()} + args);
    }
    QString path(const QString& relative) const { return app_->filePath(relative); }
    // The year and name of every record, as listar prints them.
    QStringList listed(const QStringList& database = {}) {
        // The --bd option has to come before the order's name, hence the prepending.
        const ToolRun listing = run(database + QStringList{u"listar"_s});
        QStringList rows;
        const QList<QByteArray> lines = listing.out.split('\n');
        // Columns are found by their header names, so the tests don't depend on where listar puts
        // them.
        const QList<QByteArray> header = lines.value(0).split('\t');
        const qsizetype year = header.indexOf("Ano");
        const qsizetype name = header.indexOf("nombren");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cells = lines[i].split('\t');
            // The text after the last newline splits into a single empty cell, which is too short
            // to hold both columns and is dropped here.
            if (cells.size() > std::max(year, name)) {
                rows << QString::fromUtf8(cells[year] + ' ' + cells[name]);
            }
        }
        return rows;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so an archive made by one
    // row is never there for the next.
    void init() {
        app_ = std::make_unique<QTemporaryDir>();
        QDir(app_->path()).mkdir(u"modelos"_s);
        QFile csv(path(u"ninos.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(kChildren);
        // Closed before the tool starts, because buffered bytes might not be on disk yet.
        csv.close();
        QCOMPARE(run({u"importar"_s, path(u"ninos.csv"_s)}).exitCode, 0);
        // Leaves the presentation file in modelos/, which the archive is later expected to hold as
        // well.
        QCOMPARE(run({u"modelo233"_s, u"--ejercicio"_s, u"2026"_s}).exitCode, 0);
    }
    void cleanup() { app_.reset(); }

    void printsTheCountsAndTheArchive() {
        const ToolRun closed = run({u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s});

        // Compared before the exit code so that a failing run shows its message.
        QCOMPARE(closed.err, QByteArray());
        QCOMPARE(closed.exitCode, 0);
        const QString folder = QDir::toNativeSeparators(path(u"archivo/2026"_s));
        // Of the five records four are of 2026: codes 1, 3 and 4 pass and code 2 retires.
        QCOMPARE(QString::fromUtf8(closed.out),
                 u"Ejercicio 2026 archivado en %1 (4 registros). Pasan al ejercicio 2027 3 "
                 u"alumnos; se retiran 1.\n"_s.arg(folder));
        QCOMPARE(listed(),
                 (QStringList{u"2027 ANA"_s, u"2027 EVA"_s, u"2027 SIN FECHA"_s, u"2025 VIEJO"_s}));
        // The archive holds the whole table as it stood before the change, the 2025 record
        // included, not just the closed year.
        QCOMPARE(listed({u"--bd"_s, u"archivo/2026"_s}),
                 (QStringList{u"2026 ANA"_s, u"2026 LUIS"_s, u"2026 EVA"_s, u"2026 SIN FECHA"_s,
                              u"2025 VIEJO"_s}));
        QCOMPARE(readFile(path(u"archivo/2026/TARSELL_2026.CSV"_s)),
                 readFile(path(u"modelos/TARSELL_2026.CSV"_s)));
    }

    void archiveRefusesWrites_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("importar") << QStringList{u"--bd"_s, u"archivo/2026"_s, u"importar"_s,
                                                 u"ninos.csv"_s};
        QTest::newRow("nuevo-ejercicio") << QStringList{
            u"--bd"_s, u"archivo/2026"_s, u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s};
        // Here the archive is the destination rather than the open database, and --forzar must not
        // override the refusal.
        QTest::newRow("copiar sobre el archivo")
            << QStringList{u"copiar"_s, u"--a"_s, u"archivo/2026"_s, u"--forzar"_s};
    }
    void archiveRefusesWrites() {
        QFETCH(QStringList, args);
        QCOMPARE(run({u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s}).exitCode, 0);
        // Taken after the year is closed and before the refused order, so the comparison below
        // covers that order alone.
        const QByteArray archived = readFile(path(u"archivo/2026/tarsell.sqlite"_s));

        const ToolRun refused = run(args);

        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY2(refused.err.contains("es el archivo del ejercicio 2026: solo se puede "
                                      "consultar e imprimir, y no se ha cambiado nada."),
                 refused.err.constData());
        QCOMPARE(readFile(path(u"archivo/2026/tarsell.sqlite"_s)), archived);
    }

    void existingArchiveIsNotOverwritten() {
        QCOMPARE(run({u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s}).exitCode, 0);
        const QByteArray archived = readFile(path(u"archivo/2026/tarsell.sqlite"_s));
        // The year typed again into the register, one amount otherwise, and closed again.
        QFile csv(path(u"otra.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The amount must differ: after an interrupted run, the next one accepts an archive
        // already in place as its own, and this one must not be mistaken for that case.
        csv.write(QByteArray(kChildren).replace("ANA,15/03/2024,100", "ANA,15/03/2024,120"));
        csv.close();
        QCOMPARE(run({u"importar"_s, path(u"otra.csv"_s), u"--claves"_s, u"Codnin"_s}).exitCode, 0);
        // Read after the second import, so it shows that the refused closing left the retyped
        // records alone.
        const QStringList before = listed();

        const ToolRun again = run({u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s});

        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.startsWith("tarsell-cli: Ya existe el archivo del ejercicio 2026 en "),
                 again.err.constData());
        QCOMPARE(readFile(path(u"archivo/2026/tarsell.sqlite"_s)), archived);
        QCOMPARE(listed(), before);
    }

    void badYearIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("sin --desde") << QStringList{u"nuevo-ejercicio"_s}
                                     << QByteArray("nuevo-ejercicio necesita --desde AÑO");
        QTest::newRow("dos cifras")
            << QStringList{u"nuevo-ejercicio"_s, u"--desde"_s, u"26"_s}
            << QByteArray("«26» no es un ejercicio: escriba sus cuatro cifras.");
        // A well-formed year that no record in kChildren has, so the refusal comes from the
        // table's content and not from the option's format.
        QTest::newRow("sin registros de ese año")
            << QStringList{u"nuevo-ejercicio"_s, u"--desde"_s, u"2024"_s}
            << QByteArray("La tabla no tiene ningún registro del ejercicio 2024");
    }
    void badYearIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const QStringList before = listed();

        const ToolRun refused = run(args);

        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(message), refused.err.constData());
        QCOMPARE(listed(), before);
        QVERIFY(!QFileInfo::exists(path(u"archivo/2024"_s)));
        // 2026 is the year the table could have closed, so this also rules out a bad or missing
        // --desde falling back to it.
        QVERIFY(!QFileInfo::exists(path(u"archivo/2026"_s)));
    }

private:
    // Null outside init() and cleanup(), so run() and path() work only within a test; resetting it
    // deletes the folder and all the tool wrote there.
    std::unique_ptr<QTemporaryDir> app_;
};

QTEST_GUILESS_MAIN(TestCliNuevoEjercicio)
#include "tst_cli_nuevoejercicio.moc"
