// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/declarationbrowser.h"

#include "core/error.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "declaration/windows/datadialog.h"
#include "declaration/windows/declarationmodel.h"
#include "declaration/windows/exportwizard.h"
#include "declaration/windows/importwizard.h"
#include "declaration/windows/presentationdialog.h"
#include "declaration/windows/recordedit.h"
#include "declaration/windows/recordeditor.h"
#include "declaration/windows/reportcommand.h"
#include "declaration/windows/tablerefresh.h"
#include "declaration/windows/waitnotice.h"
#include "declaration/windows/yearcheckdialog.h"
#include "register/datamodule.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridcommandkeys.h"
#include "widgets/grid/gridtableview.h"

#include <QAction>
#include <QDate>

namespace tarsell {

namespace {

// Shows the declaration records in a grid and runs the commands that add, correct, delete, import,
// export, check and empty them. The window works on the data module's shared dataset, whose
// current record is tied to the grid's focused row. Commands on a single record first call
// moveToFocusedRecord, because the shared cursor can drift from what the grid shows. The commands
// that change records do so through the dataset or its store, turn a TarsellError into a message
// and then give the focus back to the grid.
std::vector<DeclarationTableModel::Column> declarationColumns() {
    using F = FieldId;
    // An empty caption makes the model's header show the field's own name. Codnin has to stay in
    // the list, because the constructor looks up its column as the grid's key.
    std::vector<DeclarationTableModel::Column> columns = {{F::Ano, QStringLiteral("Año")},
                                                          {F::Codnin, QStringLiteral("Código")},
                                                          {F::Nombre, {}},
                                                          {F::Padres, {}},
                                                          {F::Nif, {}}};
    const char* months[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                            "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    // Attendance and amount stay side by side for each month: month 0 adds "Asis.Ene" and
    // "Imp.Ene". With the 5 columns above and the 22 below, the grid gets 5 + 24 + 22 = 51
    // columns.
    for (int month = 0; month < 12; ++month) {
        const QString name = QString::fromLatin1(months[month]);
        columns.push_back({MonthFlagFields()[month], QStringLiteral("Asis.") + name});
        columns.push_back({MonthAmountFields()[month], QStringLiteral("Imp.") + name});
    }
    const std::pair<FieldId, const char*> rest[] = {
        {F::total, "Total"},
        {F::Fijos, ""},
        {F::Vari, "Variable"},
        {F::Come, "Comedor"},
        {F::Subv, "Subvención"},
        {F::Mens, "Mensualidad"},
        {F::Insc, "Inscripción"},
        {F::nombrem, "Nombre Madre"},
        {F::apell1p, "Apellido #1 Padre"},
        {F::apell2p, "Apellido #2 Padre"},
        {F::nombrep, "Nombre Padre"},
        {F::apell1, "Apellido #1 Alumno"},
        {F::apell2, "Apellido #2 Alumno"},
        {F::nombren, "Nombre Alumno"},
        {F::nifn, "Nif Alumno"},
        {F::apell1m, "Apellido #1 Madre"},
        {F::apell2m, "Apellido #2 Madre"},
        {F::edad, "Edad"},
        {F::Nifm, "Nif Madre"},
        {F::Nifp, "Nif Padre"},
        {F::fecnac, "Fec.Nac"},
        {F::isatisfecho, "Importe Satisfecho"},
    };
    // These captions hold accented letters, so they are read as UTF-8; the plain month names above
    // need only Latin-1.
    for (const auto& [id, caption] : rest) {
        columns.push_back({id, QString::fromUtf8(caption)});
    }
    return columns;
}

}  // namespace

// Order matters here: the model must exist before the grid takes it, and the grid must have its
// rows before BindCurrentRecord, which places the focused row at once.
DeclarationBrowser::DeclarationBrowser(QWidget* parent)
    : BrowserWindow(QStringLiteral("brwmod233"), parent) {
    setWindowTitle(QStringLiteral("Modelo 233"));
    DataModule* data = dm1();
    // Throwing here means no window is made; the command that opens the browser catches the error
    // and shows its text.
    if (!data) {
        throw TarsellError(QStringLiteral("La tabla de declaraciones no está abierta."));
    }
    table_ = std::make_unique<DeclarationTableModel>(data->dshacienda(), declarationColumns());
    // The code column is the key that moveToFocusedRecord later reads back to verify that the grid
    // and the table mean the same record.
    cxGrid1()->setSourceModel(table_.get(), table_->columnOf(FieldId::Codnin));
    BindCurrentRecord(*cxGrid1(), data->dshacienda());
    RefreshTableOnRequest(*cxGrid1(), *data, this);

    addCommand(QStringLiteral("Nuevo"), QStringLiteral("Añadir"),
               &DeclarationBrowser::NuevoExecute);
    addCommand(QStringLiteral("Modificar"), QStringLiteral("Modificar"),
               &DeclarationBrowser::ModificarExecute);
    addCommand(QStringLiteral("Eliminar"), QStringLiteral("Eliminar"),
               &DeclarationBrowser::EliminarExecute);
    addCommand(QStringLiteral("Exportar"), QStringLiteral("Exportar"),
               &DeclarationBrowser::ExportarExecute);
    addCommand(QStringLiteral("importar"), QStringLiteral("Importar"),
               &DeclarationBrowser::importarExecute);
    addCommand(QStringLiteral("imprimir"), QStringLiteral("Imprimir informe"),
               &DeclarationBrowser::imprimirExecute);
    addCommand(QStringLiteral("generar233"), QStringLiteral("Generar fichero formato 233"),
               &DeclarationBrowser::generar233Execute);
    addCommand(QStringLiteral("comprobar"), QStringLiteral("Comprobar datos"),
               &DeclarationBrowser::openYearCheck);
    addCommand(QStringLiteral("Vaciar"), QStringLiteral("Vaciar"),
               &DeclarationBrowser::VaciarExecute);
    connect(cxGrid1(), &DataGrid::rowDoubleClicked, this, &DeclarationBrowser::ModificarExecute);
    // A new record's code is worked out before the user fills it in, so another workstation can
    // take it meanwhile. The zero-decimal fixed format prints 1234567 in full, where the default
    // would give 1.23457e+06. With the window as context, the connection ends when the window
    // goes.
    connect(&data->hacienda(), &DeclarationDataset::codeReassigned, this,
            [this](double assigned, double saved) {
                Messages::inform(
                    QStringLiteral("Otro puesto ha añadido antes un registro con el código %1; "
                                   "este se ha guardado con el código %2.")
                        .arg(assigned, 0, 'f', 0)
                        .arg(saved, 0, 'f', 0),
                    QStringLiteral("Información"), MessageIcon::Information, this);
            });
    addGridKeys();
}

void DeclarationBrowser::addGridKeys() {
    // Only while the rows themselves have the focus: Enter or Delete typed in the grid's
    // filter row or search must not open or delete a record.
    auto* keys = new GridCommandKeys(*cxGrid1()->view());
    const auto bind = [this, keys](std::initializer_list<QKeyCombination> combinations,
                                   void (DeclarationBrowser::*handler)()) {
        for (const QKeyCombination key : combinations) {
            // The handler is captured by value, since the key binding is used long after this call
            // has returned.
            keys->bind(key, [this, handler] { (this->*handler)(); });
        }
    };
    bind({QKeyCombination(Qt::Key_Insert), QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)},
         &DeclarationBrowser::NuevoExecute);
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are bound.
    bind({QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)},
         &DeclarationBrowser::ModificarExecute);
    bind({QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)},
         &DeclarationBrowser::EliminarExecute);
}

DeclarationBrowser::~DeclarationBrowser() {
    // The model is a member and is destroyed before the base class deletes its child widgets, so
    // the grid has to let go of it first.
    cxGrid1()->setSourceModel(nullptr);
}

// Makes an action owned by the window, connects it to the handler and adds it to the browser's
// options. The object name identifies the command apart from its visible caption.
QAction* DeclarationBrowser::addCommand(const QString& name, const QString& caption,
                                        void (DeclarationBrowser::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    addOption(action);
    return action;
}

// There is no null check because the constructor refuses to build the window without a data
// module; the module must therefore stay open as long as the window is in use.
DeclarationDataset& DeclarationBrowser::hacienda() const {
    return dm1()->hacienda();
}

void DeclarationBrowser::showEvent(QShowEvent* event) {
    BrowserWindow::showEvent(event);
    // Only the first showing goes to the first record; hiding and showing the window again keeps
    // the user's place.
    if (!shown_) {
        shown_ = true;
        hacienda().first();
    }
}

bool DeclarationBrowser::moveToFocusedRecord() {
    DeclarationDataset& data = hacienda();
    const DataGrid& grid = *cxGrid1();
    // The shared cursor may stand on a record the grid does not show (after a walk over the
    // table, or filtered out): the record to act on is the one the grid shows focused.
    const int row = grid.currentSourceRow();
    // Valid rows run from 0 to recordCount() - 1, so a negative row, or row 10 of 10 records,
    // counts as no record and the caller does nothing.
    if (data.isEmpty() || row < 0 || row >= data.recordCount()) {
        return false;
    }
    if (data.recNo() != row) {
        data.moveTo(row);
    }
    const QAbstractItemModel* model = grid.sourceModel();
    // The edit role gives the raw value, not display text, so it can be compared as a number with
    // the dataset's code.
    const QVariant shownKey = model->data(model->index(row, grid.keyColumn()), Qt::EditRole);
    // Checked after the move as well: if the grid shows code 12 but the table's record now has
    // code 15, the command stops here instead of changing or deleting the wrong record.
    if (data.recNo() != row || shownKey.toDouble() != data.number(FieldId::Codnin)) {
        throw TarsellError(
            QStringLiteral("El registro marcado en la rejilla ha cambiado en la "
                           "tabla; vuelva a elegirlo."));
    }
    return true;
}

void DeclarationBrowser::focusGrid() {
    cxGrid1()->setFocus();
}

void DeclarationBrowser::NuevoExecute() {
    const int year = QDate::currentDate().year();
    DeclarationDataset& data = hacienda();
    try {
        // The default order keeps the highest code last, whatever order the grid shows.
        data.last();
        // Proposes the code after the highest one: 42 when the last record has 41, and 1 for an
        // empty table.
        const double code = data.isEmpty() ? 1 : data.number(FieldId::Codnin) + 1;
        // The append comes first because the code and year are written to the current record,
        // which must already be the new one.
        data.append();
        data.assignCode(code);
        data.setNumber(FieldId::Ano, year);
        ShowDataDialog<RecordEditor>();
    } catch (const TarsellError& error) {
        // Drops the unfinished record before the message appears, so the shared dataset is not
        // left with a pending addition.
        data.cancel();
        Messages::showError(error.message(), this);
    }
    focusGrid();
}

// Also reached by Enter and by double-clicking a row. With no focused record it only returns the
// focus to the grid.
void DeclarationBrowser::ModificarExecute() {
    try {
        if (moveToFocusedRecord()) {
            EditCurrentRecord(hacienda(), this);
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    focusGrid();
}

void DeclarationBrowser::EliminarExecute() {
    try {
        // The record is chosen before the question, so the question is about the row the
        // user sees focused.
        if (moveToFocusedRecord() && ConfirmDelete()) {
            // Reached only after both conditions above hold; with no record focused, the
            // confirmation is not even asked.
            hacienda().deleteRecord();
            hacienda().refresh();
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    focusGrid();
}

void DeclarationBrowser::ExportarExecute() {
    ExportGrid(*cxGrid1(), dm1()->dshacienda(), QStringLiteral("tarsell.xls"), windowTitle(), this);
}

void DeclarationBrowser::importarExecute() {
    ImportDeclarations(hacienda(), this);
    focusGrid();
}

void DeclarationBrowser::imprimirExecute() {
    PreviewRegisterReport(QString::fromUtf16(kListingReport), *dm1(), window());
    focusGrid();
}

void DeclarationBrowser::generar233Execute() {
    ShowDataDialog<PresentationDialog>();
}

void DeclarationBrowser::openYearCheck() {
    // The year most records carry is the one being filed; an empty table, this calendar year.
    try {
        // A result of 0 means that no year was found. If the records are mostly of 2023, the check
        // opens on 2023 even when the calendar says 2024.
        const int recordsYear = MostCommonYear(dm1()->store());
        const int year = recordsYear != 0 ? recordsYear : QDate::currentDate().year();
        YearCheckDialog window(year, this);
        window.exec();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    focusGrid();
}

void DeclarationBrowser::VaciarExecute() {
    if (Messages::askBeforeDestroying(
            QStringLiteral("¿ Seguro que quiere eliminar todos los registros?"),
            QStringLiteral("Atención"), this)) {
        DeclarationDataset& data = hacienda();
        WaitNotice wait(this);
        wait.setText(QStringLiteral("Borrando información...espere por favor..."));
        // The notice must be up before the work starts, because the deletion runs to its end
        // inside this handler.
        wait.showNow();
        try {
            data.checkBrowseMode();
            data.first();
            // One transaction: either every record goes or, on any failure, none does.
            StoreTransaction transaction(data.store());
            // This empties the store directly, past the dataset, which therefore has to be
            // refreshed after the commit to stop showing the old rows.
            data.store().removeAll();
            transaction.commit();
            data.refresh();
        } catch (const TarsellError& error) {
            // The notice is closed first so that it does not stay up beside the error message.
            wait.close();
            // By now the transaction object has been destroyed, as locals of a try block are
            // before its handler runs, so the refresh reads the table as the failure left it.
            data.refresh();
            Messages::showError(error.message(), this);
        }
    }
    focusGrid();
}

}  // namespace tarsell
