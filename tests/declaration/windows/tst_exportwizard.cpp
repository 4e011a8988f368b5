// SPDX-License-Identifier: GPL-3.0-or-later
// The export wizard of the record browsers, driven as a user would: what it offers and
// proposes, what it writes from the grid's view, the overwrite question, a missing folder and
// the clipboard.

#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/exportwizard.h"
#include "formats/tablefile.h"
#include "processlocale.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testsupport.h"
#include "widgets/base/documentopener.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWizardPage>

using namespace tarsell;

namespace {

// Source column numbers, as the grid's filter, visibility and grouping calls take them. The code
// and name numbers are used on the grids of both browsers.
constexpr int kYearColumn = 0;
constexpr int kCodeColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kJanuaryColumn = 6;  // "Imp.Ene"

// A file that cannot be opened reads as empty, so compare the result with text that is not empty:
// an empty result does not tell a missing file from one of zero bytes.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY only returns from this helper; the failure is recorded, but the calling test runs on.
// The bytes reach the disk when the QFile is destroyed on return, before the export looks at the
// file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the browser's "Exportar" and lets `drive` work the wizard; the wizard is left with
// Cancel if `drive` did not finish it.
void runExport(BrowserWindow& browser, std::function<void(ExportWizard&)> drive) {
    // Armed before the action is triggered, because the wizard opens inside trigger(). The tests
    // capture locals by reference and read them as soon as runExport returns, so the wizard has to
    // be over by then.
    testing::inspectNextDialog(
        [drive = std::move(drive)](QDialog& dialog) {
            // If another dialog comes up instead of the wizard, the cast gives null, the failure
            // is recorded and `drive` is not run; the dialog is still closed.
            auto* wizard = qobject_cast<ExportWizard*>(&dialog);
            QVERIFY(wizard);
            drive(*wizard);
        },
        QDialog::Rejected);
    // The action is found by its object name, not by its caption.
    QAction* action = browser.findChild<QAction*>(QStringLiteral("Exportar"));
    QVERIFY(action);
    action->trigger();
}

// Goes to the file page with `format` and `file`, the file not opened afterwards, and
// presses "Exportar"; answers whether the wizard closed.
bool finish(ExportWizard& wizard, const QString& format, const QString& file) {
    // The order follows the pages: the format comes first because the file page proposes a name to
    // suit it, and a name of the test's own is set only once that page is reached.
    wizard.chooseFormat(format);
    wizard.next();
    // An empty `file` keeps the proposed name, which the missing folder test relies on; the
    // clipboard test passes it because it writes no file.
    if (!file.isEmpty())
        wizard.setFileName(file);
    // The box starts ticked, so without this line each finished export would try to open its file
    // on the desktop.
    wizard.findChild<QCheckBox*>(QStringLiteral("abrirAlTerminar"))->setChecked(false);
    // The click runs the whole export before it returns. A wizard still visible afterwards has
    // turned the request down, as after a No to overwriting or when the folder is missing.
    wizard.button(QWizard::FinishButton)->click();
    return !wizard.isVisible();
}

}  // namespace

// Each test shows a browser over a fresh register of four records, sets up the grid if it needs
// to, and passes a lambda to runExport that works the wizard. The lambda only notes what it sees;
// most checks come after the wizard has closed, against the messages that ScopedMessageResponder
// answered and the file or clipboard contents. The responder must exist before runExport, since
// messages appear while the wizard is finishing.
class TestExportWizard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again for each data row, so no test sees the records or
    // files of another.
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
        DeclarationDataset& data = register_->hacienda();
        const char* names[] = {"ANA", "BEA", "CARLOS", "DAVID"};
        // The records come out as code 1 ANA 2023, 2 BEA 2024, 3 CARLOS 2023 and 4 DAVID 2024,
        // with January amounts of 100.5, 201, none and 402. The expected rows further down are
        // built on these values.
        for (int code = 1; code <= 4; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, code % 2 ? 2023 : 2024);
            data.setText(FieldId::Nombre, QString::fromLatin1(names[code - 1]));
            // Code 3 keeps its amount unset, so the exports can show that an empty field stays
            // empty and does not become 0.
            if (code != 3)
                data.setNumber(FieldId::Ene, 100.5 * code);
            data.post();
        }
        // Only the path is built here; the folder is not created, and several tests depend on its
        // absence. The application folder has to end in a separator for the joined path to be
        // right.
        exportFolder_ = register_->folders().application + QStringLiteral("exportar");
    }
    // Undoes init() in reverse: the frame goes while the register still exists.
    void cleanup() {
        frame_.reset();
        register_.reset();
    }

    void offersTheWritableFormatsWithExcelFirstChosen_data() {
        QTest::addColumn<bool>("certificates");
        QTest::addColumn<QString>("proposed");
        // The proposed file name depends on the browser, so each row pairs a browser with its own
        // name; the folder is the same for both.
        QTest::newRow("Modelo 233") << false << QStringLiteral("exportar/tarsell.xls");
        QTest::newRow("certificados")
            << true << QStringLiteral("exportar/certificados_hacienda.xls");
    }
    void offersTheWritableFormatsWithExcelFirstChosen() {
        QFETCH(bool, certificates);
        QFETCH(QString, proposed);
        BrowserWindow* browser =
            certificates ? ShowBrowser<CertificatesBrowser>() : ShowBrowser<DeclarationBrowser>();
        QVERIFY(browser);
        QStringList keys;
        QString format;
        QString file;
        // The wizard is only read here and not finished, so runExport leaves it with Cancel.
        runExport(*browser, [&](ExportWizard& wizard) {
            keys = wizard.formatKeys();
            format = wizard.chosenFormat();
            file = wizard.fileName();
        });
        QStringList expected;
        // The expected keys come from the format table itself, so a new writable format needs no
        // change here. The clipboard is not in that table and has to come last.
        for (const TableFormat& table : TableFormats()) {
            if (table.canWrite)
                expected << table.key;
        }
        expected << ExportWizard::kClipboard;
        // Keeps the comparison from passing on a table that has lost its writable formats, since
        // both lists could shrink together.
        QVERIFY(expected.contains(QStringLiteral("xlsx")));
        QCOMPARE(keys, expected);
        QCOMPARE(format, QStringLiteral("xls"));
        QCOMPARE(file, register_->folders().application + proposed);
        // Proposing is not creating.
        QVERIFY(!QFileInfo::exists(exportFolder_));
    }

    // Code 4 filtered out, descending code, grouped by year, the name moved first and every
    // column but three hidden: the file holds exactly that, with stored values, the grouped
    // year first (the grid shows it in its group rows, and it is part of the view's data).
    void writesWhatTheGridShows() {
        auto* browser = ShowBrowser<DeclarationBrowser>();
        QVERIFY(browser);
        DataGrid* grid = browser->cxGrid1();
        // Codes 1, 2 and 3 pass the filter, which gives the 3 records the wizard announces.
        grid->setColumnFilter({kCodeColumn, false, {{FilterOperator::LessEqual, 3.0, {}}}});
        grid->sortByColumn(kCodeColumn, Qt::DescendingOrder);
        grid->groupByColumn(kYearColumn);
        // This hides the year as well, since it is not among the three columns kept. It still
        // reaches the file because the grid is grouped by it: 3 visible columns plus 1 grouped
        // make the 4 announced.
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setColumnVisible(
                column, column == kCodeColumn || column == kNameColumn || column == kJanuaryColumn);
        }
        grid->moveColumn(kNameColumn, 0);
        DeclarationDataset& data = register_->hacienda();
        // Puts the shared cursor on a known record, so that the recNo check after the export can
        // tell whether the export moved it.
        data.moveTo(1);

        // The wizard does not create a missing folder, so the test has to make it first.
        QVERIFY(QDir().mkpath(exportFolder_));
        const QString file = exportFolder_ + QStringLiteral("/vista.xls");
        ScopedMessageResponder answer(MessageButton::Ok);
        bool closed = false;
        QString announced;
        runExport(*browser, [&](ExportWizard& wizard) {
            closed = finish(wizard, QStringLiteral("xls"), file);
            // Read after finishing, while the wizard object still exists; its current page is
            // still the file page.
            announced = wizard.currentPage()->subTitle();
        });
        QVERIFY(closed);
        // The file page announces the columns the file gets, the grouped year among them.
        QCOMPARE(announced, QStringLiteral("Se exportarán 3 registros con 4 columnas, tal como "
                                           "los muestra la rejilla."));
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("Exportación terminada: 3 registros en %1.")
                                 .arg(QDir::toNativeSeparators(file))});
        QCOMPARE(data.recNo(), 1);

        // The file is read back with the reader for the same format, so names, order and value
        // types are compared and not the bytes.
        const auto reader = OpenTableReader(QStringLiteral("xls"), file);
        QStringList names;
        for (const TableColumn& column : reader->columns())
            names << column.name;
        QCOMPARE(names, (QStringList{QStringLiteral("Año"), QStringLiteral("Nombre"),
                                     QStringLiteral("Código"), QStringLiteral("Imp.Ene")}));
        QList<QVariantList> rows;
        // One row object is filled again on each readRow call, so its values are copied into a
        // list before the next call.
        TableRow row;
        while (reader->readRow(row))
            rows << QVariantList(row.begin(), row.end());
        // 2023 first (codes 3 and 1, descending), then 2024; code 3 has no January amount.
        const QList<QVariantList> expected = {{2023.0, QStringLiteral("CARLOS"), 3.0, QVariant()},
                                              {2023.0, QStringLiteral("ANA"), 1.0, 100.5},
                                              {2024.0, QStringLiteral("BEA"), 2.0, 201.0}};
        QCOMPARE(rows, expected);
    }

    // The format key and the suffix are separate things: "texto" gives txt and "dbase" gives dbf,
    // while xlsx and pdf use the same word for both.
    void extensionFollowsTheFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("Excel 2007") << QStringLiteral("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("texto") << QStringLiteral("texto") << QStringLiteral("txt");
        QTest::newRow("dBase") << QStringLiteral("dbase") << QStringLiteral("dbf");
        QTest::newRow("PDF") << QStringLiteral("pdf") << QStringLiteral("pdf");
    }
    void extensionFollowsTheFormat() {
        QFETCH(QString, format);
        QFETCH(QString, suffix);
        auto* browser = ShowBrowser<DeclarationBrowser>();
        QString file;
        // The name is read after next(), once the file page has been entered with the chosen
        // format. Nothing is written.
        runExport(*browser, [&](ExportWizard& wizard) {
            wizard.chooseFormat(format);
            wizard.next();
            file = wizard.fileName();
        });
        QCOMPARE(file,
                 register_->folders().application + QStringLiteral("exportar/tarsell.") + suffix);
    }

    void overwritesOnlyWhenTheUserAgrees_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("sí") << true;
        QTest::newRow("no") << false;
    }
    void overwritesOnlyWhenTheUserAgrees() {
        QFETCH(bool, agree);
        auto* browser = ShowBrowser<DeclarationBrowser>();
        const QString file = register_->filePath(QStringLiteral("anterior.xls"));
        // The old contents are plain text and not a spreadsheet, so the file afterwards shows
        // which way it went: unchanged bytes mean it was kept, readable columns mean it was
        // replaced.
        writeBytes(file, "anterior");
        ScopedMessageResponder answer(agree ? MessageButton::Yes : MessageButton::No);
        bool closed = false;
        runExport(*browser, [&](ExportWizard& wizard) {
            closed = finish(wizard, QStringLiteral("xls"), file);
        });
        const QString question = QStringLiteral("El fichero %1 ya existe. ¿Reemplazarlo?")
                                     .arg(QDir::toNativeSeparators(file));
        // value(0) gives an empty text when no message came, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(answer.texts().value(0), question);
        // No is the default button, so pressing Enter without reading does not replace the file.
        QCOMPARE(answer.requests().value(0).defaultButton, MessageButton::No);
        QCOMPARE(closed, agree);
        if (agree) {
            // Nothing is hidden in this grid, so the new file has as many columns as the grid.
            QCOMPARE(OpenTableReader(QStringLiteral("xls"), file)->columns().size(),
                     std::size_t(browser->cxGrid1()->columnCount()));
        } else {
            // After a No the question is the only message: no export is announced as done.
            QCOMPARE(answer.texts().size(), 1);
            QCOMPARE(contentsOf(file), QByteArray("anterior"));
        }
    }

    void aMissingFolderIsReportedAndNotCreated() {
        auto* browser = ShowBrowser<DeclarationBrowser>();
        ScopedMessageResponder answer(MessageButton::Ok);
        // Starts as true so that the check below passes only if the lambda ran and finish()
        // reported the wizard still open.
        bool closed = true;
        runExport(*browser, [&](ExportWizard& wizard) {
            // The empty name keeps the proposed one, which lies in the folder init() left
            // uncreated.
            closed = finish(wizard, QStringLiteral("xls"), {});
        });
        QVERIFY(!closed);
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("La carpeta %1 no existe. Elija otra con el botón "
                                            "\"...\" o créela antes de exportar.")
                                 .arg(QDir::toNativeSeparators(exportFolder_))});
        QVERIFY(!QFileInfo::exists(exportFolder_));
    }

    void opensTheFileWhenDoneOnlyIfTicked_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("marcado") << true;
        QTest::newRow("sin marcar") << false;
    }
    void opensTheFileWhenDoneOnlyIfTicked() {
        QFETCH(bool, ticked);
        auto* browser = ShowBrowser<DeclarationBrowser>();
        const QString file = register_->filePath(QStringLiteral("abrir.ods"));
        ScopedMessageResponder answer(MessageButton::Ok);
        QStringList opened;
        runExport(*browser, [&](ExportWizard& wizard) {
            // The opener is replaced by one that notes the path, so nothing is launched and the
            // test can see both whether and with what it was called.
            wizard.setFileOpener([&](const QString& path) { opened << path; });
            wizard.chooseFormat(QStringLiteral("ods"));
            wizard.next();
            wizard.setFileName(file);
            // The wizard is worked by hand here because finish() unticks the box, and both its
            // starting state and its effect are under test.
            QVERIFY(wizard.findChild<QCheckBox*>(QStringLiteral("abrirAlTerminar"))->isChecked());
            wizard.findChild<QCheckBox*>(QStringLiteral("abrirAlTerminar"))->setChecked(ticked);
            wizard.button(QWizard::FinishButton)->click();
        });
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(opened, ticked ? QStringList{file} : QStringList{});
    }

    // With "Abrir el fichero al terminar" and no program on the desktop for the file, the user
    // is told so, over the browser, once the wizard has closed.
    void aFileTheDesktopCannotOpenIsReported() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        const testing::DesktopOpener desktop(3);  // xdg-open: no program for the document
        auto* browser = ShowBrowser<DeclarationBrowser>();
        const QString file = register_->filePath(QStringLiteral("sin_programa.ods"));
        ScopedMessageResponder answer(MessageButton::Ok);
        runExport(*browser, [&](ExportWizard& wizard) {
            wizard.chooseFormat(QStringLiteral("ods"));
            wizard.next();
            wizard.setFileName(file);
            wizard.button(QWizard::FinishButton)->click();
        });
        QVERIFY(QFileInfo::exists(file));
        // The opener's failure is reported only after the export has ended, so the test waits for
        // the second message; the first one is the announcement of the finished export.
        QTRY_COMPARE(answer.texts().size(), 2);
        QCOMPARE(answer.texts().at(1), DocumentOpener::noProgramText(file));
        QCOMPARE(answer.requests().at(1).owner, browser);
#else
        QSKIP("xdg-open is the opener of X11 desktops only");
#endif
    }

    void clipboardGetsTextAndAnHtmlTable() {
        auto* browser = ShowBrowser<CertificatesBrowser>();
        DataGrid* grid = browser->cxGrid1();
        // Leaves the code and the name, and the filter below keeps codes 1 and 2, so the expected
        // text is a heading and two rows.
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setColumnVisible(column, column == kCodeColumn || column == kNameColumn);
        grid->setColumnFilter({kCodeColumn, false, {{FilterOperator::LessEqual, 2.0, {}}}});
        ScopedMessageResponder answer(MessageButton::Ok);
        bool closed = false;
        runExport(*browser, [&](ExportWizard& wizard) {
            closed = finish(wizard, ExportWizard::kClipboard, {});
        });
        QVERIFY(closed);
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("Se han copiado 2 registros al portapapeles.")});
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        // Columns are separated by tabs, and each line ends in CR LF, the last one included.
        QCOMPARE(data->text(), QStringLiteral("Código\tNombre\r\n1\tANA\r\n2\tBEA\r\n"));
        // Only one row is looked for, so the markup around the table may change without breaking
        // the test.
        QVERIFY(data->html().contains(QStringLiteral("<tr><td>2</td><td>BEA</td></tr>")));
    }

    // On a Spanish desktop the C library writes "100,5": the Excel 2007 file the wizard writes
    // still opens in another program, with the amounts as numbers.
    void excelFileOpensElsewhereOnASpanishDesktop() {
        // The system's Python, where python3-openpyxl is installed.
        const QString python = QStringLiteral("/usr/bin/python3");
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        // A Python that does not start makes waitForFinished fail, and a missing module gives a
        // non-zero exit code; both skip the test.
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("python3-openpyxl no está instalado");
        // Taken after the probe and held to the end of the test, so the export runs under the
        // Spanish locale.
        const test::ProcessLocale spanish(test::kSpanishLocale);
        if (!spanish.active())
            QSKIP(test::kNoSpanishLocale);
        auto* browser = ShowBrowser<DeclarationBrowser>();
        QVERIFY(browser);
        const QString file = register_->filePath(QStringLiteral("vista.xlsx"));
        ScopedMessageResponder answer(MessageButton::Ok);
        bool closed = false;
        runExport(*browser, [&](ExportWizard& wizard) {
            closed = finish(wizard, QStringLiteral("xlsx"), file);
        });
        QVERIFY(closed);

        QProcess reader;
        // The amounts column is found by its heading, so its position does not matter. repr keeps
        // the types apart: a number prints as 100.5, while a text would print in quotes.
        reader.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(ws.iter_rows(values_only=True))
at = rows[0].index("Imp.Ene")
print(" ".join(repr(row[at]) for row in rows[1:]))
)"),
                              file});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        // The grid is neither sorted nor filtered, so the rows come in code order: 100.5, 2 ×
        // 100.5 = 201, None for code 3 and 4 × 100.5 = 402.
        QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("100.5 201 None 402"));
    }

private:
    // Members are destroyed in reverse order, so the frame also goes before the register if
    // cleanup() has not run.
    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<testing::BrowserFrame> frame_;
    QString exportFolder_;
};

QTEST_MAIN(TestExportWizard)
#include "tst_exportwizard.moc"
