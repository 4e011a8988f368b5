// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/declarationbrowser.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridnavigator.h"
#include "widgets/grid/gridtableview.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace tarsell;
using tarsell::testing::closeNextDialog;
using tarsell::testing::inspectNextDialog;

namespace {

// How the grid shows the records when the shared cursor is moved away from the focused one.
enum class GridArrangement { Filtered, FilteredSortedDown, FilteredGroupedByYear, GroupRowFocused };

// Column numbers in the grid's source model, whatever order the view sorts or groups by. The
// refresh test reads the code column in both kinds of browser.
constexpr int kYearColumn = 0;
constexpr int kCodeColumn = 1;

}  // namespace

Q_DECLARE_METATYPE(GridArrangement)

class TestDeclarationBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and again for each of its data rows, so no records or
    // windows carry over from one case to the next.
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
    }
    // The reverse of the order in init: the frame goes first, with the browsers opened in it,
    // while the tables they show still exist.
    void cleanup() {
        frame_.reset();
        register_.reset();
    }

    // The proposed code is the highest one plus 1, whatever the order of the records. For 3, 57,
    // 12 that is 58, while the last record would lead to 13 and the record count to 4.
    void addProposesTheNextCodeAndThisYear_data() {
        QTest::addColumn<QList<double>>("existing");
        QTest::addColumn<bool>("sortedByName");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty table") << QList<double>{} << false << 1.0;
        QTest::newRow("after 57") << QList<double>{3, 57, 12} << false << 58.0;
        // By name the order is ANA, MIA, ZOE, that is codes 57, 12, 3. A proposal taken from the
        // last row shown would be 4.
        QTest::newRow("after 57, sorted by name") << QList<double>{3, 57, 12} << true << 58.0;
    }
    void addProposesTheNextCodeAndThisYear() {
        QFETCH(QList<double>, existing);
        QFETCH(bool, sortedByName);
        QFETCH(double, expected);
        DeclarationDataset& data = register_->hacienda();
        // One name for each existing record, so a data row may have at most three codes.
        const char* names[] = {"ZOE", "ANA", "MIA"};
        for (int i = 0; i < existing.size(); ++i) {
            data.append();
            data.setNumber(FieldId::Codnin, existing[i]);
            data.setText(FieldId::Nombre, QString::fromLatin1(names[i]));
            data.post();
        }
        // ShowBrowser returns the base window type. The cast is valid because the template
        // argument names the class that is created, and it gives access to the commands.
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        if (sortedByName) {
            browser->cxGrid1()->sortByColumn(2, Qt::AscendingOrder);
        }
        // Has to be arranged before the command runs, since NuevoExecute returns only when its
        // modal dialog has been closed.
        closeNextDialog(QDialog::Accepted);
        browser->NuevoExecute();
        QCOMPARE(data.state(), DatasetState::Browse);
        QCOMPARE(data.recordCount(), existing.size() + 1);
        data.last();
        QCOMPARE(data.number(FieldId::Codnin), expected);
        QCOMPARE(data.number(FieldId::Ano), double(QDate::currentDate().year()));
        // The grid's model must have followed the insertion too, not just the table.
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), existing.size() + 1);
    }

    // Rows 0 to 2 are selected while the cursor is on row 2, which holds code 3. Only that record
    // may go, leaving 1, 2 and 4.
    void deleteRemovesOnlyTheFocusedRecord() {
        DeclarationDataset& data = register_->hacienda();
        for (int code = 1; code <= 4; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.post();
        }
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        DataGrid* grid = browser->cxGrid1();
        data.moveTo(2);
        QCOMPARE(grid->currentSourceRow(), 2);
        QItemSelectionModel* selection = grid->view()->selectionModel();
        // Selecting through the selection model leaves the current index where it is, so the grid
        // still focuses row 2 while three rows are highlighted.
        for (int row : {0, 1, 2}) {
            selection->select(grid->view()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ScopedMessageResponder answer(MessageButton::Yes);
        browser->EliminarExecute();
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("¿Seguro que quiere borrar el registro?")});
        // With No as the default, a stray Enter deletes nothing.
        QCOMPARE(answer.requests().first().defaultButton, MessageButton::No);
        QList<double> codes;
        for (data.first(); !data.eof(); data.next()) {
            codes << data.number(FieldId::Codnin);
        }
        QCOMPARE(codes, (QList<double>{1, 2, 4}));
    }

    // Four records; the grid shows only codes 1 and 2 (arranged as asked), focuses code 2, and
    // then the table's cursor goes to its last record, hidden by the filter, as a walk over the
    // table leaves it.
    DeclarationBrowser* browserFocusingCode2WithTheCursorOnCode4(GridArrangement arrangement) {
        DeclarationDataset& data = register_->hacienda();
        for (int code = 1; code <= 4; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            // The two records that pass the filter share the year 2023, so grouping by year shows
            // one group with both of them in it.
            data.setNumber(FieldId::Ano, code <= 2 ? 2023 : 2024);
            data.post();
        }
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        DataGrid* grid = browser->cxGrid1();
        grid->setColumnFilter({kCodeColumn, false, {{FilterOperator::LessEqual, 2.0, {}}}});
        // Sorted down, code 2 is the first row shown but still source row 1. Mixing up the two
        // numberings would act on code 1, which is source row 0.
        if (arrangement == GridArrangement::FilteredSortedDown) {
            grid->sortByColumn(kCodeColumn, Qt::DescendingOrder);
        }
        if (arrangement == GridArrangement::FilteredGroupedByYear ||
            arrangement == GridArrangement::GroupRowFocused) {
            // Grouping puts a header row above the records, which shifts their view rows.
            // Expanding the groups makes the records themselves visible, so that one can be
            // focused.
            grid->groupByColumn(kYearColumn);
            grid->expandAll();
        }
        // Source rows count from 0 in table order, so 1 is code 2 in every arrangement.
        grid->setCurrentSourceRow(1);
        if (arrangement == GridArrangement::GroupRowFocused) {
            // Moves the focus from the record to the first group header, leaving the grid with no
            // record focused.
            GridModel* rows = grid->gridModel();
            for (int row = 0; row < rows->rowCount(); ++row) {
                if (rows->rowKind(row) == GridRowKind::Group) {
                    grid->view()->setCurrentIndex(rows->index(row, 0));
                    break;
                }
            }
        }
        // Done last, so that the table's cursor and the grid's focus disagree when the commands
        // run.
        data.last();
        // On failure QCOMPARE leaves the function with a plain return, which does not compile in
        // one that returns a pointer. The lambda gives it a void function to return from.
        [&] { QCOMPARE(data.number(FieldId::Codnin), 4.0); }();
        return browser;
    }

    void commandsActOnTheRecordTheGridFocuses_data() {
        QTest::addColumn<GridArrangement>("arrangement");
        QTest::addColumn<double>("acted");  // 0: no record focused, nothing done
        QTest::newRow("filtered") << GridArrangement::Filtered << 2.0;
        QTest::newRow("filtered, sorted down") << GridArrangement::FilteredSortedDown << 2.0;
        QTest::newRow("filtered, grouped by year") << GridArrangement::FilteredGroupedByYear << 2.0;
        QTest::newRow("group row focused") << GridArrangement::GroupRowFocused << 0.0;
    }
    void commandsActOnTheRecordTheGridFocuses() {
        QFETCH(GridArrangement, arrangement);
        QFETCH(double, acted);
        DeclarationDataset& data = register_->hacienda();
        DeclarationBrowser* browser = browserFocusingCode2WithTheCursorOnCode4(arrangement);

        // Stays 0 if no editor opens, which is the value the group row case expects.
        double edited = 0;
        // Prepared only when an editor is expected; otherwise it would be left waiting for a
        // dialog that never comes.
        if (acted != 0) {
            // While the editor is open, the table's current record is the one being edited, so its
            // code shows which record the command chose. Closing with Rejected leaves it
            // unchanged.
            inspectNextDialog([&](QDialog&) { edited = data.number(FieldId::Codnin); },
                              QDialog::Rejected);
        }
        browser->ModificarExecute();
        QCOMPARE(edited, acted);
        QCOMPARE(data.state(), DatasetState::Browse);

        ScopedMessageResponder answer(MessageButton::Yes);
        browser->EliminarExecute();
        // With a group row focused there is nothing to delete, so not even the question may
        // appear.
        QCOMPARE(answer.requests().size(), acted == 0 ? 0 : 1);
        QList<double> codes;
        for (data.first(); !data.eof(); data.next()) {
            codes << data.number(FieldId::Codnin);
        }
        // For code 2 this leaves 1, 3, 4. For the group row, 0 is not in the list, so nothing is
        // removed and all four records must remain.
        QList<double> expected{1, 2, 3, 4};
        expected.removeOne(acted);
        QCOMPARE(codes, expected);
    }

    // Each key with the window's shortcuts given their chance first, and with no shortcut
    // matching it, as X11 brings every keypad key. The main keyboard's "+" and "-" are text
    // for the search, not commands.
    void gridKeysRunTheCommands_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pressOnly");
        QTest::addColumn<QString>("command");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
        // Each of the eight keys is listed twice, once for each way of delivery, which makes
        // sixteen rows. An empty command means that the key must not run any.
        for (const bool pressOnly : {false, true}) {
            const char* how = pressOnly ? ", press only" : "";
            const auto row = [&](const char* name, int key, Qt::KeyboardModifiers modifiers,
                                 const char* command) {
                // The command names are read as UTF-8 because of the "ñ" in "Añadir".
                QTest::addRow("%s%s", name, how)
                    << key << modifiers << pressOnly << QString::fromUtf8(command);
            };
            row("Insert", Qt::Key_Insert, none, "Añadir");
            row("keypad plus", Qt::Key_Plus, keypad, "Añadir");
            row("Enter", Qt::Key_Return, none, "Modificar");
            row("keypad Enter", Qt::Key_Enter, keypad, "Modificar");
            row("Delete", Qt::Key_Delete, none, "Eliminar");
            row("keypad minus", Qt::Key_Minus, keypad, "Eliminar");
            row("main plus", Qt::Key_Plus, none, "");
            row("main minus", Qt::Key_Minus, none, "");
        }
    }
    void gridKeysRunTheCommands() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pressOnly);
        QFETCH(QString, command);
        DeclarationDataset& data = register_->hacienda();
        storeCodes(3);
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        // The grid can only hold the keyboard focus while the window around it is active.
        frame_->area()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_->area()));
        DataGrid* grid = browser->cxGrid1();
        // Record numbers start at 0, so this is code 2, the one Modificar must open. A new record
        // must get 4, one more than the highest stored code.
        data.moveTo(1);
        grid->view()->setFocus();
        QCOMPARE(QApplication::focusWidget(), grid->view());

        // A new record is dropped on closing (Sí to "¿ Cancelar edición ?"); a deletion is
        // refused (No), so only the question shows it was asked.
        ScopedMessageResponder answer(command == u"Eliminar" ? MessageButton::No
                                                             : MessageButton::Yes);
        // Both are filled in while the editor is open, because closing it puts the table back in
        // browse state.
        DatasetState stateInEditor = DatasetState::Browse;
        double codeInEditor = 0;
        if (command == u"Añadir" || command == u"Modificar") {
            inspectNextDialog(
                [&](QDialog&) {
                    stateInEditor = data.state();
                    codeInEditor = data.number(FieldId::Codnin);
                },
                QDialog::Rejected);
        }
        // As on X11, where no shortcut ever matches a keypad key: the grid takes every key
        // itself, so only the press reaches it.
        testing::ShortcutsMatchNothing noShortcuts;
        if (pressOnly) {
            // The filter object is a local and goes away before the browser does; Qt drops
            // destroyed filter objects by itself.
            grid->view()->installEventFilter(&noShortcuts);
        }
        QTest::keyClick(grid->view(), Qt::Key(key), modifiers);

        // For the main keyboard's "+" and "-" no question may have been asked, and the cursor must
        // still be on the record it was on.
        if (command.isEmpty()) {
            QVERIFY(answer.requests().isEmpty());
            QCOMPARE(data.recNo(), 1);
        } else if (command == u"Añadir") {
            QCOMPARE(stateInEditor, DatasetState::Insert);
            QCOMPARE(codeInEditor, 4.0);
        } else if (command == u"Modificar") {
            QCOMPARE(stateInEditor, DatasetState::Edit);
            QCOMPARE(codeInEditor, 2.0);
        } else {
            QCOMPARE(answer.texts(),
                     QStringList{QStringLiteral("¿Seguro que quiere borrar el registro?")});
        }
        // Every case ends the same way: the new record is discarded, the edit cancelled, the
        // deletion refused. So three records remain and nothing is pending.
        QCOMPARE(data.state(), DatasetState::Browse);
        QCOMPARE(data.recordCount(), 3);
    }

    // A browser just opened is ready for its keys: its grid holds the focus, on the row of the
    // table's current record, not the side panel.
    void aBrowserOpensWithItsGridFocused_data() {
        QTest::addColumn<bool>("certificates");
        QTest::newRow("Modelo 233") << false;
        QTest::newRow("Certificados de hacienda") << true;
    }
    void aBrowserOpensWithItsGridFocused() {
        QFETCH(bool, certificates);
        DeclarationDataset& data = register_->hacienda();
        storeCodes(3);
        // Set before the browser opens, and not to the first record, so that a grid which merely
        // starts on its top row fails the test.
        data.moveTo(2);
        frame_->area()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_->area()));
        BrowserWindow* browser =
            certificates ? ShowBrowser<CertificatesBrowser>() : ShowBrowser<DeclarationBrowser>();
        DataGrid* grid = browser->cxGrid1();
        // The focus may arrive only after pending events have been handled, so the comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), grid->view());
        QCOMPARE(grid->currentSourceRow(), data.recNo());
        // The selection model works with view rows, hence focusedRow and not the source row
        // compared above. The empty index is the root, the parent of top-level rows.
        QVERIFY(grid->view()->selectionModel()->isRowSelected(grid->focusedRow(), {}));
    }

    void emptyingAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    // The question must come once in both cases. After Yes both the table and the grid's model
    // must be empty; after No both must still have three records.
    void emptyingAsksFirst() {
        QFETCH(bool, agree);
        DeclarationDataset& data = register_->hacienda();
        for (int code = 1; code <= 3; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, 2020 + code);
            data.post();
        }
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        ScopedMessageResponder answer(agree ? MessageButton::Yes : MessageButton::No);
        browser->VaciarExecute();
        QCOMPARE(answer.requests().size(), 1);
        QCOMPARE(answer.requests().first().text,
                 QStringLiteral("¿ Seguro que quiere eliminar todos los registros?"));
        QCOMPARE(answer.requests().first().defaultButton, MessageButton::No);
        QCOMPARE(data.recordCount(), agree ? 0 : 3);
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), agree ? 0 : 3);
    }

    void certificatesBrowserShowsEveryRecordReadOnly() {
        DeclarationDataset& data = register_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 1);
        data.setNumber(FieldId::Ene, 10.005);
        data.post();
        BrowserWindow* browser = ShowBrowser<CertificatesBrowser>();
        QCOMPARE(browser->windowTitle(), QStringLiteral("Certificados de hacienda"));
        QAbstractItemModel* model = browser->cxGrid1()->sourceModel();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Año"));
        QCOMPARE(model->headerData(16, Qt::Horizontal).toString(), QStringLiteral("Total"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        // The signal is emitted directly, in place of a real double click on the first row. No
        // dialog may open and the table must not enter edit state.
        Q_EMIT browser->cxGrid1()->rowDoubleClicked(0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(data.state(), DatasetState::Browse);
    }

    // "Actualizar datos" of the grid reads the table again: a record another seat added to the
    // database file shows up.
    void refreshShowsWhatAnotherSeatAdded_data() {
        QTest::addColumn<bool>("certificates");
        QTest::newRow("Modelo 233") << false;
        QTest::newRow("certificados") << true;
    }
    void refreshShowsWhatAnotherSeatAdded() {
        QFETCH(bool, certificates);
        DeclarationDataset& data = register_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 1);
        data.post();
        BrowserWindow* browser =
            certificates ? ShowBrowser<CertificatesBrowser>() : ShowBrowser<DeclarationBrowser>();
        QAbstractItemModel* model = browser->cxGrid1()->sourceModel();
        QCOMPARE(model->rowCount(), 1);

        // A second store on the same data folder, with its own dataset, plays the other seat: its
        // record goes into the file without passing through the dataset the browser shows. The
        // store is declared first so that it outlives the dataset opened on it.
        const auto otherStore = SqlDeclarationStore::openSqlite(register_->folders().data);
        DeclarationDataset otherSeat;
        otherSeat.open(*otherStore);
        otherSeat.append();
        otherSeat.setNumber(FieldId::Codnin, 2);
        otherSeat.post();
        otherSeat.close();

        // Clicking the navigator's real button also checks that it is connected to the reload.
        browser->cxGrid1()->navigator()->button(NavigatorButton::Refresh)->click();
        // The pointer was taken before the refresh, so the same model object must show the new
        // record.
        QCOMPARE(model->rowCount(), 2);
        QStringList codes;
        for (int row = 0; row < model->rowCount(); ++row) {
            codes << model->index(row, kCodeColumn).data().toString();
        }
        // The order of the rows is not what is tested here, so the codes are sorted first. They
        // are compared as text, which agrees with numeric order for single digits.
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

private:
    // Records with the codes 1 to `last`, stored.
    void storeCodes(int last) {
        // Codes are stored in ascending order, so record number n holds code n + 1, which the
        // tests rely on when they move the cursor. With 0 nothing is stored.
        DeclarationDataset& data = register_->hacienda();
        for (int code = 1; code <= last; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.post();
        }
    }

    // Declared before the frame, so that even without cleanup the frame would be destroyed first.
    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<testing::BrowserFrame> frame_;
};

// Supplies a main() with a QApplication, which the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDeclarationBrowser)
#include "tst_declarationbrowser.moc"
