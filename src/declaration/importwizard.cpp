/*
 * Walks the user through importing a table file into the declaration dataset, one wizard page at a
 * time. The pages are built once, hidden behind a flow in which validateCurrentPage checks and
 * gathers, nextId picks the page that follows and initializePage fills it. Leaving the source page
 * examines the file and records its tables and whether a names row can be chosen, which decides
 * the pages shown afterwards. The user's choices live in the widgets themselves: options() reads
 * the mapping back for the preview, the summary, a saved specification and the import, while
 * openSource() opens a fresh reader with the chosen table and names row. The import runs when the
 * last page is validated, so a failure or a cancellation leaves the wizard open on that page.
 */
#include "declaration/importwizard.h"

#include "data/appfolders.h"
#include "data/dataset.h"
#include "data/error.h"
#include "formats/cellvalues.h"
#include "framework/messages.h"
#include "framework/waitcursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

namespace {

const QString kCaption = QStringLiteral("Importar");
const QString kNotImported = QStringLiteral("(no se importa)");
// Column numbers in the mapping table. Its rows run parallel to fields_, and entry 0 of a row's
// combo box is the text for not imported, so a current index above 0 means that the field has a
// column.
constexpr int kColumnBoxColumn = 1;
constexpr int kKeyColumn = 2;

// The progress window "Importando..." with its cancel button: a moving bar, since the rows of
// a file are not known before they are read.
class ImportProgress {
public:
    explicit ImportProgress(QWidget* owner)
        : dialog_(QStringLiteral("Importando..."), QStringLiteral("Cancelar"), 0, 0, owner) {
        dialog_.setWindowTitle(QStringLiteral("Importando..."));
        // Events are processed while rows are being imported, so once this window is shown its
        // modality keeps clicks away from the wizard and the windows that own it.
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(300);
        // With a range of 0 to 0 the value 0 is also the maximum, the condition on which automatic
        // reset and close act. Switched off, they leave it to the destructor to take the window
        // away.
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
        dialog_.setValue(0);  // starts the clock that shows the window when the import lasts
    }

    // The function returned holds a pointer to this object, so the object must outlive the import
    // that calls it. It answers false once the user has cancelled. A click is noticed when events
    // are processed: one made just after the call for row 20 takes effect at the call for row 40.
    std::function<bool(int)> callback() {
        return [this](int done) {
            // Often enough for the cancel button, seldom enough not to slow the rows down.
            if (done == 1 || done % 20 == 0) {
                dialog_.setLabelText(QStringLiteral("Importando... (%1 filas)").arg(done));
                QCoreApplication::processEvents();
            }
            return !dialog_.wasCanceled();
        };
    }

private:
    // Held by value although it has a parent widget: its destructor removes it from the parent's
    // children, so the parent does not delete it again.
    QProgressDialog dialog_;
};

QString shown(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

// Takes the singular participle as UTF-8 and forms the plural by the literal "s" after %2: 1 with
// "añadido" gives "1 registro añadido", 3 gives "3 registros añadidos", and 0 takes the plural
// too.
QString recordsText(int count, const char* what) {
    const QString word = QString::fromUtf8(what);
    return count == 1 ? QStringLiteral("1 registro %1").arg(word)
                      : QStringLiteral("%1 registros %2s").arg(count).arg(word);
}

// Clears just the editable flag, so the cell can still be selected and enabled. The caller hands
// the item to a table, which then owns it.
QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// specifications_ is built from settings_, since the parameter has been moved from by then;
// settings_ must therefore stay declared before it in the class. The dataset is kept by reference
// and has to outlive the wizard.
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
    // Both lists must be complete before the pages are built: the source page lists formats_, and
    // the mapping page makes one row per entry of fields_.
    for (const TableFormat& format : TableFormats()) {
        if (format.canRead)
            formats_.push_back(format);
    }
    // The position of a field in this list is its row in the mapping table from here on, so the
    // list must not change after buildMappingPage has run.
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
    // Selecting the format fires followFormat, which needs the file box made by buildSourcePage.
    // The box is still empty then, so nothing is renamed, and the proposed file set next goes in
    // as it stands. When no readable format has this key nothing gets selected, and the source
    // page asks for one.
    chooseFormat(QStringLiteral("xls"));
    setFileName(settings_.proposedFile);
    resize(820, 600);
}

ImportWizard::~ImportWizard() = default;

// ---- pages ----

void ImportWizard::buildSourcePage() {
    QWizardPage* page =
        newPage(QStringLiteral("paginaOrigen"), QStringLiteral("Fichero de origen"),
                QStringLiteral("Elija el tipo de fichero y el fichero que quiere importar."));
    formatList_ = new QListWidget(page);
    formatList_->setObjectName(QStringLiteral("formatos"));
    for (const TableFormat& format : formats_) {
        auto* item = new QListWidgetItem(format.description, formatList_);
        // The list shows the description, and the key travels with the item; chosenFormat and
        // chooseFormat work on this key, not on the text or the row number.
        item->setData(Qt::UserRole, format.key);
    }
    // Fires for a click and for a selection made by chooseFormat alike, so the extension of a
    // proposed file follows in both cases.
    connect(formatList_, &QListWidget::currentRowChanged, this, [this] { followFormat(); });
    auto* fileLabel = new QLabel(QStringLiteral("&Fichero:"), page);
    fileEdit_ = new QLineEdit(page);
    fileEdit_->setObjectName(QStringLiteral("fichero"));
    fileLabel->setBuddy(fileEdit_);
    browseButton_ = new QToolButton(page);
    browseButton_->setObjectName(QStringLiteral("examinar"));
    browseButton_->setText(QStringLiteral("..."));
    browseButton_->setToolTip(QStringLiteral("Elegir el fichero"));
    connect(browseButton_, &QToolButton::clicked, this, &ImportWizard::browse);
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tipo de fichero:"), page), 0, 0, 1, 3);
    layout->addWidget(formatList_, 1, 0, 1, 3);
    layout->addWidget(fileLabel, 2, 0);
    layout->addWidget(fileEdit_, 2, 1);
    layout->addWidget(browseButton_, 2, 2);
    setPage(SourcePage, page);
}

QWizardPage* ImportWizard::newPage(const QString& name, const QString& title,
                                   const QString& subTitle) {
    auto* page = new QWizardPage(this);
    page->setObjectName(name);
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

void ImportWizard::buildTablePage() {
    // Built without newPage because its title depends on the file: initializePage words it for
    // sheets or for tables once the source has been examined.
    auto* page = new QWizardPage(this);
    page->setObjectName(QStringLiteral("paginaTabla"));
    tableList_ = new QListWidget(page);
    tableList_->setObjectName(QStringLiteral("tablas"));
    // A double click counts as pressing the next button, including the validation of the page.
    connect(tableList_, &QListWidget::itemDoubleClicked, this, [this] { next(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tableList_);
    setPage(TablePage, page);
}

void ImportWizard::buildHeaderPage() {
    QWizardPage* page = newPage(
        QStringLiteral("paginaCabecera"), QStringLiteral("Nombres de las columnas"),
        QStringLiteral("Indique en qué fila de la hoja están los nombres de las columnas. Las "
                       "filas de encima no se importan; las de debajo son los datos."));
    auto* label = new QLabel(QStringLiteral("Fila con los &nombres:"), page);
    headerRowBox_ = new QSpinBox(page);
    headerRowBox_->setObjectName(QStringLiteral("filaNombres"));
    // Row numbers are those of the sheet, counted from 1, and 0 stands for no names row. As the
    // minimum of the range, 0 is the value that the special text below replaces on screen.
    headerRowBox_->setRange(0, 1048576);
    headerRowBox_->setSpecialValueText(QStringLiteral("Ninguna (todas las filas son datos)"));
    headerRowBox_->setMinimumWidth(260);
    label->setBuddy(headerRowBox_);
    connect(headerRowBox_, &QSpinBox::valueChanged, this, [this] { markHeaderRow(); });
    firstRows_ = new QTableWidget(page);
    firstRows_->setObjectName(QStringLiteral("primerasFilas"));
    firstRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    firstRows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    firstRows_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The clicked table row is not the sheet row: the sheet's own number is stored in the vertical
    // header. If the first line shown is row 3 of the sheet, a click on it sets 3, not 0. The
    // changed value then repaints the sample through markHeaderRow.
    connect(firstRows_, &QTableWidget::cellClicked, this, [this](int row) {
        headerRowBox_->setValue(firstRows_->verticalHeaderItem(row)->data(Qt::UserRole).toInt());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(headerRowBox_);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(
        note(QStringLiteral("Primeras filas de la hoja (pulse una para elegirla):"), page));
    layout->addWidget(firstRows_);
    setPage(HeaderPage, page);
}

void ImportWizard::buildMappingPage() {
    QWizardPage* page =
        newPage(QStringLiteral("paginaCampos"), QStringLiteral("Campos"),
                QStringLiteral("Elija la columna del fichero que va a cada campo de la tabla."));
    auto* keysNote = note(
        QStringLiteral("Marque como clave los campos que identifican un registro: las filas cuyas "
                       "claves coinciden con un registro existente lo actualizan y las demás se "
                       "añaden como registros nuevos. Sin claves, todas se añaden."),
        page);
    // One row per importable field, in the order of fields_. The rows stay for the life of the
    // wizard; fillMapping changes just the choices in their boxes.
    mapping_ = new QTableWidget(int(fields_.size()), 3, page);
    mapping_->setObjectName(QStringLiteral("asignacion"));
    mapping_->setHorizontalHeaderLabels(
        {QStringLiteral("Campo"), QStringLiteral("Columna del fichero"), QStringLiteral("Clave")});
    mapping_->verticalHeader()->hide();
    mapping_->setSelectionMode(QAbstractItemView::NoSelection);
    mapping_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    mapping_->horizontalHeader()->setSectionResizeMode(kColumnBoxColumn, QHeaderView::Stretch);
    mapping_->horizontalHeader()->setSectionResizeMode(kKeyColumn, QHeaderView::ResizeToContents);
    for (int row = 0; row < int(fields_.size()); ++row) {
        mapping_->setItem(row, 0, readOnlyItem(FieldName(fields_[size_t(row)])));
        auto* box = new QComboBox(mapping_);
        // Added before the signal is connected, because the first entry changes the current index
        // from -1 to 0. The slot visits the whole table, whose later rows have no box or key item
        // yet, and would dereference null.
        box->addItem(kNotImported);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { keyMarksFollowMapping(); });
        mapping_->setCellWidget(row, kColumnBoxColumn, box);
        auto* key = readOnlyItem(QString());
        // The cell's text stays read-only while its mark can be toggled. A check state has to be
        // set, even to unchecked, for the check box to be drawn at all.
        key->setFlags(key->flags() | Qt::ItemIsUserCheckable);
        key->setCheckState(Qt::Unchecked);
        mapping_->setItem(row, kKeyColumn, key);
    }

    specificationBox_ = new QComboBox(page);
    specificationBox_->setObjectName(QStringLiteral("especificacion"));
    // Editable so that a new name can be typed for saving. NoInsert keeps a typed name out of the
    // list when Enter is pressed; names get there through fillSpecificationNames, from what is
    // stored.
    specificationBox_->setEditable(true);
    specificationBox_->setInsertPolicy(QComboBox::NoInsert);
    specificationBox_->lineEdit()->setPlaceholderText(
        QStringLiteral("Nombre de la especificación"));
    specificationBox_->setMinimumWidth(240);
    const auto button = [page](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the name
        // box could then press one of these instead of the wizard's own button.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* load = button("cargarEspecificacion", QStringLiteral("&Cargar"),
                               QStringLiteral("Aplica la hoja, la fila de nombres, las columnas "
                                              "y las claves guardadas con este nombre"));
    QPushButton* save = button("guardarEspecificacion", QStringLiteral("&Guardar"),
                               QStringLiteral("Guarda lo elegido con este nombre"));
    QPushButton* remove = button("eliminarEspecificacion", QStringLiteral("&Eliminar"),
                                 QStringLiteral("Elimina la especificación de este nombre"));
    // The three buttons pass the text of the box, not its selected entry, so a typed name works as
    // well as a picked one.
    connect(load, &QPushButton::clicked, this,
            [this] { loadSpecification(specificationBox_->currentText()); });
    connect(save, &QPushButton::clicked, this,
            [this] { saveSpecification(specificationBox_->currentText()); });
    connect(remove, &QPushButton::clicked, this,
            [this] { deleteSpecification(specificationBox_->currentText()); });
    specificationNote_ = note(QString(), page);
    specificationNote_->setObjectName(QStringLiteral("notaEspecificacion"));

    auto* specRow = new QHBoxLayout;
    specRow->addWidget(new QLabel(QStringLiteral("Especificación:"), page));
    specRow->addWidget(specificationBox_, 1);
    specRow->addWidget(load);
    specRow->addWidget(save);
    specRow->addWidget(remove);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(keysNote);
    layout->addWidget(mapping_, 1);
    layout->addLayout(specRow);
    layout->addWidget(specificationNote_);
    setPage(MappingPage, page);
}

void ImportWizard::buildPreviewPage() {
    QWizardPage* page = newPage(
        QStringLiteral("paginaVistaPrevia"), QStringLiteral("Vista previa"),
        QStringLiteral("Las primeras filas del fichero tal como se guardarán en la tabla."));
    previewNote_ = note(QString(), page);
    previewNote_->setObjectName(QStringLiteral("notaVistaPrevia"));
    previewTable_ = new QTableWidget(page);
    previewTable_->setObjectName(QStringLiteral("vistaPrevia"));
    previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable_->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(previewNote_);
    layout->addWidget(previewTable_, 1);
    setPage(PreviewPage, page);
}

void ImportWizard::buildConfirmPage() {
    QWizardPage* page = newPage(QStringLiteral("paginaConfirmar"), QStringLiteral("Confirmar"),
                                QStringLiteral("Pulse «Importar» para empezar."));
    summary_ = note(QString(), page);
    summary_->setObjectName(QStringLiteral("resumen"));
    // Plain text keeps a file, sheet or field name holding markup characters from being read as
    // markup, and makes the line breaks in the summary count. The preview's note is left in the
    // automatic format instead, since it uses coloured markup.
    summary_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(summary_);
    layout->addStretch();
    setPage(ConfirmPage, page);
}

// ---- source ----

QStringList ImportWizard::formatKeys() const {
    QStringList keys;
    for (const TableFormat& format : formats_)
        keys << format.key;
    return keys;
}

// Answers an empty string when no format is selected, which validateCurrentPage turns into a
// message.
QString ImportWizard::chosenFormat() const {
    const QListWidgetItem* item = formatList_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// An unknown key leaves the selection as it was.
void ImportWizard::chooseFormat(const QString& key) {
    for (int row = 0; row < formatList_->count(); ++row) {
        if (formatList_->item(row)->data(Qt::UserRole).toString() == key)
            formatList_->setCurrentRow(row);
    }
}

// Undoes what shown() does for display and drops spaces around a typed name, so the rest of the
// code works with forward slashes. An empty box gives an empty name.
QString ImportWizard::fileName() const {
    return QDir::fromNativeSeparators(fileEdit_->text().trimmed());
}

void ImportWizard::setFileName(const QString& fileName) {
    fileEdit_->setText(shown(fileName));
}

// A file not chosen yet (the proposed one) takes the extension of the format picked.
void ImportWizard::followFormat() {
    const std::optional<TableFormat> format = FindTableFormat(chosenFormat());
    const QString name = fileName();
    // An existing file keeps its name whatever format is picked, since changing the extension
    // would point to a different file.
    if (!format || format->extensions.isEmpty() || name.isEmpty() || QFileInfo::exists(name))
        return;
    const QFileInfo info(name);
    // Any extension of the format will do, in capitals or not; just a foreign one is replaced, by
    // the first in the format's list.
    if (format->extensions.contains(info.suffix(), Qt::CaseInsensitive))
        return;
    // Cuts the suffix and its dot: "recibos.xls" has 11 characters, and 11 - 3 - 1 leaves the 7 of
    // "recibos". Only the part after the last dot goes, so "a.b.xls" becomes "a.b". A name without
    // a suffix is kept whole.
    const QString base =
        info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    setFileName(base + u'.' + format->extensions.first());
}

void ImportWizard::browse() {
    const std::optional<TableFormat> format = FindTableFormat(chosenFormat());
    // The format's description doubles as the dialog's first filter, with ";;" separating it from
    // the one for all files.
    QString filter = format ? format->description + QStringLiteral(";;") : QString();
    filter += QStringLiteral("Todos los ficheros (*)");
    const QFileInfo current(fileName());
    // The dialog opens on the file already named if it exists, and otherwise in the start folder
    // of the settings.
    const QString start = current.exists() ? current.absoluteFilePath() : settings_.startFolder;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Importar de"), start, filter);
    if (chosen.isEmpty())
        return;
    // Set before the format may change, so that followFormat, fired by chooseFormat, finds an
    // existing file and leaves its extension alone. The format changes only if the picked one does
    // not list the file's extension; a format that shares an extension with another therefore
    // stays as the user picked it.
    setFileName(chosen);
    // A file of another kind than the one picked: its extension tells which.
    if (const std::optional<TableFormat> byName = FindTableFormat({}, chosen);
        byName && byName->canRead &&
        !(format && format->extensions.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive)))
        chooseFormat(byName->key);
}

// Opens the file anew on each call, so that reading the columns, previewing and importing each
// start with their own reader. The table is selected before the names row, as in showFirstRows.
// Errors come out as TarsellError, which the callers in this class catch and show.
std::unique_ptr<TableReader> ImportWizard::openSource() const {
    std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), fileName());
    const QString table = chosenTable();
    // The name comes from the list filled when the source was examined, so it is checked against
    // the tables the file has now before being selected.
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
        // This reader serves just to learn the tables and whether a names row applies. nextId
        // relies on both, so they must be known before the source page is left.
        const std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), file);
        tables_ = reader->tables();
        canChooseHeaderRow_ = reader->canChooseHeaderRow();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    // Format and full path together identify the source. The table list is refilled only when one
    // of them has changed, so going back and forward with the same file keeps the table chosen.
    const QString source = chosenFormat() + u'\n' + info.absoluteFilePath();
    if (source != examinedSource_) {
        examinedSource_ = source;
        tableList_->clear();
        tableList_->addItems(tables_);
        // Selects the first table even when there is just one and its page is skipped, so
        // chosenTable still has a name to give openSource.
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

// A name that is not in the list leaves the current choice, which is what loading a specification
// made for another file falls back on.
void ImportWizard::chooseTable(const QString& name) {
    const QList<QListWidgetItem*> found = tableList_->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        tableList_->setCurrentItem(found.first());
}

// ---- column-name row ----

int ImportWizard::headerRow() const {
    return headerRowBox_->value();
}

void ImportWizard::setHeaderRow(int row) {
    headerRowBox_->setValue(row);
}

void ImportWizard::showFirstRows() {
    // clear() empties the cells but keeps the table's dimensions, so the rows have to be removed
    // separately.
    firstRows_->clear();
    firstRows_->setRowCount(0);
    try {
        std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), fileName());
        if (!chosenTable().isEmpty())
            reader->selectTable(chosenTable());
        // Read as if there were no names row, so that the rows above the names and the names
        // themselves come out as data and can be picked.
        reader->chooseHeaderRow(0);
        const std::vector<TableColumn> columns = reader->columns();
        firstRows_->setColumnCount(int(columns.size()));
        QStringList captions;
        for (const TableColumn& column : columns)
            captions << column.name;
        firstRows_->setHorizontalHeaderLabels(captions);
        TableRow row;
        // The limit is tested first, so no row beyond the sample is read.
        for (int shown = 0; shown < kHeaderSampleRows && reader->readRow(row); ++shown) {
            firstRows_->insertRow(shown);
            // The reader's row number is kept as data besides the text. The click handler and
            // markHeaderRow use this header item without testing for null, so a row must get it
            // right after being inserted.
            auto* number = new QTableWidgetItem(QString::number(reader->rowNumber()));
            number->setData(Qt::UserRole, reader->rowNumber());
            firstRows_->setVerticalHeaderItem(shown, number);
            for (int c = 0; c < int(row.size()); ++c) {
                // Years and codes as the sheet shows them, without a thousands mark.
                const QVariant& value = row[size_t(c)];
                const QString text = value.typeId() == QMetaType::Double
                                         ? SpanishNumberText(value.toDouble(), -1, false)
                                         : ExportText(value, {});
                firstRows_->setItem(shown, c, readOnlyItem(text));
            }
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    // Reached after an error as well: the rows read until then stay visible and are marked like a
    // complete sample.
    firstRows_->resizeColumnsToContents();
    markHeaderRow();
}

// The names' row in bold on a tint, the rows above it greyed: they are not imported.
void ImportWizard::markHeaderRow() {
    // The spin box is connected to this method before the sample table is created.
    if (!firstRows_)
        return;
    const int header = headerRow();
    const QPalette palette = firstRows_->palette();
    for (int row = 0; row < firstRows_->rowCount(); ++row) {
        const int number = firstRows_->verticalHeaderItem(row)->data(Qt::UserRole).toInt();
        for (int column = 0; column < firstRows_->columnCount(); ++column) {
            QTableWidgetItem* item = firstRows_->item(row, column);
            // A sample row may have fewer cells than the sheet has columns, which leaves places
            // without an item.
            if (!item)
                continue;
            QFont font = item->font();
            // With the names in row 3, rows 1 and 2 turn grey, row 3 is bold on a tint and row 4
            // onwards looks normal. With 0 no row matches or lies above. The empty brushes restore
            // the default look of rows marked for an earlier choice.
            font.setBold(number == header);
            item->setFont(font);
            item->setBackground(number == header ? QBrush(QColor(0xdd, 0xea, 0xf7)) : QBrush());
            item->setForeground(number < header ? palette.brush(QPalette::Disabled, QPalette::Text)
                                                : QBrush());
        }
    }
}

// ---- mapping ----

QStringList ImportWizard::sourceColumns() const {
    return columns_;
}

void ImportWizard::refreshColumns(bool rematch) {
    std::vector<TableColumn> columns;
    try {
        WaitCursor wait;
        // The temporary reader lives until the end of this statement, by when the columns have
        // been stored in the local list.
        columns = openSource()->columns();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    QStringList names;
    for (const TableColumn& column : columns)
        names << column.name;
    // Returning to the page with the same column names keeps the mapping the user made;
    // loadSpecification passes true to start afresh regardless. If the file could not be read the
    // list is empty, and any earlier mapping is replaced by one without columns to choose.
    if (names == columns_ && !rematch)
        return;
    columns_ = names;
    fillMapping(columns);
}

// Every field gets the column of its own name, if the file has one.
void ImportWizard::fillMapping(const std::vector<TableColumn>& columns) {
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        QComboBox* box = columnBox(row);
        // Clearing and refilling would emit index changes and run keyMarksFollowMapping again and
        // again on half-filled rows. It is called once at the end instead.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(kNotImported);
        box->addItems(columns_);
        mapping_->item(row, kKeyColumn)->setCheckState(Qt::Unchecked);
    }
    for (const TableColumn& column : columns) {
        const std::optional<FieldId> field = ImportFieldForColumn(column.name);
        if (!field)
            continue;
        const int row = mappingRow(FieldName(*field));
        // Columns are taken in file order and the first one wins: a second column that leads to
        // the same field finds the box past entry 0 and is left out. A field without a row in the
        // table is passed over.
        if (row >= 0 && columnBox(row)->currentIndex() == 0)
            columnBox(row)->setCurrentText(column.name);
    }
    keyMarksFollowMapping();
}

// Compares without regard to case and answers -1 for a field that is not importable, a case the
// callers given a name from outside test for.
int ImportWizard::mappingRow(const QString& field) const {
    for (int row = 0; row < int(fields_.size()); ++row) {
        if (FieldName(fields_[size_t(row)]).compare(field, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QComboBox* ImportWizard::columnBox(int row) const {
    return qobject_cast<QComboBox*>(mapping_->cellWidget(row, kColumnBoxColumn));
}

// Only a field that gets a column can be a key.
void ImportWizard::keyMarksFollowMapping() {
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        QTableWidgetItem* key = mapping_->item(row, kKeyColumn);
        const bool mapped = columnBox(row)->currentIndex() > 0;
        // keyFields looks at the marks alone, so unchecking here is what keeps a field without a
        // column from being used as a key. Disabling the cell then stops the user from marking it.
        if (!mapped)
            key->setCheckState(Qt::Unchecked);
        key->setFlags(mapped ? key->flags() | Qt::ItemIsEnabled
                             : key->flags() & ~Qt::ItemIsEnabled);
    }
}

// Gives an empty string both for an unknown field and for one that is not imported.
QString ImportWizard::columnFor(const QString& field) const {
    const int row = mappingRow(field);
    if (row < 0 || columnBox(row)->currentIndex() <= 0)
        return {};
    return columnBox(row)->currentText();
}

void ImportWizard::mapField(const QString& field, const QString& column) {
    const int row = mappingRow(field);
    if (row < 0)
        return;
    // findText answers -1 for a column the file lacks; raised to 0, it selects the entry for not
    // imported. An empty column name unmaps the field in the same way.
    const int index = column.isEmpty() ? 0 : columnBox(row)->findText(column);
    columnBox(row)->setCurrentIndex(std::max(index, 0));
}

QStringList ImportWizard::keyFields() const {
    QStringList keys;
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        if (mapping_->item(row, kKeyColumn)->checkState() == Qt::Checked)
            keys << FieldName(fields_[size_t(row)]);
    }
    return keys;
}

// Ignored for a field without a column, so fields must be mapped before they are marked as keys.
void ImportWizard::setKeyField(const QString& field, bool key) {
    const int row = mappingRow(field);
    if (row >= 0 && columnBox(row)->currentIndex() > 0)
        mapping_->item(row, kKeyColumn)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
}

// Rebuilt from the widgets on each call, so the preview, the summary, a saved specification and
// the import cannot drift apart. The pairs come out in the order of fields_, not in that of the
// file. The progress callback is left for importNow to add.
RegisterImportOptions ImportWizard::options() const {
    RegisterImportOptions options;
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        const QString column = columnFor(FieldName(fields_[size_t(row)]));
        if (!column.isEmpty())
            options.mapping.emplace_back(FieldName(fields_[size_t(row)]), column);
    }
    options.keyFields = keyFields();
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    options.mappedOnly = true;
    return options;
}

// ---- specifications ----

QStringList ImportWizard::specificationNames() const {
    return specifications_.names();
}

void ImportWizard::fillSpecificationNames(const QString& current) {
    const QSignalBlocker block(specificationBox_);
    // Clearing also empties the text and refilling selects the first name, so the wanted text has
    // to be put back last. Callers pass a name of their own or a copy of the box's text, which
    // survives the clearing.
    specificationBox_->clear();
    specificationBox_->addItems(specifications_.names());
    specificationBox_->setCurrentText(current);
}

bool ImportWizard::saveSpecification(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        Messages::showError(QStringLiteral("Escriba un nombre para la especificación."), this);
        return false;
    }
    // The question is put only when the name is taken; declining leaves the stored specification
    // untouched.
    if (specifications_.find(trimmed) &&
        !Messages::askBeforeDestroying(
            QStringLiteral("Ya hay una especificación llamada «%1». ¿Reemplazarla?").arg(trimmed),
            kCaption, this)) {
        return false;
    }
    ImportSpecification spec;
    spec.name = trimmed;
    spec.format = chosenFormat();
    spec.table = chosenTable();
    // -1 records that the format had no names row to choose. It has to differ from 0, which is a
    // real choice meaning no names row, and loadSpecification applies values from 0 up.
    spec.headerRow = canChooseHeaderRow_ ? headerRow() : -1;
    const RegisterImportOptions chosen = options();
    spec.mapping = chosen.mapping;
    spec.keyFields = chosen.keyFields;
    try {
        specifications_.save(spec);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    fillSpecificationNames(trimmed);
    specificationNote_->setText(QStringLiteral("Especificación «%1» guardada.").arg(trimmed));
    return true;
}

std::optional<ImportSpecification> ImportWizard::findSpecification(const QString& name) {
    std::optional<ImportSpecification> spec = specifications_.find(name);
    if (!spec) {
        Messages::showError(
            QStringLiteral("No hay ninguna especificación llamada «%1».").arg(name.trimmed()),
            this);
    }
    return spec;
}

bool ImportWizard::loadSpecification(const QString& name) {
    const std::optional<ImportSpecification> spec = findSpecification(name);
    if (!spec)
        return false;
    // The order matters: the table and the names row decide which columns the file has, so both
    // are set before the columns are read again. The format is left as the user chose it, and a
    // difference is just mentioned in the note.
    if (!spec->table.isEmpty())
        chooseTable(spec->table);
    if (canChooseHeaderRow_ && spec->headerRow >= 0)
        setHeaderRow(spec->headerRow);
    refreshColumns(true);
    // Drops the matches by name that refreshColumns has just made, so that the specification alone
    // decides which fields are imported.
    for (int row = 0; row < mapping_->rowCount(); ++row)
        columnBox(row)->setCurrentIndex(0);
    QStringList missing;
    for (const auto& [field, column] : spec->mapping) {
        const int row = mappingRow(field);
        const int index = row < 0 ? -1 : columnBox(row)->findText(column);
        // The index is -1 when the field or the column is not found, and 0 is the entry for not
        // imported; neither is a usable column. The rest of the specification is still applied,
        // and the note names what was left out.
        if (index <= 0)
            missing << QStringLiteral("«%1»").arg(column);
        else
            columnBox(row)->setCurrentIndex(index);
    }
    // Comes after the mapping because setKeyField ignores unmapped fields. A key whose column is
    // missing is dropped here without a message of its own.
    for (const QString& key : spec->keyFields)
        setKeyField(key, true);
    QString text = QStringLiteral("Especificación «%1» aplicada.").arg(spec->name);
    if (spec->format != chosenFormat()) {
        if (const auto format = FindTableFormat(spec->format))
            text += QStringLiteral(" Se guardó para otro tipo de fichero (%1).")
                        .arg(format->description);
    }
    if (!missing.isEmpty()) {
        text += QStringLiteral(" El fichero no tiene %1: esos campos quedan sin importar.")
                    .arg(missing.join(QStringLiteral(", ")));
    }
    fillSpecificationNames(spec->name);
    specificationNote_->setText(text);
    return true;
}

bool ImportWizard::deleteSpecification(const QString& name) {
    const std::optional<ImportSpecification> spec = findSpecification(name);
    if (!spec)
        return false;
    if (!Messages::askBeforeDestroying(
            QStringLiteral("¿Eliminar la especificación «%1»?").arg(spec->name), kCaption, this))
        return false;
    try {
        // Uses the stored name found for the text, not the text as typed.
        specifications_.remove(spec->name);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    fillSpecificationNames(QString());
    specificationNote_->setText(QStringLiteral("Especificación «%1» eliminada.").arg(spec->name));
    return true;
}

// ---- preview ----

bool ImportWizard::makePreview() {
    // Runs while the mapping page is being left, so an empty mapping or an unreadable file keeps
    // the user there. The result waits in preview_ until showPreview displays it.
    const RegisterImportOptions chosen = options();
    if (chosen.mapping.empty()) {
        Messages::showError(QStringLiteral("Elija la columna del fichero de al menos un campo."),
                            this);
        return false;
    }
    try {
        WaitCursor wait;
        std::unique_ptr<TableReader> reader = openSource();
        preview_ = PreviewRegisterImport(*reader, data_.store(), chosen, kPreviewRows);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    return true;
}

void ImportWizard::showPreview() {
    previewTable_->clear();
    const bool withKeys = !keyFields().isEmpty();
    QStringList captions{preview_.rowLabel};
    if (withKeys)
        captions << QStringLiteral("Acción");
    for (FieldId field : preview_.fields)
        captions << FieldName(field);
    // Column 0 holds the row number and, with keys, column 1 the action, so the fields start at
    // column 2 or else at 1. The cells of a preview row run parallel to preview_.fields.
    const int first = withKeys ? 2 : 1;
    previewTable_->setColumnCount(int(captions.size()));
    previewTable_->setHorizontalHeaderLabels(captions);
    previewTable_->setRowCount(int(preview_.rows.size()));
    int problems = 0;
    for (int r = 0; r < int(preview_.rows.size()); ++r) {
        const ImportPreviewRow& row = preview_.rows[size_t(r)];
        previewTable_->setItem(r, 0, readOnlyItem(QString::number(row.number)));
        if (withKeys) {
            previewTable_->setItem(r, 1,
                                   readOnlyItem(row.updates ? QStringLiteral("Actualizar")
                                                            : QStringLiteral("Añadir")));
        }
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const ImportPreviewCell& cell = row.cells[size_t(c)];
            QTableWidgetItem* item = readOnlyItem(cell.text);
            if (Field(preview_.fields[size_t(c)]).type == FieldType::Number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!cell.problem.isEmpty()) {
                // Counts cells, not rows, and covers just the previewed part of the file: one row
                // with two bad values adds 2.
                ++problems;
                item->setBackground(QColor(0xff, 0xd6, 0xd6));
                item->setForeground(QColor(0xa0, 0x00, 0x00));
                item->setToolTip(cell.problem);
            }
            previewTable_->setItem(r, first + c, item);
        }
    }
    previewTable_->resizeColumnsToContents();
    QString text;
    if (preview_.rows.empty()) {
        text = QStringLiteral("El fichero no tiene filas de datos: no se importará nada.");
    } else {
        text = preview_.rows.size() == 1
                   ? QStringLiteral("La primera fila del fichero.")
                   : QStringLiteral("Las %1 primeras filas del fichero.").arg(preview_.rows.size());
    }
    if (problems > 0) {
        text += QStringLiteral(
                    " <span style='color:#a00000'><b>%1 con problemas</b></span> (en rojo; "
                    "deje el ratón encima para ver el motivo). La importación se detendría en "
                    "el primero sin importar nada: corríjalo en el fichero o cambie las columnas.")
                    .arg(problems == 1 ? QStringLiteral("Hay 1 valor")
                                       : QStringLiteral("Hay %1 valores").arg(problems));
    }
    previewNote_->setText(text);
}

void ImportWizard::showSummary() {
    const RegisterImportOptions chosen = options();
    QStringList lines;
    QString from = QStringLiteral("Fichero: %1").arg(shown(fileName()));
    // The table is named only when there was one to choose. Sources that offer a names row are
    // worded as workbooks with sheets, the others as files with tables.
    if (tables_.size() > 1) {
        from +=
            (canChooseHeaderRow_ ? QStringLiteral(", hoja «%1»") : QStringLiteral(", tabla «%1»"))
                .arg(chosenTable());
    }
    lines << from;
    if (canChooseHeaderRow_) {
        lines << (headerRow() > 0
                      ? QStringLiteral("Nombres de las columnas en la fila %1.").arg(headerRow())
                      : QStringLiteral("Sin fila de nombres: todas las filas son datos."));
    }
    lines << (chosen.mapping.size() == 1
                  ? QStringLiteral("Se importa 1 campo.")
                  : QStringLiteral("Se importan %1 campos.").arg(chosen.mapping.size()));
    if (chosen.keyFields.isEmpty()) {
        lines << QStringLiteral("Sin campos clave: cada fila se añade como un registro nuevo.");
    } else {
        lines << QStringLiteral(
                     "Campos clave: %1. Las filas que coinciden con un registro "
                     "existente lo actualizan; las demás se añaden.")
                     .arg(chosen.keyFields.join(QStringLiteral(", ")));
    }
    lines << QString()
          << QStringLiteral(
                 "La importación se hace de una vez: si la cancela o alguna fila "
                 "tiene un problema, no se importa ningún registro.");
    summary_->setText(lines.join(u'\n'));
}

// ---- the wizard's flow ----

int ImportWizard::nextId() const {
    // Skips the pages that have nothing to ask. A workbook with several sheets goes through table,
    // names row and mapping; a file with one table and no choice of names row goes straight from
    // source to mapping. The answers rest on what examineSource stored, as validation comes before
    // this when advancing. -1 marks the confirmation page as the last.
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

void ImportWizard::initializePage(int id) {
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
            if (source != headerSource_) {
                headerSource_ = source;
                // The sample still shows the previous sheet, so the change must not repaint it;
                // showFirstRows reloads the rows and marks them itself.
                const QSignalBlocker block(headerRowBox_);
                setHeaderRow(kProposedHeaderRow);
            }
            showFirstRows();
            break;
        }
        case MappingPage:
            refreshColumns(false);
            // Passing the box's own text keeps a name the user had typed while the list is read
            // again.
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
    // QWizard calls this on the next and finish buttons, and false keeps the page open. The real
    // work of leaving a page hangs on it: examining the file, making the preview and, on the last
    // page, the import itself.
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
        // Checked before the file is opened and any row is written, and inside the try so that an
        // error raised here is reported like the others.
        data_.checkBrowseMode();
        std::unique_ptr<TableReader> reader = openSource();
        RegisterImportOptions chosen = options();
        WaitCursor wait;
        // Declared after the wait cursor inside the try block. On an error both are destroyed
        // before the handler runs, so the message appears without the progress window or the busy
        // cursor in its way.
        ImportProgress progress(this);
        chosen.progress = progress.callback();
        done = ImportIntoRegister(*reader, data_.store(), chosen);
    } catch (const TarsellError& error) {
        Messages::showError(
            error.message() + QStringLiteral("\n\nNo se ha importado ningún registro."), this);
        return false;
    }
    // A cancellation comes back as a result, not as an error. Answering false leaves the wizard
    // open with its choices, so the user can start again or change something.
    if (done.cancelled) {
        Messages::inform(
            QStringLiteral("Importación cancelada: no se ha importado ningún registro."), kCaption,
            MessageIcon::Information, this);
        return false;
    }
    // The grid shows the rows imported, from the first record.
    try {
        data_.refresh();
        data_.first();
    } catch (const TarsellError& error) {
        // No return here: the records are already stored, so failing to refresh the grid is
        // reported, but the import still counts as done. Answering false would keep the page open
        // and invite a second import of the same rows.
        Messages::showError(error.message(), this);
    }
    Messages::inform(
        QStringLiteral("Importación terminada: %1 y %2.")
            .arg(recordsText(done.appended, "añadido"), recordsText(done.updated, "actualizado")),
        kCaption, MessageIcon::Information, this);
    return true;
}

void ImportDeclarations(DeclarationDataset& data, QWidget* parent) {
    const AppFolders& folders = Folders();
    // The application folder is joined to the file name as it stands, so it has to end in a
    // separator, while the temporary folder gets one from the text added to it.
    ImportSettings settings{folders.application,
                            folders.application + QStringLiteral("recibos.xls"),
                            folders.temporary + QStringLiteral("/ini/brwmod233_importaciones.ini")};
    ImportWizard wizard(data, std::move(settings), parent);
    wizard.exec();
}

}  // namespace tarsell
