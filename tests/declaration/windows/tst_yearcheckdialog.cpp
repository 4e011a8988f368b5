// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/presentationdialog.h"
#include "declaration/windows/recordeditor.h"
#include "declaration/windows/yearcheckdialog.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testserver.h"
#include "widgets/base/messages.h"
#include "widgets/browser/taskpanegroup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace tarsell;

namespace {

// Runs `step` on the next modal window once it shows, and closes it with `result`. The wait
// ends with `context`, so a test that fails never leaves it to the next one.
void onNextModal(QObject* context, std::function<void(QWidget*)> step, int result,
                 int attempts = 300) {
    // Looks every 10 ms, so 300 attempts wait about three seconds. With `context` as the receiver,
    // Qt drops the pending call when that object is destroyed. The lambda is mutable so that it
    // can move `step` on to the next attempt.
    QTimer::singleShot(10, context, [context, step = std::move(step), result, attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        // The cast gives null both when there is no modal window and when it is not a dialog. A
        // dialog can be modal just before it is shown, hence the visibility test.
        if (dialog != nullptr && dialog->isVisible()) {
            step(modal);
            // The step may have closed the dialog itself, as the Enter key does in
            // correctionQuestionDefaultsToNo(); a second result must not follow then.
            if (dialog->isVisible()) {
                dialog->done(result);
            }
        } else if (attempts > 0) {
            // When the attempts run out the wait ends silently, so callers check the values that
            // their step should have set.
            onNextModal(context, std::move(step), result, attempts - 1);
        }
    });
}

// The store a data row runs on. Postgres rows are skipped when there is no test server.
enum class Backend { Sqlite, Postgres };

// The data module the window works on, on each backend; answers false when there is none.
bool openRegister(Backend backend, std::unique_ptr<DataModule>& module) {
    if (backend == Backend::Sqlite) {
        return true;  // what init() opened
    }
    if (!tarsell::test::HaveTestServer()) {
        return false;
    }
    // The old module is destroyed before the new one is built. A plain assignment would keep both
    // alive for a moment, as make_unique runs first.
    module.reset();
    tarsell::test::EmptyTestDatabase();
    module = std::make_unique<DataModule>(
        SqlDeclarationStore::openPostgres(tarsell::test::TestDatabase()));
    return true;
}

// A second seat on the same register: its own connection.
std::unique_ptr<SqlDeclarationStore> otherSeat(Backend backend) {
    // Both branches open the database that the window's module already uses, so a change made here
    // reaches the store without passing through the window's dataset.
    return backend == Backend::Postgres
               ? SqlDeclarationStore::openPostgres(tarsell::test::TestDatabase())
               : SqlDeclarationStore::openSqlite(Folders().data);
}

// "1 ANA" for each record as the shared dataset (and so the grid) shows them.
QStringList datasetOrder(DeclarationDataset& data) {
    // Walks the shared cursor and leaves it past the last record, so a test that reads fields
    // afterwards has to position it again.
    QStringList lines;
    for (data.first(); !data.eof(); data.next()) {
        // A record without a code gives "- LUIS", which tells it apart from any number.
        lines << (data.isNull(FieldId::Codnin) ? QStringLiteral("-") : data.text(FieldId::Codnin)) +
                     u' ' + data.text(FieldId::nombren);
    }
    return lines;
}

// The displayed texts of one column from top to bottom, so a comparison checks the contents and
// the order of the list together.
QStringList column(const YearCheckDialog& window, int column) {
    QStringList cells;
    const ProblemListModel& model = window.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        cells << model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
    return cells;
}

}  // namespace

// Tests of the window that checks a year's records. A test fills the register through add(), opens
// YearCheckDialog on a year and compares its rows, its summary and what reached the store. Windows
// that block their caller are driven by onNextModal(), armed before the call that opens them;
// message questions are mostly answered by a ScopedMessageResponder. The folders are global state,
// replaced in init() and put back in cleanup().
class TestYearCheckDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Kept once before the first test, because init() replaces the folders of the whole process.
    void initTestCase() { savedFolders_ = Folders(); }
    void cleanupTestCase() { tarsell::test::DropTestDatabase(); }

    // Each test and each data row gets an empty application folder and a new SQLite register in
    // it.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("modelos")));
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("tmp_nidora/ini/copia")));
        AppFolders folders = AppFolders::forApplication(dir_->path());
        folders.temporary = dir_->filePath(QStringLiteral("tmp_nidora"));
        // Has to come before the store is opened, since Folders().data already depends on it in
        // the next line.
        SetFolders(folders);
        module_ = std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(Folders().data));
    }

    void cleanup() {
        // The module holds the database open, so it goes before the folder with the database file
        // is deleted.
        module_.reset();
        dir_.reset();
        SetFolders(savedFolders_);
    }

    void listsByRecordOrByKind() {
        // Record 1 brings two problems: a badly written identifier and a January marked without an
        // amount. Record 2 brings one, its year. Record 3 has none, so the list has three rows
        // with codes 1, 1 and 2.
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678-z"), 2024, /*january=*/false);
        add(2, QStringLiteral("LUIS"), QStringLiteral("12345678Z"), 2023);
        add(3, QStringLiteral("EVA"), QStringLiteral("12345678Z"), 2024);
        YearCheckDialog window(2024);
        QCOMPARE(window.yearEdit()->text(), QStringLiteral("2024"));
        QCOMPARE(column(window, ProblemListModel::Code), (QStringList{"1", "1", "2"}));
        QCOMPARE(column(window, ProblemListModel::Level), (QStringList{"Error", "Aviso", "Error"}));
        QCOMPARE(column(window, ProblemListModel::Child),
                 (QStringList{"ANA GARCIA", "ANA GARCIA", "LUIS GARCIA"}));
        QCOMPARE(column(window, ProblemListModel::Normalised), (QStringList{"12345678Z", "", ""}));
        QCOMPARE(window.summaryLabel()->text(),
                 QStringLiteral("Ejercicio 2024: 3 registros comprobados; 2 errores y 1 aviso."));

        // Index 1 orders by kind and index 0 by record. By kind, the year problem of record 2
        // moves from last place to first.
        window.orderBox()->setCurrentIndex(1);
        QCOMPARE(column(window, ProblemListModel::Kind),
                 (QStringList{"Otro ejercicio", "NIF mal escrito", "Mes sin importe"}));
        QCOMPARE(column(window, ProblemListModel::FieldCaption),
                 (QStringList{"Ejercicio", "NIF de la madre", "Enero (importe)"}));
        window.orderBox()->setCurrentIndex(0);
        QCOMPARE(column(window, ProblemListModel::Code), (QStringList{"1", "1", "2"}));

        // The whole message of the current row, which its column may cut.
        window.problemView()->setCurrentIndex(window.model().index(2, 0));
        QVERIFY2(window.detailLabel()->text().contains(
                     QStringLiteral("El registro es del ejercicio 2023; el fichero lo declarará "
                                    "en 2024.")),
                 qPrintable(window.detailLabel()->text()));

        // Another year typed and checked again.
        window.yearEdit()->setText(QStringLiteral("2023"));
        // For 2023 it is records 1 and 3, both of 2024, that are out of place. Record 1 is
        // expected only once although its identifier and January are unchanged: the rows are just
        // the year problems.
        QTest::mouseClick(window.checkButton(), Qt::LeftButton);
        QCOMPARE(window.result().year, 2023);
        QCOMPARE(column(window, ProblemListModel::Code), (QStringList{"1", "3"}));
    }

    void doubleClickOpensTheRecordInTheEditor_data() {
        // One column serves both ways of opening a record: 0 makes the test double-click, any
        // other value is the key to press.
        QTest::addColumn<int>("key");  // 0: a double click
        QTest::newRow("doble clic") << 0;
        QTest::newRow("Intro") << int(Qt::Key_Return);
        QTest::newRow("Intro del teclado numérico") << int(Qt::Key_Enter);
    }
    void doubleClickOpensTheRecordInTheEditor() {
        QFETCH(int, key);
        // Ends any wait still pending when this test returns, also after a failed check.
        QObject guard;
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678Z"), 2024);
        // The wrong letter: 12345678 leaves 14 when divided by 23, which stands for Z and not A.
        // It is the one problem in the list.
        add(2, QStringLiteral("LUIS"), QStringLiteral("12345678A"), 2024);
        add(3, QStringLiteral("EVA"), QStringLiteral("12345678Z"), 2024);
        DeclarationDataset& data = module_->hacienda();
        // The cursor starts on record 1, so finding code 2 in the editor proves that the window
        // moved it.
        data.moveTo(0);
        YearCheckDialog window(2024);
        window.show();
        // The view has to be on screen before its cells have positions that mouse events can aim
        // at.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.model().rowCount(), 1);

        // The editor opens on record 2 in edit state; the user corrects the NIF and accepts.
        QString editorTitle;
        double editedCode = 0;
        DatasetState editedState = DatasetState::Browse;
        // Armed before the click: the editor runs its own event loop, so the click does not return
        // until the editor has closed.
        onNextModal(
            &guard,
            [&](QWidget* modal) {
                editorTitle = modal->windowTitle();
                editedCode = data.number(FieldId::Codnin);
                editedState = data.state();
                // Written to the shared dataset in place of typing in the editor, which works on
                // the same record.
                data.setText(FieldId::Nifm, QStringLiteral("12345678Z"));
            },
            QDialog::Accepted);
        QTableView* view = window.problemView();
        // The rectangle is in viewport coordinates, which is why the mouse events below go to the
        // viewport and the key events to the view.
        const QRect cell = view->visualRect(window.model().index(0, ProblemListModel::Message));
        // Makes the row current, which the two key variants depend on.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        if (key == 0) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::keyClick(view, Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }

        QCOMPARE(editorTitle, QStringLiteral("Modelo 233. Edición"));
        QCOMPARE(editedCode, 2.0);
        QCOMPARE(editedState, DatasetState::Edit);
        // Accepting must post the record, so the dataset is back in browse state but still on
        // record 2.
        QCOMPARE(data.state(), DatasetState::Browse);
        QCOMPARE(data.number(FieldId::Codnin), 2.0);
        QCOMPARE(data.text(FieldId::Nifm), QStringLiteral("12345678Z"));
        // Checked again: the corrected problem has left the list.
        QCOMPARE(window.model().rowCount(), 0);
        QCOMPARE(window.summaryLabel()->text(),
                 QStringLiteral("Ejercicio 2024: 3 registros comprobados, sin problemas."));
    }

    // The editor's close rule, as for "Modificar": a change cancelled after "Sí" to the
    // question is discarded.
    void cancellingTheEditorKeepsTheRecord() {
        QObject guard;
        add(1, QStringLiteral("LUIS"), QStringLiteral("12345678A"), 2024);
        YearCheckDialog window(2024);
        // Answers the question that closing the editor with a change raises; Yes means that the
        // edit is given up.
        ScopedMessageResponder responder(MessageButton::Yes);
        onNextModal(
            &guard,
            [&](QWidget*) {
                module_->hacienda().setText(FieldId::Nifm, QStringLiteral("12345678Z"));
            },
            QDialog::Rejected);
        // Returns only after the editor has closed, so everything below sees the final state.
        window.openRow(0);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("¿ Cancelar edición ?")});
        QCOMPARE(module_->hacienda().state(), DatasetState::Browse);
        QCOMPARE(module_->hacienda().text(FieldId::Nifm), QStringLiteral("12345678A"));
        // The discarded correction leaves the stored identifier as it was, so its problem stays in
        // the list.
        QCOMPARE(window.model().rowCount(), 1);
    }

    void correctionAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("Sí") << true;
        QTest::newRow("No") << false;
    }
    void correctionAsksFirst() {
        QFETCH(bool, agree);
        // All three can be rewritten, but only the first two get selected; the third has to stay
        // as it is. In the second, seven digits gain a leading zero and the letter becomes a
        // capital: 1234567l turns into 01234567L.
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678-z"), 2024);
        add(2, QStringLiteral("LUIS"), QStringLiteral("1234567l"), 2024);
        add(3, QStringLiteral("EVA"), QStringLiteral("12345678 z"), 2024);
        YearCheckDialog window(2024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With nothing selected there is nothing to correct.
        QVERIFY(!window.correctButton()->isEnabled());
        window.problemView()->selectRow(0);
        // Adds row 1 to the selection, where another selectRow() would replace row 0.
        window.problemView()->selectionModel()->select(
            window.model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(window.correctButton()->isEnabled());

        ScopedMessageResponder responder(agree ? MessageButton::Yes : MessageButton::No);
        QTest::mouseClick(window.correctButton(), Qt::LeftButton);
        QCOMPARE(responder.requests().size(), 1);
        const MessageRequest& question = responder.requests().first();
        verifyIsYesNoQuestion(question);
        QCOMPARE(question.text,
                 QStringLiteral("¿Escribir estos 2 NIF en la forma de la Agencia Tributaria?\n\n"
                                "Registro 1, NIF de la madre: «12345678-z» → 12345678Z\n"
                                "Registro 2, NIF de la madre: «1234567l» → 01234567L"));

        // Reads the store and not the dataset, so it shows what was really written. With No, all
        // three values are unchanged.
        QCOMPARE(storedTaxIds(), agree ? (QStringList{"12345678Z", "01234567L", "12345678 z"})
                                       : (QStringList{"12345678-z", "1234567l", "12345678 z"}));
        // After Yes the window has checked again: the two rewritten records are gone and only
        // record 3 remains.
        QCOMPARE(column(window, ProblemListModel::Code),
                 agree ? QStringList{"3"} : (QStringList{"1", "2", "3"}));
        // The shared dataset shows the rewritten values too.
        DeclarationDataset& data = module_->hacienda();
        data.first();
        QCOMPARE(data.text(FieldId::Nifm),
                 agree ? QStringLiteral("12345678Z") : QStringLiteral("12345678-z"));
    }

    // On a real message box, Enter answers the default button: No, and nothing changes.
    void correctionQuestionDefaultsToNo() {
        QObject guard;
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678-z"), 2024);
        YearCheckDialog window(2024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.problemView()->selectRow(0);
        bool defaultIsNo = false;
        // No responder is installed in this test, so the question appears as a real message box
        // that the step can inspect.
        onNextModal(
            &guard,
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // A modal window of another type gives a null box, and the flag then stays false.
                defaultIsNo =
                    box != nullptr && box->defaultButton() == box->button(QMessageBox::No);
                // Enter closes the box with its default button, so onNextModal() finds it hidden
                // and adds no result of its own.
                QTest::keyClick(modal, Qt::Key_Return);
            },
            QDialog::Rejected);
        window.correctSelected();
        QVERIFY(defaultIsNo);
        QCOMPARE(storedTaxIds(), QStringList{"12345678-z"});
    }

    void numberingAsksFirst_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("agree");
        QTest::newRow("sqlite, Sí") << Backend::Sqlite << true;
        QTest::newRow("sqlite, No") << Backend::Sqlite << false;
        QTest::newRow("postgresql, Sí") << Backend::Postgres << true;
        QTest::newRow("postgresql, No") << Backend::Postgres << false;
    }
    // Records imported without a code are listed first, offered a number, and after "Sí" take
    // the next free codes in the order they were added; the grid then shows them last.
    void numberingAsksFirst() {
        QFETCH(Backend, backend);
        QFETCH(bool, agree);
        if (!openRegister(backend, module_)) {
            QSKIP(tarsell::test::kNoServerMessage);
        }
        // LUIS and PAU are added second and fourth, between and after the coded records. Codes 1
        // and 2 are taken, so the offer is 3 for LUIS and 4 for PAU.
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678Z"), 2024);
        add(kNoCode, QStringLiteral("LUIS"), QStringLiteral("12345678Z"), 2024);
        add(2, QStringLiteral("EVA"), QStringLiteral("12345678Z"), 2024);
        add(kNoCode, QStringLiteral("PAU"), QStringLiteral("12345678Z"), 2023);
        YearCheckDialog window(2024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // PAU fills two rows, one for the absent code and one for the year 2023. Absent codes
        // count as warnings and the year as an error, hence 1 error and 2 warnings.
        QCOMPARE(column(window, ProblemListModel::Kind),
                 (QStringList{"Sin código", "Sin código", "Otro ejercicio"}));
        QCOMPARE(column(window, ProblemListModel::Child),
                 (QStringList{"LUIS GARCIA", "PAU GARCIA", "PAU GARCIA"}));
        QCOMPARE(window.summaryLabel()->text(),
                 QStringLiteral("Ejercicio 2024: 4 registros comprobados; 1 error y 2 avisos."));
        QVERIFY(window.numberButton()->isEnabled());

        ScopedMessageResponder responder(agree ? MessageButton::Yes : MessageButton::No);
        QTest::mouseClick(window.numberButton(), Qt::LeftButton);
        QCOMPARE(responder.requests().size(), 1);
        const MessageRequest& question = responder.requests().first();
        verifyIsYesNoQuestion(question);
        QCOMPARE(question.text,
                 QStringLiteral("¿Dar código a los 2 registros que no lo tienen? Cada uno recibe "
                                "el siguiente código libre, en el orden en que se añadieron.\n\n"
                                "Registro sin código de LUIS GARCIA → 3\n"
                                "Registro sin código de PAU GARCIA → 4"));

        DeclarationDataset& data = module_->hacienda();
        // Records without a code sort before code 1. Once numbered they follow code 2, so the
        // order changes only after Yes.
        QCOMPARE(datasetOrder(data), agree ? (QStringList{"1 ANA", "2 EVA", "3 LUIS", "4 PAU"})
                                           : (QStringList{"- LUIS", "- PAU", "1 ANA", "2 EVA"}));
        // Numbering solves the two warnings. What is left is PAU's year problem, which now carries
        // the new code 4.
        QCOMPARE(column(window, ProblemListModel::Code),
                 agree ? QStringList{"4"} : (QStringList{"", "", ""}));
        // Nobody is left to number after Yes, while after No the offer stays open.
        QCOMPARE(window.numberButton()->isEnabled(), !agree);
        if (agree) {
            QCOMPARE(window.summaryLabel()->text(),
                     QStringLiteral("Ejercicio 2024: 4 registros comprobados; 1 error. "
                                    "Numerados 2 registros (códigos 3 a 4)."));
        }
    }

    void numberingSaysWhatAnotherSeatChanged_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::Sqlite;
        QTest::newRow("postgresql") << Backend::Postgres;
    }
    void numberingSaysWhatAnotherSeatChanged() {
        QFETCH(Backend, backend);
        // init() has already opened a SQLite register; for PostgreSQL this replaces it with one on
        // the emptied test database.
        if (!openRegister(backend, module_)) {
            QSKIP(tarsell::test::kNoServerMessage);
        }
        add(kNoCode, QStringLiteral("LUIS"), QStringLiteral("12345678Z"), 2024);
        add(kNoCode, QStringLiteral("EVA"), QStringLiteral("12345678Z"), 2024);
        YearCheckDialog window(2024);
        QCOMPARE(window.model().rowCount(), 2);

        // Another seat corrects LUIS's surname after the check.
        auto seat = otherSeat(backend);
        std::vector<DeclarationRecord> records;
        // Fetched in the stored order, where LUIS comes first because he was added first and
        // neither record has a code.
        seat->fetch(seat->loadOrder(), records);
        records[0].setText(FieldId::apell1, QStringLiteral("GARCÍA"));
        // Saved through the second connection after the window made its check, so the window's
        // picture of LUIS is out of date when the numbering starts.
        seat->update(records[0]);

        ScopedMessageResponder responder(MessageButton::Yes);
        window.numberUncoded();
        // The first request is the question, answered Yes; the last is the notice about the record
        // that was left out.
        QCOMPARE(responder.requests().size(), 2);
        const MessageRequest& notice = responder.requests().last();
        QCOMPARE(notice.caption, QStringLiteral("Atención"));
        QCOMPARE(notice.icon, MessageIcon::Warning);
        // The notice names LUIS by the surname read at the check, GARCIA, while the refreshed list
        // below shows GARCÍA.
        QCOMPARE(notice.text,
                 QStringLiteral("Un registro se ha quedado sin código:\n\n"
                                "Registro sin código de LUIS GARCIA: otro puesto lo ha cambiado "
                                "desde la comprobación.\n\n"
                                "La lista ya muestra los datos actuales: revíselos y vuelva a "
                                "numerar."));
        // The skipped record uses up no number: EVA gets 1, the first free code, and LUIS still
        // has none.
        QCOMPARE(datasetOrder(module_->hacienda()), (QStringList{"- LUIS", "1 EVA"}));
        QCOMPARE(column(window, ProblemListModel::Child), QStringList{"LUIS GARCÍA"});
        QVERIFY(window.numberButton()->isEnabled());
    }

    // The correction question and the detail name a record without a code by its child.
    void questionsNameARecordWithoutCode() {
        add(kNoCode, QStringLiteral("LUIS"), QStringLiteral("12345678-z"), 2024);
        YearCheckDialog window(2024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(column(window, ProblemListModel::Kind),
                 (QStringList{"Sin código", "NIF mal escrito"}));
        // Row 0 is the absent code and row 1 the identifier, the one of the two that has a correct
        // form to write.
        window.problemView()->selectRow(1);
        QVERIFY2(window.detailLabel()->text().startsWith(
                     QStringLiteral("<b>Error en el registro sin código de LUIS GARCIA, NIF de "
                                    "la madre:</b>")),
                 qPrintable(window.detailLabel()->text()));

        // Answering No is enough here, as only the wording of the question is compared.
        ScopedMessageResponder responder(MessageButton::No);
        window.correctSelected();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("¿Escribir este NIF en la forma de la Agencia "
                                            "Tributaria?\n\nRegistro sin código de LUIS GARCIA, "
                                            "NIF de la madre: «12345678-z» → 12345678Z")});
    }

    void listExportsAndPrints() {
        // The last argument leaves January without an amount, which adds a second problem to the
        // badly written identifier.
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678-z"), 2024, false);
        YearCheckDialog window(2024);
        const QString path = dir_->filePath(QStringLiteral("comprobacion.csv"));
        QVERIFY(window.exportTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4);  // header, two problems, the empty end
        // Lines end in a carriage return and a line feed. Splitting at the line feed leaves the
        // carriage return at the end of each line.
        QCOMPARE(lines[0], QByteArray("Nivel,Tipo,Código,Alumno,Campo,Problema,Qué hacer,"
                                      "Forma correcta\r"));
        QVERIFY2(lines[1].startsWith("Error,NIF mal escrito,1,ANA GARCIA,NIF de la madre,"),
                 lines[1].constData());
        QVERIFY2(lines[1].endsWith(",12345678Z\r"), lines[1].constData());

        const std::unique_ptr<QTextDocument> document = window.reportDocument();
        const QString text = document->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Comprobación de datos del ejercicio 2024")));
        QVERIFY(text.contains(QStringLiteral("Enero está marcado como mes completo")));
        QPrinter printer(QPrinter::HighResolution);
        // Writing to a PDF file lets the print run without a printer. The size check only tells
        // that a document with content came out.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_->filePath(QStringLiteral("comprobacion.pdf")));
        document->print(&printer);
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);
    }

    void browserOffersTheCheckAfterGenerating() {
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678Z"), 2022);
        QMdiArea frame;
        frame.resize(1200, 900);
        frame.show();
        // The browser opens inside the host, so the host is set before ShowBrowser(). The frame is
        // local, and the pointer is withdrawn at the end of the test.
        SetBrowserHost(&frame);
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        QList<QPushButton*> items = browser->mopciones()->findChildren<QPushButton*>();
        // findChildren() follows the object tree, not the screen. Sorting by height gives the
        // items as the user sees them, from top to bottom.
        std::sort(items.begin(), items.end(),
                  [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
        QStringList captions;
        for (QPushButton* item : items) {
            captions << item->text();
        }
        const qsizetype generate = captions.indexOf(QStringLiteral("Generar fichero formato 233"));
        // indexOf() answers -1 for an absent caption. Without this check, the next line would then
        // look at the first item.
        QVERIFY2(generate >= 0, qPrintable(captions.join(u'|')));
        QCOMPARE(captions.value(generate + 1), QStringLiteral("Comprobar datos"));

        // With one record, its year is proposed.
        QCOMPARE(yearTheCheckOpensOn(
                     [&] { QTest::mouseClick(items.value(generate + 1), Qt::LeftButton); }),
                 QStringLiteral("2022"));
        SetBrowserHost(nullptr);
    }

    void browserCheckOpensOnTheYearMostRecordsCarry_data() {
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<int>("proposed");
        // An empty register has no year to propose, so the expected value is taken from the clock.
        QTest::newRow("tabla vacía: este año") << QList<int>{} << QDate::currentDate().year();
        QTest::newRow("la mayoría, no el primero")
            << QList<int>{2027, 2025, 2025, 2026, 2025} << 2025;
        // Both years appear twice, and the later one wins.
        QTest::newRow("empate: el más reciente") << QList<int>{2024, 2025, 2025, 2024} << 2025;
        // Year 0 is the most frequent value here with three records, yet the single 2023 is
        // proposed.
        QTest::newRow("registros sin año no cuentan") << QList<int>{0, 0, 0, 2023} << 2023;
    }

    void browserCheckOpensOnTheYearMostRecordsCarry() {
        QFETCH(QList<int>, years);
        QFETCH(int, proposed);
        for (int i = 0; i < years.size(); ++i) {
            add(i + 1, QStringLiteral("NIÑO%1").arg(i), QStringLiteral("12345678Z"), years[i]);
        }
        QMdiArea frame;
        frame.resize(1200, 900);
        frame.show();
        SetBrowserHost(&frame);
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        // Puts the cursor on the first record. A window that took the year of the current record
        // would open on 2027 in the majority row, not on 2025.
        module_->hacienda().first();
        QCOMPARE(yearTheCheckOpensOn([browser] { browser->openYearCheck(); }),
                 QString::number(proposed));
        SetBrowserHost(nullptr);
    }

    void presentationDialogChecksAndCountsAfterGenerating() {
        QObject guard;
        // One record with two problems: the badly written identifier is the error and January
        // without an amount the warning.
        add(1, QStringLiteral("ANA"), QStringLiteral("12345678-z"), 2024, false);
        PresentationDialog dialog;
        dialog.ano()->setText(QStringLiteral("2024"));
        dialog.fichero()->setText(QStringLiteral("T.CSV"));
        QVERIFY(dialog.checkButton() != nullptr);
        QCOMPARE(dialog.checkButton()->text(), QStringLiteral("Com&probar datos"));
        QVERIFY(dialog.checkButton()->x() > dialog.bgenerar()->geometry().right());

        ScopedMessageResponder responder;
        dialog.bgenerarClick();
        // Problems in the data do not stop the generation or raise a message; they are only
        // counted in the label.
        QVERIFY(responder.requests().isEmpty());
        QCOMPARE(dialog.resultLabel()->text(),
                 QStringLiteral("Generado %1 con 1 línea.")
                     .arg(QDir::toNativeSeparators(Folders().models + QStringLiteral("T.CSV"))));
        QCOMPARE(dialog.checkLabel()->text(),
                 QStringLiteral("La comprobación encuentra 1 error y 1 aviso."));
        // A child of a hidden window never counts as visible, so the dialog is shown before the
        // label is tested.
        dialog.show();
        QVERIFY(dialog.checkLabel()->isVisible());

        // Corrected in the register, the next generation says nothing more.
        module_->hacienda().first();
        module_->hacienda().edit();
        module_->hacienda().setText(FieldId::Nifm, QStringLiteral("12345678Z"));
        module_->hacienda().setNumber(FieldId::Ene, 250);
        module_->hacienda().post();
        dialog.bgenerarClick();
        QCOMPARE(dialog.checkLabel()->text(), QString());

        QString year;
        // Starts at -1, so a window that never opened cannot pass for one with an empty list.
        int rows = -1;
        onNextModal(
            &guard,
            [&](QWidget* modal) {
                if (auto* window = qobject_cast<YearCheckDialog*>(modal)) {
                    year = window->yearEdit()->text();
                    rows = window->model().rowCount();
                }
            },
            QDialog::Rejected);
        // Blocks until the step above has read the check window and closed it. The year comes from
        // the dialog's own field.
        QTest::mouseClick(dialog.checkButton(), Qt::LeftButton);
        QCOMPARE(year, QStringLiteral("2024"));
        QCOMPARE(rows, 0);
    }

private:
    // A question of the year check: "Atención", Sí and No, No by default.
    static void verifyIsYesNoQuestion(const MessageRequest& question) {
        // A failed QCOMPARE leaves only this helper, so the calling test continues with the
        // failure recorded.
        QCOMPARE(question.caption, QStringLiteral("Atención"));
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(question.defaultButton, MessageButton::No);
    }

    // The year the check window shows when `open` opens it (closed at once).
    static QString yearTheCheckOpensOn(const std::function<void()>& open) {
        QObject guard;
        QString year;
        // Armed before open(), which returns only when the window has closed. If no check window
        // appears, the year stays empty and the caller's comparison fails.
        onNextModal(
            &guard,
            [&year](QWidget* modal) {
                if (auto* window = qobject_cast<YearCheckDialog*>(modal)) {
                    year = window->yearEdit()->text();
                }
            },
            QDialog::Rejected);
        open();
        return year;
    }

    // NaN cannot collide with a real code, but it is not equal to itself either, so it has to be
    // tested with std::isnan().
    static constexpr double kNoCode = std::numeric_limits<double>::quiet_NaN();

    // A record of a child born in 2023 who attends January, with the mother's identifier;
    // without a code for kNoCode, as imports used to leave them.
    void add(double code, const QString& name, const QString& motherId, int year,
             bool januaryAmount = true) {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        // Skipping the assignment leaves the field null, which is what the check reports as "Sin
        // código"; a zero would be a value.
        if (!std::isnan(code)) {
            data.setNumber(FieldId::Codnin, code);
        }
        data.setNumber(FieldId::Ano, year);
        data.setText(FieldId::nombren, name);
        data.setText(FieldId::apell1, QStringLiteral("GARCIA"));
        data.setText(FieldId::Nifm, motherId);
        data.setText(FieldId::apell1m, QStringLiteral("GARCIA"));
        data.setText(FieldId::nombrem, QStringLiteral("ROSA"));
        // The birth date moves with the year, so a record of 2023 has a child of the same age as
        // one of 2024 and differs only in its year.
        data.setDate(FieldId::fecnac, QDate(year - 1, 5, 1));
        data.setNumber(FieldId::Mens, 250);
        // Marks January as a full month. Without the amount below, this mark is what produces the
        // problem "Mes sin importe".
        data.setText(FieldId::Ene1, QStringLiteral("S"));
        if (januaryAmount) {
            data.setNumber(FieldId::Ene, 250);
        }
        // Saves the record to the store, where the window's check and a second connection can find
        // it.
        data.post();
    }

    // Reads the identifiers from the store in its own order, past the dataset, so a value changed
    // only in memory would not show.
    QStringList storedTaxIds() {
        DeclarationStore& store = module_->store();
        std::vector<DeclarationRecord> records;
        store.fetch(store.loadOrder(), records);
        QStringList ids;
        for (const DeclarationRecord& record : records) {
            ids << record.text(FieldId::Nifm);
        }
        return ids;
    }

    AppFolders savedFolders_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is destroyed first and the database closes before its folder is
    // removed.
    std::unique_ptr<DataModule> module_;
};

// Supplies main() and the application object. The moc file is included below because the class is
// declared in this source file.
QTEST_MAIN(TestYearCheckDialog)
#include "tst_yearcheckdialog.moc"
