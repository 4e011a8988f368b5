// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/exportwizard.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/windows/declarationmodel.h"
#include "formats/viewexport.h"
#include "register/datasource.h"
#include "widgets/base/documentopener.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"
#include "widgets/base/wizardpage.h"
#include "widgets/grid/datagrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

// Exports what a grid shows to a table file or to the clipboard, through a two-page wizard. The
// constructor builds both pages and proposes a file; entering the second page counts rows and
// columns and fits the file's extension to the format. The finish button leads to
// validateCurrentPage(), so the export runs while the wizard is still open, and a refusal, a
// cancellation or a reported error leaves the user on the page to try again. The format travels as
// a key string held by the list items, where kClipboard sits beside the table formats and selects
// the branch that needs no file.
const QString ExportWizard::kClipboard = QStringLiteral("portapapeles");

namespace {

// Holds back the record source's notifications while the export reads the table.
class FrozenControls {
public:
    // Disabling here and enabling in the destructor keeps the two calls paired even when the
    // export throws halfway.
    explicit FrozenControls(DataSource& source) : source_(source) { source_.disableControls(); }
    ~FrozenControls() { source_.enableControls(); }
    // A copy would enable the controls a second time from its own destructor, so copying is ruled
    // out.
    FrozenControls(const FrozenControls&) = delete;
    FrozenControls& operator=(const FrozenControls&) = delete;

private:
    DataSource& source_;
};

// The progress window "Exportando..." with its cancel button.
class ExportProgress {
public:
    // The range starts as 0 to 0 because the number of rows is not known yet; the callback sets
    // the real maximum on its first call.
    explicit ExportProgress(QWidget* owner)
        : dialog_(QStringLiteral("Exportando..."), QStringLiteral("Cancelar"), 0, 0, owner) {
        dialog_.setWindowTitle(QStringLiteral("Exportando..."));
        dialog_.setWindowModality(Qt::WindowModal);
        // A short export finishes without the window flashing up, since it waits until the work
        // looks set to last longer than 300 ms.
        dialog_.setMinimumDuration(300);
        // Without this the dialog would reset itself on reaching the maximum, while the export may
        // still be finishing.
        dialog_.setAutoReset(false);
    }

    // The returned function keeps a pointer to this object, so the object must outlive the export
    // that calls it. Its answer tells the export whether to go on: false once the user has
    // cancelled.
    ViewExport::Progress callback() {
        return [this](int done, int total) {
            if (dialog_.maximum() != total)
                dialog_.setMaximum(total);
            // Every row would repaint for nothing; a few steps a second are enough.
            if (done % 25 == 0 || done == total)
                dialog_.setValue(done);
            // With a modal dialog, setValue() also processes events, and that is when a click on
            // the cancel button gets through. With 60 rows the value is set at 25, 50 and 60, so a
            // cancellation can take up to 25 rows to be noticed.
            return !dialog_.wasCanceled();
        };
    }

private:
    QProgressDialog dialog_;
};

QString shown(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

// The grid's columns an export carries, in order: the grouped ones first (the grid shows
// them in its group rows, and they are part of the view's data), then the visible ones.
QList<int> exportedColumns(const DataGrid& grid) {
    // Works with source columns, not visual positions. If column 3 is grouped and the grid shows
    // columns 1, 3 and 0 in that order, the result is 3, 1, 0: the contains() test keeps a column
    // that is both grouped and visible from being exported twice.
    QList<int> columns = grid.groupColumns();
    for (int visual = 0; visual < grid.columnCount(); ++visual) {
        const int column = grid.columnAtVisualIndex(visual);
        if (column >= 0 && grid.isColumnVisible(column) && !columns.contains(column))
            columns << column;
    }
    return columns;
}

QString recordsText(int rows) {
    return rows == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(rows);
}

}  // namespace

ExportWizard::ExportWizard(DataGrid& grid, DataSource& source, ExportSettings settings,
                           QWidget* parent)
    : QWizard(parent),
      grid_(grid),
      source_(source),
      settings_(std::move(settings)),
      opener_([this](const QString& file) { openWithTheDesktop(file); }) {
    setObjectName(QStringLiteral("SME1"));
    setWindowTitle(QStringLiteral("Exportar"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< Atrás"));
    setButtonText(QWizard::NextButton, QStringLiteral("Siguiente >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Exportar"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancelar"));
    // formats_ must be complete before buildFormatPage(), which makes one list item from each
    // entry.
    for (const TableFormat& format : TableFormats()) {
        if (format.key == u"xlsx" && !settings_.offerExcel2007)
            continue;
        formats_.push_back(format);
    }
    buildFormatPage();
    buildFilePage();
    // This and the call after it write into widgets that the two build methods create, so they
    // have to come after them.
    setFileName(settings_.proposedFile);
    chooseFormat(QStringLiteral("xls"));
    // The second page is refreshed each time it is entered, because the user may have gone back
    // and chosen another format.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (id == FilePage)
            showFilePage();
    });
    resize(560, 420);
}

void ExportWizard::buildFormatPage() {
    QWizardPage* page = NewWizardPage(
        this, QStringLiteral("paginaFormato"), QStringLiteral("Formato"),
        QStringLiteral("Elija dónde quiere llevar las filas que muestra la rejilla."));
    formatList_ = new QListWidget(page);
    formatList_->setObjectName(QStringLiteral("formatos"));
    for (const TableFormat& format : formats_) {
        auto* item = new QListWidgetItem(format.description, formatList_);
        // The key stored here is what chosenFormat() and chooseFormat() read back; the visible
        // text is only a description.
        item->setData(Qt::UserRole, format.key);
        if (!format.canWrite) {
            // Listed so the user learns why it cannot be chosen.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setToolTip(format.whyNotWritable);
        }
    }
    auto* clipboard = new QListWidgetItem(QStringLiteral("Portapapeles"), formatList_);
    clipboard->setData(Qt::UserRole, kClipboard);
    clipboard->setToolTip(
        QStringLiteral("Copia las filas para pegarlas en una hoja de cálculo o un documento."));
    // next() goes through validateCurrentPage() just as the button does, so a double click cannot
    // skip the check for a chosen format.
    connect(formatList_, &QListWidget::itemDoubleClicked, this, [this] { next(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(formatList_);
    setPage(FormatPage, page);
}

void ExportWizard::buildFilePage() {
    QWizardPage* page = NewWizardPage(
        this, QStringLiteral("paginaFichero"), QStringLiteral("Fichero"),
        QStringLiteral(
            "Se exportan las columnas visibles y las filas de la rejilla, en su orden."));
    fileLabel_ = new QLabel(QStringLiteral("&Fichero:"), page);
    fileEdit_ = new QLineEdit(page);
    fileEdit_->setObjectName(QStringLiteral("fichero"));
    fileLabel_->setBuddy(fileEdit_);
    browseButton_ = new QToolButton(page);
    browseButton_->setObjectName(QStringLiteral("examinar"));
    browseButton_->setText(QStringLiteral("..."));
    browseButton_->setToolTip(QStringLiteral("Elegir el fichero"));
    connect(browseButton_, &QToolButton::clicked, this, &ExportWizard::browse);
    openWhenDone_ = new QCheckBox(QStringLiteral("&Abrir el fichero al terminar"), page);
    openWhenDone_->setObjectName(QStringLiteral("abrirAlTerminar"));
    openWhenDone_->setChecked(true);
    clipboardNote_ = new QLabel(
        QStringLiteral("Las filas se copian al portapapeles como texto separado por tabuladores "
                       "y como tabla, para pegarlas en una hoja de cálculo o en un documento."),
        page);
    clipboardNote_->setWordWrap(true);
    auto* layout = new QGridLayout(page);
    layout->addWidget(fileLabel_, 0, 0);
    layout->addWidget(fileEdit_, 0, 1);
    layout->addWidget(browseButton_, 0, 2);
    layout->addWidget(openWhenDone_, 1, 1, 1, 2);
    layout->addWidget(clipboardNote_, 2, 0, 1, 3);
    layout->setRowStretch(3, 1);
    setPage(FilePage, page);
}

// Formats that cannot be written stay in the list as disabled items, so the enabled flag is what
// separates the formats on offer from those merely shown.
QStringList ExportWizard::formatKeys() const {
    QStringList keys;
    for (int row = 0; row < formatList_->count(); ++row) {
        const QListWidgetItem* item = formatList_->item(row);
        if (item->flags().testFlag(Qt::ItemIsEnabled))
            keys << item->data(Qt::UserRole).toString();
    }
    return keys;
}

// Empty when no item is current; validateCurrentPage() relies on that to hold the wizard on the
// first page.
QString ExportWizard::chosenFormat() const {
    const QListWidgetItem* item = formatList_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// An unknown key matches no item and leaves the current choice as it was.
void ExportWizard::chooseFormat(const QString& key) {
    for (int row = 0; row < formatList_->count(); ++row) {
        if (formatList_->item(row)->data(Qt::UserRole).toString() == key)
            formatList_->setCurrentRow(row);
    }
}

// The edit box holds native separators, while the rest of the code works with forward slashes:
// this converts one way and setFileName() the other. Spaces around the typed name are dropped, so
// a blank entry counts as empty.
QString ExportWizard::fileName() const {
    return QDir::fromNativeSeparators(fileEdit_->text().trimmed());
}

void ExportWizard::setFileName(const QString& fileName) {
    fileEdit_->setText(shown(fileName));
}

void ExportWizard::openWithTheDesktop(const QString& file) {
    // The desktop may answer after the wizard has closed: the opener lives with the window the
    // wizard was opened from, until it has told the user whatever went wrong.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    auto* opener = new DocumentOpener(owner, QStringLiteral("Exportar"));
    // Each call makes its own opener, which deletes itself once it reports that it has finished.
    // The connection is made before open() so that an answer given during that call is not missed.
    connect(opener, &DocumentOpener::finished, opener, &QObject::deleteLater);
    opener->open(file);
}

// An empty function is accepted and means that the written file is not opened, since
// exportToFile() tests opener_ before calling it.
void ExportWizard::setFileOpener(std::function<void(const QString&)> opener) {
    opener_ = std::move(opener);
}

// Runs on entering the page and again after browse(), so it must give the same result when
// repeated: a name that already has a fitting extension is left alone.
void ExportWizard::showFilePage() {
    const QString key = chosenFormat();
    const bool toFile = key != kClipboard;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{fileLabel_, fileEdit_, browseButton_, openWhenDone_})
        widget->setVisible(toFile);
    clipboardNote_->setVisible(!toFile);
    QWizardPage* filePage = page(FilePage);
    filePage->setTitle(toFile ? QStringLiteral("Fichero") : QStringLiteral("Portapapeles"));
    // Both counts come from the same calls that viewOf() uses to build the export, so the subtitle
    // agrees with what will be written.
    const auto columns = exportedColumns(grid_).size();
    const int rows = static_cast<int>(grid_.gridModel()->orderedSourceRows().size());
    filePage->setSubTitle(
        QStringLiteral("Se exportarán %1 con %2, tal como los muestra la rejilla.")
            .arg(recordsText(rows), columns == 1 ? QStringLiteral("1 columna")
                                                 : QStringLiteral("%1 columnas").arg(columns)));
    if (!toFile) {
        // The file name box is hidden for the clipboard, so the focus goes to the button that does
        // the copying.
        button(QWizard::FinishButton)->setFocus();
        return;
    }
    // The extension follows the format chosen.
    const std::optional<TableFormat> format = FindTableFormat(key);
    const QString name = fileName();
    if (format && !format->extensions.isEmpty() && !name.isEmpty()) {
        const QFileInfo info(name);
        // Any of the format's extensions will do, in upper or lower case; otherwise the first one
        // replaces the suffix. If that is "csv", "datos.xls" loses its last 3 + 1 characters and
        // becomes "datos.csv", while "datos" simply gains ".csv". This happens here and not at
        // export time, so an extension typed afterwards is kept and the chosen format still
        // decides the contents.
        if (!format->extensions.contains(info.suffix(), Qt::CaseInsensitive)) {
            const QString base =
                info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
            setFileName(base + u'.' + format->extensions.first());
        }
    }
}

void ExportWizard::browse() {
    const std::optional<TableFormat> format = FindTableFormat(chosenFormat());
    const QString filter = format ? format->description : QString();
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar a"), fileName(), filter, nullptr,
        QFileDialog::DontConfirmOverwrite);  // the wizard asks when it writes
    if (!chosen.isEmpty()) {
        setFileName(chosen);
        // Fits the extension to the format again, which can change the name picked in the dialog.
        // The question about replacing a file therefore waits for exportToFile(), which knows the
        // final name.
        showFilePage();
    }
}

// QWizard calls this for both the next and the finish button and stays on the page when the answer
// is false. On the second page the check is the export itself.
bool ExportWizard::validateCurrentPage() {
    if (currentId() == FormatPage)
        return !chosenFormat().isEmpty();
    return exportNow();
}

// Turns a TarsellError from either export, including those thrown by viewOf(), into a message and
// a false result, so the wizard stays open. Exceptions of other types pass through.
bool ExportWizard::exportNow() {
    try {
        return chosenFormat() == kClipboard ? exportToClipboard() : exportToFile(fileName());
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
}

namespace {

// The grouped columns in the order of grouping, then the visible columns in the order shown
// (a grouped column is data of the view, though the grid shows it in the group rows only),
// and its rows as the view orders, filters and groups them.
ViewExport viewOf(const DataGrid& grid, DataSource& source) {
    // The cast is what ties the wizard to DeclarationTableModel: only that model can say which
    // field a column shows. A grid over another model is refused with an error the user sees.
    const auto* model = qobject_cast<const DeclarationTableModel*>(grid.sourceModel());
    if (!model)
        throw TarsellError(QStringLiteral("Esta rejilla no se puede exportar."));
    std::vector<ViewColumn> columns;
    for (const int column : exportedColumns(grid))
        columns.push_back({model->fieldOf(column), grid.columnCaption(column)});
    if (columns.empty())
        throw TarsellError(QStringLiteral("La rejilla no muestra ninguna columna que exportar."));
    // The grid's source rows are turned into record ids here, so the export names its records by
    // id and not by their position in the table.
    return ViewExport(source.dataset(), std::move(columns),
                      source.dataset().recordIds(grid.gridModel()->orderedSourceRows()));
}

}  // namespace

bool ExportWizard::exportToFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        Messages::showError(QStringLiteral("Escriba el nombre del fichero."), this);
        return false;
    }
    // A name without a folder is resolved against the process's current directory, and that is the
    // folder tested next.
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists()) {
        Messages::showError(QStringLiteral("La carpeta %1 no existe. Elija otra con el botón "
                                           "\"...\" o créela antes de exportar.")
                                .arg(shown(info.absolutePath())),
                            this);
        return false;
    }
    // This has to come before the question about replacing, because exists() is also true for a
    // folder.
    if (info.isDir()) {
        Messages::showError(QStringLiteral("%1 es una carpeta; escriba el nombre del fichero.")
                                .arg(shown(fileName)),
                            this);
        return false;
    }
    if (info.exists() &&
        !Messages::askBeforeDestroying(
            QStringLiteral("El fichero %1 ya existe. ¿Reemplazarlo?").arg(shown(fileName)),
            QStringLiteral("Exportar"), this)) {
        return false;
    }
    // Taken after all the questions, so the columns and rows are those of the grid at the moment
    // of writing.
    const ViewExport view = viewOf(grid_, source_);
    std::optional<int> rows;
    {
        // The inner block ends before any message is shown. Its objects go in reverse order: the
        // progress window closes, the cursor returns to normal and the notifications resume; the
        // same happens if writeFile() throws.
        FrozenControls frozen(source_);
        WaitCursor wait;
        ExportProgress progress(this);
        rows = view.writeFile(chosenFormat(), fileName, settings_.title, progress.callback());
    }
    // Tests whether there is a count at all, not its value: no count means cancelled, while an
    // export of 0 rows is a success.
    if (!rows) {
        Messages::inform(QStringLiteral("Exportación cancelada: no se ha escrito el fichero."),
                         QStringLiteral("Exportar"), MessageIcon::Information, this);
        return false;
    }
    Messages::inform(
        QStringLiteral("Exportación terminada: %1 en %2.").arg(recordsText(*rows), shown(fileName)),
        QStringLiteral("Exportar"), MessageIcon::Information, this);
    if (openWhenDone_->isChecked() && opener_)
        opener_(fileName);
    return true;
}

bool ExportWizard::exportToClipboard() {
    // The same view as for a file, so both exports carry the same columns and rows.
    const ViewExport view = viewOf(grid_, source_);
    std::optional<ClipboardTable> table;
    {
        FrozenControls frozen(source_);
        WaitCursor wait;
        ExportProgress progress(this);
        table = view.clipboardTable(progress.callback());
    }
    // A cancelled copy ends without a message and leaves the previous contents of the clipboard in
    // place.
    if (!table)
        return false;
    auto* data = new QMimeData;  // the clipboard owns it
    // Both forms go into one object, so the program that pastes can take the plain text or the
    // table.
    data->setText(table->text);
    data->setHtml(table->html);
    QApplication::clipboard()->setMimeData(data);
    Messages::inform(
        QStringLiteral("Se han copiado %1 al portapapeles.").arg(recordsText(table->rows)),
        QStringLiteral("Exportar"), MessageIcon::Information, this);
    return true;
}

// The folder name is joined to the application folder as it stands, so that folder's text has to
// end with a separator. The final true adds Excel 2007 to the formats.
void ExportGrid(DataGrid& grid, DataSource& source, const QString& fileInExportFolder,
                const QString& title, QWidget* parent) {
    // The folder is not created here: a missing one is reported when the user exports.
    ExportSettings settings{
        Folders().application + QStringLiteral("exportar/") + fileInExportFolder, title, true};
    ExportWizard wizard(grid, source, std::move(settings), parent);
    // Blocks until the wizard closes. The result is not looked at: the grid gets the focus back
    // after a cancellation too.
    wizard.exec();
    grid.setFocus();
}

}  // namespace tarsell
