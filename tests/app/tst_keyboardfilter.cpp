// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/keyboardfilter.h"
#include "declaration/windows/datadialog.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "widgets/base/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tarsell;

namespace {

// Widgets get the keyboard focus only in an active window, so the tests call this before they set
// or check it. A failed wait leaves this helper and marks the test as failed, but does not stop
// the caller.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// A plain window with named controls stacked in tab order.
class Form : public QWidget {
public:
    // The form is the parent and deletes the control with itself. Controls follow one another in
    // tab order as they are added, so the order of the calls decides where Enter and the arrows
    // lead.
    template <typename W>
    W* add(const QString& name) {
        auto* widget = new W(this);
        widget->setObjectName(name);
        layout_->addWidget(widget);
        return widget;
    }
    // Gives null when no control has that name. The search also goes into nested controls.
    QWidget* named(const QString& name) { return findChild<QWidget*>(name); }

private:
    // Passing the form as parent installs the layout on it and hands over ownership.
    QVBoxLayout* layout_ = new QVBoxLayout(this);
};

// The record editor's close rule over the real dataset, with two fields.
class RecordDialog : public DataDialog {
public:
    explicit RecordDialog(DeclarationDataset& table) : table_(table) {
        first = new QLineEdit(this);
        first->setGeometry(8, 8, 200, 22);
        second = new QLineEdit(this);
        second->setGeometry(8, 40, 200, 22);
    }
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;

protected:
    // The answer decides whether the dialog may close: FinishEdit can refuse, as it does when the
    // user chooses to go on editing.
    bool FormCloseQuery(int result) override { return FinishEdit(*this, result, table_); }

private:
    // Not owned: the data module behind it must outlive the dialog, so the tests declare the
    // module first.
    DeclarationDataset& table_;
};

// A window that takes no focus and records the keys it is given.
class KeyRecorder : public QWidget {
public:
    QList<QPair<int, QString>> keys;

protected:
    // Does not call the base class, so a recorded key has no further effect in this window.
    void keyPressEvent(QKeyEvent* event) override { keys.append({event->key(), event->text()}); }
};

}  // namespace

// The filter sits on the application and sees keys before the widgets do. The tests therefore send
// keys to ordinary controls and judge the filter by its effects: where the focus goes, what the
// control holds and whether the window is still open.
class TestKeyboardFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other tests, and the filter stays installed for all of them. A second
    // install must return the same object, so that a key is not handled by two filters.
    void initTestCase() {
        KeyboardFilter* filter = KeyboardFilter::install(*qApp);
        QVERIFY(filter);
        QCOMPARE(KeyboardFilter::install(*qApp), filter);
        QCOMPARE(filter->objectName(), QStringLiteral("AppMessage"));
    }

    void enterMovesOnWithoutChangingTheControl_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << QStringLiteral("line");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("combo box") << QStringLiteral("combo");
        QTest::newRow("editable combo box") << QStringLiteral("editable");
        QTest::newRow("check box") << QStringLiteral("check");
        QTest::newRow("radio in a button group") << QStringLiteral("radio-group");
        QTest::newRow("radio in a group box") << QStringLiteral("radio-box");
    }
    void enterMovesOnWithoutChangingTheControl() {
        QFETCH(QString, kind);
        Form form;
        QWidget* control = nullptr;
        // Only links the buttons and does not own them. Being declared after the form, it is
        // destroyed before the radio button that the form owns.
        QButtonGroup group;
        if (kind == u"line") {
            control = form.add<QLineEdit>(kind);
        } else if (kind == u"spin") {
            control = form.add<QSpinBox>(kind);
        } else if (kind == u"combo" || kind == u"editable") {
            auto* combo = form.add<QComboBox>(kind);
            combo->addItems({QStringLiteral("uno"), QStringLiteral("dos")});
            combo->setEditable(kind == u"editable");
            control = combo;
        } else if (kind == u"check") {
            control = form.add<QCheckBox>(kind);
        } else if (kind == u"radio-group") {
            auto* radio = form.add<QRadioButton>(kind);
            group.addButton(radio);
            control = radio;
        } else {
            // The radio button is a child of the box and not of the form, so Enter has to lead out
            // of the box to a control with another parent.
            auto* box = form.add<QGroupBox>(QStringLiteral("grupo"));
            auto* radio = new QRadioButton(QStringLiteral("A"), box);
            radio->setObjectName(kind);
            (new QVBoxLayout(box))->addWidget(radio);
            control = radio;
        }
        auto* next = form.add<QLineEdit>(QStringLiteral("next"));
        showActive(form);
        control->setFocus();
        QCOMPARE(QApplication::focusWidget(), control);

        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
        // Covers the check box and both radio buttons: Enter must move on without ticking or
        // selecting them.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QVERIFY(!button->isChecked());
        }
        // An editable combo box can add its text as a new item on Enter; still having two items
        // shows that it did not.
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            QCOMPARE(combo->count(), 2);
        }

        // Shift turns the direction round, so the focus returns to the control it came from.
        QTest::keyClick(next, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    void enterInATextFieldDoesNotAcceptTheDialog() {
        QTemporaryDir dir;
        DataModule module(SqlDeclarationStore::openSqlite(dir.path()));
        RecordDialog dialog(module.hacienda());
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        showActive(dialog);
        dialog.first->setFocus();
        // A QDialog normally presses its default button on Enter. Here the key must be used up by
        // moving to the next field.
        QTest::keyClick(dialog.first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.second);
        // Enter on the keypad has a key code of its own, Key_Enter, and must act like Key_Return.
        QTest::keyClick(dialog.second, Qt::Key_Enter, Qt::KeypadModifier);
        // The last field leads to the button but does not press it; closing would take one more
        // Enter.
        QCOMPARE(QApplication::focusWidget(), dialog.aceptar());
        QVERIFY(dialog.isVisible());
        QCOMPARE(accepted.count(), 0);
    }

    void enterInAMultiLineEditorBreaksTheLine() {
        Form form;
        auto* memo = form.add<QPlainTextEdit>(QStringLiteral("memo"));
        form.add<QLineEdit>(QStringLiteral("next"));
        showActive(form);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("uno"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("dos"));
        // Up must also stay with the editor and move its cursor between the lines, not to another
        // control; the focus check below covers both keys.
        QTest::keyClick(memo, Qt::Key_Up);
        QCOMPARE(memo->toPlainText(), QStringLiteral("uno\ndos"));
        QCOMPARE(QApplication::focusWidget(), memo);
    }

    void enterOnAPushButtonPressesIt() {
        Form form;  // not a dialog: Qt itself would not press it here
        form.add<QLineEdit>(QStringLiteral("before"));
        auto* button = form.add<QPushButton>(QStringLiteral("boton"));
        QSignalSpy clicked(button, &QPushButton::clicked);
        showActive(form);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        // Exactly one click: the filter and the button must not both act on the key. The focus
        // stays where it was.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(QApplication::focusWidget(), button);
    }

    // The controls stand in the order a, b, spin. Down in spin goes round to a, and Up in a goes
    // round to spin.
    void upAndDownStepThroughTheFieldsAndWrap_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("down") << QStringLiteral("a") << int(Qt::Key_Down) << QStringLiteral("b");
        QTest::newRow("up") << QStringLiteral("b") << int(Qt::Key_Up) << QStringLiteral("a");
        QTest::newRow("down in the last wraps")
            << QStringLiteral("spin") << int(Qt::Key_Down) << QStringLiteral("a");
        QTest::newRow("up in the first wraps")
            << QStringLiteral("a") << int(Qt::Key_Up) << QStringLiteral("spin");
        QTest::newRow("up in a spin box moves, no step")
            << QStringLiteral("spin") << int(Qt::Key_Up) << QStringLiteral("b");
    }
    void upAndDownStepThroughTheFieldsAndWrap() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Form form;
        form.add<QLineEdit>(QStringLiteral("a"));
        form.add<QLineEdit>(QStringLiteral("b"));
        auto* spin = form.add<QSpinBox>(QStringLiteral("spin"));
        // Five lies inside the default range of 0 to 99, so a step either way would show, as 6 or
        // 4.
        spin->setValue(5);
        showActive(form);
        form.named(from)->setFocus();
        QTest::keyClick(form.named(from), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), form.named(to));
        QCOMPARE(spin->value(), 5);
    }

    void escapeAsksBeforeDroppingAnUnsavedRecord() {
        QTemporaryDir dir;
        DataModule module(SqlDeclarationStore::openSqlite(dir.path()));
        DeclarationDataset& table = module.hacienda();
        // Starts a new record, and the number set next gives it an unsaved value, so closing has
        // something to lose.
        table.append();
        table.setNumber(FieldId::Codnin, 4);
        RecordDialog dialog(table);
        showActive(dialog);
        dialog.second->setFocus();

        // With No as the answer, the dialog must stay open and the record must keep both its
        // Insert state and its number 4.
        ScopedMessageResponder responder(MessageButton::No);
        QTest::keyClick(dialog.second, Qt::Key_Escape);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("¿ Cancelar edición ?")});
        QCOMPARE(responder.requests().constFirst().caption, QStringLiteral("Atención"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(table.state(), DatasetState::Insert);
        QCOMPARE(table.number(FieldId::Codnin), 4.0);

        // With Yes the edit is cancelled: the dataset returns to Browse and holds no records, so
        // the new one was never stored.
        responder.setAnswer(MessageButton::Yes);
        QTest::keyClick(dialog.second, Qt::Key_Escape);
        QCOMPARE(responder.requests().size(), 2);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(table.state(), DatasetState::Browse);
        QCOMPARE(table.recordCount(), 0);
    }

    void escapeClosesTheActiveChildWindowOnly() {
        QMainWindow main;
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        auto* browser = new QWidget;
        auto* clave = new QLineEdit(browser);
        clave->setObjectName(QStringLiteral("clave"));
        QPointer<QMdiSubWindow> child = area->addSubWindow(browser);
        // Makes closing delete the child window, and the QPointer turns null when that happens.
        // The test can thus tell closed from merely hidden.
        child->setAttribute(Qt::WA_DeleteOnClose);
        showActive(main);
        child->show();
        area->setActiveSubWindow(child);
        clave->setFocus();
        QCOMPARE(QApplication::focusWidget(), clave);

        QTest::keyClick(clave, Qt::Key_Escape);
        // The deletion is left to the event loop, so the test waits for it.
        QTRY_VERIFY(child.isNull());
        QVERIFY(main.isVisible());
    }

    void keypadDecimalTypesAComma() {
        // Declared before the form, so the model outlives the table view that shows it.
        QStandardItemModel model(1, 1);
        Form form;
        auto* line = form.add<QLineEdit>(QStringLiteral("line"));
        auto* combo = form.add<QComboBox>(QStringLiteral("combo"));
        combo->setEditable(true);
        auto* grid = form.add<QTableView>(QStringLiteral("grid"));
        grid->setModel(&model);
        // A key typed on a cell opens its editor, and that first key has to reach the editor
        // already changed into a comma.
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
        showActive(form);

        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("12"));
        // The key is the same full stop as on the main keyboard; only the keypad modifier tells
        // them apart.
        QTest::keyClick(line, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(line, QStringLiteral("5"));
        QCOMPARE(line->text(), QStringLiteral("12,5"));
        QTest::keyClick(line, Qt::Key_Period);  // the main keyboard's full stop stays
        QCOMPARE(line->text(), QStringLiteral("12,5."));

        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(combo->currentText(), QStringLiteral(","));

        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        QTest::keyClick(grid, Qt::Key_Period, Qt::KeypadModifier);
        // The editor is created by the view and takes the focus, so it is found through the focus
        // and not by name.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral(","));
    }

    void withoutAFocusedControlKeysPassUnchanged() {
        KeyRecorder window;
        // Keeps the window from taking the focus, so no control has it while the keys are sent to
        // the window itself.
        window.setFocusPolicy(Qt::NoFocus);
        showActive(window);
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(&window, Qt::Key_Escape);
        // The keypad's full stop stays a full stop here, and Escape arrives as a plain key without
        // closing the window.
        QCOMPARE(window.keys,
                 (QList<QPair<int, QString>>{{Qt::Key_Return, QStringLiteral("\r")},
                                             {Qt::Key_Period, QStringLiteral(".")},
                                             {Qt::Key_Escape, QStringLiteral("\x1b")}}));
        QVERIFY(window.isVisible());
    }
};

// Creates the application object on which initTestCase() installs the filter, then runs the tests.
QTEST_MAIN(TestKeyboardFilter)
#include "tst_keyboardfilter.moc"
