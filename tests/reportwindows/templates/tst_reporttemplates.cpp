// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/faultpoint.h"
#include "previewfixtures.h"
#include "register/datamodule.h"
#include "register/dataset.h"
#include "reportfixtures.h"
#include "reports/engine/reportfile.h"
#include "reports/preview/reportpreview.h"
#include "reportwindows/designer/designcanvas.h"
#include "reportwindows/designer/reportdesignerdialog.h"
#include "reportwindows/templates/reporttemplatesbrowser.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QStandardItemModel>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// Saves an otherwise empty report with this title. A failed QVERIFY returns only from the helper:
// the failure is recorded, but the calling test goes on.
void writeReport(const QString& path, const QString& title) {
    Report report = ReportDocument::emptyReport();
    report.title = title;
    QVERIFY(SaveReport(report, path));
}

// Writes content that need not be a report. The file is closed when the helper returns, so the
// bytes are on disk before a browser reads them.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The file must be open for its time to be set, and ReadWrite leaves its contents as they are. To
// be seen by the browser it has to run before the list is filled.
void dateFile(const QString& path, QDate date) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(date, QTime(10, 0)), QFileDevice::FileModificationTime));
}

// A copy of one table row, so a test can compare values without holding items of the model.
struct Row {
    QString title;
    QString file;
    QDate date;
};

// Reads the browser's own table, not the grid, so rows come in the table's order whatever way the
// grid is sorted.
QList<Row> rows(const ReportTemplatesBrowser& browser) {
    QList<Row> list;
    const QStandardItemModel* table = browser.Tabla();
    for (int r = 0; r < table->rowCount(); ++r) {
        list.append({table->item(r, ReportTemplatesBrowser::Titulo)->text(),
                     table->item(r, ReportTemplatesBrowser::Fichero)->text(),
                     table->item(r, ReportTemplatesBrowser::Fecha)->data(Qt::EditRole).toDate()});
    }
    return list;
}

QStringList files(const ReportTemplatesBrowser& browser) {
    QStringList names;
    for (const Row& row : rows(browser)) {
        names << row.file;
    }
    // Sorting makes the result independent of the order in the folder. It goes by character code,
    // so capitals come first: CERTIFICADO.QR2 before largo.QR2.
    names.sort();
    return names;
}

// Gives the row in the table, not its position in the sorted grid, or -1 when the file is not
// listed. Names are compared with their letter case. Callers that index with the result need the
// file to be there.
int rowOf(const ReportTemplatesBrowser& browser, const QString& file) {
    const QList<Row> list = rows(browser);
    for (int r = 0; r < list.size(); ++r) {
        if (list[r].file == file) {
            return r;
        }
    }
    return -1;
}

// Focuses by table row, so it works under any sort order, and checks that the grid took it,
// because the actions tested work on the focused row.
void focus(ReportTemplatesBrowser& browser, const QString& file) {
    const int row = rowOf(browser, file);
    QVERIFY(row >= 0);
    browser.cxGrid1()->setCurrentSourceRow(row);
    QCOMPARE(browser.cxGrid1()->currentSourceRow(), row);
}

// A designer session that saves the report under a name and closes.
ReportDesignerDialog::Session savingAs(const QString& path, const QString& title) {
    // Captures by value, because the session runs later, when the arguments of savingAs() may be
    // gone.
    return [path, title](ReportDesigner& designer) {
        designer.document().setTitle(title);
        QVERIFY(designer.saveReportTo(path));
        // The save leaves the document unmodified, so this closes the designer without a question.
        designer.reject();
    };
}

}  // namespace

// Tests the list of report files and what it does with them: designing, previewing and deleting.
// Each test prepares the report folder, opens the browser and calls its actions. In place of a
// user, a session callback given to rdd() receives the designer while the action runs, so its
// outcome can be checked as soon as the action returns. Each test and data row starts from fresh
// temporary folders.
class TestReportTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptyOrMissingFolderGivesEmptyList();
    void listsEveryReportWithTitleFileAndDate();
    void newReportClosedWithoutSavingAddsNoRow();
    void newReportSavedIsListedWithToday();
    void newReportSavedElsewhereIsLookedUpInTheReportFolder();
    void savingUnderAnotherNameAddsARow();
    void savingUnderTheSameNameUpdatesTheRow();
    void rowThatCannotBeWrittenIsReported();
    void deleteAnsweredNoKeepsTheFile();
    void deleteAnsweredYesRemovesFileAndRow();
    void fileThatCannotBeDeletedStaysListed();
    void readOnlyFileIsNotDeleted();
    void restoredFromMinimisedKeepsItsListAndFocusedRow_data();
    void restoredFromMinimisedKeepsItsListAndFocusedRow();
    void doubleClickAndEnterOpenTheRowsFile_data();
    void doubleClickAndEnterOpenTheRowsFile();
    void keypadPlusStartsANewReport();
    void unreadableReportIsNotOpenedNorPreviewed();
    void givenFileIsDesignedWhereItIs_data();
    void givenFileIsDesignedWhereItIs();
    void previewsRunTheReportsOwnQueryGuarded_data();
    void previewsRunTheReportsOwnQueryGuarded();

private:
    std::unique_ptr<testing::TemporaryRegister> register_;  // when a test needs records
    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<testing::BrowserFrame> frame_;
    // Ends with a slash, so tests append a file name directly.
    QString folder_;

    ReportTemplatesBrowser* open();
};

// Runs before each test and each data row. The home comes first because the report folder is taken
// from it; tests that need files there create the folder themselves.
void TestReportTemplates::init() {
    home_ = std::make_unique<testing::TemporaryHome>();
    QVERIFY(home_->isValid());
    frame_ = std::make_unique<testing::BrowserFrame>();
    folder_ = home_->folders().reports + u'/';
}

// Runs after a failed test as well, so a fault handler or a preview left behind cannot reach the
// next one.
void TestReportTemplates::cleanup() {
    SetFaultHandler({});
    for (ReportPreview* preview : testing::OpenPreviews()) {
        delete preview;
    }
    // The frame goes before the register and the home, so the browser's window does not outlast
    // the folders and records it was opened on.
    frame_.reset();
    register_.reset();
    home_.reset();
}

// Opens the browser as the program does. It lists the folder at that moment, so files must be in
// place before this call.
ReportTemplatesBrowser* TestReportTemplates::open() {
    auto* browser = static_cast<ReportTemplatesBrowser*>(ShowBrowser<ReportTemplatesBrowser>());
    // Keyboard focus is given only in an active window, and some tests send keys to the grid.
    frame_->area()->activateWindow();
    // A failing QVERIFY returns without a value, which a function returning a pointer cannot do;
    // the lambda gives it a place to return from. The browser is returned even if the wait fails.
    [&] { QVERIFY(QTest::qWaitForWindowActive(frame_->area())); }();
    return browser;
}

void TestReportTemplates::emptyOrMissingFolderGivesEmptyList() {
    // Removes the folder itself, so this covers a missing folder as well as an empty one.
    QDir(folder_).removeRecursively();
    ReportTemplatesBrowser* browser = open();
    QVERIFY(browser);
    QCOMPARE(browser->Tabla()->rowCount(), 0);
    QCOMPARE(browser->windowTitle(), QStringLiteral("Generador de informes y plantillas"));
    QCOMPARE(browser->objectName(), QStringLiteral("brwrepor"));
}

// Covers what gets listed: the extension in either letter case, but not other extensions, and also
// a file that cannot be read as a report. A report without a readable title shows kUntitled, and a
// title of 70 characters is cut to 50.
void TestReportTemplates::listsEveryReportWithTitleFileAndDate() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.qr2", "Recibos del curso");
    writeReport(folder_ + "CERTIFICADO.QR2", "Certificado para Hacienda");
    writeBytes(folder_ + "roto.QR2", "esto no es un informe");
    writeReport(folder_ + "sin.QR2", QString());
    writeReport(folder_ + "otro.xml", "No es un informe");
    const QString longTitle(70, u'x');
    writeReport(folder_ + "largo.QR2", longTitle);
    // Sets the date after writing, since writing would change it again. The row must show the
    // file's date, not the current one.
    dateFile(folder_ + "recibos.qr2", QDate(2024, 9, 2));

    ReportTemplatesBrowser* browser = open();
    QCOMPARE(files(*browser),
             (QStringList{"CERTIFICADO.QR2", "largo.QR2", "recibos.qr2", "roto.QR2", "sin.QR2"}));
    const QList<Row> list = rows(*browser);
    QCOMPARE(list[rowOf(*browser, "recibos.qr2")].title, QStringLiteral("Recibos del curso"));
    QCOMPARE(list[rowOf(*browser, "recibos.qr2")].date, QDate(2024, 9, 2));
    QCOMPARE(list[rowOf(*browser, "roto.QR2")].title, ReportTemplatesBrowser::kUntitled);
    QCOMPARE(list[rowOf(*browser, "sin.QR2")].title, ReportTemplatesBrowser::kUntitled);
    QCOMPARE(list[rowOf(*browser, "largo.QR2")].title, longTitle.left(50));
    // The grid starts sorted by title, with the first row focused.
    QCOMPARE(browser->cxGrid1()->focusedRow(), 0);
    // Row 0 of the grid is the first in title order, while currentSourceRow() is the row in the
    // table; the two numbers need not agree.
    QCOMPARE(browser->cxGrid1()->currentSourceRow(), rowOf(*browser, "CERTIFICADO.QR2"));
    QCOMPARE(browser->cxGrid1()->columnCaption(ReportTemplatesBrowser::Fecha),
             QStringLiteral("Fecha"));
}

void TestReportTemplates::newReportClosedWithoutSavingAddsNoRow() {
    ReportTemplatesBrowser* browser = open();
    browser->rdd()->setSession([](ReportDesigner& designer) {
        designer.document().setTitle("Sin guardar");
        // The changed title makes closing ask, so the answer must be in place before reject().
        ScopedMessageResponder answer(MessageButton::No);
        designer.reject();
        QCOMPARE(answer.texts(), QStringList{"¿Guardar los cambios del informe?"});
    });
    browser->NuevoExecute();
    QCOMPARE(browser->Tabla()->rowCount(), 0);
}

// A new report has no name until it is saved. Here it is saved twice under different names in one
// session, and only the last one gets a row.
void TestReportTemplates::newReportSavedIsListedWithToday() {
    ReportTemplatesBrowser* browser = open();
    browser->rdd()->setSession([this](ReportDesigner& designer) {
        QVERIFY(designer.document().fileName().isEmpty());
        designer.document().setTitle("Primero");
        QVERIFY(designer.saveReportTo(folder_ + "uno.QR2"));
        // Several saves in one session: the last name counts.
        designer.document().setTitle("Listado de altas");
        // A bare name is resolved against the report folder, where the file is found below.
        QVERIFY(designer.saveReportTo("altas.QR2"));
        designer.reject();
    });
    browser->NuevoExecute();
    const QList<Row> list = rows(*browser);
    // uno.QR2 was also written to the folder, but the row is made once for the session and not for
    // each save.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].title, QStringLiteral("Listado de altas"));
    QCOMPARE(list[0].file, QStringLiteral("altas.QR2"));
    QCOMPARE(list[0].date, QDate::currentDate());
    QVERIFY(QFile::exists(folder_ + "altas.QR2"));
}

// The row keeps only the file name and is filled from the report folder. The file is not there, so
// the title stays empty, and the report is not copied in.
void TestReportTemplates::newReportSavedElsewhereIsLookedUpInTheReportFolder() {
    QTemporaryDir elsewhere;
    ReportTemplatesBrowser* browser = open();
    browser->rdd()->setSession(savingAs(elsewhere.filePath("fuera.QR2"), "Fuera"));
    browser->NuevoExecute();
    const QList<Row> list = rows(*browser);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].file, QStringLiteral("fuera.QR2"));
    QCOMPARE(list[0].title, QString());
    QVERIFY(!QFile::exists(folder_ + "fuera.QR2"));
}

void TestReportTemplates::savingUnderAnotherNameAddsARow() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    dateFile(folder_ + "recibos.QR2", QDate(2024, 9, 2));
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    QString opened;
    // Captures opened by reference, which works because the session runs inside ModificarExecute()
    // while the variable still exists.
    browser->rdd()->setSession([&opened, this](ReportDesigner& designer) {
        opened = designer.document().fileName();
        QCOMPARE(designer.document().report().title, QStringLiteral("Recibos"));
        designer.document().setTitle("Recibos 2026");
        QVERIFY(designer.saveReportTo(folder_ + "Recibos.QR2"));  // letter case counts
        designer.reject();
    });
    browser->ModificarExecute();
    QCOMPARE(opened, folder_ + "recibos.QR2");
    const QList<Row> list = rows(*browser);
    QCOMPARE(list.size(), 2);
    // The row that was opened keeps its title and its date of 2024; the save under another name
    // touches neither.
    const Row original = list[rowOf(*browser, "recibos.QR2")];
    QCOMPARE(original.title, QStringLiteral("Recibos"));
    QCOMPARE(original.date, QDate(2024, 9, 2));
    const Row added = list[rowOf(*browser, "Recibos.QR2")];
    QCOMPARE(added.title, QStringLiteral("Recibos 2026"));
    QCOMPARE(added.date, QDate::currentDate());
}

// Saves over the opened file: the row is changed in place, with the new title and today's date
// instead of 2024, and no second row appears.
void TestReportTemplates::savingUnderTheSameNameUpdatesTheRow() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    dateFile(folder_ + "recibos.QR2", QDate(2024, 9, 2));
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    browser->rdd()->setSession([](ReportDesigner& designer) {
        designer.document().setTitle("Recibos cambiados");
        QVERIFY(designer.saveReport());
        designer.reject();
    });
    browser->ModificarExecute();
    const QList<Row> list = rows(*browser);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].title, QStringLiteral("Recibos cambiados"));
    QCOMPARE(list[0].date, QDate::currentDate());
}

void TestReportTemplates::rowThatCannotBeWrittenIsReported() {
    ReportTemplatesBrowser* browser = open();
    browser->rdd()->setSession(savingAs(folder_ + "nuevo.QR2", "Nuevo"));
    // Makes just the step named "templates.post" fail and lets the others through. It is set after
    // open(), so filling the list is not affected, and cleanup() removes it.
    SetFaultHandler([](std::string_view point, std::int64_t) { return point == "templates.post"; });
    ScopedMessageResponder answer;
    browser->NuevoExecute();
    // The message concerns only the row. The report was written before that step, and its file is
    // not taken back.
    QCOMPARE(answer.texts(), QStringList{"Error al grabar listado"});
    QVERIFY(QFile::exists(folder_ + "nuevo.QR2"));  // the report itself is saved
}

// With No the question is the only effect: file and row both stay.
void TestReportTemplates::deleteAnsweredNoKeepsTheFile() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    ScopedMessageResponder answer(MessageButton::No);
    browser->EliminarExecute();
    QCOMPARE(answer.texts(), QStringList{"¿Seguro que quiere borrar el registro?"});
    QVERIFY(QFile::exists(folder_ + "recibos.QR2"));
    QCOMPARE(browser->Tabla()->rowCount(), 1);
}

void TestReportTemplates::deleteAnsweredYesRemovesFileAndRow() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    // A second report shows that only the focused one is removed.
    writeReport(folder_ + "altas.QR2", "Altas");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    ScopedMessageResponder answer(MessageButton::Yes);
    browser->EliminarExecute();
    QVERIFY(!QFile::exists(folder_ + "recibos.QR2"));
    QCOMPARE(files(*browser), QStringList{"altas.QR2"});
    // The grid should have the keyboard again after the question. With no focused widget at all
    // there is nothing to compare, so that is accepted too.
    QVERIFY(browser->cxGrid1()->view()->hasFocus() || !QApplication::focusWidget());
}

void TestReportTemplates::fileThatCannotBeDeletedStaysListed() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    // Gone by other means since the list was made: removing it fails.
    QVERIFY(QFile::remove(folder_ + "recibos.QR2"));
    ScopedMessageResponder answer(MessageButton::Yes);
    browser->EliminarExecute();
    QCOMPARE(answer.texts().size(), 1);  // the question only, no error
    // The row goes only when the file could be removed, so here it stays in the list.
    QCOMPARE(files(*browser), QStringList{"recibos.QR2"});
}

// Even with Yes, a file marked read-only stays on disk and in the list, with no message beyond the
// question.
void TestReportTemplates::readOnlyFileIsNotDeleted() {
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    // Read-only for everyone; the folder stays writable, so only the file's own mark (not the
    // platform's refusal, which an administrator never meets) can keep it.
    QVERIFY(QFile::setPermissions(folder_ + "recibos.QR2",
                                  QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "recibos.QR2");
    ScopedMessageResponder answer(MessageButton::Yes);
    browser->EliminarExecute();
    QCOMPARE(answer.texts(), QStringList{"¿Seguro que quiere borrar el registro?"});
    QVERIFY(QFile::exists(folder_ + "recibos.QR2"));
    QCOMPARE(files(*browser), QStringList{"recibos.QR2"});
    // Gives back write permission before cleanup(), because Windows does not remove read-only
    // files.
    QFile::setPermissions(folder_ + "recibos.QR2",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestReportTemplates::restoredFromMinimisedKeepsItsListAndFocusedRow_data() {
    QTest::addColumn<bool>("throughShowBrowser");
    QTest::newRow("botón de restaurar") << false;
    QTest::newRow("abrirlo otra vez") << true;
}

// Minimises the window and brings it back in two ways, with the frame's own restore and by asking
// for the browser again. Neither may refill the list or lose the focused row.
void TestReportTemplates::restoredFromMinimisedKeepsItsListAndFocusedRow() {
    QFETCH(bool, throughShowBrowser);
    QDir().mkpath(folder_);
    writeReport(folder_ + "a.QR2", "Altas");
    writeReport(folder_ + "b.QR2", "Bajas");
    writeReport(folder_ + "c.QR2", "Cuotas");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "c.QR2");
    const int focused = browser->cxGrid1()->focusedRow();
    // The focused row must not be the first, or a jump back to the top would go unnoticed.
    QVERIFY(focused > 0);
    // A file that appears meanwhile is listed only when the window is opened again.
    writeReport(folder_ + "d.QR2", "Devoluciones");
    QWidget* frame = browser->frameWindow();
    frame->showMinimized();
    // The window state can change some time after the request, so the test waits for it.
    QTRY_VERIFY(frame->isMinimized());
    if (throughShowBrowser) {
        // Asking again must give the window that is already open, not a second one.
        QCOMPARE(ShowBrowser<ReportTemplatesBrowser>(), browser);
    } else {
        frame->showNormal();
    }
    QTRY_VERIFY(browser->isVisible());
    QVERIFY(!frame->isMinimized());
    // d.QR2 is on disk but still missing here, which shows the list was not read again.
    QCOMPARE(files(*browser), (QStringList{"a.QR2", "b.QR2", "c.QR2"}));
    QCOMPARE(browser->cxGrid1()->focusedRow(), focused);
    QCOMPARE(browser->cxGrid1()->currentSourceRow(), rowOf(*browser, "c.QR2"));
}

void TestReportTemplates::doubleClickAndEnterOpenTheRowsFile_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("doble clic") << true;
    QTest::newRow("Intro") << false;
}

void TestReportTemplates::doubleClickAndEnterOpenTheRowsFile() {
    QFETCH(bool, doubleClick);
    QDir().mkpath(folder_);
    writeReport(folder_ + "a.QR2", "Altas");
    writeReport(folder_ + "b.QR2", "Bajas");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "b.QR2");
    QString opened;
    browser->rdd()->setSession([&opened](ReportDesigner& designer) {
        opened = designer.document().fileName();
        designer.reject();
    });
    GridTableView* view = browser->cxGrid1()->view();
    if (doubleClick) {
        // Sends the grid's signal directly, with the table row as its argument; no mouse position
        // is involved.
        Q_EMIT browser->cxGrid1()->rowDoubleClicked(rowOf(*browser, "b.QR2"));
    } else {
        view->setFocus();
        // Without the focus the key would prove nothing, so this is checked before it is pressed.
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QCOMPARE(opened, folder_ + "b.QR2");
    QCOMPARE(browser->Tabla()->rowCount(), 2);  // closed without saving: nothing changes
}

void TestReportTemplates::keypadPlusStartsANewReport() {
    ReportTemplatesBrowser* browser = open();
    bool started = false;
    browser->rdd()->setSession([&started](ReportDesigner& designer) {
        // A new report is recognised by its empty file name; an opened one would carry its path.
        started = designer.document().fileName().isEmpty();
        designer.reject();
    });
    GridTableView* view = browser->cxGrid1()->view();
    view->setFocus();
    QCOMPARE(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(started);

    // As X11 brings it, with no shortcut matching a keypad key; "−" then asks to delete.
    started = false;
    testing::ShortcutsMatchNothing noShortcuts;
    // From here on a key press has to be handled by the key event itself. The filter is a local
    // object, and Qt drops it from the view when it is destroyed at the end of the test.
    view->installEventFilter(&noShortcuts);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(started);
    QDir().mkpath(folder_);
    writeReport(folder_ + "a.QR2", "Altas");
    // The folder was filled after the browser opened, so the list has to be read again before
    // a.QR2 can be focused.
    browser->FillReportList();
    focus(*browser, "a.QR2");
    ScopedMessageResponder answer(MessageButton::No);
    QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
    // One question shows that the minus key reached the delete action; the answer No keeps the
    // file.
    QCOMPARE(answer.requests().size(), 1);
}

void TestReportTemplates::unreadableReportIsNotOpenedNorPreviewed() {
    QDir().mkpath(folder_);
    // XML cut off inside its title, so it looks like a report at the start but cannot be parsed.
    writeBytes(folder_ + "roto.QR2", "<tarsell-report version=\"1\"><title>Roto");
    ReportTemplatesBrowser* browser = open();
    focus(*browser, "roto.QR2");
    bool opened = false;
    browser->rdd()->setSession([&opened](ReportDesigner& designer) {
        opened = true;
        designer.reject();
    });
    {
        // The designer would show an empty report that saving would put in its place.
        ScopedMessageResponder answer;
        browser->ModificarExecute();
        // The report is refused with a message before any designer session starts.
        QCOMPARE(answer.requests().size(), 1);
        QCOMPARE(answer.requests()[0].caption, QStringLiteral("Generador de informes"));
        QVERIFY(!opened);
    }
    {
        ScopedMessageResponder answer;
        browser->vistapreviaExecute();
        // The preview, unlike the designer, does not announce this file with a message; it simply
        // opens no window.
        QCOMPARE(answer.requests().size(), 0);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY(!window->inherits("tarsell::reports::ReportPreview") || !window->isVisible());
        }
    }
    // The 39 bytes written above are still the file's length, so neither action replaced it with
    // an empty report.
    QCOMPARE(QFile(folder_ + "roto.QR2").size(), qint64(39));
}

// The rows combine where the given file lies with where it is saved. Only a save into the report
// folder shows in the list.
void TestReportTemplates::givenFileIsDesignedWhereItIs_data() {
    QTest::addColumn<bool>("inReportFolder");
    QTest::addColumn<bool>("saveIntoReportFolder");
    QTest::addColumn<QStringList>("listed");  // file and title of each row, sorted
    QTest::newRow("from elsewhere, saved where it is")
        << false << false << QStringList{"recibos.QR2 Recibos"};
    QTest::newRow("from elsewhere, saved into the report folder")
        << false << true << QStringList{"dado.QR2 Cambiado", "recibos.QR2 Recibos"};
    QTest::newRow("from the report folder, saved in place")
        << true << true << QStringList{"dado.QR2 Cambiado", "recibos.QR2 Recibos"};
}

// Opens a file by its path instead of from the focused row. The designer must work on that very
// file, and a given file saved outside the report folder adds no row, unlike a new report saved
// elsewhere.
void TestReportTemplates::givenFileIsDesignedWhereItIs() {
    QFETCH(bool, inReportFolder);
    QFETCH(bool, saveIntoReportFolder);
    QFETCH(QStringList, listed);
    QTemporaryDir elsewhere;
    QDir().mkpath(folder_);
    writeReport(folder_ + "recibos.QR2", "Recibos");
    // Both places use the same file name, so only the folder tells them apart.
    const QString given = inReportFolder ? folder_ + "dado.QR2" : elsewhere.filePath("dado.QR2");
    writeReport(given, "Dado");
    ReportTemplatesBrowser* browser = open();
    QString opened;
    browser->rdd()->setSession([&](ReportDesigner& designer) {
        opened = designer.document().fileName();
        designer.document().setTitle("Cambiado");
        QVERIFY(saveIntoReportFolder ? designer.saveReportTo(folder_ + "dado.QR2")
                                     : designer.saveReport());
        designer.reject();
    });
    browser->designFile(given);
    // The designer has the given path itself, not a copy moved into the report folder.
    QCOMPARE(opened, given);
    QStringList rowsAfter;
    for (const Row& row : rows(*browser)) {
        rowsAfter << row.file + u' ' + row.title;
        if (row.file == u"dado.QR2") {
            // A row for the designed file carries the date of the save just made.
            QCOMPARE(row.date, QDate::currentDate());
        }
    }
    rowsAfter.sort();
    QCOMPARE(rowsAfter, listed);
}

// "Vista previa" and the designer's own preview, over a report whose detail walks a query of
// its own: the query reads the application's database; one that would write or runs past a
// limit is refused with the engine's message, through the message service, and writes nothing.
void TestReportTemplates::previewsRunTheReportsOwnQueryGuarded_data() {
    QTest::addColumn<bool>("fromDesigner");
    QTest::addColumn<QString>("sql");  // %1: a free path in a temporary folder
    QTest::addColumn<int>("queryMs");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    // The test gives codes 1, 2 and 3 the amounts 100, 200 and 300. Only 200 and 300 exceed 150,
    // and descending codes put NIÑO 3 before NIÑO 2.
    const QString reads =
        "SELECT nombren AS nino FROM aeat2018 WHERE Ene > 150 ORDER BY Codnin DESC";
    const QStringList rows{"NIÑO 3", "NIÑO 2"};
    // The recursion has no end condition, so the count never finishes and only the time limit can
    // stop it.
    const QString endless =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT count(*) AS nino FROM n";
    const QString cannot =
        "El informe «Propio» (propio.QR2) no puede imprimirse: en el conjunto "
        "de datos «datos»: ";
    // The limit of 300 ms set for this query appears in the message as 0,3 seconds.
    const QString tooLong = cannot +
                            "la consulta no terminó en 0,3 segundos (el límite de tiempo de las "
                            "consultas).";
    for (const bool designer : {false, true}) {
        const char* where = designer ? "diseñador" : "Vista previa";
        // A limit of 60000 ms leaves a normal query ample time, so a slow machine does not turn it
        // into a refusal.
        QTest::addRow("%s: lee", where) << designer << reads << 60000 << rows << QString();
        QTest::addRow("%s: consulta sin fin", where)
            << designer << endless << 300 << QStringList() << tooLong;
    }
    // VACUUM INTO writes a copy of the database to a new file. The same path replaces %1 in the
    // statement and in the expected message.
    QTest::newRow("Vista previa: VACUUM INTO")
        << false << "VACUUM INTO '%1'" << 60000 << QStringList()
        << cannot +
               "la consulta no solo lee datos: abre otro fichero de base de datos («%1») (las "
               "consultas de un informe solo pueden leer).";
}

// Previews one report either from the list or from inside the designer, then compares the
// messages, the pages and their lines with the expected ones.
void TestReportTemplates::previewsRunTheReportsOwnQueryGuarded() {
    QFETCH(bool, fromDesigner);
    QFETCH(QString, sql);
    QFETCH(int, queryMs);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    // This test needs records, so the plain home from init() gives way to a register with folders
    // of its own; folder_ is pointed at them below.
    home_.reset();
    register_ = std::make_unique<testing::TemporaryRegister>();
    QVERIFY(register_->isValid());
    DeclarationDataset& records = register_->hacienda();
    // Adds three declarations with amounts 100, 200 and 300; each is stored by post() before the
    // next begins.
    for (int code = 1; code <= 3; ++code) {
        records.append();
        records.setNumber(FieldId::Codnin, code);
        records.setText(FieldId::nombren, QStringLiteral("NIÑO %1").arg(code));
        records.setNumber(FieldId::Ene, 100 * code);
        records.post();
    }
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("copia.db");
    folder_ = register_->folders().reports + u'/';
    QVERIFY(QDir().mkpath(folder_));
    writeBytes(folder_ + "propio.QR2",
               testing::QueryReportXml("Propio", sql.replace("%1", copy), "nino"));
    ReportTemplatesBrowser* browser = open();
    // The limit must be set before the preview runs the query. Both ways of previewing take it
    // from these settings.
    browser->rdd()->settings().limits.queryTime = std::chrono::milliseconds(queryMs);
    focus(*browser, "propio.QR2");

    ScopedMessageResponder answer;
    // Stays at -1 when no preview was made, which differs from a preview with no pages.
    int pages = -1;
    QStringList lines;
    // Accepts null, the result of a refused report, and then leaves pages and lines as they were.
    const auto look = [&](ReportPreview* preview) {
        if (preview) {
            pages = preview->pageCount();
            lines = testing::PreviewLines(*preview, elsewhere.filePath("paginas.pdf"));
        }
    };
    if (fromDesigner) {
        // The designer's preview is its child: looked at before the designer closes.
        browser->rdd()->setSession([&](ReportDesigner& designer) {
            look(designer.preview());
            designer.reject();
        });
        browser->ModificarExecute();
    } else {
        browser->vistapreviaExecute();
        QVERIFY(testing::OpenPreviews().size() <= 1);
        // value(0) gives null when no preview is open, which look() treats as a refusal.
        look(testing::OpenPreviews().value(0));
    }
    QStringList texts;
    for (const MessageRequest& request : answer.requests()) {
        // The caption is the same from the list and from the designer.
        QCOMPARE(request.caption, QStringLiteral("Vista previa"));
        texts << request.text;
    }
    // A report that runs gives no message; a refused one gives exactly one, with the path filled
    // in.
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message.replace("%1", copy)});
    // The refusal must come before the statement writes, so the copy must not exist.
    QVERIFY(!QFile::exists(copy));
    // Each row of the query is expected on a page of its own: two rows give two pages, and a
    // refusal leaves -1.
    QCOMPARE(pages, shown.isEmpty() ? -1 : int(shown.size()));
    QCOMPARE(lines, shown);
}

// The browser, the designer and the previews are widgets, so the test runs under a QApplication.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
