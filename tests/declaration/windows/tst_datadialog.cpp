// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/datadialog.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "widgets/base/messages.h"
#include "widgets/base/recordgrid.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using namespace tarsell;

namespace {

// A data dialog with a record grid and a field, recording every close it was asked about.
class GridDialog : public DataDialog {
public:
    // The model gets two rows and, by default, three columns; only the column count varies between
    // tests, because Enter in the grid moves along columns. The grid and the field are children of
    // the dialog, which deletes them, so the raw pointers are only for access.
    explicit GridDialog(int columns = 3) {
        setWindowTitle(QStringLiteral("Prueba"));
        model_.setRowCount(2);
        model_.setColumnCount(columns);
        grid_ = new RecordGrid(this);
        grid_->setObjectName(QStringLiteral("DBGrid1"));
        grid_->setModel(&model_);
        grid_->setGeometry(8, 8, 300, 150);
        field_ = new QLineEdit(this);
        field_->setGeometry(8, 170, 200, 22);
        // The counter only goes up, so each instance gets its own number: the first dialog has
        // serial 1, the second 2. Comparing serials tells two dialogs apart even if the second is
        // allocated at the address of the first.
        ++instances;
        serial = instances;
    }

    RecordGrid* grid() const { return grid_; }
    QLineEdit* field() const { return field_; }
    // One entry for each close query, in order, holding the result the dialog was about to close
    // with. An empty list means that no close was attempted.
    QList<int> asked;
    // The answer given to every close query; false keeps the dialog open.
    bool allowClose = true;
    int serial = 0;
    static inline int instances = 0;

    using DataDialog::setDialogWidth;

protected:
    // The result is noted before the answer is given, so refused attempts are counted as well.
    bool FormCloseQuery(int result) override {
        asked << result;
        return allowClose;
    }

private:
    QStandardItemModel model_;
    RecordGrid* grid_ = nullptr;
    QLineEdit* field_ = nullptr;
};

// Focus and key handling depend on the window being active, so tests call this before they send
// keys. QVERIFY leaves the enclosing function with a plain return, which is why the helper returns
// void.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// What the table is doing when FinishEdit is called: nothing pending, a new record with no field
// set, a new record given code 7, or the stored record with its code changed from 1 to 9.
enum class Setup { Browse, CleanInsert, ModifiedInsert, ModifiedEdit };

}  // namespace

// Lets the test data tables carry the enum in a QVariant. The macro specialises a template of the
// global namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Setup)

class TestDataDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void designedLayout() {
        DataDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("WndDatos"));
        QCOMPARE(dialog.size(), QSize(427, 267));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));

        QWidget* band = dialog.findChild<QWidget*>(QStringLiteral("Panel1"));
        QVERIFY(band);
        // The band spans the full width and ends at the bottom edge: 226 + 41 = 267, the height of
        // the dialog.
        QCOMPARE(band->geometry(), QRect(0, 226, 427, 41));
        auto* status = dialog.findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QVERIFY(status);
        QCOMPARE(status->geometry(), QRect(0, 0, 427, 41));
        // Both colours come from the same palette, so the check holds under whatever colours the
        // running style has.
        QCOMPARE(status->palette().color(QPalette::Window),
                 status->palette().color(QPalette::ToolTipBase));

        auto* aceptar = dialog.findChild<QPushButton*>(QStringLiteral("aceptar"));
        auto* cancelar = dialog.findChild<QPushButton*>(QStringLiteral("cancelar"));
        QVERIFY(aceptar && cancelar);
        QCOMPARE(aceptar->text(), QStringLiteral(" &Aceptar "));
        QCOMPARE(cancelar->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(aceptar->parentWidget(), band);
        // Measured from the right edge, the buttons start at 427 - 262 = 165 and 427 - 340 = 87.
        // The test of the wider dialog expects these same two distances.
        QCOMPARE(aceptar->geometry(), QRect(262, 9, 75, 25));
        QCOMPARE(cancelar->geometry(), QRect(340, 9, 75, 25));
        // Exactly one of the two may be the default, since that is the button Enter presses when
        // the focus is in an ordinary field.
        QVERIFY(aceptar->isDefault());
        QVERIFY(!cancelar->isDefault());
    }

    void widerDialogKeepsButtonsAtTheRightEdge() {
        GridDialog dialog;
        // Only the width changes: the height stays 267 and the band stretches to 1008. The buttons
        // keep their size and their distance from the right edge, so they land at 843 and 921.
        dialog.setDialogWidth(1008);
        QCOMPARE(dialog.size(), QSize(1008, 267));
        QCOMPARE(dialog.Panel1()->geometry(), QRect(0, 226, 1008, 41));
        QCOMPARE(dialog.aceptar()->geometry(), QRect(1008 - 165, 9, 75, 25));
        QCOMPARE(dialog.cancelar()->geometry(), QRect(1008 - 87, 9, 75, 25));
    }

    void enterInRecordGridMovesToNextColumn_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("first to second") << 3 << 0 << 1;
        QTest::newRow("last wraps to first") << 3 << 2 << 0;
        QTest::newRow("single field stays at 0") << 1 << 0 << 0;
    }
    // Two presses are made, the first with the main Enter key and the second with the keypad's,
    // which Qt reports as a different key. With three columns, starting at 0 gives 1 and then 2,
    // and starting at 2 gives 0 and then 1. A single column stays at 0 both times.
    void enterInRecordGridMovesToNextColumn() {
        QFETCH(int, columns);
        QFETCH(int, from);
        QFETCH(int, to);
        GridDialog dialog(columns);
        showActive(dialog);
        dialog.grid()->setFocus();
        dialog.grid()->setSelectedColumn(from);
        QCOMPARE(dialog.grid()->selectedColumn(), from);

        QTest::keyClick(dialog.grid(), Qt::Key_Return);
        QCOMPARE(dialog.grid()->selectedColumn(), to);
        QTest::keyClick(dialog.grid(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(dialog.grid()->selectedColumn(), columns > 1 ? (to + 1) % columns : 0);
        // The grid has to keep the key to itself. If Enter also reached the dialog, the default
        // button would be pressed, leaving an entry in the list and a closed window.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.asked.isEmpty());
    }

    // A line edit lets Enter through to its dialog, which presses the default button. The single
    // Accepted entry shows that this was aceptar and that the close was queried once.
    void enterOutsideGridPressesDefaultButton() {
        GridDialog dialog;
        showActive(dialog);
        dialog.field()->setFocus();
        QTest::keyClick(dialog.field(), Qt::Key_Return);
        QCOMPARE(dialog.asked, QList<int>{QDialog::Accepted});
        QVERIFY(!dialog.isVisible());
    }

    void enterOnButtonPressesIt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("aceptar") << QStringLiteral("aceptar") << int(QDialog::Accepted);
        QTest::newRow("cancelar") << QStringLiteral("cancelar") << int(QDialog::Rejected);
    }
    // The focused button must win over the default one: the cancelar row expects Rejected although
    // aceptar is the default of the designed layout.
    void enterOnButtonPressesIt() {
        QFETCH(QString, button);
        QFETCH(int, result);
        GridDialog dialog;
        showActive(dialog);
        auto* pressed = dialog.findChild<QPushButton*>(button);
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key_Return);
        QCOMPARE(dialog.asked, QList<int>{result});
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
    }

    // The first column selects the way of closing: "escape" and "close" are handled specially in
    // closeIt, and the other values are object names of the buttons to click.
    void everyCloseGoesThroughTheCloseQuery_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Escape") << QStringLiteral("escape") << int(QDialog::Rejected);
        QTest::newRow("close box") << QStringLiteral("close") << int(QDialog::Rejected);
        QTest::newRow("aceptar") << QStringLiteral("aceptar") << int(QDialog::Accepted);
        QTest::newRow("cancelar") << QStringLiteral("cancelar") << int(QDialog::Rejected);
    }
    void everyCloseGoesThroughTheCloseQuery() {
        QFETCH(QString, how);
        QFETCH(int, result);
        GridDialog dialog;
        showActive(dialog);
        dialog.field()->setFocus();
        const auto closeIt = [&] {
            if (how == u"escape") {
                QTest::keyClick(dialog.field(), Qt::Key_Escape);
            } else if (how == u"close") {
                dialog.close();
            } else {
                dialog.findChild<QPushButton*>(how)->click();
            }
        };

        // The same way of closing is tried twice, first refused and then allowed. After the
        // refusal the window must still be visible with one entry noted; after the second try
        // there are two. Comparing the whole list also catches a path that asks twice for one
        // attempt.
        dialog.allowClose = false;
        closeIt();
        QCOMPARE(dialog.asked, QList<int>{result});
        QVERIFY(dialog.isVisible());

        dialog.allowClose = true;
        closeIt();
        QCOMPARE(dialog.asked, (QList<int>{result, result}));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }

    void showDataDialogCentresAFreshInstance() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QList<int> serials;
        QList<QPoint> centres;
        // Turns null by itself when the dialog is destroyed, so it can be tested after
        // ShowDataDialog returns without touching freed memory.
        QPointer<GridDialog> last;
        for (int i = 0; i < 2; ++i) {
            const int result = ShowDataDialog([&] {
                auto dialog = std::make_unique<GridDialog>();
                dialog->move(0, 0);  // a designed position that must not count
                GridDialog* raw = dialog.get();
                last = raw;
                // ShowDataDialog does not return until the dialog is closed, so the checks are
                // queued beforehand and run inside the dialog's event loop, once it is on screen.
                // With the dialog as context object, the timer is dropped should the dialog be
                // destroyed first.
                QTimer::singleShot(0, raw, [raw, &serials, &centres] {
                    serials << raw->serial;
                    centres << raw->frameGeometry().center();
                    // In the second round this proves that the text typed in the first round was
                    // not carried over.
                    QVERIFY(raw->field()->text().isEmpty());
                    QVERIFY(raw->isModal());
                    raw->field()->setText(QStringLiteral("sin guardar"));
                    // Ends the modal loop; without it ShowDataDialog would wait for a user.
                    raw->aceptar()->click();
                });
                return std::unique_ptr<QDialog>(std::move(dialog));
            });
            QCOMPARE(result, int(QDialog::Accepted));
            QVERIFY(last.isNull());
        }
        QCOMPARE(serials.size(), 2);
        QVERIFY(serials.at(0) != serials.at(1));
        for (const QPoint& centre : centres) {
            // The window frame is only known once shown: a few pixels of it may be off.
            QVERIFY2((centre - screen.center()).manhattanLength() <= 20,
                     qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        }
    }

    // Two failures are covered: exec() throws when the dialog already exists, and the factory
    // throws before there is one. In both the exception must reach the caller, and in the first
    // the dialog must be gone by then.
    void showDataDialogDestroysTheDialogOnError() {
        struct Failing : GridDialog {
            explicit Failing(bool& destroyed) : destroyed_(destroyed) {}
            // The flag is a local of the test and not of the dialog, so it can still be read after
            // the dialog is deleted.
            ~Failing() override { destroyed_ = true; }
            int exec() override { throw std::runtime_error("fallo"); }
            bool& destroyed_;
        };
        bool destroyed = false;
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, ShowDataDialog([&] {
                return std::unique_ptr<QDialog>(std::make_unique<Failing>(destroyed));
            }));
        QVERIFY(destroyed);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ShowDataDialog([]() -> std::unique_ptr<QDialog> {
                                     throw std::runtime_error("al crear");
                                 }));
    }

    // Each row gives the table's starting state, the result the dialog closes with and the reply
    // to a question if one is asked. The remaining columns are what must follow: FinishEdit's
    // return value, the messages shown, the table's state and the codes left in it. Where no
    // message is expected, the reply should go unused.
    void finishEdit_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<DatasetState>("state");
        QTest::addColumn<QList<double>>("stored");

        const QStringList none;
        const QStringList question{QStringLiteral("¿ Cancelar edición ?")};
        const QList<double> one{1};
        QTest::newRow("OK posts a new record")
            << Setup::ModifiedInsert << int(QDialog::Accepted) << MessageButton::Yes << true << none
            << DatasetState::Browse << QList<double>{1, 7};
        // The edited record is replaced and not added to, so 9 stands alone and 1 is gone.
        QTest::newRow("OK posts an edit")
            << Setup::ModifiedEdit << int(QDialog::Accepted) << MessageButton::Yes << true << none
            << DatasetState::Browse << QList<double>{9};
        // Accepting with nothing to post returns false, so the dialog stays open, and no message
        // is shown.
        QTest::newRow("OK in browse state refuses silently")
            << Setup::Browse << int(QDialog::Accepted) << MessageButton::Yes << false << none
            << DatasetState::Browse << one;
        QTest::newRow("Cancel with nothing changed cancels silently")
            << Setup::CleanInsert << int(QDialog::Rejected) << MessageButton::No << true << none
            << DatasetState::Browse << one;
        QTest::newRow("Cancel in browse state")
            << Setup::Browse << int(QDialog::Rejected) << MessageButton::No << true << none
            << DatasetState::Browse << one;
        // The refused cancel leaves the new record pending: the table is still inserting, and only
        // code 1 is stored.
        QTest::newRow("Cancel with changes, No keeps them")
            << Setup::ModifiedInsert << int(QDialog::Rejected) << MessageButton::No << false
            << question << DatasetState::Insert << one;
        QTest::newRow("Cancel with changes, Yes discards them")
            << Setup::ModifiedInsert << int(QDialog::Rejected) << MessageButton::Yes << true
            << question << DatasetState::Browse << one;
        QTest::newRow("Cancel an edit with changes, Yes discards them")
            << Setup::ModifiedEdit << int(QDialog::Rejected) << MessageButton::Yes << true
            << question << DatasetState::Browse << one;
    }
    void finishEdit() {
        QFETCH(Setup, setup);
        QFETCH(int, result);
        QFETCH(MessageButton, answer);
        QFETCH(bool, mayClose);
        QFETCH(QStringList, messages);
        QFETCH(DatasetState, state);
        QFETCH(QList<double>, stored);

        // Declared before the module so that it is destroyed after it: the database is released
        // before its folder is removed.
        QTemporaryDir dir;
        DataModule module(SqlDeclarationStore::openSqlite(dir.path()));
        DeclarationDataset& table = module.hacienda();
        // Every row starts from one stored record with code 1.
        table.append();
        table.setNumber(FieldId::Codnin, 1);
        table.post();
        switch (setup) {
            case Setup::Browse:
                break;
            case Setup::CleanInsert:
                table.append();
                break;
            case Setup::ModifiedInsert:
                table.append();
                table.setNumber(FieldId::Codnin, 7);
                break;
            case Setup::ModifiedEdit:
                table.first();
                table.edit();
                table.setNumber(FieldId::Codnin, 9);
                break;
        }

        DataDialog dialog;
        // Must exist before FinishEdit is called, since it replies in place of a user and keeps
        // the requests for the checks below.
        ScopedMessageResponder responder(answer);
        QCOMPARE(FinishEdit(dialog, result, table), mayClose);
        QCOMPARE(responder.texts(), messages);
        // Runs zero times in the rows that expect no message. No is the default button, so
        // pressing Enter without reading does not discard changes.
        for (const MessageRequest& request : responder.requests()) {
            QCOMPARE(request.caption, QStringLiteral("Atención"));
            QCOMPARE(request.icon, MessageIcon::Question);
            QCOMPARE(request.buttons, MessageButton::Yes | MessageButton::No);
            QCOMPARE(request.defaultButton, MessageButton::No);
            QCOMPARE(request.owner, &dialog);
        }
        QCOMPARE(table.state(), state);
        // Only the row that answers No gets here. Its code 7 must still be in the pending record,
        // which is then cancelled so that the walk below reads stored records only.
        if (state != DatasetState::Browse) {
            QVERIFY(table.isModified());
            QCOMPARE(table.number(FieldId::Codnin), 7.0);
            table.cancel();
        }
        QList<double> codes;
        for (table.first(); !table.eof(); table.next()) {
            codes << table.number(FieldId::Codnin);
        }
        QCOMPARE(codes, stored);
    }

    // The second record repeats code 1, so posting it fails. FinishEdit must return false, show
    // one warning with Ok as its only button, and leave the record in insert state with its text,
    // so that the user can correct the code and try again.
    void failedPostOfARealEditIsExplainedAndKept() {
        QTemporaryDir dir;
        DataModule module(SqlDeclarationStore::openSqlite(dir.path()));
        DeclarationDataset& table = module.hacienda();
        table.append();
        table.setNumber(FieldId::Codnin, 1);
        table.post();
        table.append();
        table.setNumber(FieldId::Codnin, 1);
        table.setText(FieldId::nombren, QStringLiteral("LUIS"));

        DataDialog dialog;
        ScopedMessageResponder responder(MessageButton::Ok);
        QVERIFY(!FinishEdit(dialog, QDialog::Accepted, table));
        QCOMPARE(responder.requests().size(), 1);
        const MessageRequest& request = responder.requests().constFirst();
        QVERIFY2(request.text.contains(QStringLiteral("mismo código")), qPrintable(request.text));
        QCOMPARE(request.caption, QStringLiteral("Atención"));
        QCOMPARE(request.icon, MessageIcon::Warning);
        QCOMPARE(request.buttons, MessageButtons(MessageButton::Ok));
        QCOMPARE(table.state(), DatasetState::Insert);
        QCOMPARE(table.text(FieldId::nombren), QStringLiteral("LUIS"));
    }
};

QTEST_MAIN(TestDataDialog)
#include "tst_datadialog.moc"
