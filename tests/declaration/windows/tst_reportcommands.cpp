// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/reportcommand.h"
#include "previewfixtures.h"
#include "register/datamodule.h"
#include "register/dataset.h"
#include "register/sqlstore.h"
#include "reportfixtures.h"
#include "reports/engine/reportfile.h"
#include "reports/preview/reportpreview.h"
#include "testserver.h"
#include "testsupport.h"
#include "toolrun.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;
using testing::OpenPreviews;

namespace {

// The browser, the command and the report file it previews.
struct PrintCommand {
    // Picks the browser that openBrowser() shows: true gives CertificatesBrowser, false gives
    // DeclarationBrowser.
    bool certificates;
    // The object name of the QAction, which trigger() looks up; it is not the caption the user
    // reads.
    const char* action;
    // A bare file name. The tests append it to the shipped folder and to Folders().reports, so the
    // copy keeps the name under which the command finds it.
    const char* file;
};

const PrintCommand kListing{false, "imprimir", "C003 - Tarsell.QR2"};
// The action name does not follow the caption here: commands_data() lists this one as "Imprimir
// certificado detallado".
const PrintCommand kDetailed{true, "esmsemail", "C001 - Certificado AEAT DETALLADO.QR2"};
const PrintCommand kSummary{true, "resumido", "C002 - Certificado AEAT RESUMIDO.QR2"};

}  // namespace

// Lets a QVariant hold the struct, which addColumn and QFETCH need. It stands outside the
// anonymous namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(PrintCommand)

class TestReportCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and again before each data row, so every row starts from a register
    // holding just these five records.
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
        DeclarationDataset& data = register_->hacienda();
        for (int code = 1; code <= 5; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, 2025);
            data.setText(FieldId::nombren, QStringLiteral("NIÑO %1").arg(code));
            // The amounts run from 100 to 500, so the condition Ene > 250 in
            // certificateOverItsOwnQuery keeps records 3, 4 and 5.
            data.setNumber(FieldId::Ene, 100 * code);
            data.post();
        }
    }
    // Previews outlive the browser that opened them, so they are deleted one by one. The frame
    // goes before the register because its browsers work on the register's dataset.
    void cleanup() {
        for (reports::ReportPreview* preview : OpenPreviews()) {
            delete preview;
        }
        frame_.reset();
        register_.reset();
    }

    // Shared rows: Qt Test finds data by the name of the test plus "_data", so each test that uses
    // them has a small function that forwards here.
    void commands_data() {
        QTest::addColumn<PrintCommand>("command");
        QTest::addColumn<int>("pages");  // over the five records
        QTest::newRow("Imprimir informe") << kListing << 1;
        QTest::newRow("Imprimir certificado detallado") << kDetailed << 5;
        // Three pages for five records is what two certificates to a page give: 2 + 2 + 1.
        QTest::newRow("Imprimir certificado resumido") << kSummary << 3;
    }

    // Every record of the table, whatever the grid selects, and the shared cursor stays.
    void commandsPreviewTheirReport_data() { commands_data(); }
    void commandsPreviewTheirReport() {
        QFETCH(PrintCommand, command);
        QFETCH(int, pages);
        // QFile::copy does not create folders, so the report folder has to exist before the copy.
        QVERIFY(QDir().mkpath(Folders().reports));
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + command.file,
                            Folders().reports + u'/' + command.file));
        QWidget* browser = openBrowser(command);
        DataGrid* grid = browser->findChild<DataGrid*>();
        QVERIFY(grid);
        // Selects one row through the selection model. If the command printed the selection, the
        // detailed certificate would have 1 page instead of the expected 5.
        grid->view()->selectionModel()->select(
            grid->view()->model()->index(1, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Puts the shared cursor on a record that is neither the selected row nor an end of the
        // table, so a print run that walked the dataset and did not return would show in recNo()
        // below.
        register_->hacienda().moveTo(3);

        trigger(browser, command);
        const QList<reports::ReportPreview*> previews = OpenPreviews();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.front()->pageCount(), pages);
        QVERIFY(previews.front()->windowState() & Qt::WindowMaximized);
        QCOMPARE(register_->hacienda().recNo(), 3);
        // Neither the preview nor a message box may be left holding the application modally.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Letter case of the report folder and of the file does not matter.
    void reportFolderInOtherCase() {
        // Folder and file are both written in lower case, while kListing has "C003 - Tarsell.QR2".
        // On a case-sensitive file system a lookup by the exact name would not find them.
        const QString folder = Folders().application + QStringLiteral("report");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + kListing.file,
                            folder + QStringLiteral("/c003 - tarsell.qr2")));
        trigger(openBrowser(kListing), kListing);
        QCOMPARE(OpenPreviews().size(), 1);
    }

    // The pages are a copy: closing the browser leaves the preview open.
    void previewOutlivesItsBrowser() {
        QVERIFY(QDir().mkpath(Folders().reports));
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + kDetailed.file,
                            Folders().reports + u'/' + kDetailed.file));
        // A QPointer turns null when its object is destroyed, which lets the test watch the
        // browser go and the preview stay.
        QPointer<QWidget> browser = openBrowser(kDetailed);
        trigger(browser, kDetailed);
        // value(0) answers null on an empty list where front() would be undefined, so the check
        // below reports a preview that never opened.
        QPointer<reports::ReportPreview> preview = OpenPreviews().value(0);
        QVERIFY(preview);
        browser->close();
        // The browser may be destroyed only once the event loop runs after close(), so this keeps
        // processing events until the pointer is null.
        QTRY_VERIFY(browser.isNull());
        QVERIFY(preview);
        // Five records give five pages, so page 4 exists. Turning to it now shows that the preview
        // needs nothing from the closed browser.
        preview->showPage(4);
        QCOMPARE(preview->currentPage(), 4);
    }

    void missingReportDoesNothingVisible_data() { commands_data(); }
    // No report is copied into the folder here, so each command has to end without a preview and
    // without a modal window.
    void missingReportDoesNothingVisible() {
        QFETCH(PrintCommand, command);
        QWidget* browser = openBrowser(command);
        trigger(browser, command);
        QVERIFY(OpenPreviews().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Part of the reports missing: the one that is there still prints.
    void detailedPrintsWithoutTheSummary() {
        QVERIFY(QDir().mkpath(Folders().reports));
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + kDetailed.file,
                            Folders().reports + u'/' + kDetailed.file));
        QWidget* browser = openBrowser(kDetailed);
        // The command whose report is absent runs first, to show that its failure does not stop
        // the other command of the same browser.
        trigger(browser, kSummary);
        QVERIFY(OpenPreviews().isEmpty());
        trigger(browser, kDetailed);
        QCOMPARE(OpenPreviews().size(), 1);
    }

    // A certificate whose detail walks a query of its own: the query reads the application's
    // database (in its own order, not the records'); one that would do more than read is
    // refused with the engine's message, through the message service, and writes nothing.
    void certificateOverItsOwnQuery_data() {
        QTest::addColumn<QString>("sql");  // %1: a free path in a temporary folder
        // The expected lines, one to a page. An empty list stands for a refused query, and then
        // the message column holds the expected text.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("message");
        // Records 3, 4 and 5 pass the condition with 300, 400 and 500. The descending order turns
        // them round, so the pages cannot be mistaken for the table's own order.
        QTest::newRow("lee") << "SELECT nombren AS nino FROM aeat2018 WHERE Ene > 250 "
                                "ORDER BY Codnin DESC"
                             << QStringList{"NIÑO 5", "NIÑO 4", "NIÑO 3"} << QString();
        QTest::newRow("VACUUM INTO")
            << "VACUUM INTO '%1'" << QStringList()
            << "El informe «Propio» (C001 - Certificado AEAT DETALLADO.QR2) no puede imprimirse: "
               "en el conjunto de datos «datos»: la consulta no solo lee datos: abre otro fichero "
               "de base de datos («%1») (las consultas de un informe solo pueden leer).";
    }
    void certificateOverItsOwnQuery() {
        QFETCH(QString, sql);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        // A folder apart from the register's, deleted with everything in it when the test ends.
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath("copia.db");
        QVERIFY(QDir().mkpath(Folders().reports));
        QFile file(Folders().reports + u'/' + kDetailed.file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The generated report takes the name of the detailed certificate, so the ordinary command
        // runs it. "nino" must match the alias in the query. replace() changes sql in place and
        // does nothing in the row without %1.
        file.write(testing::QueryReportXml("Propio", sql.replace("%1", copy), "nino"));
        // Closing flushes the buffered text to disk before the command reads the file.
        file.close();
        QWidget* browser = openBrowser(kDetailed);

        // Has to exist before the command runs: it answers and records the messages, which would
        // otherwise wait for a user.
        ScopedMessageResponder answer;
        trigger(browser, kDetailed);
        QStringList texts;
        for (const MessageRequest& request : answer.requests()) {
            QCOMPARE(request.caption, QStringLiteral("Vista previa"));
            texts << request.text;
        }
        // The path is filled into the expected message just as it was into the query, since the
        // refusal quotes it.
        QCOMPARE(texts,
                 message.isEmpty() ? QStringList() : QStringList{message.replace("%1", copy)});
        // Holds for both rows: a refused VACUUM INTO must not have created its target file.
        QVERIFY(!QFile::exists(copy));
        const QList<reports::ReportPreview*> previews = OpenPreviews();
        QCOMPARE(previews.size(), shown.isEmpty() ? 0 : 1);
        // A refused query leaves no preview, and front() below needs a list that is not empty.
        if (shown.isEmpty()) {
            return;
        }
        QCOMPARE(previews.front()->pageCount(), shown.size());
        QCOMPARE(testing::PreviewLines(*previews.front(), elsewhere.filePath("paginas.pdf")),
                 shown);
    }

    // On PostgreSQL the query runs on the server the application works on, read-only.
    void certificateQueryOnPostgres() {
        if (!test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        frame_.reset();
        register_.reset();  // one data module at a time
        testing::TemporaryHome home;
        DataModule module(SqlDeclarationStore::openPostgres(test::EmptyTestDatabase()));
        // Locals are destroyed in reverse order, so the browsers go before the module they show,
        // and the module before its home folder.
        testing::BrowserFrame frame;
        for (int code = 1; code <= 3; ++code) {
            module.hacienda().append();
            module.hacienda().setNumber(FieldId::Codnin, code);
            module.hacienda().setText(FieldId::nombren, QStringLiteral("NIÑO %1").arg(code));
            module.hacienda().post();
        }
        QVERIFY(QDir().mkpath(Folders().reports));
        QFile file(Folders().reports + u'/' + kDetailed.file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(testing::QueryReportXml(
            "Propio",
            R"(SELECT nombren AS nino FROM aeat2018 WHERE "Codnin" <> 2 ORDER BY "Codnin")",
            "nino"));
        file.close();
        ScopedMessageResponder answer;
        trigger(openBrowser(kDetailed), kDetailed);
        // Joined into one string so that a failure prints the unexpected message itself.
        QCOMPARE(answer.texts().join(u'|'), QString());
        const QList<reports::ReportPreview*> previews = OpenPreviews();
        QCOMPARE(previews.size(), 1);
        QTemporaryDir elsewhere;
        const QStringList lines =
            testing::PreviewLines(*previews.front(), elsewhere.filePath("paginas.pdf"));
        // Deleted before the comparison, because a failing QCOMPARE returns at once and the
        // preview would then outlive the local module.
        delete previews.front();
        QCOMPARE(lines, (QStringList{"NIÑO 1", "NIÑO 3"}));
    }

    void commandsAreInTheirPlace_data() {
        QTest::addColumn<bool>("certificates");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("Modelo 233") << false
                                    << QStringList{"Exportar", "Importar", "Imprimir informe",
                                                   "Generar fichero formato 233"};
        QTest::newRow("Certificados") << true
                                      << QStringList{"Imprimir certificado detallado",
                                                     "Imprimir certificado resumido", "Exportar"};
    }
    void commandsAreInTheirPlace() {
        QFETCH(bool, certificates);
        QFETCH(QStringList, before);
        // openBrowser() reads only the first member, so the action and the file stay empty.
        QWidget* browser = openBrowser({certificates, "", ""});
        QStringList captions;
        // Direct children come in the order they were added. Filtering keeps that order, so the
        // comparison checks the sequence, and also fails on an absent or repeated caption; other
        // actions in between are ignored.
        for (QAction* action : browser->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
            if (before.contains(action->text())) {
                captions << action->text();
            }
        }
        QCOMPARE(captions, before);
    }

    // A report reads `hacienda` alike from a window's print command and from tarsell-cli
    // informe, also where a record holds nothing: empty texts, numbers and dates, a zero.
    void windowAndCliPrintTheSame() {
        DeclarationDataset& data = register_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 6);
        // A stored zero beside fields that are never set, such as Fijos, so the report has to tell
        // 0 from nothing.
        data.setNumber(FieldId::Mens, 0);
        data.post();
        reports::Report report;
        report.title = QStringLiteral("Casos");
        report.dataSet = QStringLiteral("hacienda");
        reports::ReportBand detail;
        // Seven expressions of 5 mm each take 35 mm, so they fit the band.
        detail.heightMm = 40;
        double y = 0;
        for (const QString& expression :
             {QStringLiteral("\"Código \" + Codnin"), QStringLiteral("\"Nif [\" + Nif + \"]\""),
              QStringLiteral("\"Nombre [\" + ncompleton + \"]\""),
              QStringLiteral("\"Mens [\" + Mens + \"]\""),
              QStringLiteral("\"Fijos [\" + Fijos + \"]\""),
              QStringLiteral("\"Auto [\" + Auto + \"]\""),
              QStringLiteral("\"Nacido [\" + fecnac + \"]\"")}) {
            reports::ReportElement e;
            e.kind = reports::ElementKind::Expression;
            e.expression = expression;
            e.geometryMm = {0, y, 150, 5};
            detail.elements << e;
            y += 5;
        }
        report.detail = detail;
        QVERIFY(QDir().mkpath(Folders().reports));
        const QString file = QStringLiteral("casos.QR2");
        QVERIFY(reports::SaveReport(report, Folders().reports + u'/' + file));

        reports::ReportPreview* preview = PreviewRegisterReport(file, register_->module(), nullptr);
        QVERIFY(preview);
        const QStringList window =
            testing::PreviewLines(*preview, register_->filePath(QStringLiteral("ventana.pdf")));
        // Checked on its own, since the comparison at the end would also pass if both sides lost
        // the zero.
        QVERIFY(window.contains(QStringLiteral("Mens [0]")));

        const QString pdf = register_->filePath(QStringLiteral("cli.pdf"));
        // The tool is a separate process that reads the same application folder, so it sees the
        // records only because they were posted to the store.
        const test::ToolRun run = test::RunTool(
            QStringLiteral(TARSELL_CLI),
            {QStringLiteral("--carpeta"), Folders().application, QStringLiteral("informe"),
             Folders().reports + u'/' + file, QStringLiteral("--pdf"), pdf});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QStringList cli;
        // Blank lines and outer spaces come from the PDF layout, so they are dropped and only the
        // printed text is compared.
        for (const QString& line : testing::PdfText(pdf).split(u'\n')) {
            if (!line.trimmed().isEmpty()) {
                cli << line.trimmed();
            }
        }
        QCOMPARE(cli, window);
    }

private:
    QWidget* openBrowser(const PrintCommand& command) {
        if (command.certificates) {
            return ShowBrowser<CertificatesBrowser>();
        }
        return ShowBrowser<DeclarationBrowser>();
    }
    // A QVERIFY in a helper leaves only the helper. The failure is recorded, but the calling test
    // goes on to its next line.
    void trigger(QWidget* browser, const PrintCommand& command) {
        auto* action = browser->findChild<QAction*>(QString::fromLatin1(command.action));
        QVERIFY(action);
        action->trigger();
        // Lets work that the command queued run before the caller looks for previews.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<testing::TemporaryRegister> register_;
    // Declared after register_, so it is also destroyed first, the same order as in cleanup().
    std::unique_ptr<testing::BrowserFrame> frame_;
};

// Provides main() with the application object that widgets need. The include after it brings in
// the moc code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
