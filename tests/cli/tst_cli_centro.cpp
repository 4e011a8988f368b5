// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli centro: the centre's data printed, set item by item, refused whole when a value
// is wrong; and the reports the tool prints read it.

#include "register/sqlstore.h"
#include "reports/engine/reportfile.h"
#include "toolrun.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;
using namespace tarsell::reports;

// Runs the command-line tool as a separate process against a throwaway application folder, and
// checks the centre's data through what the tool prints and the PDFs it writes. Before each test,
// and each row of a data-driven one, init() makes a new folder whose database holds one record.
// The tests then change the centre with one run and read it back with another, so a value must
// have been stored to be seen. The report test also needs pdftotext and is skipped without it.
class TestCliCentro : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString app_;

    test::ToolRun cli(const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables are dropped so that the shell the tests are started from can't change
        // the result: the tool gets no display and works on the folder given with --carpeta.
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("TARSELL_BD");
        process.setProcessEnvironment(environment);
        return test::RunTool(process, QStringLiteral(TARSELL_CLI),
                             QStringList{"--carpeta", app_} + args);
    }
    QString printed() {
        const test::ToolRun run = cli({"centro"});
        // QVERIFY2 returns without a value when it fails, which a function returning QString can't
        // do, hence the void lambda. A failure is recorded but leaves only the lambda, so the
        // output is still returned.
        [&] { QVERIFY2(run.exitCode == 0, run.err.constData()); }();
        return QString::fromUtf8(run.out);
    }

private Q_SLOTS:
    void init() {
        // dir_ lasts for the whole run, so the counter gives app1, app2 and so on, and no test
        // sees a centre saved by an earlier one.
        app_ = dir_.filePath(QStringLiteral("app%1").arg(++count_));
        QVERIFY(QDir().mkpath(app_ + "/db"));
        const auto store = SqlDeclarationStore::openSqlite(app_ + "/db");
        DeclarationRecord record;
        // The report test relies on this number and the name below: they make up the file name "4
        // - Lucía.pdf".
        record.setNumber(FieldId::Codnin, 4);
        record.setNumber(FieldId::Ano, 2025);
        record.setText(FieldId::nombren, QStringLiteral("Lucía"));
        store->insert(record);
    }

    void setsTheItemsGivenAndKeepsTheOthers() {
        // The NIF and the authorisation code are given untidily on purpose: b-12345674 must come
        // back as B12345674, and 28abc as 28ABC.
        test::ToolRun run =
            cli({"centro", "--nombre", "ESCUELA INFANTIL EL TRÉBOL", "--nif", "b-12345674", "--ffa",
                 "31/08/2031", "--tipo-autorizacion", "educativa", "--ccaa", "13", "--codauto",
                 "28abc", "--firmante", "María Pérez", "--cargo", "Directora"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // An empty value clears the item, while an item left out, such as --cargo, keeps what the
        // first run stored.
        run = cli({"centro", "--localidad", "Madrid", "--firmante", ""});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString text = printed();
        // The line ends matter: "Firmante: " alone would also match "Firmante: María Pérez", so
        // only the newline proves that the item was emptied.
        for (const char* line :
             {"Nombre del centro: ESCUELA INFANTIL EL TRÉBOL\n", "NIF: B12345674\n",
              "Localidad: Madrid\n", "Código de autorización: 28ABC\n",
              "Fin de la autorización: 31/08/2031\n",
              "Tipo de autorización: Administración educativa\n",
              "Comunidad autónoma: 13 Madrid, Comunidad de.\n", "Firmante: \n",
              "Cargo del firmante: Directora\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
        }
    }

    void aWrongValueChangesNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Only the control digit is wrong: 1234567 gives 4, as in the B12345674 accepted above.
        QTest::newRow("NIF") << QStringList{"--nif", "B12345670"} << "«B12345670» no es un NIF";
        QTest::newRow("fecha") << QStringList{"--ffa", "31/02/2031"}
                               << "«31/02/2031» no es una fecha válida";
        QTest::newRow("comunidad")
            << QStringList{"--ccaa", "19"} << "«19» no es un código de comunidad";
        QTest::newRow("tipo") << QStringList{"--tipo-autorizacion", "municipal"}
                              << "«municipal» no es un tipo de autorización";
        QTest::newRow("opción") << QStringList{"--color", "rojo"} << "argumento no válido";
        // The option comes last on the command line, so nothing follows it to be taken as its
        // value.
        QTest::newRow("sin valor") << QStringList{"--nif"} << "falta el valor de --nif";
    }
    void aWrongValueChangesNothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QCOMPARE(cli({"centro", "--nombre", "ANTES"}).exitCode, 0);
        const QString before = printed();
        // The valid name goes before the wrong argument, so a tool that saved items as it read
        // them would leave DESPUÉS behind and the last comparison would fail.
        const test::ToolRun run = cli(QStringList{"centro", "--nombre", "DESPUÉS"} + args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        QCOMPARE(printed(), before);
    }

    // Whole or one PDF per record, the report reads the centre's data.
    void theToolsReportsPrintTheCentre() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        QCOMPARE(cli({"centro", "--nombre", "ESCUELA EL TRÉBOL"}).exitCode, 0);
        Report report;
        report.title = "Con el centro";
        report.dataSet = "hacienda";
        ReportBand detail;
        detail.heightMm = 10;
        ReportElement e;
        e.kind = ElementKind::Expression;
        // Joins a field of the record with one of the centre, so the text comes out right only if
        // both sources are read.
        e.expression = "nombren + \" en \" + centro.nombre";
        e.geometryMm = {0, 0, 150, 6};
        detail.elements << e;
        report.detail = detail;
        const QString file = dir_.filePath("centro.QR2");
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(report, file));
        const QString pdf = dir_.filePath("centro.pdf");
        const QString folder = dir_.filePath("familias");
        QVERIFY2(cli({"informe", file, "--pdf", pdf}).exitCode == 0, "--pdf");
        QVERIFY2(cli({"informe", file, "--por-registro", folder}).exitCode == 0, "--por-registro");
        for (const QString& written : {pdf, QDir(folder).filePath("4 - Lucía.pdf")}) {
            QProcess process;
            // The "-" sends the extracted text to standard output, where it is read below.
            process.start(QStandardPaths::findExecutable("pdftotext"), {written, "-"});
            process.waitForFinished();
            const QString text = QString::fromUtf8(process.readAllStandardOutput());
            QVERIFY2(text.contains(QStringLiteral("Lucía en ESCUELA EL TRÉBOL")), qPrintable(text));
        }
    }

private:
    // Qt Test runs all the test functions on one object, so the count carries on from test to
    // test.
    int count_ = 0;
};

QTEST_GUILESS_MAIN(TestCliCentro)
#include "tst_cli_centro.moc"
