// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "declaration/core/presentationfile.h"
#include "declaration/windows/optionaldateedit.h"
#include "declaration/windows/presentationdialog.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "widgets/base/messages.h"
#include "widgets/base/recordgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tarsell;

namespace {

// Drives the dialog that writes the modelo 233 file through its real widgets and compares what
// lands on disk, byte by byte, with lines built by hand. init() gives a test its own temporary
// folder tree, points the global Folders() at it and opens an SQLite store there; add() then puts
// records into the shared dataset. The dialog is handed no table or path, so the folders and the
// data module must be in place before it is constructed. Generation runs by a click or by
// bgenerarClick(), after which lines() reads the file back through Folders() and fileLine()
// supplies the expected bytes. Messages are caught by a ScopedMessageResponder, and cleanup()
// takes the set-up down in reverse.
QString currentYear() {
    return QString::number(QDate::currentDate().year());
}

// Window activation is asynchronous, and QApplication::focusWidget() is only meaningful once the
// window is active. Tests that type, click or check the focus go through here first.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The ways an end date can reach the box; authorisationEndDate() runs the same check for each and
// expects the same bytes whichever way was used.
enum class DateInput { Empty, SetInCode, Typed, Calendar };

}  // namespace

// addColumn() and QFETCH carry values in a QVariant, which needs the enum registered as a
// metatype. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(DateInput)

class TestPresentationDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), while the process still has its own folders; cleanup()
    // puts this copy back after each test.
    void initTestCase() { savedFolders_ = Folders(); }

    // The order matters: the store is opened from Folders().data, so the folders must already
    // point into the new temporary directory or the database would be opened somewhere else.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The models folder is made by hand because generating into a missing one is refused, as
        // writeErrorIsShownAndTheDialogStaysOpen() checks.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("modelos")));
        SetFolders(AppFolders::forApplication(dir_->path()));
        module_ = std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(Folders().data));
    }

    // The module goes first so that the store is released before QTemporaryDir deletes the tree in
    // its destructor; a database file that is still open cannot be removed on every platform.
    void cleanup() {
        module_.reset();
        dir_.reset();
        SetFolders(savedFolders_);
    }

    // Looks at the dialog as constructed, without showing it and with no records, so what is
    // checked comes from the constructor alone.
    void opensWithTheYearAndTheDefaultFileName() {
        PresentationDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Presentación modelo 233"));
        QCOMPARE(dialog.width(), 1008);
        // Both defaults follow the clock: in 2025 the boxes would hold 2025 and TARSELL_2025.CSV.
        QCOMPARE(dialog.ano()->text(), currentYear());
        QCOMPARE(dialog.fichero()->text(), QStringLiteral("TARSELL_%1.CSV").arg(currentYear()));
        QVERIFY(dialog.codauto()->text().isEmpty());
        // The date box starts with no date at all rather than a preset one; the fallback date
        // appears only in the file.
        QVERIFY(dialog.ffa()->isEmpty());
        QVERIFY(dialog.ffa()->date().isNull());
        QVERIFY(dialog.cabesn()->isChecked());
        QVERIFY(!dialog.cabesn()->isEnabled());

        QComboBox* ccaa = dialog.ccaa();
        QVERIFY(!ccaa->isEditable());
        QCOMPARE(ccaa->maxVisibleItems(), 20);
        // Index -1 means that no community is chosen. The user may leave it so, and the field is
        // then written empty.
        QCOMPARE(ccaa->currentIndex(), -1);
        QStringList items;
        for (int i = 0; i < ccaa->count(); ++i) {
            items << ccaa->itemText(i);
        }
        QCOMPARE(items, CommunityItems());

        QVERIFY(dialog.aceptar()->isHidden());
        QCOMPARE(dialog.cancelar()->text(), QStringLiteral("&Cerrar"));
        QCOMPARE(dialog.bgenerar()->text(), QStringLiteral("&Generar fichero modelo 233 AEAT"));
        QVERIFY(dialog.bgenerar()->isEnabled());
        QVERIFY(dialog.bgenerar()->x() < dialog.cancelar()->x());

        const QAbstractItemModel* model = dialog.DBGrid1()->model();
        // Column numbers are zero-based, so the titles below run from 0 to 50. "Ene" at 19 and
        // "total" at 31 leave twelve columns for the months, and the second series begins at 32
        // with "Ene1".
        QCOMPARE(model->columnCount(), 51);
        const auto title = [model](int column) {
            return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        };
        QCOMPARE(title(0), QStringLiteral("Año"));
        QCOMPARE(title(1), QStringLiteral("Código"));
        QCOMPARE(title(4), QStringLiteral("2ºApellido"));
        QCOMPARE(title(5), QStringLiteral("Nif"));
        QCOMPARE(title(8), QStringLiteral("2ºApellido Madre"));
        QCOMPARE(title(19), QStringLiteral("Ene"));
        QCOMPARE(title(31), QStringLiteral("total"));
        QCOMPARE(title(32), QStringLiteral("Ene1"));
        QCOMPARE(title(50), QStringLiteral("fecnac"));
        QCOMPARE(dialog.DBGrid1()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(dialog.DBGrid1()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(dialog.DBGrid1()->alternatingRowColors());
    }

    void typedLettersBecomeUpperCase_data() {
        // Holds the object name of the line edit, which the test looks up with findChild().
        QTest::addColumn<QString>("box");
        QTest::newRow("fichero") << QStringLiteral("fichero");
        QTest::newRow("codauto") << QStringLiteral("codauto");
    }
    void typedLettersBecomeUpperCase() {
        QFETCH(QString, box);
        PresentationDialog dialog;
        showActive(dialog);
        auto* edit = dialog.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        // The file name box opens with a default name, which would otherwise be mixed with the
        // typed text.
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("a"));
        // The ñ travels as the text of an event with no known key code. The box must therefore
        // convert by text, and beyond ASCII, to arrive at Ñ.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("ñ"),
                            Qt::NoModifier);
        QTest::keyClicks(edit, QStringLiteral("o_2024.csv"));
        QCOMPARE(edit->text(), QStringLiteral("AÑO_2024.CSV"));
        // Converting must leave the cursor behind the typed letter; if it moved, the next key
        // would land in the wrong place.
        QCOMPARE(edit->cursorPosition(), edit->text().size());
    }

    // Generates, adds a record, changes the year and generates again in the same dialog, checking
    // after both runs the file, the result line, the focus and the grid's row.
    void generatingTwiceRewritesTheFileAndStaysOpen() {
        add(1, QStringLiteral("ana"));
        add(2, QStringLiteral("LUIS"));
        PresentationDialog dialog;
        showActive(dialog);
        // While it is in scope, messages are answered and recorded here instead of opening a box
        // that would block the test. It has to exist before the step that could raise one.
        ScopedMessageResponder responder;
        QTest::keyClicks(dialog.codauto(), QStringLiteral("ab12"));
        // The zero-based index 12 must come out as 13 in the file.
        dialog.ccaa()->setCurrentIndex(12);

        QTest::mouseClick(dialog.bgenerar(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // The focus goes back to the year after a run, so the next year can be typed straight
        // away.
        QCOMPARE(QApplication::focusWidget(), dialog.ano());
        const QString year = currentYear();
        // The code typed as ab12 is written in capitals because its box converts it, while the
        // name "ana" is written just as the record holds it.
        QCOMPARE(lines(dialog), QList<QByteArray>({fileLine(year, 1, "ana", "AB12;13;20301231"),
                                                   fileLine(year, 2, "LUIS", "AB12;13;20301231")}));
        // The result line shows the path with the platform's own separators, so the expected text
        // is converted in the same way.
        const QString path = QDir::toNativeSeparators(Folders().models + dialog.fichero()->text());
        QCOMPARE(dialog.resultLabel()->text(),
                 QStringLiteral("Generado %1 con 2 líneas.").arg(path));
        // The pass over the table ends on its last record, and the grid shows it.
        QCOMPARE(dialog.DBGrid1()->currentIndex().row(), 1);

        // Inputs stay between generations; the second file replaces the first.
        add(3, QStringLiteral("EVA"));
        // Changing the year this way leaves the file name box alone, so the path computed above
        // still holds. The records have no year of their own: 2023 in the lines comes from this
        // box.
        dialog.ano()->setText(QStringLiteral("2023"));
        QTest::mouseClick(dialog.bgenerar(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog.ano());
        QCOMPARE(lines(dialog),
                 QList<QByteArray>({fileLine("2023", 1, "ana", "AB12;13;20301231"),
                                    fileLine("2023", 2, "LUIS", "AB12;13;20301231"),
                                    fileLine("2023", 3, "EVA", "AB12;13;20301231")}));
        QCOMPARE(dialog.resultLabel()->text(),
                 QStringLiteral("Generado %1 con 3 líneas.").arg(path));
        QCOMPARE(dialog.DBGrid1()->currentIndex().row(), 2);
        QVERIFY(responder.requests().isEmpty());
    }

    // With no records the file is still created, with zero bytes: no heading and no line end. The
    // result line reports 0 lines, and no message is raised.
    void emptyTableGivesAnEmptyFile() {
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        dialog.bgenerarClick();
        QFile file(Folders().models + dialog.fichero()->text());
        QVERIFY(file.exists());
        QCOMPARE(file.size(), 0);
        QVERIFY(dialog.resultLabel()->text().endsWith(QStringLiteral(" con 0 líneas.")));
        QVERIFY(dialog.isVisible());
        QVERIFY(responder.requests().isEmpty());
    }

    void authorisationEndDate_data() {
        QTest::addColumn<DateInput>("input");
        QTest::addColumn<QByteArray>("field");
        // An empty box is written as 31 December 2030. The other rows set 31 August 2024 and must
        // agree on 20240831, the year-month-day form without separators.
        QTest::newRow("left empty") << DateInput::Empty << QByteArray("20301231");
        QTest::newRow("set") << DateInput::SetInCode << QByteArray("20240831");
        QTest::newRow("typed") << DateInput::Typed << QByteArray("20240831");
        QTest::newRow("calendar") << DateInput::Calendar << QByteArray("20240831");
    }
    void authorisationEndDate() {
        QFETCH(DateInput, input);
        QFETCH(QByteArray, field);
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        OptionalDateEdit* ffa = dialog.ffa();
        const QDate chosen(2024, 8, 31);
        switch (input) {
            case DateInput::Empty:
                break;
            case DateInput::SetInCode:
                ffa->setDate(chosen);
                break;
            case DateInput::Typed:
                ffa->setFocus();
                // The month is typed with one digit. Leaving the box with Tab is what normalises
                // 31/8/2024 to 31/08/2024, so the key has to come before the comparison.
                QTest::keyClicks(ffa->lineEdit(), QStringLiteral("31/8/2024"));
                QTest::keyClick(ffa->lineEdit(), Qt::Key_Tab);
                QCOMPARE(ffa->lineEdit()->text(), QStringLiteral("31/08/2024"));
                break;
            case DateInput::Calendar: {
                ffa->setFocus();
                // Alt+Down opens the calendar from the keyboard.
                QTest::keyClick(ffa->lineEdit(), Qt::Key_Down, Qt::AltModifier);
                QVERIFY(ffa->isCalendarVisible());
                // Selecting a date only moves the mark in the calendar. Return, sent to the view
                // inside QCalendarWidget that handles its keys, is what takes the date over and
                // closes the popup.
                ffa->calendar()->setSelectedDate(chosen);
                auto* view = ffa->calendar()->findChild<QAbstractItemView*>();
                QVERIFY(view);
                QTest::keyClick(view, Qt::Key_Return);
                QVERIFY(!ffa->isCalendarVisible());
                break;
            }
        }
        // The box itself stays null when left empty; the fallback must not leak back into the
        // widget.
        QCOMPARE(ffa->date(), input == DateInput::Empty ? QDate() : chosen);
        dialog.bgenerarClick();
        // The code and the community are left blank, hence the two semicolons before the date: the
        // line ends in "0.00;0.00;;;20240831;" for the chosen day.
        QCOMPARE(lines(dialog),
                 QList<QByteArray>({fileLine(currentYear(), 1, "ANA", ";;" + field)}));
        QVERIFY(responder.requests().isEmpty());
    }

    // A date that was set and then removed must behave like one never given, so the file shows
    // 20301231 again and not the earlier 20240831.
    void emptiedDateFallsBackToTheDefault() {
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        dialog.ffa()->setDate(QDate(2024, 8, 31));
        // The button that clears the date sits in the calendar popup, which has to be open before
        // the button can be clicked.
        dialog.ffa()->showCalendar();
        auto* none = dialog.ffa()->findChild<QPushButton*>(QStringLiteral("sinfecha"));
        QVERIFY(none);
        QTest::mouseClick(none, Qt::LeftButton);
        QVERIFY(dialog.ffa()->isEmpty());
        dialog.bgenerarClick();
        QCOMPARE(lines(dialog),
                 QList<QByteArray>({fileLine(currentYear(), 1, "ANA", ";;20301231")}));
    }

    void dateThatIsNoDateIsRefused() {
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        QLineEdit* text = dialog.ffa()->lineEdit();
        dialog.ffa()->setFocus();
        QTest::keyClicks(text, QStringLiteral("31/02/2024"));
        const QString message = QStringLiteral(
            "«31/02/2024» no es una fecha válida. Escriba el día, el mes y el año (dd/mm/aaaa) "
            "o deje la fecha vacía.");

        // Leaving the box is refused and the focus comes back.
        QTest::keyClick(text, Qt::Key_Tab);
        // Retries until the message has arrived, because it need not be raised within the key
        // click itself.
        QTRY_COMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.requests().constFirst().icon, MessageIcon::Warning);
        QCOMPARE(QApplication::focusWidget(), text);

        // Generating with it (a shortcut does not leave the box) writes nothing.
        dialog.bgenerarClick();
        QCOMPARE(responder.texts(), QStringList({message, message}));
        QCOMPARE(QApplication::focusWidget(), text);
        QVERIFY(!QFile::exists(Folders().models + dialog.fichero()->text()));
        QVERIFY(dialog.resultLabel()->text().isEmpty());

        // "&Cerrar" still closes the dialog without a word, also when events are handled
        // between pressing and releasing the button.
        QTest::mousePress(dialog.cancelar(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseRelease(dialog.cancelar(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Runs whatever was still queued when the dialog closed; the count stays at the two
        // messages raised before closing.
        QCoreApplication::processEvents();
        QCOMPARE(responder.requests().size(), 2);
    }

    // Generates into a long path and checks the geometry: the result and the check's finding must
    // both fit on screen uncut and overlap neither one another nor the buttons.
    void resultIsReadWholeBesideWhatTheCheckFound() {
        // A school's folder as deep as a user's home makes it.
        const QString deep = dir_->filePath(
            QStringLiteral("home/secretaria/.local/share/escuela infantil los pinos/tarsell"));
        QVERIFY(QDir().mkpath(deep + QStringLiteral("/modelos")));
        // Only the folders move. module_ keeps the database opened by init(), and cleanup()
        // restores the folders whatever was set here.
        SetFolders(AppFolders::forApplication(deep));
        DeclarationDataset& table = module_->hacienda();
        table.append();
        table.setNumber(FieldId::Codnin, 1);
        // add() leaves the year unset; this record gets the current one, which is also what the
        // dialog's year box opens with.
        table.setNumber(FieldId::Ano, QDate::currentDate().year());
        table.setText(FieldId::nombren, QStringLiteral("ANA"));
        table.post();

        PresentationDialog dialog;
        showActive(dialog);
        dialog.bgenerarClick();
        QVERIFY(!dialog.checkLabel()->text().isEmpty());
        // Lets pending layout work finish, since both labels have just changed their text and the
        // positions are read next.
        QApplication::processEvents();
        // A widget's own position is relative to its parent. Mapping into the dialog makes
        // rectangles of widgets with different parents comparable.
        const auto place = [&dialog](QWidget* widget) {
            return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        };
        for (QLabel* label : {dialog.resultLabel(), dialog.checkLabel()}) {
            QVERIFY(label->isVisible());
            QVERIFY(dialog.rect().contains(place(label)));
            // Compares the room inside the label with the width of its whole text on one line, so
            // a cut-off path fails and is printed.
            QVERIFY2(label->contentsRect().width() >=
                         label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
        }
        const QRect result = place(dialog.resultLabel());
        const QRect check = place(dialog.checkLabel());
        QVERIFY(!result.intersects(check));
        // The casts give the list a single element type, which the range loop needs to deduce it.
        for (QWidget* button :
             {static_cast<QWidget*>(dialog.bgenerar()), static_cast<QWidget*>(dialog.checkButton()),
              static_cast<QWidget*>(dialog.cancelar())}) {
            QVERIFY(!place(button).intersects(result) && !place(button).intersects(check));
        }
    }

    // The first run succeeds on purpose: it leaves a result line that the failing run must clear,
    // so that the dialog does not go on announcing a file that was not written.
    void writeErrorIsShownAndTheDialogStaysOpen() {
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        dialog.bgenerarClick();
        QVERIFY(!dialog.resultLabel()->text().isEmpty());

        QVERIFY(QDir(Folders().models).removeRecursively());
        QTest::mouseClick(dialog.bgenerar(), Qt::LeftButton);
        QCOMPARE(
            responder.texts(),
            QStringList{QStringLiteral("No existe la carpeta de modelos %1: el fichero "
                                       "%2 no se ha creado.")
                            .arg(QDir::toNativeSeparators(QDir(Folders().models).absolutePath()),
                                 dialog.fichero()->text())});
        // The message belongs to the dialog, so it appears over it and not over some other window.
        QCOMPARE(responder.requests().constFirst().owner, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog.ano());
        QVERIFY(dialog.resultLabel()->text().isEmpty());
    }

    // The file always goes into the models folder: a name that would lead elsewhere is refused
    // and nothing is written anywhere.
    void fileNameMustBeABareName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../X.CSV";
        QTest::newRow("two levels up") << "../../OTRA/Y.CSV";
        QTest::newRow("subfolder") << "OTRA/Y.CSV";
        QTest::newRow("backslashes") << "..\\X.CSV";
        // On Windows a drive letter without a slash means the current folder of that drive, so
        // this name leads elsewhere although it contains no separator.
        QTest::newRow("drive letter") << "C:X.CSV";
        // A marker, not a path: Qt Test runs the data function before init(), so the temporary
        // folder does not exist yet. The test swaps in the real path.
        QTest::newRow("absolute") << "<absolute>";
        QTest::newRow("dot-dot") << "..";
    }
    void fileNameMustBeABareName() {
        QFETCH(QString, name);
        if (name == u"<absolute>") {
            name = dir_->filePath(QStringLiteral("ABS.CSV"));
        }
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        dialog.fichero()->setText(name);
        QTest::mouseClick(dialog.bgenerar(), Qt::LeftButton);

        QCOMPARE(responder.requests().size(), 1);
        // Quoted as the box shows it (upper-cased).
        const QString message = responder.texts().constFirst();
        QVERIFY2(
            message.startsWith(
                QStringLiteral("El nombre de fichero «%1» no vale").arg(dialog.fichero()->text())),
            qPrintable(message));
        QVERIFY(dialog.isVisible());
        // The focus goes to the box that has to be corrected, not to the year as after a run.
        QCOMPARE(QApplication::focusWidget(), dialog.fichero());
        QVERIFY(dialog.resultLabel()->text().isEmpty());
        // Taken from the models folder, ../X.CSV would land in the temporary folder and
        // ../../OTRA/Y.CSV in OTRA beside it, so the parent directory is searched too.
        QDir top(dir_->path());
        top.cdUp();
        for (const QString& written :
             {dir_->filePath(QStringLiteral("X.CSV")), top.filePath(QStringLiteral("OTRA/Y.CSV")),
              dir_->filePath(QStringLiteral("ABS.CSV"))}) {
            QVERIFY2(!QFile::exists(written), qPrintable(written));
        }
        // Where a backslash or a colon is an ordinary character, such a name would end up inside
        // the models folder itself. Hidden files are listed as well, so a leftover under a dotted
        // name is found.
        QVERIFY(QDir(Folders().models).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void authorisationCodeCannotBreakTheFile_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        // The semicolon separates the fields of the file, so inside the code it would shift the
        // fields after it by one.
        QTest::newRow("semicolon") << "AB;12"
                                   << "«;»";
        QTest::newRow("tab") << "AB\t12"
                             << "carácter de control";
    }
    void authorisationCodeCannotBreakTheFile() {
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        // Set in code, since typing a tab would move the focus instead of entering the character.
        dialog.codauto()->setText(code);
        QTest::mouseClick(dialog.bgenerar(), Qt::LeftButton);
        QCOMPARE(responder.requests().size(), 1);
        const QString message = responder.texts().constFirst();
        QVERIFY2(message.contains(QStringLiteral("«Código autorización centro»")),
                 qPrintable(message));
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QCOMPARE(QApplication::focusWidget(), dialog.codauto());
        QVERIFY(QDir(Folders().models).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Enter in the grid steps one column to the right and wraps from the last field to the first.
    // It must stay in the grid: if the dialog took the key, it could close or generate, which the
    // last two checks rule out.
    void enterInTheGridMovesColumns() {
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        RecordGrid* grid = dialog.DBGrid1();
        grid->setFocus();
        QCOMPARE(grid->selectedColumn(), 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->selectedColumn(), 1);
        grid->setSelectedColumn(grid->fieldCount() - 1);
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(grid->selectedColumn(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(Folders().models + dialog.fichero()->text()));
    }

    void closingGivesCancel_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Cerrar") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    // The button, Escape and the window's close box must all end in Rejected, without a question
    // although a record exists.
    void closingGivesCancel() {
        QFETCH(int, way);
        add(1, QStringLiteral("ANA"));
        PresentationDialog dialog;
        showActive(dialog);
        ScopedMessageResponder responder;
        switch (way) {
            case 0:
                QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
                break;
            case 1:
                // Sent to a line edit, which does not use Escape, so the key climbs through the
                // parents to the dialog.
                QTest::keyClick(dialog.ano(), Qt::Key_Escape);
                break;
            default:
                QVERIFY(dialog.close());
                break;
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(responder.requests().isEmpty());
    }

    // Follows the link between dataset and grid in both directions. Row and record numbers are
    // both zero-based, so moveTo(1) is the record of LUIS.
    void gridFollowsTheCurrentRecord() {
        add(1, QStringLiteral("ANA"));
        add(2, QStringLiteral("LUIS"));
        add(3, QStringLiteral("EVA"));
        DeclarationDataset& table = module_->hacienda();
        table.moveTo(1);
        PresentationDialog dialog;
        RecordGrid* grid = dialog.DBGrid1();
        // The table was moved before the dialog existed, so the grid has to pick up the current
        // record while it is being built.
        QCOMPARE(grid->currentIndex().row(), 1);

        table.moveTo(2);
        QCOMPARE(grid->currentIndex().row(), 2);
        QVERIFY(grid->selectionModel()->isRowSelected(2, QModelIndex()));

        // Now the grid leads: selecting row 0 must move the dataset back to the first record,
        // whichever column was chosen.
        grid->setCurrentIndex(grid->model()->index(0, 3));
        QCOMPARE(table.recNo(), 0);
        QCOMPARE(table.text(FieldId::nombren), QStringLiteral("ANA"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("ANA"));
    }

    void shownModallyThroughShowDataDialog() {
        add(1, QStringLiteral("ANA"));
        ScopedMessageResponder responder;
        QPointer<PresentationDialog> seen;
        bool stayedOpen = false;
        // ShowDataDialog() blocks until the dialog closes, so the steps are queued beforehand and
        // run inside its event loop. Capturing locals by reference works because they outlive that
        // call.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<PresentationDialog*>(QApplication::activeModalWidget());
            if (seen.isNull()) {
                return;
            }
            seen->bgenerar()->click();
            stayedOpen = seen->isVisible();
            seen->cancelar()->click();
        });
        QCOMPARE(ShowDataDialog<PresentationDialog>(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QVERIFY(seen.isNull());  // destroyed when it closed
        QVERIFY(
            QFile::exists(Folders().models + QStringLiteral("TARSELL_%1.CSV").arg(currentYear())));
        QVERIFY(responder.requests().isEmpty());
    }

private:
    // Stores a record with a code and a name and nothing else. The remaining fields stay unset,
    // which fileLine() counts on.
    void add(double codnin, const QString& name) {
        DeclarationDataset& table = module_->hacienda();
        table.append();
        table.setNumber(FieldId::Codnin, codnin);
        table.setText(FieldId::nombren, name);
        table.post();
    }

    // Splits at the line feed only, so the carriage return stays on each line and is compared too.
    // "a\r\nb\r\n" gives "a\r" and "b\r", and an empty file gives an empty list.
    static QList<QByteArray> lines(const PresentationDialog& dialog) {
        QFile file(Folders().models + dialog.fichero()->text());
        if (!file.open(QIODevice::ReadOnly)) {
            // QVERIFY cannot be used in a function that returns a value, so an unreadable file
            // gives a line that matches no expected one and shows up in the comparison.
            return {"<missing>"};
        }
        QList<QByteArray> result = file.readAll().split('\n');
        // Text ending in a line feed splits into one empty piece too many, which is dropped here.
        if (!result.isEmpty() && result.constLast().isEmpty()) {
            result.removeLast();
        }
        return result;
    }

    // A line of a record holding only a code and the child's given name; `tail` is what
    // follows the subsidies, without its final ";".
    static QByteArray fileLine(const QString& year, int sequence, const QByteArray& name,
                               const QByteArray& tail) {
        // The runs of semicolons are fields the record leaves empty. Amounts are different: the
        // two of them appear as 0.00, with a decimal point whatever the locale.
        QByteArray line = "2;233;" + year.toLatin1() + ";" + QByteArray::number(sequence) + ";";
        line += ";;;;;;;;;;;" + name + ";;";
        line += ";;;;;;;;;;;;";
        line += "0.00;0.00;";
        // Closes the last field and adds the carriage return that lines() leaves in place.
        return line + tail + ";\r";
    }

    AppFolders savedFolders_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_ and so destroyed before it, which keeps the order of cleanup() even when
    // the members go with the test object.
    std::unique_ptr<DataModule> module_;
};

QTEST_MAIN(TestPresentationDialog)
#include "tst_presentationdialog.moc"
