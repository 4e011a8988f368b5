// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/keyboardfilter.h"
#include "declaration/windows/boundedits.h"
#include "declaration/windows/recordeditor.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "widgets/base/messages.h"

#include <QApplication>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tarsell;

namespace {

// Works the record editor as a user would, with keys and clicks, and compares the text shown, the
// focus and the dataset behind it. The editor takes no record as argument: it edits the current
// one of the data module's table, which a test must first put into insert or edit state. Leaving a
// field checks what was typed and writes it to that pending record or keeps the focus there;
// "Aceptar" posts the record, while cancelling drops it, after a question if something changed. A
// ScopedMessageResponder answers and records the messages, so it has to be created before the step
// that raises one. Every test starts on an empty store in a temporary folder of its own.
const QString kInvalidId = QStringLiteral("CIF/NIF/NIE no es válido");
// Compared whole, including the spaces inside the question marks.
const QString kCancelQuestion = QStringLiteral("¿ Cancelar edición ?");

// The focus checks need an active window, and activation arrives through the event loop, so a
// dialog is not typed into before this has returned.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The user clicks into a control: the year's exit rule leaves clicks alone.
void clickInto(QWidget* widget) {
    QVERIFY(widget);
    // Clicks near the left edge at half height, which stays inside even a box only one character
    // wide.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
    // Requires the focus to arrive. Where the click is expected to be refused, or the target takes
    // no focus, the tests call mouseClick() directly.
    QCOMPARE(QApplication::focusWidget(), widget);
}

// Typing goes into whatever the box already holds. For a box with a value, the tests click, select
// everything and then type.
void typeInto(QWidget* widget, const QString& text) {
    clickInto(widget);
    QTest::keyClicks(widget, text);
}

}  // namespace

class TestRecordEditor : public QObject {
    Q_OBJECT

private:
    // Declared before the module, so it outlives it when the members are destroyed; the database
    // lies in this folder.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DataModule> dm_;

    // Fetched anew on each call, since init() replaces the module for every test and an older
    // reference would dangle.
    DeclarationDataset& hacienda() { return dm_->hacienda(); }

    // As the browser's "Añadir" leaves the table for the editor.
    void appendRecord(int codnin, int year = 2024) {
        // The record is left pending, not posted: the editor opens on a dataset in insert state,
        // and the record is not in the store until "Aceptar".
        hacienda().append();
        hacienda().setNumber(FieldId::Codnin, codnin);
        hacienda().setNumber(FieldId::Ano, year);
    }

    // Posts a record, which ends the insert. A test that wants to open the editor on it has to
    // call edit() first.
    void storeRecord(int codnin) {
        appendRecord(codnin);
        hacienda().setText(FieldId::apell1m, QStringLiteral("LÓPEZ"));
        hacienda().post();
    }

private Q_SLOTS:
    void initTestCase() {
        // The expected texts depend on this locale: comma for decimals, point for thousands, as in
        // 1.100,50. Setting it here keeps the tests independent of the machine's language.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QApplication::setApplicationName(QStringLiteral("Tarsell"));
        // Goes on the application object and stays there, so it is installed once here and not in
        // init(), which runs before every test.
        KeyboardFilter::install(*qApp);
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The store is new and empty, so codes used by one test cannot collide with those of
        // another.
        dm_ = std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(dir_->path()));
    }

    // Releases the store before the folder that contains its file is deleted.
    void cleanup() {
        dm_.reset();
        dir_.reset();
    }

    // The record is appended first, because the editor reads the current one when it is built.
    // Checks the starting focus, which boxes are read-only and that everything fits in the window.
    void opensANewRecordWithTheFocusInTheYear() {
        appendRecord(58, 2024);
        RecordEditor dialog;
        showActive(dialog);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Modelo 233. Edición"));
        QCOMPARE(QApplication::focusWidget(), dialog.ANO());
        QCOMPARE(dialog.ANO()->text(), QStringLiteral("2024"));
        QCOMPARE(dialog.editFor(FieldId::Codnin)->text(), QStringLiteral("58"));
        QCOMPARE(dialog.editFor(FieldId::Codnin)->objectName(), QStringLiteral("DBEdit40"));
        // Nothing has been entered, yet the total shows a formatted zero and not an empty box.
        QCOMPARE(dialog.editFor(FieldId::total)->text(), QStringLiteral("0,00"));
        QVERIFY(dialog.editFor(FieldId::total)->isReadOnly());
        QVERIFY(dialog.editFor(FieldId::isatisfecho)->isReadOnly());
        QVERIFY(dialog.editFor(FieldId::Nombre)->isReadOnly());

        // 1008 wide with the buttons at its right edge, and small enough for 1024 × 768.
        QCOMPARE(dialog.width(), RecordEditor::kWidth);
        // Mapped into the dialog's coordinates, since the button's own position is relative to its
        // parent.
        QCOMPARE(dialog.aceptar()->mapTo(&dialog, QPoint(0, 0)).x(), RecordEditor::kWidth - 165);
        QCOMPARE(dialog.cancelar()->mapTo(&dialog, QPoint(0, 0)).x(), RecordEditor::kWidth - 87);
        // Leaves 78 of 768 pixels for the title bar and the desktop's own bars.
        QVERIFY2(dialog.height() <= 690, qPrintable(QString::number(dialog.height())));
        // Every bound box must lie wholly inside the window; a failure prints the object name of
        // the one that does not.
        for (BoundEdit* edit : dialog.findChildren<BoundEdit*>()) {
            QVERIFY2(
                dialog.rect().contains(QRect(edit->mapTo(&dialog, QPoint(0, 0)), edit->size())),
                qPrintable(edit->objectName()));
        }
    }

    // Follows one record from the keyboard to the store: shown values after leaving the fields,
    // then the stored ones after "Aceptar".
    void acceptingPostsTheTypedValues() {
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);

        QTest::keyClick(dialog.ANO(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.vnifm());
        // Typed with a small z and stored that way: the check accepts either case and does not
        // rewrite the identifier. The month flag below, in contrast, is turned into a capital.
        QTest::keyClicks(dialog.vnifm(), QStringLiteral("12345678z"));
        QTest::keyClick(dialog.vnifm(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(FieldId::apell1m));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Garcia"));

        typeInto(dialog.editFor(FieldId::Ene1), QStringLiteral("s"));
        QCOMPARE(dialog.editFor(FieldId::Ene1)->text(), QStringLiteral("S"));
        typeInto(dialog.editFor(FieldId::Ene), QStringLiteral("100,5"));
        typeInto(dialog.editFor(FieldId::Feb), QStringLiteral("1000"));
        // The total follows as soon as an amount is left.
        QCOMPARE(dialog.editFor(FieldId::total)->text(), QStringLiteral("100,50"));
        typeInto(dialog.editFor(FieldId::Insc), QStringLiteral("100"));
        typeInto(dialog.editFor(FieldId::Mens), QStringLiteral("250,5"));
        typeInto(dialog.editFor(FieldId::Come), QStringLiteral("60,25"));
        typeInto(dialog.editFor(FieldId::fecnac), QStringLiteral("3/4/2021"));
        // The date is written and reformatted only on leaving its box, so one more Tab is needed
        // before the comparisons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // 100,50 for January and 1000 for February make 1.100,50.
        QCOMPARE(dialog.editFor(FieldId::total)->text(), QStringLiteral("1.100,50"));
        // The yearly sum is a separate calculation from the months: 100 + 250,50 + 60,25 = 410,75.
        QCOMPARE(dialog.editFor(FieldId::isatisfecho)->text(), QStringLiteral("410,75"));
        QCOMPARE(dialog.editFor(FieldId::Feb)->text(), QStringLiteral("1.000,00"));
        QCOMPARE(dialog.editFor(FieldId::fecnac)->text(), QStringLiteral("03/04/2021"));

        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(responder.requests().isEmpty());

        QCOMPARE(hacienda().state(), DatasetState::Browse);
        QCOMPARE(hacienda().recordCount(), 1);
        // Reads the record again from the store, so the comparisons below see what was saved and
        // not what the dataset still had in memory.
        hacienda().refresh();
        QCOMPARE(hacienda().text(FieldId::Nifm), QStringLiteral("12345678z"));
        QCOMPARE(hacienda().text(FieldId::apell1m), QStringLiteral("Garcia"));
        QCOMPARE(hacienda().text(FieldId::Ene1), QStringLiteral("S"));
        QCOMPARE(hacienda().number(FieldId::total), 1100.5);
        QCOMPARE(hacienda().number(FieldId::isatisfecho), 410.75);
        QCOMPARE(hacienda().date(FieldId::fecnac), QDate(2021, 4, 3));
        QCOMPARE(hacienda().number(FieldId::Codnin), 1.0);
        QCOMPARE(hacienda().number(FieldId::Ano), 2024.0);
    }

    // Combines the ways of cancelling with both answers; "how" picks the branch and "yes" the
    // button the responder presses.
    void cancellingAChangedRecordAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Cancelar, No") << QStringLiteral("button") << false;
        QTest::newRow("Cancelar, Sí") << QStringLiteral("button") << true;
        QTest::newRow("Escape while typing, No") << QStringLiteral("escape") << false;
        QTest::newRow("close box, Sí") << QStringLiteral("close") << true;
    }
    void cancellingAChangedRecordAsks() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        appendRecord(7);
        ScopedMessageResponder responder(yes ? MessageButton::Yes : MessageButton::No);
        RecordEditor dialog;
        showActive(dialog);
        // Moving on to the surname writes the amount, while the surname itself is still only in
        // its box when the cancelling starts. Both states have to survive a No.
        typeInto(dialog.editFor(FieldId::Ene), QStringLiteral("12,5"));
        typeInto(dialog.editFor(FieldId::apell1p), QStringLiteral("PEREZ"));
        QWidget* focused = QApplication::focusWidget();

        if (how == u"button") {
            QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(focused, Qt::Key_Escape);
        } else {
            dialog.close();
        }

        QCOMPARE(responder.texts(), QStringList{kCancelQuestion});
        const MessageRequest& question = responder.requests().constFirst();
        QCOMPARE(question.caption, QStringLiteral("Atención"));
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButton::Yes | MessageButton::No);
        // With No as the default, an Enter pressed without reading does not throw the record away.
        QCOMPARE(question.defaultButton, MessageButton::No);
        // The record was never posted, so dropping it leaves the table empty.
        if (yes) {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(hacienda().state(), DatasetState::Browse);
            QCOMPARE(hacienda().recordCount(), 0);
            return;
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(hacienda().state(), DatasetState::Insert);
        // With Escape the focus never left this box, so its text must have been written on the way
        // to the question.
        QCOMPARE(hacienda().text(FieldId::apell1p), QStringLiteral("PEREZ"));
        QCOMPARE(hacienda().number(FieldId::Ene), 12.5);
        QCOMPARE(hacienda().number(FieldId::Codnin), 7.0);
        QCOMPARE(dialog.editFor(FieldId::apell1p)->text(), QStringLiteral("PEREZ"));
        QCOMPARE(dialog.editFor(FieldId::Ene)->text(), QStringLiteral("12,50"));
        QCOMPARE(dialog.editFor(FieldId::total)->text(), QStringLiteral("12,50"));
        // Only Escape leaves the focus untouched; clicking the button may move it, so the other
        // row with No is not held to this.
        if (how == u"escape") {
            QCOMPARE(QApplication::focusWidget(), focused);
        }
    }

    // The responder would answer No, so a question asked by mistake would leave the dialog open
    // and fail the test twice over.
    void cancellingAnUntouchedRecordClosesAtOnce() {
        storeRecord(3);
        hacienda().edit();
        ScopedMessageResponder responder(MessageButton::No);
        RecordEditor dialog;
        showActive(dialog);
        // Passing through fields without typing changes nothing.
        QTest::keyClick(dialog.ANO(), Qt::Key_Tab);
        QTest::keyClick(dialog.vnifm(), Qt::Key_Tab);
        clickInto(dialog.editFor(FieldId::Ene));
        clickInto(dialog.editFor(FieldId::fecnac));

        QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
        QVERIFY(responder.requests().isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(hacienda().state(), DatasetState::Browse);
        QCOMPARE(hacienda().text(FieldId::apell1m), QStringLiteral("LÓPEZ"));
    }

    // The rows spread the cases over the mother's, the father's and the child's identifier, so
    // that all three boxes are known to run the check.
    void invalidIdentifierTakesTheFocusBackEachTime_data() {
        QTest::addColumn<FieldId>("field");
        QTest::addColumn<QString>("typed");
        // The letter follows from the number modulo 23: 12345678 leaves 14, which stands for Z, so
        // A is wrong.
        QTest::newRow("mother, wrong letter") << FieldId::Nifm << QStringLiteral("12345678A");
        QTest::newRow("father, eight digits") << FieldId::Nifp << QStringLiteral("12345678");
        // A leading Y counts as 1: 11234567 modulo 23 is 10, which stands for X and not L.
        QTest::newRow("child, NIE") << FieldId::nifn << QStringLiteral("Y1234567L");
        // The control of B1234567 is 4, and B12345674 is accepted further down. Its letter form D
        // is not accepted after a B.
        QTest::newRow("letter among digits") << FieldId::Nifp << QStringLiteral("B1234567D");
    }
    // Leaves the box by Tab twice and then by a click. The refusal must come each time, not just
    // the first, or a second Tab would let a bad identifier through.
    void invalidIdentifierTakesTheFocusBackEachTime() {
        QFETCH(FieldId, field);
        QFETCH(QString, typed);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(field);
        typeInto(edit, typed);

        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(responder.texts(), QStringList{kInvalidId});
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(responder.texts(), (QStringList{kInvalidId, kInvalidId}));
        QCOMPARE(QApplication::focusWidget(), edit);
        // A plain click, because clickInto() would insist that the focus arrives in the clicked
        // box.
        QTest::mouseClick(dialog.editFor(FieldId::Insc), Qt::LeftButton);
        QCOMPARE(responder.requests().size(), 3);
        QCOMPARE(QApplication::focusWidget(), edit);

        // Only checked: the field keeps what was typed.
        QCOMPARE(edit->text(), typed);
        // The value reaches the dataset although the focus is held: this check guards the way out,
        // not the writing.
        QCOMPARE(hacienda().text(field), typed);
    }

    // Inputs that must pass without a message, including an empty box, since an identifier is not
    // compulsory here.
    void acceptableIdentifierLetsTheFocusGo_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // Separators are ignored, so nothing but separators counts as empty.
        QTest::newRow("only separators") << QStringLiteral(" -/. ");
        QTest::newRow("lower-case letter") << QStringLiteral("12345678z");
        // Without separators and in capitals this is X1234567L. The X counts as 0, and 1234567
        // modulo 23 is 19, which stands for L.
        QTest::newRow("NIE with separators") << QStringLiteral("x-123.4567-l");
        QTest::newRow("two leading letters") << QStringLiteral("ES12345678Z");
        // For 1234567 the even places give 2+4+6 = 12 and the doubled odd ones 2+6+1+5 = 14. The
        // sum 26 needs 4 to reach the next ten, which is the last digit.
        QTest::newRow("entity") << QStringLiteral("B12345674");
    }
    void acceptableIdentifierLetsTheFocusGo() {
        QFETCH(QString, typed);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        typeInto(dialog.vnifn(), typed);
        QTest::keyClick(dialog.vnifn(), Qt::Key_Tab);
        QVERIFY(responder.requests().isEmpty());
        // Reaching the child's first surname shows that the focus moved on in the normal order and
        // was not merely lost.
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(FieldId::apell1));
    }

    // Backward keys are listed too: whichever key leaves the year, the exit rule leads to the
    // mother's identifier. Only the mouse is free to go elsewhere, as
    // clickingAcceptFromTheYearPressesIt() shows.
    void leavingTheYearLandsInTheMothersIdentifier_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers();
        QTest::newRow("Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers();
    }
    void leavingTheYearLandsInTheMothersIdentifier() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        // The box already holds 2024, which has to be selected so that the typed year replaces it.
        dialog.ANO()->selectAll();
        QTest::keyClicks(dialog.ANO(), QStringLiteral("2025"));
        QTest::keyClick(dialog.ANO(), Qt::Key(key), modifiers);
        QCOMPARE(QApplication::focusWidget(), dialog.vnifm());
        QVERIFY(dialog.isVisible());
        // The exit rule redirects the focus but must not skip the write that goes with leaving the
        // box.
        QCOMPARE(hacienda().number(FieldId::Ano), 2025.0);
        QVERIFY(responder.requests().isEmpty());
    }

    // Enter from the year walks the page, the months and the subsidies, each field once, and
    // then lands on "Aceptar", which Enter presses: a record can be typed with Enter alone.
    void enterWalksEveryFieldOnceAndEndsOnAceptar() {
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        using F = FieldId;
        // The list is both the input and the expected focus order. Empty texts stand for boxes
        // that Enter passes through without typing; a field added to the editor needs its place
        // here.
        std::vector<std::pair<F, QString>> typed{
            {F::Nifm, "12345678Z"},  {F::apell1m, "Ortega"}, {F::apell2m, "Ruiz"},
            {F::nombrem, "Vidal"},   {F::Nifp, ""},          {F::apell1p, "Sanz"},
            {F::apell2p, "Gil"},     {F::nombrep, "Pablo"},  {F::nifn, ""},
            {F::apell1, "Sanz"},     {F::apell2, "Ortega"},  {F::nombren, "Lucas"},
            {F::fecnac, "3/4/2022"}, {F::Codnin, "7"},       {F::Insc, "100"},
            {F::Mens, "1.182,5"},    {F::Fijos, "20"},       {F::Come, "60,25"}};
        // Flag and amount alternate month by month. The amounts 100 to 111 are all different, so
        // two months exchanged by mistake would be noticed.
        for (std::size_t month = 0; month < 12; ++month) {
            typed.emplace_back(MonthFlagFields()[month], QStringLiteral("s"));
            typed.emplace_back(MonthAmountFields()[month], QString::number(100 + month));
        }
        typed.emplace_back(F::Subv, QStringLiteral("15,5"));

        dialog.ANO()->selectAll();
        QTest::keyClicks(dialog.ANO(), QStringLiteral("2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (const auto& [field, text] : typed) {
            // Checked before typing, so a wrong step stops at the first field out of order instead
            // of putting text into the wrong box.
            QCOMPARE(QApplication::focusWidget(), dialog.editFor(field));
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), dialog.aceptar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(responder.requests().isEmpty());

        hacienda().refresh();
        QCOMPARE(hacienda().recordCount(), 1);
        QCOMPARE(hacienda().number(F::Ano), 2026.0);
        QCOMPARE(hacienda().text(F::apell1m), QStringLiteral("Ortega"));
        QCOMPARE(hacienda().text(F::nombrem), QStringLiteral("Vidal"));
        QCOMPARE(hacienda().text(F::nombren), QStringLiteral("Lucas"));
        // The record was opened with code 1 and nothing was selected by hand, so 7 instead of 17
        // or 71 shows that arriving with Enter lets typing replace the old value.
        QCOMPARE(hacienda().number(F::Codnin), 7.0);
        QCOMPARE(hacienda().number(F::Mens), 1182.5);
        // 100 + 1182,50 + 20 + 60,25 = 1362,75.
        QCOMPARE(hacienda().number(F::isatisfecho), 1362.75);
        QCOMPARE(hacienda().text(F::Dic1), QStringLiteral("S"));
        QCOMPARE(hacienda().number(F::Dic), 111.0);
        // The twelve amounts from 100 to 111 add up to 1200 + 66.
        QCOMPARE(hacienda().number(F::total), 1266.0);
        QCOMPARE(hacienda().number(F::Subv), 15.5);
    }

    // Backwards from the mother's identifier the year comes first, whose exit rule leads on to
    // the identifier again; the buttons are reached forwards, after the subsidies.
    void tabOrderClosesOnTheYear() {
        appendRecord(1);
        RecordEditor dialog;
        showActive(dialog);
        // Starts in the subsidies, the last field before the buttons, and follows Tab round to the
        // year and the identifier.
        clickInto(dialog.editFor(FieldId::Subv));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.aceptar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.cancelar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.ANO());
        QTest::keyClick(dialog.ANO(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.vnifm());
        QTest::keyClick(dialog.vnifm(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.ANO());
        clickInto(dialog.editFor(FieldId::Ene1));
        // Up from the first month flag goes back to the last yearly amount, the reverse of the
        // step that Enter takes between them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(FieldId::Come));
    }

    void computedBoxesTakeNoFocus_data() {
        QTest::addColumn<FieldId>("field");
        QTest::newRow("the child's one-piece name") << FieldId::Nombre;
        QTest::newRow("the months' total") << FieldId::total;
        QTest::newRow("the yearly sum") << FieldId::isatisfecho;
    }
    void computedBoxesTakeNoFocus() {
        QFETCH(FieldId, field);
        appendRecord(1);
        RecordEditor dialog;
        showActive(dialog);
        QWidget* box = dialog.editFor(field);
        // Not clickInto(), which demands the focus for the clicked box; here it must stay in the
        // year, where the dialog opened.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCOMPARE(QApplication::focusWidget(), dialog.ANO());
    }

    // The exit rule of the year must not catch the mouse: if it sent the focus to the identifier,
    // the click on the button could be lost.
    void clickingAcceptFromTheYearPressesIt() {
        appendRecord(4);
        RecordEditor dialog;
        showActive(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog.ANO());
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(hacienda().recordCount(), 1);
    }

    // The columns follow one amount through its stages: the keys pressed, the text left in the box
    // while typing, the text after leaving it and the number stored.
    void amountsRefuseLettersAndShowTheDisplayFormat_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::newRow("letters dropped") << "1a2b,5x"
                                         << "12,5"
                                         << "12,50" << 12.5;
        QTest::newRow("grouping shown") << "1234,5"
                                        << "1234,5"
                                        << "1.234,50" << 1234.5;
        // The letter e is let through because it can belong to an exponent: 1e3 is stored as 1000.
        QTest::newRow("exponent kept") << "1e3"
                                       << "1e3"
                                       << "1.000,00" << 1000.0;
        // The point groups thousands here, so 1.000 is one thousand and not one with three
        // decimals.
        QTest::newRow("Spanish thousands") << "1.000"
                                           << "1.000"
                                           << "1.000,00" << 1000.0;
        QTest::newRow("display format typed back") << "1.500,00"
                                                   << "1.500,00"
                                                   << "1.500,00" << 1500.0;
        QTest::newRow("1.234") << "1.234"
                               << "1.234"
                               << "1.234,00" << 1234.0;
        QTest::newRow("10.000") << "10.000"
                                << "10.000"
                                << "10.000,00" << 10000.0;
    }
    void amountsRefuseLettersAndShowTheDisplayFormat() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* amount = dialog.editFor(FieldId::Subv);
        typeInto(amount, typed);
        QCOMPARE(amount->text(), kept);
        QTest::keyClick(amount, Qt::Key_Tab);
        QVERIFY(responder.requests().isEmpty());
        QCOMPARE(amount->text(), shown);
        QCOMPARE(hacienda().number(FieldId::Subv), stored);
        // Back in the edit it is edited without grouping.
        clickInto(amount);
        // Entering the box again drops the grouping but keeps two decimals: 1234.5, shown as
        // 1.234,50, is edited as 1234,50.
        QCOMPARE(amount->text(), QLocale().toString(stored, 'f', 2).remove(u'.'));
    }

    void textsStopAtTheFieldSize_data() {
        QTest::addColumn<FieldId>("field");
        QTest::addColumn<int>("size");
        // The sizes are those of the dataset's fields, and the boxes must stop at the same length
        // so that nothing is cut when the value is written.
        QTest::newRow("surname") << FieldId::apell1m << 25;
        QTest::newRow("identifier") << FieldId::nifn << 12;
        QTest::newRow("month flag") << FieldId::Mar1 << 1;
    }
    void textsStopAtTheFieldSize() {
        QFETCH(FieldId, field);
        QFETCH(int, size);
        appendRecord(1);
        // A run of the letter b may be refused as an identifier on leaving the box. The responder
        // takes such a message, and this test does not look at it.
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        typeInto(dialog.editFor(field), QString(30, u'b'));
        // Checked in the box first and after the Tab in the dataset, so that neither side cuts the
        // text on its own.
        QCOMPARE(dialog.editFor(field)->text().size(), size);
        QTest::keyClick(dialog.editFor(field), Qt::Key_Tab);
        QCOMPARE(hacienda().text(field).size(), size);
    }

    // Each row pairs a text that cannot be read with a similar one that can, so the refusal is
    // tied to the exact fault in the typing.
    void unconvertibleValueIsRefusedOnLeaving_data() {
        QTest::addColumn<FieldId>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("corrected");
        // 2020 is a leap year, so 29 February is the last day that month accepts.
        QTest::newRow("impossible date") << FieldId::fecnac << "31/02/2020"
                                         << "29/02/2020";
        QTest::newRow("incomplete date") << FieldId::fecnac << "1/2"
                                         << "1/2/2022";
        QTest::newRow("malformed amount") << FieldId::Ene << "1,2,3"
                                          << "1,23";
        QTest::newRow("sign at the end") << FieldId::Insc << "5-"
                                         << "-5";
        // The point is read only as a thousands separator and needs three digits after it. 7.25 is
        // refused rather than guessed to be 725 or 7,25.
        QTest::newRow("point as decimal mark") << FieldId::Subv << "7.25"
                                               << "7,25";
        QTest::newRow("misplaced grouping") << FieldId::Dic << "1.00"
                                            << "1,00";
        // Amounts take at most two decimals; a third is refused and not rounded away silently.
        QTest::newRow("three decimals") << FieldId::Mens << "12,345"
                                        << "12,35";
    }
    void unconvertibleValueIsRefusedOnLeaving() {
        QFETCH(FieldId, field);
        QFETCH(QString, typed);
        QFETCH(QString, corrected);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(field);
        typeInto(edit, typed);

        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(responder.requests().size(), 1);
        QVERIFY2(responder.texts().constFirst().contains(typed),
                 qPrintable(responder.texts().constFirst()));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        // Nothing half-read is written: the field stays null until the text can be converted.
        QVERIFY(hacienda().isNull(field));

        // OK refuses it as well, and keeps the dialog open.
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);

        clickInto(edit);
        // The refused text is still in the box, so it is selected for the correction to replace
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, corrected);
        QTest::keyClick(edit, Qt::Key_Tab);
        // With a readable value the focus is let go again, so a refusal leaves no lasting lock on
        // the box.
        QVERIFY(QApplication::focusWidget() != edit);
        QVERIFY(!hacienda().isNull(field));
    }

    // Messages name the fields as the window shows them, never the table's field names.
    void refusalsNameTheCaptionAndKeepTheFocus_data() {
        QTest::addColumn<FieldId>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("month amount") << FieldId::Dic << "1.2345"
                                      << "«Diciembre (importe)»";
        QTest::newRow("too large") << FieldId::Mens << "1e17"
                                   << "«Asistencia horario general (Mensualidad)»";
        QTest::newRow("birth date") << FieldId::fecnac << "40/40/2020"
                                    << "«Fecha de nacimiento»";
        QTest::newRow("fractional code") << FieldId::Codnin << "1,5"
                                         << "«Código»";
        QTest::newRow("huge code") << FieldId::Codnin << "1e300"
                                   << "«Código»";
        // This is 2 to the power of 31, one more than the largest signed 32-bit integer.
        QTest::newRow("code the register cannot hold") << FieldId::Codnin << "2147483648"
                                                       << "«Código»";
        QTest::newRow("amount the register cannot hold") << FieldId::Dic << "1000000000000"
                                                         << "«Diciembre (importe)»";
        QTest::newRow("two-digit year") << FieldId::Ano << "24"
                                        << "«Ejercicio»";
        // The semicolon separates the fields of the presentation file, so it is refused on entry,
        // in names and in month flags alike.
        QTest::newRow("semicolon in a surname") << FieldId::apell1 << "PEREZ;GIL"
                                                << "«1º apellido del alumno/a»";
        QTest::newRow("semicolon as month flag") << FieldId::Dic1 << ";"
                                                 << "«Diciembre (S/N)»";
    }
    void refusalsNameTheCaptionAndKeepTheFocus() {
        QFETCH(FieldId, field);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        appendRecord(1);
        // Some of these fields are empty while the code and the year already hold a value.
        // Comparing with the text from before covers both.
        const QString before = hacienda().text(field);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(field);
        clickInto(edit);
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);

        QCOMPARE(responder.requests().size(), 1);
        const QString message = responder.texts().constFirst();
        QVERIFY2(message.contains(caption), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("«%1»").arg(typed)), qPrintable(message));
        // The guillemets belong to the search: without them a short field name could match inside
        // a longer caption.
        QVERIFY2(!message.contains(QStringLiteral("«%1»").arg(FieldName(field))),
                 qPrintable(message));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), typed);
        QCOMPARE(hacienda().text(field), before);
    }

    // Keys cannot bring these characters into the box, but the clipboard can.
    void pastedControlCharactersAreRefused_data() {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("line break") << QStringLiteral("PEREZ\nGARCIA");
        QTest::newRow("tab") << QStringLiteral("PEREZ\tGARCIA");
        QTest::newRow("control character") << QStringLiteral("PEREZ\u0001");
    }
    void pastedControlCharactersAreRefused() {
        QFETCH(QString, pasted);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(FieldId::nombrem);
        clickInto(edit);
        // insert() puts the text in at the cursor, standing in for a paste.
        edit->insert(pasted);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(responder.requests().size(), 1);
        const QString message = responder.texts().constFirst();
        QVERIFY2(message.contains(QStringLiteral("«Nombre de la madre»")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("carácter de control")), qPrintable(message));
        QCOMPARE(QApplication::focusWidget(), edit);
        // The whole text is refused; no part of it, such as the piece before the line break, is
        // stored.
        QVERIFY(hacienda().isNull(FieldId::nombrem));
    }

    // Characters are counted as the user sees them: a decomposed accent is composed, shown and
    // stored as one character, so a full-length name with one still fits.
    void decomposedAccentsAreComposed() {
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(FieldId::nombren);
        clickInto(edit);
        const QString name = QStringLiteral("MARI") + QStringLiteral("A").repeated(17) +
                             QStringLiteral("JOSE\u0301");  // 25 characters, 26 code units
        edit->insert(name);
        // Composed as soon as it is inserted, before the box is left: E and the combining accent
        // become one É, which brings the 26 code units down to the field's 25.
        QCOMPARE(edit->text(), name.normalized(QString::NormalizationForm_C));
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY2(responder.requests().isEmpty(), qPrintable(responder.texts().join(u'\n')));
        QCOMPARE(
            hacienda().text(FieldId::nombren),
            QStringLiteral("MARI") + QStringLiteral("A").repeated(17) + QStringLiteral("JOSÉ"));
    }

    // An emoji takes two UTF-16 code units, so 25 of them are 50 units long. A limit counted in
    // code units would stop after twelve; here the 26th is the first one refused.
    void emojiCountOneCharacterEach() {
        appendRecord(1);
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* edit = dialog.editFor(FieldId::apell2);
        clickInto(edit);
        const QString emoji = QStringLiteral("\U0001F600");
        edit->insert(emoji.repeated(25));
        QCOMPARE(edit->text(), emoji.repeated(25));
        edit->insert(emoji);
        QCOMPARE(edit->text(), emoji.repeated(25));
    }

    // The months and the subsidies are out of the forward Tab order; their titles' access keys
    // lead into them, writing what the control being left holds, as leaving it does.
    void accessKeysLeadIntoTheMonthsAndTheSubsidies_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::addColumn<FieldId>("landing");
        // The titles are compared with their spaces and with the ampersand, which marks the letter
        // that works together with Alt.
        QTest::newRow("months") << "gmeses"
                                << " &Meses completos " << int(Qt::Key_M) << FieldId::Ene1;
        QTest::newRow("subsidies") << "GroupBox1"
                                   << " &Subvenciones (Autonomicas, municipales, etc.) "
                                   << int(Qt::Key_S) << FieldId::Subv;
    }
    // Uses the same access key from three places: a good year, an unreadable amount and a wrong
    // identifier. Only the first lets the focus go.
    void accessKeysLeadIntoTheMonthsAndTheSubsidies() {
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(int, key);
        QFETCH(FieldId, landing);
        appendRecord(1);
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        auto* group = dialog.findChild<QGroupBox*>(objectName);
        QVERIFY(group);
        QCOMPARE(group->title(), title);

        dialog.ANO()->selectAll();
        QTest::keyClicks(dialog.ANO(), QStringLiteral("2023"));
        QTest::keyClick(dialog.ANO(), Qt::Key(key), Qt::AltModifier);
        // The key leads straight to the group, so the exit rule of the year does not redirect it,
        // yet the year has been written.
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(landing));
        QCOMPARE(hacienda().number(FieldId::Ano), 2023.0);

        // From an amount that cannot be read the key is refused like any other way out.
        typeInto(dialog.editFor(FieldId::Mens), QStringLiteral("1.00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(responder.requests().size(), 1);
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(FieldId::Mens));
        // Must be put right first; otherwise the amount would hold the focus and the identifier
        // could not be clicked.
        dialog.editFor(FieldId::Mens)->selectAll();
        QTest::keyClicks(dialog.editFor(FieldId::Mens), QStringLiteral("1,00"));

        // From an identifier the check runs as on leaving it.
        typeInto(dialog.vnifm(), QStringLiteral("12345678A"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        // The amount's refusal was recorded earlier, so only the last message belongs to this
        // step.
        QCOMPARE(responder.texts().constLast(), kInvalidId);
        QCOMPARE(QApplication::focusWidget(), dialog.vnifm());
    }

    void birthDateCanBeEmptied() {
        storeRecord(5);
        hacienda().edit();
        // Set before the editor is built, so the box opens with a date that can then be removed.
        hacienda().setText(FieldId::fecnac, QStringLiteral("01/06/2021"));
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        BoundEdit* date = dialog.editFor(FieldId::fecnac);
        QCOMPARE(date->text(), QStringLiteral("01/06/2021"));
        clickInto(date);
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(responder.requests().isEmpty());
        // An empty date is a valid value: it is stored as null, without the message that an
        // unreadable date raises.
        QVERIFY(hacienda().isNull(FieldId::fecnac));
        QCOMPARE(date->text(), QString());
    }

    // The stored record has no other change, so the unreadable text alone must count as one. The
    // single recorded message also shows that Escape does not complain about the date first.
    void cancellingWithUnconvertibleTypingStillAsks() {
        storeRecord(2);
        hacienda().edit();
        ScopedMessageResponder responder(MessageButton::No);
        RecordEditor dialog;
        showActive(dialog);
        typeInto(dialog.editFor(FieldId::fecnac), QStringLiteral("40/40/2020"));
        QTest::keyClick(dialog.editFor(FieldId::fecnac), Qt::Key_Escape);
        QCOMPARE(responder.texts(), QStringList{kCancelQuestion});
        QCOMPARE(responder.requests().constFirst().defaultButton, MessageButton::No);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.editFor(FieldId::fecnac)->text(), QStringLiteral("40/40/2020"));
    }

    // The code must be unique, which comes to light only when the record is posted. The refusal
    // must lose nothing: the record stays in insert state and the typed name is kept.
    void failedPostKeepsTheDialogOpen() {
        storeRecord(1);
        appendRecord(1);  // a second record with the same code
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        typeInto(dialog.editFor(FieldId::nombren), QStringLiteral("ANA"));

        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(responder.requests().size(), 1);
        // Named as the window shows it, with the focus where it can be corrected.
        QCOMPARE(responder.texts().constFirst(),
                 QStringLiteral("Ya existe otro registro con el «Código» 1: escriba otro código."));
        QCOMPARE(hacienda().state(), DatasetState::Insert);
        QCOMPARE(hacienda().text(FieldId::nombren), QStringLiteral("ANA"));
        QCOMPARE(QApplication::focusWidget(), dialog.editFor(FieldId::Codnin));

        clickInto(dialog.editFor(FieldId::Codnin));
        // The box still holds the refused 1, so it is selected before typing; 2 is free, and the
        // same dialog can then be accepted.
        dialog.editFor(FieldId::Codnin)->selectAll();
        QTest::keyClicks(dialog.editFor(FieldId::Codnin), QStringLiteral("2"));
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // The record stored at the start and the new one; the failed attempt left none behind.
        QCOMPARE(hacienda().recordCount(), 2);
    }

    void editedRecordMayKeepItsCodeButNotTakeAnother_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("stored");
        // An empty text means that the code is not touched.
        QTest::newRow("own code") << QString() << true;
        QTest::newRow("another record's code") << "3" << false;
        QTest::newRow("a free code") << "4" << true;
    }
    // Record numbers are zero-based, so moveTo(1) edits the record with code 2. Saving it must not
    // report that code as taken by the record itself, while 3 belongs to the next one.
    void editedRecordMayKeepItsCodeButNotTakeAnother() {
        QFETCH(QString, code);
        QFETCH(bool, stored);
        storeRecord(1);
        storeRecord(2);
        storeRecord(3);
        hacienda().moveTo(1);
        hacienda().edit();
        ScopedMessageResponder responder;
        RecordEditor dialog;
        showActive(dialog);
        typeInto(dialog.editFor(FieldId::nombren), QStringLiteral("LUIS"));
        if (!code.isEmpty()) {
            clickInto(dialog.editFor(FieldId::Codnin));
            dialog.editFor(FieldId::Codnin)->selectAll();
            QTest::keyClicks(dialog.editFor(FieldId::Codnin), code);
        }
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        QCOMPARE(dialog.isVisible(), !stored);
        QCOMPARE(responder.requests().size(), stored ? 0 : 1);
        // After a refusal the dataset is still in edit state, so the user can go on correcting.
        QCOMPARE(hacienda().state(), stored ? DatasetState::Browse : DatasetState::Edit);
        if (!stored) {
            // Ends the pending edit, which the refused dialog left open, before the module is
            // taken down.
            hacienda().cancel();
        }
    }

    void opensModallyThroughShowDataDialog() {
        appendRecord(9);
        // Yes, because nothing else would end the dialog: with No it would stay open and
        // ShowDataDialog() would not return.
        ScopedMessageResponder responder(MessageButton::Yes);
        bool focusInYear = false;
        // Queued before the blocking call and run from the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<RecordEditor*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Asks the dialog for its focus widget and not the application, since that also works
            // when the window has not become active yet.
            focusInYear = dialog->focusWidget() == dialog->ANO();
            dialog->cancelar()->click();
        });
        QCOMPARE(ShowDataDialog<RecordEditor>(), int(QDialog::Rejected));
        QVERIFY(focusInYear);
        // Nothing was typed, but a newly appended record counts as changed, unlike a stored one
        // that is merely opened for editing.
        QCOMPARE(responder.texts(), QStringList{kCancelQuestion});
        QCOMPARE(hacienda().recordCount(), 0);
    }
};

QTEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
