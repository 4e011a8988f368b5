// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/importwizard.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/windows/importwizardparts.h"
#include "register/dataset.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QSpinBox>
#include <QWizardPage>

namespace tarsell {

using namespace ImportWizardParts;

namespace {

// The progress window "Importando..." with its cancel button: a moving bar, since the rows of
// a file are not known before they are read.
class ImportProgress {
public:
    // The dialog is a member, so its window goes when this object leaves scope, whether the import
    // ends, is cancelled or throws.
    explicit ImportProgress(QWidget* owner)
        : dialog_(QStringLiteral("Importando..."), QStringLiteral("Cancelar"), 0, 0, owner) {
        dialog_.setWindowTitle(QStringLiteral("Importando..."));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(300);
        // The range is 0 to 0, so the value 0 set below already equals the maximum. With auto
        // reset on, Qt would take that as finished and reset the dialog before the first row.
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.setValue(0);  // starts the clock that shows the window when the import lasts
    }

    // The function returned points to this object, so it may be called only while the object
    // lives. It answers true to go on and false once the user has cancelled.
    std::function<bool(int)> callback() {
        return [this](int done) {
            // Often enough for the cancel button, seldom enough not to slow the rows down.
            if (done == 1 || done % 20 == 0) {
                dialog_.setLabelText(QStringLiteral("Importando... (%1 filas)").arg(done));
                // The import runs in the interface's thread, so without this the window would
                // neither repaint nor take a click. Events run at rows 1, 20, 40 and so on: a
                // click made during row 25 is noticed at row 40.
                QCoreApplication::processEvents();
            }
            return !dialog_.wasCanceled();
        };
    }

private:
    QProgressDialog dialog_;
};

// `what` is the singular word in UTF-8 and its plural adds an s: 1 gives "1 registro añadido", 3
// gives "3 registros añadidos", and 0 takes the plural too.
QString recordsText(int count, const char* what) {
    const QString word = QString::fromUtf8(what);
    return count == 1 ? QStringLiteral("1 registro %1").arg(word)
                      : QStringLiteral("%1 registros %2s").arg(count).arg(word);
}

}  // namespace

// settings_ is declared before specifications_ in the class, so it is filled first and the
// specifications file is taken from the member, not from the parameter already moved from. In the
// body the lists of formats and fields come first, then the pages, and last the initial format and
// file, because chooseFormat() and setFileName() write to widgets that must exist by then.
ImportWizard::ImportWizard(DeclarationDataset& data, ImportSettings settings, QWidget* parent)
    : QWizard(parent),
      data_(data),
      settings_(std::move(settings)),
      specifications_(settings_.specificationsFile) {
    setObjectName(QStringLiteral("smi"));
    setWindowTitle(kCaption);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< Atrás"));
    setButtonText(QWizard::NextButton, QStringLiteral("Siguiente >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Importar"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancelar"));
    for (const TableFormat& format : TableFormats()) {
        if (format.canRead)
            formats_.push_back(format);
    }
    // The order of fields_ is also the row order of the mapping table: mappingRow(), keyFields()
    // and options() go between a row number and its field by indexing this list.
    for (const FieldDef& field : Fields()) {
        if (IsImportable(field.id))
            fields_.push_back(field.id);
    }
    buildSourcePage();
    buildTablePage();
    buildHeaderPage();
    buildMappingPage();
    buildPreviewPage();
    buildConfirmPage();
    chooseFormat(QStringLiteral("xls"));
    setFileName(settings_.proposedFile);
    resize(820, 600);
}

ImportWizard::~ImportWizard() = default;

// ---- source ----

QStringList ImportWizard::formatKeys() const {
    QStringList keys;
    for (const TableFormat& format : formats_)
        keys << format.key;
    return keys;
}

QString ImportWizard::chosenFormat() const {
    // The key is kept under Qt::UserRole, apart from the text on show. With nothing selected the
    // answer is empty, which validateCurrentPage() refuses on the source page.
    const QListWidgetItem* item = formatList_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void ImportWizard::chooseFormat(const QString& key) {
    // A key that is not in the list leaves the current choice as it was.
    for (int row = 0; row < formatList_->count(); ++row) {
        if (formatList_->item(row)->data(Qt::UserRole).toString() == key)
            formatList_->setCurrentRow(row);
    }
}

QString ImportWizard::fileName() const {
    return QDir::fromNativeSeparators(fileEdit_->text().trimmed());
}

void ImportWizard::setFileName(const QString& fileName) {
    fileEdit_->setText(shown(fileName));
}

// A file not chosen yet (the proposed one) takes the extension of the format picked.
void ImportWizard::followFormat() {
    // An existing file is a real choice, so its name is not touched. Nothing changes either
    // without a format, without an extension to give or with an empty box.
    const std::optional<TableFormat> format = FindTableFormat(chosenFormat());
    const QString name = fileName();
    if (!format || format->extensions.isEmpty() || name.isEmpty() || QFileInfo::exists(name))
        return;
    const QFileInfo info(name);
    if (format->extensions.contains(info.suffix(), Qt::CaseInsensitive))
        return;
    // Cuts the suffix and its dot: "recibos.xls" has 11 characters, and taking off 3 for the
    // suffix and 1 for the dot leaves "recibos". A name without a suffix is kept whole.
    const QString base =
        info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    setFileName(base + u'.' + format->extensions.first());
}

void ImportWizard::browse() {
    const std::optional<TableFormat> format = FindTableFormat(chosenFormat());
    QString filter = format ? format->description + QStringLiteral(";;") : QString();
    filter += QStringLiteral("Todos los ficheros (*)");
    const QFileInfo current(fileName());
    // The dialog opens on the current file when there is one; a proposed name that does not exist
    // falls back to the start folder.
    const QString start = current.exists() ? current.absoluteFilePath() : settings_.startFolder;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Importar de"), start, filter);
    if (chosen.isEmpty())
        return;
    // The name goes in before the format is changed: followFormat() leaves an existing file alone,
    // so the file just picked keeps its extension.
    setFileName(chosen);
    // A file of another kind than the one picked: its extension tells which.
    if (const std::optional<TableFormat> byName = FindTableFormat({}, chosen);
        byName && byName->canRead &&
        !(format && format->extensions.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive)))
        chooseFormat(byName->key);
}

std::unique_ptr<TableReader> ImportWizard::openSource() const {
    std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), fileName());
    // The table is selected only when the file still has it; otherwise the reader stays on the
    // table it opened with. The header row comes after the table, since it is a row of the chosen
    // sheet.
    const QString table = chosenTable();
    if (!table.isEmpty() && reader->tables().contains(table))
        reader->selectTable(table);
    if (reader->canChooseHeaderRow())
        reader->chooseHeaderRow(headerRow());
    return reader;
}

bool ImportWizard::examineSource() {
    const QString file = fileName();
    if (file.isEmpty()) {
        Messages::showError(QStringLiteral("Escriba el nombre del fichero que quiere importar."),
                            this);
        return false;
    }
    const QFileInfo info(file);
    if (!info.exists() || info.isDir()) {
        Messages::showError(QStringLiteral("No existe el fichero %1. Elíjalo con el botón \"...\".")
                                .arg(shown(file)),
                            this);
        return false;
    }
    try {
        WaitCursor wait;
        // Opened directly and not through openSource(), because the table and header row on the
        // other pages may still belong to the file examined before.
        const std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), file);
        tables_ = reader->tables();
        canChooseHeaderRow_ = reader->canChooseHeaderRow();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    // Format and path together identify the source, as the same file may hold other tables when
    // read in another format. The absolute path makes two spellings of one location, relative and
    // full, compare equal.
    const QString source = chosenFormat() + u'\n' + info.absoluteFilePath();
    // An unchanged source keeps the table already chosen when the user goes back and forward
    // again. A new one starts at its first table, and the new examinedSource_ also makes the
    // header row and the decimal separator be proposed afresh, since their own keys are built on
    // it.
    if (source != examinedSource_) {
        examinedSource_ = source;
        tableList_->clear();
        tableList_->addItems(tables_);
        tableList_->setCurrentRow(0);
    }
    return true;
}

QStringList ImportWizard::tableNames() const {
    return tables_;
}

QString ImportWizard::chosenTable() const {
    const QListWidgetItem* item = tableList_->currentItem();
    return item ? item->text() : QString();
}

void ImportWizard::chooseTable(const QString& name) {
    // A name that is not found leaves the current table chosen.
    const QList<QListWidgetItem*> found = tableList_->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        tableList_->setCurrentItem(found.first());
}

// ---- the wizard's flow ----

int ImportWizard::nextId() const {
    // QWizard also asks for the next page to set its buttons, so this reads the values kept by
    // examineSource() and does not open the file. A spreadsheet with three sheets goes through the
    // table and header pages; a file with one table and a fixed header goes straight from the
    // source to the mapping. The -1 after the confirmation page makes it the last one.
    switch (currentId()) {
        case SourcePage:
            if (tables_.size() > 1)
                return TablePage;
            [[fallthrough]];
        case TablePage:
            return canChooseHeaderRow_ ? HeaderPage : MappingPage;
        case HeaderPage:
            return MappingPage;
        case MappingPage:
            return PreviewPage;
        case PreviewPage:
            return ConfirmPage;
        default:
            return -1;
    }
}

void ImportWizard::reject() {
    // Before any choice on the mapping page there is nothing to lose, so the wizard closes without
    // asking.
    if (choicesChanged_ &&
        !Messages::askBeforeDestroying(
            QStringLiteral("¿Cancelar la importación? Se pierden las columnas elegidas."),
            QStringLiteral("Importar"), this)) {
        return;
    }
    QWizard::reject();
}

void ImportWizard::initializePage(int id) {
    // QWizard calls this when a page is reached with the next button, not with the back button. A
    // page can therefore be set up several times in one run, and the cases below must not discard
    // what the user chose earlier for the same source.
    switch (id) {
        case TablePage:
            page(TablePage)->setTitle(canChooseHeaderRow_ ? QStringLiteral("Hoja")
                                                          : QStringLiteral("Tabla"));
            page(TablePage)->setSubTitle(
                canChooseHeaderRow_
                    ? QStringLiteral("El libro tiene varias hojas; elija la que quiere importar.")
                    : QStringLiteral(
                          "El fichero tiene varias tablas; elija la que quiere importar."));
            break;
        case HeaderPage: {
            // A new sheet gets the proposed row; coming back keeps the user's choice.
            const QString source = examinedSource_ + u'\n' + chosenTable();
            // The rows must be in the table before proposeHeaderRow() runs, since it reads rows 1
            // and 2 from the cells shown.
            showFirstRows();
            if (source != headerSource_) {
                headerSource_ = source;
                proposeHeaderRow();
            }
            break;
        }
        case MappingPage:
            // Without a forced rematch the mapping is rebuilt only when the column names differ
            // from those it already shows, as after choosing another header row.
            refreshColumns(false);
            fillSpecificationNames(specificationBox_->currentText());
            break;
        case PreviewPage:
            showPreview();
            break;
        case ConfirmPage:
            showSummary();
            break;
        default:
            break;
    }
}

bool ImportWizard::validateCurrentPage() {
    // QWizard calls this for the next button and for the finish button, and false keeps the user
    // on the page. The import itself therefore runs here, from the confirmation page, and the
    // wizard closes only if it succeeds.
    switch (currentId()) {
        case SourcePage:
            if (chosenFormat().isEmpty()) {
                Messages::showError(QStringLiteral("Elija el tipo de fichero."), this);
                return false;
            }
            return examineSource();
        case TablePage:
            return !chosenTable().isEmpty();
        case MappingPage:
            return makePreview();
        case ConfirmPage:
            return importNow();
        default:
            return true;
    }
}

bool ImportWizard::importNow() {
    RegisterImportSummary done;
    try {
        // Inside the try and ahead of the rest, so that a TarsellError thrown here ends the import
        // before the file is opened.
        data_.checkBrowseMode();
        std::unique_ptr<TableReader> reader = openSource();
        RegisterImportOptions chosen = options();
        // The wait cursor and the progress window belong to the try block, so both are gone before
        // a message below is shown.
        WaitCursor wait;
        ImportProgress progress(this);
        chosen.progress = progress.callback();
        done = ImportIntoRegister(*reader, data_.store(), chosen);
    } catch (const TarsellError& error) {
        Messages::showError(
            error.message() + QStringLiteral("\n\nNo se ha importado ningún registro."), this);
        return false;
    }
    // Answers false, so the wizard stays open on the confirmation page with its choices and the
    // user can try again.
    if (done.cancelled) {
        Messages::inform(
            QStringLiteral("Importación cancelada: no se ha importado ningún registro."), kCaption,
            MessageIcon::Information, this);
        return false;
    }
    // The grid shows the rows imported, from the first record.
    try {
        // The records are already stored at this point. A failure to refresh is shown but does not
        // undo or hide the import, so it has its own try and the summary still follows.
        data_.refresh();
        data_.first();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    QString text =
        QStringLiteral("Importación terminada: %1 y %2.")
            .arg(recordsText(done.appended, "añadido"), recordsText(done.updated, "actualizado"));
    // Rows without values are counted apart from the added and updated ones, and the sentence is
    // left out when there are none.
    if (done.emptyRows > 0) {
        text += done.emptyRows == 1
                    ? QStringLiteral(" 1 fila sin ningún valor que importar no se ha importado.")
                    : QStringLiteral(" %1 filas sin ningún valor que importar no se han importado.")
                          .arg(done.emptyRows);
    }
    Messages::inform(text, kCaption, MessageIcon::Information, this);
    return true;
}

void ImportDeclarations(DeclarationDataset& data, QWidget* parent, const QString& file) {
    const AppFolders& folders = Folders();
    ImportSettings settings{folders.application,
                            folders.application + QStringLiteral("recibos.xls"),
                            folders.temporary + QStringLiteral("/ini/brwmod233_importaciones.ini")};
    ImportWizard wizard(data, std::move(settings), parent);
    if (!file.isEmpty()) {
        // The constructor has already chosen "xls" and the proposed file; both are replaced here.
        // If the extension names no readable format, "xls" stays chosen and the user can pick
        // another on the source page.
        if (const std::optional<TableFormat> format = FindTableFormat({}, file);
            format && format->canRead) {
            wizard.chooseFormat(format->key);
        }
        wizard.setFileName(file);
    }
    // Runs until the wizard is closed. The import happens inside it, in validateCurrentPage(), so
    // the result of exec() is not needed.
    wizard.exec();
}

}  // namespace tarsell
