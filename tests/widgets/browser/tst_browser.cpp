// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "widgets/base/messages.h"
#include "widgets/browser/browserwindow.h"
#include "widgets/browser/taskpanegroup.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"
#include "widgets/styles/stylerepository.h"
#include "widgets/styles/stylesheeteditor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tarsell;

namespace {

// Opens real browser windows in an MDI frame and checks what they show and what they leave on
// disk: placement, grid view, picked style, and a side panel worked from the keyboard. Before each
// test, init() builds a temporary folder tree, a file with two styles, the repository that reads
// it and the frame handed to SetBrowserHost(). Tests open windows through ShowBrowser<T>(), act on
// them, then look at widgets and files. cleanup() clears the host and takes the rest down in the
// opposite order, so nothing saved by one test reaches the next.
std::unique_ptr<QStandardItemModel> makeModel() {
    auto model = std::make_unique<QStandardItemModel>(3, 3);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Ciudad")});
    const char* names[] = {"EVA", "ANA", "LUIS"};
    for (int row = 0; row < 3; ++row) {
        // The model takes ownership of the items, so nothing here deletes them. Codes run from 1
        // to 3 while the names are out of alphabetical order: sorted ascending by name, the source
        // rows come as 1, 0, 2.
        model->setItem(row, 0, new QStandardItem(QString::number(row + 1)));
        model->setItem(row, 1, new QStandardItem(QString::fromLatin1(names[row])));
        model->setItem(row, 2, new QStandardItem(QStringLiteral("Sevilla")));
    }
    return model;
}

// The name given to the base class ends up in what is saved: the tests find "brwninos_vistas.ini"
// and the settings key "brwninos/Width". Q_OBJECT is needed for openCount() to tell this class
// from the other browsers with qobject_cast.
class ChildrenBrowser : public BrowserWindow {
    Q_OBJECT
public:
    ChildrenBrowser() : BrowserWindow(QStringLiteral("brwninos")), model_(makeModel()) {
        setWindowTitle(QStringLiteral("Niños"));
        // The base constructor has already run, so the grid exists. It gets a plain pointer; the
        // model stays owned by model_, which is destroyed before the base class part of the
        // window.
        cxGrid1()->setSourceModel(model_.get(), 0);
    }

private:
    std::unique_ptr<QStandardItemModel> model_;
};

// A second class with its own object name, so that two different browsers can be open at once with
// different styles.
class ParentsBrowser : public BrowserWindow {
    Q_OBJECT
public:
    ParentsBrowser() : BrowserWindow(QStringLiteral("brwpadres")), model_(makeModel()) {
        cxGrid1()->setSourceModel(model_.get(), 0);
    }

private:
    std::unique_ptr<QStandardItemModel> model_;
};

// Third kind of window, used where several first openings follow one another in the same frame.
class FeesBrowser : public BrowserWindow {
    Q_OBJECT
public:
    FeesBrowser() : BrowserWindow(QStringLiteral("brwcuotas")), model_(makeModel()) {
        cxGrid1()->setSourceModel(model_.get(), 0);
    }

private:
    std::unique_ptr<QStandardItemModel> model_;
};

// Answers the first modal dialog of type T with `act` as soon as it shows.
template <typename T>
void whenShown(std::function<void(T*)> act, int tries = 500) {
    // A zero timer fires at the next turn of an event loop, here the one the modal dialog runs.
    // The call must therefore come before the one that opens the dialog. Each miss queues another
    // look with one try less: 500 tries give at most 501 looks, then it ends without calling
    // `act`, so callers need a flag of their own to know it ran.
    QTimer::singleShot(0, [act, tries] {
        // A modal widget of another type counts as a miss and is left open.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(dialog);
        } else if (tries > 0) {
            whenShown<T>(act, tries - 1);
        }
    });
}

void pickStyle(BrowserWindow* browser, const QString& caption) {
    // An exact match, because the row of a style changes when the style file does.
    const QList<QListWidgetItem*> found =
        browser->lbestilos()->findItems(caption, Qt::MatchExactly);
    // A failing QVERIFY returns from this helper alone; the test that called it records the
    // failure and goes on.
    QVERIFY(found.size() == 1);
    browser->lbestilos()->setCurrentItem(found.first());
    // Making an item current from code is not a click, so the click handler is called by hand.
    browser->lbestilosClick();
}

int openCount() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        // Looks through the widgets of the whole application, not just those in the frame. A
        // closed window that has not been deleted yet still turns up here, which is why its frame
        // must also be visible to count.
        if (auto* browser = qobject_cast<ChildrenBrowser*>(widget);
            browser && browser->frameWindow()->isVisible()) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test slot, and around each row of the tests that
// have a "_data" slot.
class TestBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        // mkpath() creates the missing parents too. The folders must exist beforehand, since
        // opening a file for writing does not create them.
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("tmp_nidora/ini/copia")));
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("app/ini")));
        AppFolders folders = AppFolders::forApplication(home_->filePath(QStringLiteral("app")));
        // Replaces the temporary folder that forApplication() worked out, so view files go under
        // this test's own directory.
        folders.temporary = home_->filePath(QStringLiteral("tmp_nidora"));
        SetFolders(folders);
        QFile styles(home_->filePath(QStringLiteral("app/ini/estilos.ini")));
        QVERIFY(styles.open(QIODevice::WriteOnly));
        // The order matters to the tests: "Azul" is row 0 and "Verde" row 1. Only "Azul" has a
        // ContentEven entry, which is how modifyStyleEditsThisWindowsStyle() tells the two apart.
        styles.write(
            "[Azul]\nContent=16777215,0\nContentEven=16445670,0\n\n"
            "[Verde]\nContent=15794160,0\n");
        // Closing writes out what is still buffered; the repository opens the same file by name on
        // the next line.
        styles.close();
        styles_ = std::make_unique<StyleRepository>(styles.fileName());
        frame_ = std::make_unique<QMdiArea>();
        frame_->resize(1200, 900);
        // The frame is shown before any browser opens, because isVisible() is false for a widget
        // inside a hidden parent.
        frame_->show();
        SetBrowserHost(frame_.get());
    }
    void cleanup() {
        // The host is cleared first, so that no pointer to the frame is left once it is deleted.
        SetBrowserHost(nullptr);
        // Deletes the subwindows still open along with the frame, while the style sheets their
        // grids use are still there.
        frame_.reset();
        styles_.reset();
        home_.reset();
    }

    void showBrowserBringsBackTheOpenWindow() {
        BrowserWindow* first = ShowBrowser<ChildrenBrowser>();
        // Serves as a mark: a newly built window would not have this sorting, so finding it later
        // proves the old window came back.
        first->cxGrid1()->sortByColumn(1, Qt::AscendingOrder);
        first->frameWindow()->showMinimized();
        BrowserWindow* again = ShowBrowser<ChildrenBrowser>();
        QCOMPARE(again, first);
        QVERIFY(!again->frameWindow()->isMinimized());
        QCOMPARE(openCount(), 1);
        QCOMPARE(frame_->activeSubWindow(), again->frameWindow());
        QVERIFY(again->cxGrid1()->viewState().columns.at(1).sortOrder == Qt::AscendingOrder);
    }

    // The frame's work area as the main window leaves it on a screen of 1366 × 768 and of
    // 1600 × 1000 (menu, toolbar and status bar take the rest), and a roomy one.
    void firstOpeningsFitInsideTheWorkArea_data() {
        QTest::addColumn<QSize>("area");
        QTest::newRow("1366x768") << QSize(1366, 610);
        QTest::newRow("1600x1000") << QSize(1600, 842);
        QTest::newRow("amplia") << QSize(2400, 1500);
    }

    void firstOpeningsFitInsideTheWorkArea() {
        QFETCH(QSize, area);
        frame_->resize(area);
        QApplication::processEvents();
        // Subwindows are children of the viewport, so this rectangle and their geometry share the
        // same coordinates.
        const QRect work = frame_->viewport()->rect();
        // A temporary window that is not placed in the frame gives the size the constructor
        // leaves. It is the yardstick for all three classes, as none of them sets a size.
        const QSize designed = ChildrenBrowser().size();
        // The list is built before the first pass of the loop, so all three windows are already
        // open when the first is checked. The later ones must fit even if they were placed shifted
        // from the earlier ones.
        for (BrowserWindow* browser : {ShowBrowser<ChildrenBrowser>(),
                                       ShowBrowser<ParentsBrowser>(), ShowBrowser<FeesBrowser>()}) {
            QApplication::processEvents();
            const QRect placed = browser->frameWindow()->geometry();
            QVERIFY2(work.contains(placed),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 fuera de %6x%7")
                                    .arg(browser->objectName())
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(work.width())
                                    .arg(work.height())));
            // The designed size where it fits, the whole area in a direction where it does not.
            QVERIFY(browser->width() == designed.width() || placed.width() == work.width());
            QVERIFY(browser->height() == designed.height() || placed.height() == work.height());
            // True for the 2400 x 1500 row alone; the others are 610 and 842 high. With that much
            // room the designed size must be kept exactly in both directions.
            if (area.height() > 1000) {
                QCOMPARE(browser->size(), designed);
            }
        }
    }

    void placementIsSavedOnCloseAndAtTheEnd() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        QVERIFY(!QFile::exists(browser->placementFile()));
        // Both names are copied now, because the browser is not to be used after it has been
        // closed.
        const QString placement = browser->placementFile();
        const QString view = browser->viewFile();
        browser->frameWindow()->setGeometry(40, 30, 700, 500);
        browser->cerrarformularioExecute();
        QVERIFY(QFile::exists(placement));
        // Closing saves the placement but not the grid's view, which is written by
        // GuardarvistaExecute().
        QVERIFY(!QFile::exists(view));

        BrowserWindow* reopened = ShowBrowser<ChildrenBrowser>();
        QCOMPARE(reopened->frameWindow()->geometry(), QRect(40, 30, 700, 500));
        // Without the file from the first closing, its presence further down can only come from
        // the end of the application.
        QFile::remove(placement);
        reopened->lbestilos()->setCurrentRow(1);
        reopened->lbestilosClick();
        reopened->frameWindow()->setGeometry(60, 50, 640, 480);
        // The application ends with the window open: its loop announces the end.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QVERIFY(QFile::exists(placement));
        // Takes the open window away with the frame, so the next ShowBrowser() has to build a new
        // one from what was saved.
        frame_.reset();
        BrowserWindow* third = ShowBrowser<ChildrenBrowser>();
        QCOMPARE(third->estiloactual()->text(), QStringLiteral("Verde"));
        QCOMPARE(third->lbestilos()->currentRow(), 1);
        // The group is the window's object name. The 640 is the width set just before the end; 700
        // would be left over from the first closing.
        QCOMPARE(QSettings(placement, QSettings::IniFormat)
                     .value(QStringLiteral("brwninos/Width"))
                     .toInt(),
                 640);
        // This window opened after frame_ was gone, so cleanup() has no frame to delete it with.
        third->cerrarformularioExecute();
    }

    void viewIsSavedAndRestored() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        browser->cxGrid1()->setColumnVisible(2, false);
        browser->cxGrid1()->setColumnWidth(1, 222);
        browser->GuardarvistaExecute();
        QVERIFY(QFile::exists(browser->viewFile()));
        // Moves both settings away from what was saved. Width 80 and a visible column must turn
        // back into 222 and a hidden one, which shows that the restore did it.
        browser->cxGrid1()->setColumnVisible(2, true);
        browser->cxGrid1()->setColumnWidth(1, 80);
        browser->RestaurarvistaExecute();
        const GridViewState state = browser->cxGrid1()->viewState();
        QVERIFY(!state.columns.at(2).visible);
        QCOMPARE(state.columns.at(1).width, 222);
    }

    void viewFileIsBackedUpOnOpening() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        browser->GuardarvistaExecute();
        const QString backup = browser->viewBackupFile();
        // Saving alone makes no backup. It is made when a window opens and finds a view file,
        // hence the closing and the second opening.
        QVERIFY(!QFile::exists(backup));
        browser->cerrarformularioExecute();
        ShowBrowser<ChildrenBrowser>();
        QVERIFY(QFile::exists(backup));
    }

    void damagedViewFileOpensTheDesignedView() {
        QFile damaged(home_->filePath(QStringLiteral("tmp_nidora/ini/brwninos_vistas.ini")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // A count that is no number, a negative width and control bytes. In the C++ literal the
        // doubled backslash gives the file one, as QSettings separates groups in a key, and "g"
        // ends the \x02 escape because it is no hexadecimal digit.
        damaged.write("[Grid1]\nColumnCount=zzz\nColumn0\\Width=-5\n\x01\x02garbage\n");
        damaged.close();
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        // Three columns are those of the model, so the view stands on its design and not on the
        // file.
        QCOMPARE(browser->cxGrid1()->viewState().columns.size(), 3);
    }

    void resetViewAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void resetViewAsksFirst() {
        QFETCH(bool, agree);
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        browser->GuardarvistaExecute();
        browser->cerrarformularioExecute();
        // The second opening makes the backup, so that both files exist before the question is
        // asked.
        browser = ShowBrowser<ChildrenBrowser>();
        const QString view = browser->viewFile();
        const QString backup = browser->viewBackupFile();
        QVERIFY(QFile::exists(backup));

        // Answers the message in place of the user and records what was asked. It must exist
        // before the command runs, and answers for as long as it is in scope.
        ScopedMessageResponder answer(agree ? MessageButton::Yes : MessageButton::No);
        // A QPointer turns null if the frame is deleted, so the last check can tell a window that
        // is gone from one still open.
        QPointer<QWidget> frame = browser->frameWindow();
        browser->ResetvistaExecute();
        QCOMPARE(answer.requests().size(), 1);
        QCOMPARE(answer.requests().first().text,
                 QStringLiteral("¿Esta seguro que desea restaurar la vista inicial?"));
        QCOMPARE(answer.requests().first().caption, QStringLiteral("Configuración rejilla"));
        QCOMPARE(answer.requests().first().defaultButton, MessageButton::No);
        // "No" leaves both files and the window as they were; "Yes" removes the files and closes
        // the window.
        QCOMPARE(QFile::exists(view), !agree);
        QCOMPARE(QFile::exists(backup), !agree);
        QCOMPARE(frame && frame->isVisible(), !agree);
    }

    void sortedColumnIndexIsSharedAndFocused() {
        BrowserWindow* children = ShowBrowser<ChildrenBrowser>();
        // Emits the grid's own signal, the first half of a header click; sortByColumn() then does
        // the second.
        Q_EMIT children->cxGrid1()->columnHeaderClicked(2);
        QCOMPARE(BrowserWindow::sortedColumnIndex(), 2);
        children->cxGrid1()->sortByColumn(2, Qt::AscendingOrder);
        QCOMPARE(children->cxGrid1()->focusedVisualColumn(), 2);

        ShowBrowser<ParentsBrowser>();
        // The index is static, one for all browsers: opening another window puts it back from 2 to
        // 0.
        QCOMPARE(BrowserWindow::sortedColumnIndex(), 0);
    }

    void styleIsPickedAndRemembered() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        QCOMPARE(browser->lbestilos()->count(), 2);
        browser->lbestilos()->setCurrentRow(1);
        browser->lbestilosClick();
        QCOMPARE(browser->estiloactual()->text(), QStringLiteral("Verde"));
        // The pick reaches the repository too, not just the window's list and label.
        QCOMPARE(styles_->selectedIndex(), 1);
        browser->cerrarformularioExecute();

        BrowserWindow* reopened = ShowBrowser<ChildrenBrowser>();
        QCOMPARE(reopened->lbestilos()->currentRow(), 1);
        QCOMPARE(reopened->estiloactual()->text(), QStringLiteral("Verde"));
    }

    void modifyStyleEditsThisWindowsStyle() {
        BrowserWindow* children = ShowBrowser<ChildrenBrowser>();
        BrowserWindow* parents = ShowBrowser<ParentsBrowser>();
        pickStyle(children, QStringLiteral("Azul"));
        pickStyle(parents, QStringLiteral("Verde"));  // the last style chosen anywhere
        // Stays false if the editor does not open, so the last check fails in that case as well.
        bool editedAzul = false;
        whenShown<StyleSheetEditor>([&](StyleSheetEditor* editor) {
            // Only "Azul" styles the even rows.
            editedAzul =
                editor->editedStyles()[static_cast<int>(GridStyleElement::ContentEven)].has_value();
            // Leaves by cancelling, which also lets ModificarestiloExecute() return.
            editor->reject();
        });
        children->ModificarestiloExecute();
        QVERIFY(editedAzul);
    }

    void modifyStyleWithoutAStyleSaysSo() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        ScopedMessageResponder answer(MessageButton::Ok);
        // The folder is new for each test, so no earlier choice of style is found and the window
        // opens without one.
        browser->ModificarestiloExecute();
        QCOMPARE(answer.requests().size(), 1);
        QVERIFY(answer.requests().first().text.contains(QStringLiteral("Modificar estilo")));
    }

    void restoreStylesRefillsTheListsAndMatchesByName() {
        BrowserWindow* children = ShowBrowser<ChildrenBrowser>();
        BrowserWindow* parents = ShowBrowser<ParentsBrowser>();
        pickStyle(children, QStringLiteral("Verde"));
        pickStyle(parents, QStringLiteral("Azul"));
        // The file changes under the application: a new style goes first.
        QFile styles(styles_->styleFile());
        QVERIFY(styles.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With "Rojo" in front, "Azul" moves from row 0 to 1 and "Verde" from 1 to 2. A window
        // that went by its old row number would end up with the wrong style.
        styles.write(
            "[Rojo]\nContent=255,0\n\n[Azul]\nContent=16777215,0\n"
            "ContentEven=16445670,0\n\n[Verde]\nContent=15794160,0\n");
        styles.close();
        // Called on one window, yet the lists of both are checked: the reload concerns all open
        // browsers.
        children->RestaurarestilosExecute();

        for (BrowserWindow* browser : {children, parents}) {
            QCOMPARE(browser->lbestilos()->count(), 3);
            QCOMPARE(browser->lbestilos()->item(0)->text(), QStringLiteral("Rojo"));
        }
        // Each window keeps its own style, now the sheet loaded again.
        QCOMPARE(children->cxGrid1()->gridStyleSheet(), styles_->styleSheet(2));
        QCOMPARE(parents->cxGrid1()->gridStyleSheet(), styles_->styleSheet(1));
        QCOMPARE(children->lbestilos()->currentItem()->text(), QStringLiteral("Verde"));

        // A pick made after the refill must go by the new rows, where "Azul" is sheet 1.
        pickStyle(children, QStringLiteral("Azul"));
        QCOMPARE(children->estiloactual()->text(), QStringLiteral("Azul"));
        QCOMPARE(children->cxGrid1()->gridStyleSheet(), styles_->styleSheet(1));
    }

    void sidePanelWorksFromTheKeyboard() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        browser->frameWindow()->activateWindow();
        browser->mopciones()->header()->setFocus();
        // Key focus is only given in an active window, so the walk waits for it.
        QVERIFY(QTest::qWaitForWindowActive(browser->window()));
        // Tab walks the panel's headers and commands, then the grid; every stop shows its focus.
        QList<QWidget*> stops;
        // Goes round until a widget comes up a second time; 30 is the upper limit should the walk
        // not close.
        for (int i = 0; i < 30 && !stops.contains(QApplication::focusWidget()); ++i) {
            stops << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QPushButton* salir = browser->mopciones()->findChild<QPushButton*>(QStringLiteral("salir"));
        QVERIFY(stops.contains(salir));
        QVERIFY(stops.contains(browser->mperso()->header()));
        QVERIFY(stops.contains(browser->cxGrid1()->view()));
        for (QWidget* stop : stops) {
            // A header sits directly in its group and other controls may lie one level deeper, so
            // parent and grandparent are both tried.
            const bool panel = qobject_cast<TaskPaneGroup*>(stop->parentWidget()) ||
                               qobject_cast<TaskPaneGroup*>(stop->parentWidget()->parentWidget());
            QVERIFY2(panel || stop == browser->cxGrid1()->view() || stop == browser->lbestilos(),
                     qPrintable(stop->metaObject()->className() + QStringLiteral(" ") +
                                stop->objectName()));
        }

        // Space or Enter unfolds "Personalizar" and runs a command.
        QTest::keyClick(browser->mperso()->header(), Qt::Key_Return);
        // Waits while events run, since the group need not be unfolded by the time the key
        // returns.
        QTRY_VERIFY(!browser->mperso()->isCollapsed());
        QVERIFY(browser->pperso()->isVisible());
        QPushButton* saveView = nullptr;
        // Looked up by its caption.
        for (QPushButton* button : browser->mperso()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Guardar Vista")) {
                saveView = button;
            }
        }
        QVERIFY(saveView);
        QCOMPARE(saveView->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // Enter on the keypad is a different key from Return, which was tried on the header.
        QTest::keyClick(saveView, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(QFile::exists(browser->viewFile()));
        // Removed so that the file found after the space bar is a new one.
        QFile::remove(browser->viewFile());
        QTest::keyClick(saveView, Qt::Key_Space);
        QTRY_VERIFY(QFile::exists(browser->viewFile()));
    }

    void sidePanelScrollsInALowWindow() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        browser->mperso()->setCollapsed(false);
        // With "Personalizar" unfolded, 220 pixels are too few for the panel's content.
        browser->frameWindow()->resize(600, 220);
        QApplication::processEvents();
        QWidget* content = browser->mperso()->parentWidget();
        // Nothing is squeezed: every group keeps the height it needs, and the panel scrolls.
        for (QWidget* group : {static_cast<QWidget*>(browser->mopciones()),
                               static_cast<QWidget*>(browser->mperso())}) {
            QVERIFY(group->height() >= group->minimumSizeHint().height());
        }
        // The three parts stand one below another without overlapping: each ends above the top of
        // the next.
        QVERIFY(browser->mopciones()->geometry().bottom() < browser->mperso()->geometry().top());
        QVERIFY(browser->mperso()->geometry().bottom() < browser->pperso()->geometry().top());
        QVERIFY(content->height() > browser->Panel1()->height());
        // Panel1() hands out a plain widget; the cast reaches its scroll bar and proves that it
        // can scroll.
        auto* scroller = qobject_cast<QScrollArea*>(browser->Panel1());
        QVERIFY(scroller);
        QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    }

    void sidePanelTogglesAndPersonaliseShowsStyles() {
        BrowserWindow* browser = ShowBrowser<ChildrenBrowser>();
        QVERIFY(browser->Panel1()->isVisible());
        // The same call hides the panel and shows it again.
        browser->JvxSplitter1Click();
        QVERIFY(!browser->Panel1()->isVisible());
        browser->JvxSplitter1Click();
        QVERIFY(browser->Panel1()->isVisible());
        // The style box follows the folding of "Personalizar", which starts folded.
        QVERIFY(!browser->pperso()->isVisible());
        browser->mperso()->setCollapsed(false);
        QVERIFY(browser->pperso()->isVisible());
    }

private:
    // The members go in reverse order of declaration, which gives the same order as cleanup():
    // frame, styles, folder.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<StyleRepository> styles_;
    std::unique_ptr<QMdiArea> frame_;
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT
// classes are declared in this source file.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
