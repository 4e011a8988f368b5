// SPDX-License-Identifier: GPL-3.0-or-later
// `tarsell-cli comprobar` as a script sees it: the lines on standard output and the exit
// status (0 nothing found, 2 only warnings, 1 errors or a failure).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "toolrun.h"

namespace {

using CliRun = tarsell::test::ToolRun;

// Puts the folder ahead of the order, so args starts with the order itself. Callers pass a
// temporary folder, which keeps each run away from the data of the other runs.
CliRun runCli(const QString& folder, const QStringList& args) {
    return tarsell::test::RunTool(QStringLiteral(TARSELL_CLI),
                                  QStringList{QStringLiteral("--carpeta"), folder} + args);
}

// Twelve columns; a record has to bring twelve values in this order, with nothing between the
// commas for an empty one. The line break at the end lets records be appended directly, and with
// no records the file is the header alone.
const QByteArray kHeader =
    "Codnin,Ano,Nifm,1apellm,nombrem,1apell,nombren,nifn,fecnac,Mens,Ene,Ene1\n";
// Born in 2023, January attended and paid: nothing to say about it for 2024.
const QByteArray kClean = "1,2024,12345678Z,PEREZ,ANA,LOPEZ,MARTA,,15/03/2023,250,250,S\n";

}  // namespace

// Each test works through the real program in a separate process. It fills a fresh temporary
// folder, with importar and in most tests centro, sometimes edits the SQLite table behind the
// tool's back, and then judges comprobar by its two output streams and its exit status. Qt Test
// calls the function ending in _data first and runs the test once per row, so a row must not count
// on what another one left.
class TestCliComprobar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected output is compared byte for byte: level, record code, field and message,
    // separated by tabs. A change in wording or in the order of the lines has to be made here too.
    void exitStatusTellsTheWorstLevel_data() {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("empty table") << QByteArray() << 0 << QByteArray();
        QTest::newRow("clean record") << kClean << 0 << QByteArray();
        // Record 2 is imported together with kClean and repeats its child and birth date, hence
        // the second warning, which points back to record 1. The first one comes from Ene1 being S
        // while Ene is empty. Record 1 gets no line of its own.
        QTest::newRow("only a warning")
            << kClean + "2,2024,12345678Z,PEREZ,ANA,LOPEZ,MARTA,,15/03/2023,250,,S\n"
            << 2
            << QByteArray(
                   "Aviso\t2\tEnero (importe)\tEnero está marcado como mes completo "
                   "pero no tiene importe.\n"
                   "Aviso\t2\tNombre del alumno/a\tUn alumno con el mismo nombre y fecha "
                   "de nacimiento ya figura en el registro 1.\n");
        // The letter of the NIF is right, so the message calls it valid, but the hyphen and the
        // lower case still make it an error. The missing January amount adds a warning, and the
        // status is 1, not 2, because the error outweighs it.
        QTest::newRow("an error among warnings")
            << QByteArray("3,2024,12345678-z,PEREZ,ANA,LOPEZ,PAU,,15/03/2023,250,,S\n") << 1
            << QByteArray(
                   "Error\t3\tNIF de la madre\tEl NIF de la madre «12345678-z» es válido "
                   "pero no está escrito como lo pide la Agencia Tributaria "
                   "(12345678Z).\n"
                   "Aviso\t3\tEnero (importe)\tEnero está marcado como mes completo pero "
                   "no tiene importe.\n");
        // The January data is complete, so the year is the one thing reported: the record says
        // 2023 and the check is run for 2024.
        QTest::newRow("a record of another year")
            << QByteArray("4,2023,12345678Z,PEREZ,ANA,LOPEZ,PAU,,15/03/2023,250,250,S\n") << 1
            << QByteArray(
                   "Error\t4\tEjercicio\tEl registro es del ejercicio 2023; el fichero "
                   "lo declarará en 2024.\n");
    }
    void exitStatusTellsTheWorstLevel() {
        QFETCH(QByteArray, records);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        // Made anew for every row and deleted at the end of it, so the codes of one row cannot
        // clash with those of another.
        QTemporaryDir dir;
        // The import creates the table, also when it brings no record.
        importRecords(dir, records);
        // A QVERIFY that fails inside importRecords returns from that helper only. Without this
        // test the row would go on with a half-filled folder and report a second, misleading
        // failure.
        if (QTest::currentTestFailed())
            return;
        const CliRun run = checkYear2024(dir);
        // Findings belong on standard output, even those that end in status 1. Comparing the error
        // stream first also makes a run that broke down show its own message.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, output);
        QCOMPARE(run.exitCode, status);
    }

    // Records an older import left without a code: a warning each, named by the child as the
    // Codnin column is empty, and counted in the exit status like every other warning.
    void recordsWithoutCodeAreWarnings_data() {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        // The child's name is built from nombren and 1apell of the imported row, MARTA and LOPEZ.
        // The second column is empty, which leaves two tabs in a row.
        const QByteArray missing =
            "Aviso\t\tCódigo\tEl registro de MARTA LOPEZ no tiene código: aparece antes que "
            "todos los demás y no se le puede nombrar por su código.\n";
        QTest::newRow("only that") << kClean << 2 << missing;
        // The same record moved to 2023. It yields the missing code warning and then the year
        // error, also with an empty code column, and the error raises the status from 2 to 1.
        QTest::newRow("and of another year")
            << QByteArray("1,2023,12345678Z,PEREZ,ANA,LOPEZ,MARTA,,15/03/2023,250,250,S\n") << 1
            << missing +
                   "Error\t\tEjercicio\tEl registro es del ejercicio 2023; el fichero lo "
                   "declarará en 2024.\n";
    }
    void recordsWithoutCodeAreWarnings() {
        QFETCH(QByteArray, records);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        importRecords(dir, records);
        if (QTest::currentTestFailed())
            return;
        // The code taken away straight in the table, as an older import left it.
        const QString file = dir.filePath(QStringLiteral("db/tarsell.sqlite"));
        // SQLite would create a missing file on opening it. Checking first makes a wrong path fail
        // here and not later as a missing table.
        QVERIFY(QFileInfo::exists(file));
        {
            // The connection and the query live in a block of their own because Qt wants every
            // object using a connection gone before removeDatabase is called on its name.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // With no WHERE clause this clears the code of every record; the rows of this test
            // import one each.
            QVERIFY2(query.exec(QStringLiteral("UPDATE aeat2018 SET \"Codnin\" = NULL")),
                     qPrintable(query.lastError().text()));
            db.close();
        }
        // Frees the name, so that the next row can register the connection again.
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        const CliRun run = checkYear2024(dir);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, output);
        QCOMPARE(run.exitCode, status);
    }

    // The certificates print the centre's name and NIF: missing or wrong, a warning each.
    void theCentresDataIsChecked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");  // written straight in the table
        QTest::addColumn<QByteArray>("output");
        // An empty name or NIF in a row means that the test writes no entry for it in the table,
        // not that it writes an empty text.
        QTest::newRow("sin datos") << ""
                                   << ""
                                   << QByteArray(
                                          "Aviso\t\tNombre del centro\tFalta el nombre "
                                          "del centro.\nAviso\t\tNIF del centro\tFalta "
                                          "el NIF del centro.\n");
        QTest::newRow("sin NIF") << "EL TRÉBOL"
                                 << ""
                                 << QByteArray(
                                        "Aviso\t\tNIF del centro\tFalta el NIF del "
                                        "centro.\n");
        // Differs from the valid B12345674 in the check digit alone. For 1234567 the even places
        // add 2+4+6=12 and the doubled odd ones 2+6+1+5=14; the total of 26 needs 4 to reach the
        // next ten, so 0 is wrong.
        QTest::newRow("NIF no válido")
            << "EL TRÉBOL"
            << "B12345670"
            << QByteArray(
                   "Aviso\t\tNIF del centro\tEl NIF del centro «B12345670» no es "
                   "válido.\n");
    }
    void theCentresDataIsChecked() {
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        importRecords(dir, kClean);
        if (QTest::currentTestFailed())
            return;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("centro"));
            db.setDatabaseName(dir.filePath(QStringLiteral("db/tarsell.sqlite")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // importRecords has already stored a complete name and NIF through the tool. They must
            // go first, or the rows about missing data would find them still there.
            QVERIFY(query.exec(QStringLiteral("DELETE FROM centro")));
            // std::pair turns both literals into const char*, so the two pairs have one type and
            // fit in the same braced list.
            for (const auto& [key, value] : {std::pair{"nombre", name}, std::pair{"nif", taxId}}) {
                if (!value.isEmpty()) {
                    QVERIFY(query.prepare(
                        QStringLiteral("INSERT INTO centro (clave, texto) VALUES (?, ?)")));
                    // Values are bound by position: first clave, then texto.
                    query.addBindValue(QString::fromLatin1(key));
                    query.addBindValue(value);
                    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("centro"));
        const CliRun run = checkYear2024(dir);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, output);
        // The same for every row: the imported record is clean and what is wrong with the centre
        // gives warnings only.
        QCOMPARE(run.exitCode, 2);
    }

    // Both rows expect the same text, so the number format cannot come from the locale of the
    // process.
    void amountsAreWrittenTheSpanishWayInEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C.UTF-8");
        QTest::newRow("es_ES") << QStringLiteral("es_ES.UTF-8");
    }
    // The tool speaks Spanish whatever the locale it is started in.
    void amountsAreWrittenTheSpanishWayInEveryLocale() {
        QFETCH(QString, locale);
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("datos.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The negative amount goes in Mens, while Ene and Ene1 stay empty. -1234.5 is read with a
        // decimal point and must come back as -1.234,50.
        csv.write(kHeader + "5,2024,12345678Z,PEREZ,ANA,LOPEZ,MARTA,,15/03/2023,-1234.5,,\n");
        csv.close();
        // The import runs in the environment of the test itself; only the check below is started
        // in the row's locale.
        QVERIFY(runCli(dir.path(), {QStringLiteral("importar"), csv.fileName()}).exitCode == 0);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the other LC_ variables, so a setting inherited from the
        // system cannot win over the row.
        environment.insert(QStringLiteral("LC_ALL"), locale);
        environment.insert(QStringLiteral("LANG"), locale);
        process.setProcessEnvironment(environment);
        // runCli has no way to pass an environment, so the prepared process is handed over and
        // --carpeta is written out here.
        const CliRun run = tarsell::test::RunTool(
            process, QStringLiteral(TARSELL_CLI),
            {QStringLiteral("--carpeta"), dir.path(), QStringLiteral("comprobar"),
             QStringLiteral("--ejercicio"), QStringLiteral("2024")});
        QCOMPARE(run.err, QByteArray());
        // Looks for one sentence, not the whole output, because the centre's data is not filled in
        // here and the record may give rise to other lines.
        QVERIFY2(run.out.contains("El importe -1.234,50 es negativo."), run.out.constData());
    }

    // The arguments are those that follow comprobar. The folder stays empty, as each row expects a
    // complaint about the arguments themselves.
    void badArgumentsFailWithAMessage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no year") << QStringList{}
                                 << QStringLiteral("comprobar necesita --ejercicio.");
        QTest::newRow("two digits")
            << QStringList{QStringLiteral("--ejercicio"), QStringLiteral("24")}
            << QStringLiteral("«24» no es un ejercicio");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--fichero"), QStringLiteral("X")}
            << QStringLiteral("opción desconocida «--fichero»");
    }
    void badArgumentsFailWithAMessage() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const CliRun run = runCli(dir.path(), QStringList{QStringLiteral("comprobar")} + args);
        QCOMPARE(run.exitCode, 1);
        // A refused call must leave standard output empty, so that a script reading the findings
        // does not take the message for one.
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(QString::fromUtf8(run.err).contains(error), run.err.constData());
    }

private:
    // Imports the records, under the test's header, into the application folder `dir`.
    static void importRecords(const QTemporaryDir& dir, const QByteArray& records) {
        QFile csv(dir.filePath(QStringLiteral("datos.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(kHeader + records);
        // Closing writes out what is still buffered; the tool opens the file from another process
        // and must find it complete.
        csv.close();
        const CliRun imported = runCli(dir.path(), {QStringLiteral("importar"), csv.fileName()});
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        // The centre's data is complete: what these tests look at is the records.
        const CliRun centre =
            runCli(dir.path(), {"centro", "--nombre", "EL TRÉBOL", "--nif", "B12345674"});
        QVERIFY2(centre.exitCode == 0, centre.err.constData());
    }
    // The year is fixed, which is what makes the 2023 records of the rows belong to another year.
    // The result is returned unchecked, since statuses 1 and 2 are expected outcomes here.
    static CliRun checkYear2024(const QTemporaryDir& dir) {
        return runCli(dir.path(), {QStringLiteral("comprobar"), QStringLiteral("--ejercicio"),
                                   QStringLiteral("2024")});
    }
};

// Starts the tests on a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCliComprobar)
#include "tst_cli_comprobar.moc"
