// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli informe: a report file to one PDF or to one PDF per declaration record, with
// nothing left behind when the report cannot run.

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

namespace {

// The final "-" sends the text to standard output, where each page ends in a form feed that the
// callers split on. Reading waits until the program has finished.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdf, "-"});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A certificate: code, child and amount paid, one record per page.
Report Certificate(const QString& amountExpression = "formato(isatisfecho, \"#,0.00\")") {
    // The argument is an expression of the report language, placed after "Pagado". A test can pass
    // a name that does not exist and get a report that saves well but fails when it runs.
    Report report;
    report.title = "Certificado";
    report.dataSet = "hacienda";
    ReportBand detail;
    detail.heightMm = 30;
    // Gives every record a page of its own; the tests count pages as records because of it.
    detail.startNewPage = true;
    for (const auto& [y, expression] :
         QList<std::pair<double, QString>>{{0, "\"Código \" + Codnin"},
                                           {6, "ncompleton"},
                                           {12, "\"Pagado \" + " + amountExpression}}) {
        ReportElement e;
        e.kind = ElementKind::Expression;
        e.expression = expression;
        e.geometryMm = {0, y, 120, 5};
        detail.elements << e;
    }
    report.detail = detail;
    return report;
}

}  // namespace

// One store with three children and two report files, one good and one that fails, are made once
// in initTestCase and shared by the tests. These only read them and write their PDFs under names
// or folders of their own, so they do not depend on running in a given order.
class TestCliInforme : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // A subfolder of dir_, set in initTestCase. The reports and PDFs stay beside it, outside the
    // application's data.
    QString app_;

    // The tool can be replaced, which lets a test run a copy from another folder on the same data.
    test::ToolRun cli(const QStringList& args, const QString& tool = QStringLiteral(TARSELL_CLI)) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");  // the tool must manage without a display
        // A value set in the shell that runs the tests must not reach the tool; the data is to
        // come from --carpeta.
        environment.remove("TARSELL_BD");
        process.setProcessEnvironment(environment);
        return test::RunTool(process, tool, QStringList{"--carpeta", app_} + args);
    }

private Q_SLOTS:
    void initTestCase() {
        // Skipping in initTestCase skips the whole class: without pdftotext the content of the
        // PDFs cannot be read.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        app_ = dir_.filePath("app");
        QVERIFY(QDir().mkpath(app_ + "/db"));
        const auto store = SqlDeclarationStore::openSqlite(app_ + "/db");
        // Inserted as 12, 5, 9 on purpose out of sequence: the tests expect 5, 9, 12, so the order
        // cannot be that of insertion. The slash in Ana/María cannot be part of a file name and
        // checks how it is replaced.
        const QList<std::tuple<int, QString, QString, double>> children = {
            {12, "Lucía", "Pérez", 1234.5},
            {5, "Marc", "Soler", 98.25},
            {9, "Ana/María", "Ruiz", 10}};
        for (const auto& [code, name, surname, january] : children) {
            DeclarationRecord record;
            record.setNumber(FieldId::Codnin, code);
            record.setNumber(FieldId::Ano, 2025);
            record.setText(FieldId::nombren, name);
            record.setText(FieldId::apell1, surname);
            record.setNumber(FieldId::Ene, january);
            record.setNumber(FieldId::Mens, january);
            record.setText(FieldId::Ene1, QStringLiteral("S"));
            store->insert(record);
        }
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(Certificate(), dir_.filePath("bueno.QR2")));
        // Saving does not evaluate the expression, so the unknown name must not raise anything
        // yet; it comes to light when the tool runs the report.
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(Certificate("noexiste"), dir_.filePath("malo.QR2")));
    }

    void wholeReportToPdf() {
        const QString pdf = dir_.filePath("todo.pdf");
        const test::ToolRun run = cli({"informe", dir_.filePath("bueno.QR2"), "--pdf", pdf});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The text ends in a form feed, which would otherwise add an empty fourth part.
        const QStringList pages = PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        // The lowest code comes on the first page and the highest on the last, though 12 was
        // inserted first.
        QVERIFY2(pages[0].contains("Código 5") && pages[0].contains("Marc Soler"),
                 qPrintable(pages[0]));
        QVERIFY(pages[2].contains("Lucía Pérez") && pages[2].contains("Código 12"));
    }

    void onePdfPerRecordNamedAfterTheChild() {
        const QString folder = dir_.filePath("familias");
        QVERIFY(QDir().mkpath(folder));
        const test::ToolRun run =
            cli({"informe", dir_.filePath("bueno.QR2"), "--por-registro", folder});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QStringList names = QDir(folder).entryList(QDir::Files);
        // Sorted as text, so "12" comes before "5" and "9". The slash of the third child has
        // become an underscore.
        names.sort();
        QCOMPARE(names, QStringList({"12 - Lucía Pérez.pdf", "5 - Marc Soler.pdf",
                                     "9 - Ana_María Ruiz.pdf"}));
        const QString lucia = PdfText(QDir(folder).filePath("12 - Lucía Pérez.pdf"));
        QVERIFY2(lucia.contains("Lucía Pérez") && !lucia.contains("Marc"), qPrintable(lucia));
        // The word is printed once per record, so a count of one shows that the file holds a
        // single certificate.
        QCOMPARE(lucia.count("Código"), 1);
    }

    void failingReportLeavesNoFile_data() {
        QTest::addColumn<bool>("perRecord");
        QTest::newRow("--pdf") << false;
        QTest::newRow("--por-registro") << true;
    }
    void failingReportLeavesNoFile() {
        QFETCH(bool, perRecord);
        QTemporaryDir out;
        // --por-registro takes a folder and --pdf a file; either way whatever is written lands
        // inside out.
        const QString target = perRecord ? out.path() : out.filePath("malo.pdf");
        const test::ToolRun run = cli(
            {"informe", dir_.filePath("malo.QR2"), perRecord ? "--por-registro" : "--pdf", target});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("«noexiste»"), run.err.constData());
        // Hidden files are listed as well, so a temporary file left behind under a dotted name
        // would also show.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // --registros restricts both outputs to the records named, in the table's order.
    void onlyTheRecordsNamed_data() {
        QTest::addColumn<bool>("perRecord");
        QTest::newRow("--pdf") << false;
        QTest::newRow("--por-registro") << true;
    }
    void onlyTheRecordsNamed() {
        QFETCH(bool, perRecord);
        QTemporaryDir out;
        // The folder familias has not been made here, unlike in the test of one PDF per record, so
        // the tool has to create it.
        const QString target = perRecord ? out.filePath("familias") : out.filePath("dos.pdf");
        // The codes are given in reverse and with a space after the comma: the space must be
        // accepted, and the output still follows the table, 9 before 12.
        const test::ToolRun run =
            cli({"informe", dir_.filePath("bueno.QR2"), perRecord ? "--por-registro" : "--pdf",
                 target, "--registros", "12, 9"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QString text;
        if (perRecord) {
            QStringList names = QDir(target).entryList(QDir::Files);
            names.sort();
            QCOMPARE(names, QStringList({"12 - Lucía Pérez.pdf", "9 - Ana_María Ruiz.pdf"}));
            // The count is that of the certificates written, two, not of the three records in the
            // store.
            QVERIFY(run.out.startsWith("2 certificados escritos en "));
            text = PdfText(QDir(target).filePath("9 - Ana_María Ruiz.pdf"));
            QVERIFY2(text.contains("Código 9") && !text.contains("Lucía"), qPrintable(text));
        } else {
            const QStringList pages = PdfText(target).split(u'\f', Qt::SkipEmptyParts);
            QCOMPARE(pages.size(), 2);
            QVERIFY2(pages[0].contains("Código 9") && pages[1].contains("Código 12"),
                     qPrintable(pages.join("|")));
            QVERIFY(!pages.join("").contains("Marc"));
        }
    }

    // A code no record carries, or one that is no code, is named and nothing is written.
    void unknownCodesAreNamed_data() {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("message");
        // Code 5 exists and only 7 is named, yet no PDF may be written for the good one either.
        QTest::newRow("uno") << "5,7"
                             << "No hay ningún registro con el código 7 en ";
        // With more than one unknown code the message turns plural and lists them as typed,
        // leaving out 5, which exists.
        QTest::newRow("varios") << "40,5,41"
                                << "No hay registros con los códigos 40, 41 en ";
        QTest::newRow("letras") << "5,x"
                                << "«x» no es un código de registro";
        // An empty list counts as one empty code and is refused; it does not mean all records.
        QTest::newRow("vacío") << ""
                               << "«» no es un código de registro";
    }
    void unknownCodesAreNamed() {
        QFETCH(QString, codes);
        QFETCH(QString, message);
        QTemporaryDir out;
        const test::ToolRun run = cli({"informe", dir_.filePath("bueno.QR2"), "--pdf",
                                       out.filePath("x.pdf"), "--registros", codes});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A copy without the scripts' module says what to reinstall and writes no PDF.
    void missingScriptsModuleIsNamed() {
#ifndef TARSELL_CLI_MODULE
        // Without the macro there is no separate module to leave out, so the case cannot be set
        // up.
        QSKIP("this build has the script language in the tool itself");
#else
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        const QString tool = copy.filePath("tarsell-cli");
        // QFile::copy keeps the permissions, so the copy can be run.
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_CLI), tool));
        // The module with the orders goes along under the name the copy needs beside it. The
        // scripts' module is left out, and its absence is what the message must report.
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_CLI_MODULE),
                            copy.filePath("tarsell-cli-ordenes.so")));
        const QString pdf = copy.filePath("x.pdf");
        // Runs the copy on the shared application folder, so that data and report are good and the
        // missing module is the only obstacle.
        const test::ToolRun run = cli({"informe", dir_.filePath("bueno.QR2"), "--pdf", pdf}, tool);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(
                     "Falta el módulo de guiones tarsell-guiones.so junto al programa. Vuelva a "
                     "instalar Tarsell."),
                 run.err.constData());
        QVERIFY(!QFile::exists(pdf));
#endif
    }

    void missingReportFileIsNamed() {
        const test::ToolRun run =
            cli({"informe", dir_.filePath("no-hay.QR2"), "--pdf", dir_.filePath("x.pdf")});
        QCOMPARE(run.exitCode, 1);
        // No other test writes x.pdf directly in dir_, so a file found here could only come from
        // this run.
        QVERIFY(!QFile::exists(dir_.filePath("x.pdf")));
        QVERIFY2(!run.err.isEmpty(), run.err.constData());
    }
};

// The tests themselves need no display either, like the tool they start.
QTEST_GUILESS_MAIN(TestCliInforme)
#include "tst_cli_informe.moc"
