// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/templates/reporttemplatesbrowser.h"

#include "core/appfolders.h"
#include "core/faultpoint.h"
#include "declaration/windows/declarationmodel.h"
#include "register/datamodule.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reportwindows/designer/reportdesignerdialog.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridcommandkeys.h"
#include "widgets/grid/gridtableview.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShowEvent>
#include <QStandardItemModel>

namespace tarsell {

// Lists the .qr2 files of the report folder and runs the designer, preview and deletion on the
// focused one. The table model is filled once, on the first show, and afterwards kept in step row
// by row. The designer reports a save through a signal that stores the file name in savedReport_;
// the commands clear that field before opening the designer and read it when the call returns, so
// an empty value means nothing was saved. Commands, double click and keys all end in the same
// handlers.
const QString ReportTemplatesBrowser::kUntitled = QStringLiteral("Informe sin Titulo");

namespace {

QString cut(const QString& text) {
    return text.left(ReportTemplatesBrowser::kFieldSize);
}

// `Fecha`: a date to sort and filter by, shown the Spanish way.
class DateItem : public QStandardItem {
public:
    // Stores a real date, so sorting compares dates and not day-first text. Only the display role
    // is turned into text, and an invalid date shows as empty.
    explicit DateItem(QDate date) { setData(date, Qt::EditRole); }
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole) {
            return QStandardItem::data(Qt::EditRole)
                .toDate()
                .toString(QStringLiteral("dd/MM/yyyy"));
        }
        return QStandardItem::data(role);
    }
};

}  // namespace

ReportTemplatesBrowser::ReportTemplatesBrowser(QWidget* parent)
    : BrowserWindow(QStringLiteral("brwrepor"), parent),
      table_(std::make_unique<QStandardItemModel>(0, 3)) {
    setWindowTitle(QStringLiteral("Generador de informes y plantillas"));
    table_->setObjectName(QStringLiteral("Tabla"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Titulo"), QStringLiteral("Fichero"), QStringLiteral("Fecha")});
    cxGrid1()->setSourceModel(table_.get(), Fichero);
    cxGrid1()->sortByColumn(Titulo, Qt::AscendingOrder);
    // Room for a whole title and file name; a saved view may change them.
    cxGrid1()->setColumnWidth(Titulo, 360);
    cxGrid1()->setColumnWidth(Fichero, 220);
    cxGrid1()->setColumnWidth(Fecha, 100);

    // The report folder is written "REPORT" and "report" in different places.
    reportFolder_ = ResolvePathCase(Folders().reports) + u'/';

    // Without a data module both pointers stay null, and the designer settings below receive null.
    if (DataModule* data = dm1()) {
        // Must exist before reportData_, which is built on it. Members are destroyed in reverse
        // order of declaration, so reportData_ also goes first.
        declarations_ = std::make_unique<DeclarationTableModel>(data->dshacienda());
        // A report's own queries run on the database the application works on when it runs.
        reportData_ = std::make_unique<reports::ModelDataSource>(*declarations_, [] {
            // Looked up on each call, not captured, so a data module replaced or closed later is
            // noticed. With none, an empty connection is returned.
            DataModule* current = dm1();
            return current ? reports::StoreConnection(current->store()) : QSqlDatabase();
        });
    }
    rdd_ = new reports::ReportDesignerDialog(this);
    // A reference to the dialog's own settings. The data pointers put in it are not owning; this
    // browser keeps the objects.
    reports::DesignerSettings& settings = rdd_->settings();
    settings.folder = reportFolder_;
    settings.helpFile = Folders().shipped + QStringLiteral("ayuda/generador-informes.html");
    settings.tarsellDatabase = Folders().data + QStringLiteral("/tarsell.sqlite");
    settings.data = declarations_.get();
    settings.source = reportData_.get();
    // The only way the browser learns of a save: rddSaveReport records the name while the designer
    // call is still running.
    connect(rdd_, &reports::ReportDesignerDialog::reportSaved, this,
            &ReportTemplatesBrowser::rddSaveReport);

    addCommand(QStringLiteral("Nuevo"), QStringLiteral("Añadir"),
               &ReportTemplatesBrowser::NuevoExecute);
    addCommand(QStringLiteral("Modificar"), QStringLiteral("Modificar"),
               &ReportTemplatesBrowser::ModificarExecute);
    addCommand(QStringLiteral("Eliminar"), QStringLiteral("Eliminar"),
               &ReportTemplatesBrowser::EliminarExecute);
    addCommand(QStringLiteral("vistaprevia"), QStringLiteral("Vista previa"),
               &ReportTemplatesBrowser::vistapreviaExecute);
    connect(cxGrid1(), &DataGrid::rowDoubleClicked, this,
            &ReportTemplatesBrowser::ModificarExecute);

    // Grid1KeyDown: only while the rows have the focus, so that typing in the grid's filter
    // row or search does not open or delete a report.
    auto* keys = new GridCommandKeys(*cxGrid1()->view());
    const auto bind = [this, keys](std::initializer_list<QKeyCombination> combinations,
                                   void (ReportTemplatesBrowser::*handler)()) {
        for (const QKeyCombination key : combinations) {
            keys->bind(key, [this, handler] { (this->*handler)(); });
        }
    };
    // The keypad modifier is part of the combination, so the plus and minus of the main keyboard
    // are not bound.
    bind({QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)},
         &ReportTemplatesBrowser::NuevoExecute);
    bind({QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)},
         &ReportTemplatesBrowser::ModificarExecute);
    bind({QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)},
         &ReportTemplatesBrowser::EliminarExecute);
}

ReportTemplatesBrowser::~ReportTemplatesBrowser() {
    // The grid goes before the models it shows.
    cxGrid1()->setSourceModel(nullptr);
}

QAction* ReportTemplatesBrowser::addCommand(const QString& name, const QString& caption,
                                            void (ReportTemplatesBrowser::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    addOption(action);
    return action;
}

void ReportTemplatesBrowser::showEvent(QShowEvent* event) {
    BrowserWindow::showEvent(event);
    // A browser is never hidden, only closed and freed: any later show is a restore from
    // minimised or from the task bar, and the list, its sorting and focused row stay as they are.
    if (listed_) {
        return;
    }
    // Set before filling, so a show event arriving during the fill does not start a second one.
    listed_ = true;
    FillReportList();
    cxGrid1()->navigate(NavigatorButton::First);
}

void ReportTemplatesBrowser::FillReportList() {
    // Removes only the rows; clear() would drop the column headers as well.
    table_->removeRows(0, table_->rowCount());
    const QStringList files = ListFiles(reportFolder_ + QStringLiteral("*.qr2"));
    for (const QString& file : files) {
        const QFileInfo info(reportFolder_ + file);
        if (!info.exists() || FaultPoint("templates.list", table_->rowCount())) {
            return;  // the list ends here, silently
        }
        QString title = reports::ReadReportTitle(info.filePath());
        if (title.isEmpty()) {
            title = kUntitled;
        }
        // The model takes ownership of the items, whose order must match the Column enum.
        table_->appendRow({new QStandardItem(cut(title)), new QStandardItem(cut(file)),
                           new DateItem(info.lastModified().date())});
    }
}

int ReportTemplatesBrowser::focusedRow() const {
    const int row = cxGrid1()->currentSourceRow();
    // Handlers index the table with this result, so a row outside the model is turned into -1.
    return row >= 0 && row < table_->rowCount() ? row : -1;
}

bool ReportTemplatesBrowser::postRow(int row, const QString& fileName) {
    if (FaultPoint("templates.post")) {
        return false;
    }
    if (row < 0) {
        row = table_->rowCount();
        if (!table_->insertRow(row)) {
            return false;
        }
        // insertRow leaves the cells without items, and item() would return null below. The date
        // cell has to be a DateItem to be shown in the Spanish format.
        table_->setItem(row, Titulo, new QStandardItem);
        table_->setItem(row, Fichero, new QStandardItem);
        table_->setItem(row, Fecha, new DateItem(QDate()));
    }
    // The title is read back from the saved file, so the file must be on disk before this is
    // called.
    table_->item(row, Titulo)->setText(cut(reports::ReadReportTitle(reportFolder_ + fileName)));
    table_->item(row, Fichero)->setText(cut(fileName));
    table_->item(row, Fecha)->setData(QDate::currentDate(), Qt::EditRole);
    // Leaves the focus on the saved report, whether its row is new or updated.
    cxGrid1()->setCurrentSourceRow(row);
    return true;
}

void ReportTemplatesBrowser::focusGrid() {
    cxGrid1()->setFocus();
}

void ReportTemplatesBrowser::NuevoExecute() {
    // Drops the name left by an earlier save; otherwise closing the designer without saving would
    // post that report again.
    savedReport_.clear();
    rdd_->designNew();
    if (!savedReport_.isEmpty() && !postRow(-1, QFileInfo(savedReport_).fileName())) {
        Messages::showError(QStringLiteral("Error al grabar listado"), this);
    }
    focusGrid();
}

void ReportTemplatesBrowser::ModificarExecute() {
    const int row = focusedRow();
    if (row < 0) {
        focusGrid();
        return;
    }
    const QString start = table_->item(row, Fichero)->text();
    savedReport_.clear();
    rdd_->designFile(reportFolder_ + start);
    if (!savedReport_.isEmpty()) {
        // Opening a.qr2 and saving it as b.qr2 passes row -1 and adds a row; saving it as a.qr2
        // updates the focused row.
        const QString saved = QFileInfo(savedReport_).fileName();
        // Saved under another name: a new row; the row of the opened file stays as it was.
        if (!postRow(saved == start ? row : -1, saved)) {
            Messages::showError(QStringLiteral("Error al grabar listado"), this);
        }
    }
    focusGrid();
}

void ReportTemplatesBrowser::designFile(const QString& path) {
    savedReport_.clear();
    rdd_->designFile(path);
    const QFileInfo saved(savedReport_);
    // A save outside the report folder leaves the list alone. Canonical paths make two spellings
    // of the same folder equal, such as one through a symbolic link or with "..".
    if (!savedReport_.isEmpty() &&
        saved.absoluteDir().canonicalPath() == QDir(reportFolder_).canonicalPath()) {
        // MatchFixedString ignores case unless told otherwise, and names that differ only in case
        // can be separate files.
        const QList<QStandardItem*> rows = table_->findItems(
            saved.fileName(), Qt::MatchFixedString | Qt::MatchCaseSensitive, Fichero);
        if (!postRow(rows.isEmpty() ? -1 : rows.first()->row(), saved.fileName())) {
            Messages::showError(QStringLiteral("Error al grabar listado"), this);
        }
    }
    focusGrid();
}

void ReportTemplatesBrowser::vistapreviaExecute() {
    const int row = focusedRow();
    if (row >= 0) {
        rdd_->preview(reportFolder_ + table_->item(row, Fichero)->text());
    }
    focusGrid();
}

void ReportTemplatesBrowser::EliminarExecute() {
    const int row = focusedRow();
    // The confirmation is asked only when a row is focused.
    if (row >= 0 && ConfirmDelete()) {
        const QString path = reportFolder_ + table_->item(row, Fichero)->text();
        // The row goes only once the file is gone, so a read-only file or a failed removal stays
        // listed.
        if (!IsReadOnlyFile(path) && QFile::remove(path)) {
            table_->removeRow(row);
        }
    }
    focusGrid();
}

void ReportTemplatesBrowser::rddSaveReport() {
    savedReport_ = rdd_->currentFileName();
}

}  // namespace tarsell
