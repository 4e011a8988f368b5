// SPDX-License-Identifier: GPL-3.0-or-later
// The import wizard of the declaration browser, driven as a user would: what it offers and
// proposes, imports of several formats with a mapping and key fields, the column-name row,
// a cancel, a bad value and a bad file that leave the table as it was, and the import
// specifications.

#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/importwizard.h"
#include "formats/importspecs.h"
#include "formats/tablefile.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace tarsell;

namespace {

// Runs the import wizard against a temporary register holding one child, code 2. The helpers write
// small source files, press through the wizard's pages and turn the register into comparable text.
// Each test opens a wizard, sets a format and a file, walks to a page with goTo and checks what
// the pages propose, which messages were raised and what the register holds afterwards. Messages
// are answered and recorded by a ScopedMessageResponder, which has to exist before the step that
// raises them. Tests of a failed or cancelled import compare the register with a copy taken
// beforehand.
const QString kTables = QStringLiteral(TARSELL_TEST_DATA "/tablefiles/");
const QString kSheets = QStringLiteral(TARSELL_TEST_DATA "/sheets/");

// The QFile is local, so its destructor flushes and closes it on return; the wizard can then read
// every byte written here.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The three children of the school files (ninos.*), as another program's table.
void writeChildren(const QString& format, const QString& path) {
    // Each column gives name, type, width and decimals. The names are spelled exactly like the
    // register's fields, which is what lets the wizard map them unaided and recognise row 1 of a
    // sheet as names.
    const auto writer = CreateTableWriter(format, path,
                                          {{QStringLiteral("Codnin"), CellType::Number, 10, 0},
                                           {QStringLiteral("Ano"), CellType::Number, 4, 0},
                                           {QStringLiteral("nombren"), CellType::Text, 25, 0},
                                           {QStringLiteral("Mens"), CellType::Number, 12, 2},
                                           {QStringLiteral("Insc"), CellType::Number, 12, 2}});
    writer->writeRow({1.0, 2024.0, QStringLiteral("Lucía"), 1200.0, 100.0});
    writer->writeRow({2.0, 2024.0, QStringLiteral("Íker"), 1350.75, 0.0});
    // Null amounts, unlike the 0.0 above, stand for empty cells: the import has to leave the fee
    // empty here, not store zero.
    writer->writeRow({3.0, 2024.0, QStringLiteral("Zoë"), QVariant(), QVariant()});
    writer->finish();
}

// Presses "Siguiente" until the wizard shows `page`; false if it stops before.
bool goTo(ImportWizard& wizard, ImportWizard::PageId page) {
    // The limit of 8 steps keeps a test from looping if the page is never met. The walk only goes
    // forward, so asking for a page already passed ends in false; asking for the current page
    // presses nothing and returns true.
    for (int step = 0; step < 8 && wizard.currentId() != page; ++step) {
        const int before = wizard.currentId();
        wizard.next();
        // An unchanged page means the wizard refused to advance, as it does for a file it cannot
        // read. Pressing again would only repeat the message and spoil the recorded texts.
        if (wizard.currentId() == before)
            return false;
    }
    return wizard.currentId() == page;
}

// Finds a preview column by its exact caption, because the preview also has columns that are not
// fields (column 1 tells whether the row is added or updated) and fields left out of the mapping
// would shift fixed positions. Gives -1 when no caption matches.
int columnCaptioned(const QTableWidget& table, const QString& caption) {
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.horizontalHeaderItem(column)->text() == caption)
            return column;
    }
    return -1;
}

// A stored amount with two decimals and a point, whatever the user's notation the dataset
// shows it in; empty when the field is.
QString amount(const DeclarationDataset& data, FieldId id) {
    // Null is tested first so that an empty field and a zero stay apart: null gives "", 0 gives
    // "0.00" and 1350.75 gives "1350.75". QString::number ignores the locale, so the point is the
    // same on every machine.
    return data.isNull(id) ? QString() : QString::number(data.number(id), 'f', 2);
}

// Every record as "code|child's name|monthly fee|enrolment|year", in code order.
QStringList contents(DeclarationDataset& data) {
    // Moves the dataset's own cursor: it starts from the first record wherever the caller was and
    // ends on the first again, so a caller that needs a position must set it after this call. An
    // empty dataset gives an empty list.
    QStringList lines;
    data.first();
    while (!data.eof()) {
        // The five values go in through a single arg call, which replaces all the places at once;
        // a name containing "%1" would not be filled in again by a later value.
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(data.text(FieldId::Codnin), data.text(FieldId::nombren),
                          amount(data, FieldId::Mens), amount(data, FieldId::Insc),
                          data.text(FieldId::Ano));
        data.next();
    }
    data.first();
    return lines;
}

}  // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each run has a
// fresh register with the single record of init and no wizard left from the run before.
class TestImportWizard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The record is built to show what an update touches: its year 2023 and name differ from the
    // file's, its enrolment is 50 and its fee is left empty.
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        DeclarationDataset& data = register_->hacienda();
        // Code 2 is there already, with a name and an enrolment the file changes.
        data.append();
        data.setNumber(FieldId::Codnin, 2);
        data.setNumber(FieldId::Ano, 2023);
        data.setText(FieldId::nombren, QStringLiteral("VIEJO"));
        data.setNumber(FieldId::Insc, 50);
        data.post();
    }
    void cleanup() {
        // The wizard works on the register's dataset, so it has to go before the register does.
        wizard_.reset();
        register_.reset();
    }

    void offersTheReadableFormatsWithExcelAndRecibos() {
        ImportWizard& wizard = open();
        // The expected keys come from the format table itself, in its order, so a new readable
        // format needs no change here.
        QStringList expected;
        for (const TableFormat& format : TableFormats()) {
            if (format.canRead)
                expected << format.key;
        }
        // Checked apart from the comparison below, which would still pass if one of these formats
        // vanished from the table and the wizard alike.
        for (const char* named : {"paradox", "dbase", "xls", "xml", "access"})
            QVERIFY2(expected.contains(QLatin1String(named)), named);
        QCOMPARE(wizard.formatKeys(), expected);
        // Nothing has been chosen yet: both the format and the name follow from the recibos.xls
        // path that open() hands to the wizard.
        QCOMPARE(wizard.chosenFormat(), QStringLiteral("xls"));
        QCOMPARE(wizard.fileName(),
                 register_->folders().application + QStringLiteral("recibos.xls"));
        // The proposed name follows the format picked while it is not a file yet.
        wizard.chooseFormat(QStringLiteral("dbase"));
        QCOMPARE(wizard.fileName(),
                 register_->folders().application + QStringLiteral("recibos.dbf"));
    }

    // Codnin marks the key: code 2 is updated (name, year and fee; its enrolment stays, since
    // that column is left out of the mapping), 1 and 3 are appended.
    void importsWithMappingAndKeys_data() {
        // The columns must be declared before the rows, and in the order in which each row streams
        // its values.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");  // empty: written by the test
        QTest::newRow("CSV") << "texto" << kTables + "ninos.csv";
        QTest::newRow("Excel 2007") << "xlsx" << kSheets + "ninos-openpyxl.xlsx";
        QTest::newRow("Excel") << "xls" << kSheets + "ninos-libreoffice.xls";
        QTest::newRow("dBase") << "dbase" << QString();
        QTest::newRow("SQLite") << "sqlite" << QString();
    }
    void importsWithMappingAndKeys() {
        QFETCH(QString, format);
        QFETCH(QString, file);
        // The formats without a sample file get one written in the temporary register, named after
        // the format's first extension so that name and format agree.
        if (file.isEmpty()) {
            file = register_->filePath(QStringLiteral("ninos.") +
                                       FindTableFormat(format)->extensions.first());
            writeChildren(format, file);
        }
        ImportWizard& wizard = open();
        wizard.chooseFormat(format);
        wizard.setFileName(file);
        // Put in place before the walk, so that a message raised on any page is answered and
        // recorded instead of waiting for a user.
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        QCOMPARE(answer.texts(), QStringList());
        // Columns whose names match a field are mapped without help. Nombre has no column of that
        // name in the file, so it starts unmapped.
        QCOMPARE(wizard.columnFor(QStringLiteral("Codnin")), QStringLiteral("Codnin"));
        QCOMPARE(wizard.columnFor(QStringLiteral("nombren")), QStringLiteral("nombren"));
        QCOMPARE(wizard.columnFor(QStringLiteral("Insc")), QStringLiteral("Insc"));
        QCOMPARE(wizard.columnFor(QStringLiteral("Nombre")), QString());
        // An empty column name takes the field out of the mapping. This is why code 2 keeps its
        // enrolment of 50 although the file says 0.
        wizard.mapField(QStringLiteral("Insc"), {});
        // The column nombren now feeds two fields, nombren and Nombre; the last check of this test
        // reads the second one.
        wizard.mapField(QStringLiteral("Nombre"), QStringLiteral("nombren"));
        wizard.setKeyField(QStringLiteral("Codnin"), true);

        QVERIFY(goTo(wizard, ImportWizard::PreviewPage));
        // QCOMPARE needs both sides of one type, and the rows' size is a std::size_t.
        QCOMPARE(wizard.preview().rows.size(), std::size_t(3));
        auto* table = wizard.findChild<QTableWidget*>(QStringLiteral("vistaPrevia"));
        // The preview already looks the key up in the register: code 1 is not there, so row 0 will
        // be added, while code 2 on row 1 is and will be updated.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Añadir"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Actualizar"));
        QVERIFY(goTo(wizard, ImportWizard::ConfirmPage));
        // The click returns once the import is over and its closing message answered, so the
        // results can be checked straight away.
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY(!wizard.isVisible());
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral(
                     "Importación terminada: 2 registros añadidos y 1 registro actualizado.")});
        // Code 2 shows the mix: name, fee and year come from the file, 50.00 from init. Code 1 has
        // no enrolment although the file gives 100, because Insc was unmapped, and code 3 has an
        // empty fee rather than 0.00.
        QCOMPARE(contents(register_->hacienda()),
                 (QStringList{QStringLiteral(u"1|Lucía|1200.00||2024"),
                              QStringLiteral(u"2|Íker|1350.75|50.00|2024"),
                              QStringLiteral(u"3|Zoë|||2024")}));
        // Positions count from 0, so this is the second record, code 2. It has to follow
        // contents(), which leaves the cursor on the first.
        register_->hacienda().moveTo(1);
        QCOMPARE(register_->hacienda().text(FieldId::Nombre), QStringLiteral(u"Íker"));
    }

    // Spreadsheets: row 2 proposed (the school files' names are there), the first rows shown,
    // and another row changes the columns offered.
    void theColumnNameRowIsChosen() {
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("xlsx"));
        wizard.setFileName(kSheets + QStringLiteral("ninos-openpyxl.xlsx"));
        QVERIFY(goTo(wizard, ImportWizard::TablePage));
        // An empty sheet is listed as well, and the walk goes on with the first one, whose rows
        // are checked next.
        QCOMPARE(wizard.tableNames(),
                 (QStringList{QStringLiteral("Niños"), QStringLiteral("Vacía")}));
        QVERIFY(goTo(wizard, ImportWizard::HeaderPage));
        // Header rows count from 1 as in a spreadsheet, while the table widget counts from 0: row
        // 2 of the sheet is item row 1 here.
        QCOMPARE(wizard.headerRow(), 2);
        auto* rows = wizard.findChild<QTableWidget*>(QStringLiteral("primerasFilas"));
        QCOMPARE(rows->rowCount(), 5);
        QCOMPARE(rows->verticalHeaderItem(1)->text(), QStringLiteral("2"));
        QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("Codnin"));
        QVERIFY(rows->item(1, 0)->font().bold());
        // isHidden reads the label's own flag, so the answer does not depend on which page is
        // being shown. The note belongs only to the case where row 1 is proposed.
        QVERIFY(wizard.findChild<QLabel*>(QStringLiteral("notaFilaNombres"))->isHidden());

        // 0 means that no row holds names. The columns are then called by their letters, and since
        // "Columna A" matches no field nothing is mapped by itself.
        wizard.setHeaderRow(0);
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        QCOMPARE(wizard.sourceColumns().value(0), QStringLiteral("Columna A"));
        QCOMPARE(wizard.columnFor(QStringLiteral("Codnin")), QString());

        wizard.back();
        QCOMPARE(wizard.headerRow(), 0);  // coming back keeps the choice
        // Emits the signal a click would send, with the widget's row counted from 0: row 1 of the
        // list selects row 2 of the sheet.
        rows->cellClicked(1, 0);          // the user picks the names' row in the list
        QCOMPARE(wizard.headerRow(), 2);
        // Walking forward again must rebuild the columns and their mapping from the new names'
        // row, not keep those made for row 0.
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        QCOMPARE(wizard.sourceColumns().value(0), QStringLiteral("Codnin"));
        QCOMPARE(wizard.columnFor(QStringLiteral("Codnin")), QStringLiteral("Codnin"));
    }

    // A sheet written with the field names in row 1 and the children from row 2: row 1 is
    // proposed, and the page says why.
    void rowOneIsProposedWhenItNamesTheFields() {
        const QString file = register_->filePath(QStringLiteral("ninos.xls"));
        // The writer puts the column names in row 1 and Lucía in row 2, so the usual proposal of
        // row 2 would take a child's values for names.
        writeChildren(QStringLiteral("xls"), file);
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("xls"));
        wizard.setFileName(file);
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::HeaderPage));
        QCOMPARE(wizard.headerRow(), 1);
        auto* why = wizard.findChild<QLabel*>(QStringLiteral("notaFilaNombres"));
        QVERIFY(!why->isHidden());
        // The file has five matching names; the note quotes the first three and ends the list with
        // an ellipsis.
        QCOMPARE(why->text(), QStringLiteral(u"Se propone la fila 1 porque sus valores son nombres "
                                             u"de campos de la tabla (Codnin, Ano, nombren…) y "
                                             u"los de la fila 2 no lo son."));
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        QCOMPARE(wizard.columnFor(QStringLiteral("Codnin")), QStringLiteral("Codnin"));
        QCOMPARE(wizard.columnFor(QStringLiteral("Mens")), QStringLiteral("Mens"));
        QCOMPARE(answer.texts(), QStringList());
    }

    // Spanish Excel's CSV, as a school keeps it: ";" between values, "," before the decimals,
    // no codes. The comma is proposed, said on the page and kept in the summary; the amounts
    // read right; the children get the next codes in the file's order; a row with values only
    // in columns left out adds nothing and is counted.
    void aSpanishExcelFileReadsWithTheDecimalComma() {
        const QString file = register_->filePath(QStringLiteral("recibos.csv"));
        // Each line tests one thing: a plain decimal comma, a comma together with a point for
        // thousands, and a row whose only value is under Notas, a column that is not mapped to any
        // field.
        writeBytes(file,
                   "nombren;Mens;Notas\r\nANA;1182,00;\r\nLUIS;1.250,50;\r\n"
                   ";;solo una nota\r\n");
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("texto"));
        wizard.setFileName(file);
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        // Nothing in the test sets the separator, so the comma has to come from the amounts in the
        // file.
        QCOMPARE(wizard.decimalSeparator(), QChar(u','));
        QVERIFY(!wizard.findChild<QLabel*>(QStringLiteral("notaDecimal"))->isHidden());
        QVERIFY(goTo(wizard, ImportWizard::PreviewPage));
        auto* table = wizard.findChild<QTableWidget*>(QStringLiteral("vistaPrevia"));
        // Two rows although the file has three: the one with just a note has nothing to import, so
        // it is left out of the preview and counted in the final message.
        QCOMPARE(table->rowCount(), 2);
        const int mens = columnCaptioned(*table, QStringLiteral("Mens"));
        QCOMPARE(table->item(1, mens)->text(), QStringLiteral("1.250,50"));
        // A cell carries a tooltip only when its value has a problem, so an empty one means that
        // 1.250,50 was understood.
        QVERIFY(table->item(1, mens)->toolTip().isEmpty());
        QVERIFY(goTo(wizard, ImportWizard::ConfirmPage));
        QVERIFY(wizard.findChild<QLabel*>(QStringLiteral("resumen"))
                    ->text()
                    .contains(QStringLiteral("coma decimal")));
        wizard.button(QWizard::FinishButton)->click();
        QVERIFY(!wizard.isVisible());
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral(u"Importación terminada: 2 registros añadidos y 0 "
                                            u"registros actualizados. 1 fila sin ningún valor "
                                            u"que importar no se ha importado.")});
        // Read as numbers so the result does not depend on how amounts are shown: 1.250,50 has to
        // come out as 1250.5, and the empty fee of VIEJO reads as 0. The new codes go on from the
        // existing 2, giving ANA 3 and LUIS 4.
        DeclarationDataset& data = register_->hacienda();
        QStringList imported;
        for (data.first(); !data.eof(); data.next()) {
            imported << QStringLiteral("%1|%2|%3")
                            .arg(data.number(FieldId::Codnin))
                            .arg(data.text(FieldId::nombren))
                            .arg(data.number(FieldId::Mens));
        }
        QCOMPARE(imported, (QStringList{QStringLiteral("2|VIEJO|0"), QStringLiteral("3|ANA|1182"),
                                        QStringLiteral("4|LUIS|1250.5")}));
    }

    // The third row's fee is bad (the file writes decimals with a point, so the comma is not
    // one): the preview marks it, and importing names file, row, column, value and cause and
    // imports nothing, not even the good rows above it.
    void aBadValueImportsNothing() {
        const QString file = register_->filePath(QStringLiteral("recibos.csv"));
        // 10.5 makes the point the decimal separator for the whole file, which turns 12,5 into an
        // invalid number. The good row comes first, so a partial import would leave code 7 behind.
        writeBytes(file, "Codnin;nombren;Mens\r\n7;ANA;10.5\r\n8;LUIS;12,5\r\n");
        // Taken before the wizard opens, to compare with the register after the failed import.
        const QStringList before = contents(register_->hacienda());
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("texto"));
        wizard.setFileName(file);
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::PreviewPage));
        auto* table = wizard.findChild<QTableWidget*>(QStringLiteral("vistaPrevia"));
        const int mens = columnCaptioned(*table, QStringLiteral("Mens"));
        const QString problem = QStringLiteral(
            u"Línea 3, columna «Mens»: «12,5» no es un número válido (use «.» como separador "
            u"decimal, sin separador de miles).");
        QCOMPARE(table->item(1, mens)->toolTip(), problem);
        // A bad value is shown just as the file has it, while the good one above is shown in the
        // user's notation: 10.5 appears as 10,50.
        QCOMPARE(table->item(1, mens)->text(), QStringLiteral("12,5"));
        QVERIFY(table->item(1, mens)->background() != table->item(0, mens)->background());
        QVERIFY(table->item(0, mens)->toolTip().isEmpty());
        QCOMPARE(table->item(0, mens)->text(), QStringLiteral("10,50"));
        // A bad value does not block the way to the last page; it is the import itself that
        // refuses.
        QVERIFY(goTo(wizard, ImportWizard::ConfirmPage));
        wizard.button(QWizard::FinishButton)->click();
        // After a failed import the wizard stays open, so the user can go back and correct the
        // choices.
        QVERIFY(wizard.isVisible());
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("recibos.csv: ") + problem +
                             QStringLiteral("\n\nNo se ha importado ningún registro.")});
        QCOMPARE(contents(register_->hacienda()), before);
    }

    // The wheel over a drop-down of the mapping scrolls the list; the drop-down changes with the
    // wheel only once the user has chosen it.
    void theWheelScrollsTheMappingWithoutRemappingIt() {
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("texto"));
        wizard.setFileName(kTables + QStringLiteral("ninos.csv"));
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        auto* mapping = wizard.findChild<QTableWidget*>(QStringLiteral("asignacion"));
        QVERIFY(mapping);
        // The list's scroll range and the drop-down's place exist only once the window is really
        // on screen; before that the wheel would have nothing to scroll.
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // In the mapping table column 0 names the field and column 1 holds its drop-down. Row 1 is
        // the second field.
        auto* box = qobject_cast<QComboBox*>(mapping->cellWidget(1, 1));
        QVERIFY(box && box->isVisible());
        const QString field = mapping->item(1, 0)->text();
        const QString before = wizard.columnFor(field);
        const int top = mapping->verticalScrollBar()->value();

        const auto wheelDown = [box] {
            // One notch towards the user: wheel angles are in eighths of a degree, so -120 is 15
            // degrees. The event goes straight to the drop-down, and if the drop-down ignores it
            // Qt offers it to its parents, which is how it reaches the list.
            const QPointF at(box->width() / 2.0, box->height() / 2.0);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(box, &wheel);
        };
        // Without focus the drop-down must let the wheel through: the column stays and the list
        // moves.
        wheelDown();
        QCOMPARE(wizard.columnFor(field), before);
        QVERIFY(mapping->verticalScrollBar()->value() > top);

        // Focus stands for the user having chosen the drop-down. The same notch now has to change
        // the column.
        box->setFocus(Qt::MouseFocusReason);
        wheelDown();
        QVERIFY(wizard.columnFor(field) != before);
    }

    void aBadFileIsReportedOnItsPage() {
        // This is the very path that open() proposes, so the wizard takes up the bad file without
        // being given a name.
        const QString file = register_->folders().application + QStringLiteral("recibos.xls");
        writeBytes(file, "esto no es una hoja de cálculo");
        ImportWizard& wizard = open();
        ScopedMessageResponder answer(MessageButton::Ok);
        // A single next() instead of goTo, because staying on the source page is the expected
        // result.
        wizard.next();
        QCOMPARE(wizard.currentId(), int(ImportWizard::SourcePage));
        QCOMPARE(answer.texts().size(), 1);
        QVERIFY2(answer.texts().first().contains(QStringLiteral("recibos.xls")),
                 qPrintable(answer.texts().first()));
        // A file that is not there.
        wizard.setFileName(register_->filePath(QStringLiteral("no-existe.xls")));
        wizard.next();
        QCOMPARE(wizard.currentId(), int(ImportWizard::SourcePage));
        // The responder has collected the messages of both attempts; the last one belongs to the
        // missing file.
        QVERIFY(answer.texts().last().startsWith(QStringLiteral("No existe el fichero")));
    }

    void cancellingImportsNothing() {
        const QStringList before = contents(register_->hacienda());
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("texto"));
        wizard.setFileName(kTables + QStringLiteral("ninos.csv"));
        ScopedMessageResponder answer(MessageButton::Ok);
        QVERIFY(goTo(wizard, ImportWizard::ConfirmPage));
        // The user presses "Cancelar" as soon as the progress window exists.
        QTimer canceller;
        // The dialog exists only while the import runs, so the search finds nothing until then and
        // the null check lets those ticks pass.
        connect(&canceller, &QTimer::timeout, &wizard, [&wizard] {
            if (auto* progress = wizard.findChild<QProgressDialog*>())
                progress->cancel();
        });
        // An interval of 0 fires whenever the event loop is free. It has to start before the
        // click, which does not return until the import has ended or been cancelled.
        canceller.start(0);
        wizard.button(QWizard::FinishButton)->click();
        canceller.stop();
        QVERIFY(wizard.isVisible());
        QCOMPARE(answer.texts(),
                 QStringList{
                     QStringLiteral("Importación cancelada: no se ha importado ningún registro.")});
        // The register must match the earlier copy even though the import had already begun.
        QCOMPARE(contents(register_->hacienda()), before);
    }

    // "Cancelar" (or Escape) after the user chose a column asks first, No being the default:
    // No keeps the wizard on its page with the column chosen. Before any choice it just closes.
    void cancellingAfterChoosingColumnsAsks_data() {
        // Each row gives whether a column is chosen first, the answer to the question, and whether
        // the wizard should be gone. The first row answers No and still expects it to close, since
        // no question should come up.
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("sin elegir nada") << false << MessageButton::No << true;
        QTest::newRow("elegida, no") << true << MessageButton::No << false;
        QTest::newRow("elegida, sí") << true << MessageButton::Yes << true;
    }
    void cancellingAfterChoosingColumnsAsks() {
        QFETCH(bool, chosen);
        QFETCH(MessageButton, answer);
        QFETCH(bool, closed);
        ImportWizard& wizard = open();
        wizard.chooseFormat(QStringLiteral("texto"));
        wizard.setFileName(kTables + QStringLiteral("ninos.csv"));
        ScopedMessageResponder answers(answer);
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        auto* mapping = wizard.findChild<QTableWidget*>(QStringLiteral("asignacion"));
        QVERIFY(mapping);
        auto* box = qobject_cast<QComboBox*>(mapping->cellWidget(1, 1));
        QVERIFY(box);
        const QString field = mapping->item(1, 0)->text();
        if (chosen) {
            // A real key press instead of mapField, so that the change reaches the wizard as a
            // user's choice, the thing that makes it ask.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);  // as the user picks the next column
        }
        // Read after the key press: this is the choice that has to survive a No.
        const QString column = wizard.columnFor(field);
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QCOMPARE(wizard.isVisible(), !closed);
        QCOMPARE(answers.texts(),
                 chosen ? QStringList{QStringLiteral(
                              "¿Cancelar la importación? Se pierden las columnas elegidas.")}
                        : QStringList{});
        // No is the default, so pressing Enter by reflex does not lose the chosen columns.
        if (chosen)
            QCOMPARE(answers.requests().constFirst().defaultButton, MessageButton::No);
        if (!closed) {
            QCOMPARE(wizard.currentId(), int(ImportWizard::MappingPage));
            QCOMPARE(wizard.columnFor(field), column);
        }
    }

    // Saved with the sheet, the names' row, the mapping and the keys; applied again in another
    // run of the wizard; replaced only when the user agrees; deleted.
    void specificationsRoundTrip() {
        const QString file = kSheets + QStringLiteral("ninos-libreoffice.xls");
        {
            // The block ends the use of this reference: the next open() replaces the wizard and
            // destroys this one. The specification then has to come back from the file, not from
            // the wizard's memory.
            ImportWizard& wizard = open();
            wizard.setFileName(file);
            QVERIFY(goTo(wizard, ImportWizard::MappingPage));
            wizard.mapField(QStringLiteral("Nombre"), QStringLiteral("nombren"));
            wizard.mapField(QStringLiteral("Insc"), {});
            wizard.setKeyField(QStringLiteral("Codnin"), true);
            wizard.setKeyField(QStringLiteral("Ano"), true);
            // Differs from the point this file gets by itself, so loading the specification later
            // has something visible to restore.
            wizard.setDecimalSeparator(u',');
            ScopedMessageResponder answer(MessageButton::Yes);
            QVERIFY(wizard.saveSpecification(QStringLiteral("Recibos del banco")));
            // A new name is saved without a question; the Yes was there only in case one came up.
            QCOMPARE(answer.texts(), QStringList());
        }
        // The same path that open() gives to every wizard, read here directly to check what was
        // really written.
        const QString stored =
            register_->folders().temporary + QStringLiteral("/ini/brwmod233_importaciones.ini");
        // Searched with other capitals on purpose: names are matched without regard to case.
        const std::optional<ImportSpecification> spec =
            ImportSpecifications(stored).find(QStringLiteral("recibos DEL banco"));
        QVERIFY(spec);
        QCOMPARE(spec->format, QStringLiteral("xls"));
        QCOMPARE(spec->table, QStringLiteral("Niños"));
        QCOMPARE(spec->headerRow, 2);
        QCOMPARE(spec->decimal, QChar(u','));
        QCOMPARE(spec->keyFields, (QStringList{QStringLiteral("Codnin"), QStringLiteral("Ano")}));
        // The mapping is kept as pairs of field and column, in that order.
        QVERIFY(std::find(spec->mapping.begin(), spec->mapping.end(),
                          std::pair(QStringLiteral("Nombre"), QStringLiteral("nombren"))) !=
                spec->mapping.end());

        ImportWizard& again = open();
        again.setFileName(file);
        QVERIFY(goTo(again, ImportWizard::MappingPage));
        QCOMPARE(again.specificationNames(), QStringList{QStringLiteral("Recibos del banco")});
        // A new run starts from its own proposals: Nombre unmapped, Insc mapped and the point as
        // separator. The stored choices apply only once the specification is loaded.
        QCOMPARE(again.columnFor(QStringLiteral("Nombre")), QString());
        QCOMPARE(again.columnFor(QStringLiteral("Insc")), QStringLiteral("Insc"));
        QCOMPARE(again.decimalSeparator(), QChar(u'.'));
        QVERIFY(again.loadSpecification(QStringLiteral("Recibos del banco")));
        QCOMPARE(again.decimalSeparator(), QChar(u','));
        QCOMPARE(again.columnFor(QStringLiteral("Nombre")), QStringLiteral("nombren"));
        QCOMPARE(again.columnFor(QStringLiteral("Insc")), QString());
        QCOMPARE(again.keyFields(), (QStringList{QStringLiteral("Codnin"), QStringLiteral("Ano")}));

        // Saving over it asks; No keeps the one kept.
        again.setKeyField(QStringLiteral("Ano"), false);
        {
            // The name differs from the stored one only in capitals, so it counts as the same and
            // asks. The question quotes the name as typed now.
            ScopedMessageResponder answer(MessageButton::No);
            QVERIFY(!again.saveSpecification(QStringLiteral("RECIBOS del banco")));
            QCOMPARE(answer.texts(), QStringList{QStringLiteral(
                                         "Ya hay una especificación llamada «RECIBOS del banco». "
                                         "¿Reemplazarla?")});
        }
        // Ano was unticked in the wizard before the refused save, so finding both keys shows that
        // the file was not overwritten.
        QCOMPARE(ImportSpecifications(stored).find(QStringLiteral("Recibos del banco"))->keyFields,
                 (QStringList{QStringLiteral("Codnin"), QStringLiteral("Ano")}));

        {
            // Deleting asks too, and a No makes the call return false with the name still listed.
            ScopedMessageResponder answer(MessageButton::No);
            QVERIFY(!again.deleteSpecification(QStringLiteral("Recibos del banco")));
        }
        QCOMPARE(again.specificationNames().size(), 1);
        ScopedMessageResponder answer(MessageButton::Yes);
        QVERIFY(again.deleteSpecification(QStringLiteral("Recibos del banco")));
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("¿Eliminar la especificación «Recibos del banco»?")});
        QCOMPARE(again.specificationNames(), QStringList());
        // The list in the wizard is empty by now; this looks in the file itself, so the deletion
        // is stored as well.
        QVERIFY(!ImportSpecifications(stored).find(QStringLiteral("Recibos del banco")));
    }

    // Loading or deleting a name no specification has says so once and changes nothing.
    void anUnknownSpecificationIsReported_data() {
        // One flag picks the operation, since loading and deleting must react alike to an unknown
        // name.
        QTest::addColumn<bool>("load");
        QTest::newRow("cargar") << true;
        QTest::newRow("eliminar") << false;
    }
    void anUnknownSpecificationIsReported() {
        QFETCH(bool, load);
        ImportWizard& wizard = open();
        wizard.setFileName(kSheets + QStringLiteral("ninos-libreoffice.xls"));
        QVERIFY(goTo(wizard, ImportWizard::MappingPage));
        ScopedMessageResponder answer(MessageButton::Ok);
        // The spaces around the name are there to be trimmed: the message quotes it without them.
        const QString name = QStringLiteral(" Cuotas de otoño ");
        QVERIFY(!(load ? wizard.loadSpecification(name) : wizard.deleteSpecification(name)));
        // Exactly one message, so deleting reports the missing name without first asking for
        // confirmation.
        QCOMPARE(answer.texts(), QStringList{QStringLiteral(
                                     "No hay ninguna especificación llamada «Cuotas de otoño».")});
        QCOMPARE(wizard.columnFor(QStringLiteral("Insc")), QStringLiteral("Insc"));
    }

    // "Importar" of the browser: the wizard from the application folder, then the grid shows
    // the imported rows from the first record.
    void theBrowserShowsTheImportedRows() {
        // Local to the test, so the frame is destroyed on return, before cleanup takes the
        // register away.
        testing::BrowserFrame frame;
        auto* browser = ShowBrowser<DeclarationBrowser>();
        QVERIFY(browser);
        DataGrid* grid = browser->cxGrid1();
        QCOMPARE(grid->gridModel()->rowCount(), 1);
        // The cursor is on code 2, which becomes the second record once code 1 is imported. Ending
        // at position 0 therefore shows that the browser moved to the first record.
        register_->hacienda().last();
        ScopedMessageResponder answer(MessageButton::Ok);
        // A failed QVERIFY inside the callback leaves only the callback, and one that never ran
        // would fail nothing; the flag lets the test itself notice.
        bool sawWizard = false;
        // Prepared before the action is triggered, because the trigger does not return until the
        // wizard has closed.
        testing::inspectNextDialog(
            [&](QDialog& dialog) {
                auto* wizard = qobject_cast<ImportWizard*>(&dialog);
                QVERIFY(wizard);
                sawWizard = true;
                QCOMPARE(wizard->objectName(), QStringLiteral("smi"));
                wizard->chooseFormat(QStringLiteral("texto"));
                wizard->setFileName(kTables + QStringLiteral("ninos.csv"));
                QVERIFY(goTo(*wizard, ImportWizard::MappingPage));
                // With Codnin as key the file's code 2 updates the existing record: 1 record and 2
                // added make the 3 rows expected in the grid.
                wizard->setKeyField(QStringLiteral("Codnin"), true);
                QVERIFY(goTo(*wizard, ImportWizard::ConfirmPage));
                wizard->button(QWizard::FinishButton)->click();
            },
            QDialog::Rejected);
        QAction* action = browser->findChild<QAction*>(QStringLiteral("importar"));
        QVERIFY(action);
        action->trigger();
        QVERIFY(sawWizard);
        // value(0) gives an empty text when there was no message, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(answer.texts().value(0),
                 QStringLiteral("Importación terminada: 2 registros añadidos y 1 registro "
                                "actualizado."));
        QCOMPARE(grid->gridModel()->rowCount(), 3);
        QCOMPARE(register_->hacienda().recNo(), 0);
    }

private:
    // Shows a new wizard over the current register and destroys the one before, so a reference
    // from an earlier call must not be used afterwards. The specifications file lies in the
    // register's temporary folder and is shared by all the wizards of one test.
    ImportWizard& open() {
        const AppFolders& folders = register_->folders();
        wizard_ = std::make_unique<ImportWizard>(
            register_->hacienda(),
            ImportSettings{folders.application, folders.application + QStringLiteral("recibos.xls"),
                           folders.temporary + QStringLiteral("/ini/brwmod233_importaciones.ini")});
        // The wizard enters its first page when shown; before that currentId() is -1 and goTo has
        // no page to start from.
        wizard_->show();
        return *wizard_;
    }

    // Declared before the wizard so that it is destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<ImportWizard> wizard_;
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
