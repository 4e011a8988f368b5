// SPDX-License-Identifier: GPL-3.0-or-later
// The import wizard's pages: their widgets, laid out, and what each widget sets off.
#include "declaration/windows/importwizard.h"

#include "declaration/windows/importwizardparts.h"
#include "widgets/base/wheelguard.h"
#include "widgets/base/wizardpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

using namespace ImportWizardParts;

// Builds the wizard's six pages, one method each. Every builder creates its page, keeps in members
// the widgets that other methods read or fill, and registers the page under its id with setPage().
// The pages start without the source's data: showPreview() and showSummary(), for instance, fill
// the last two. The lists formats_ and fields_ must be complete before their builders run, since
// each is walked once here. On the mapping page, choicesChanged_ is raised only by signals that a
// user's action sends, so filling the widgets from code does not count as a choice.
void ImportWizard::buildSourcePage() {
    QWizardPage* page =
        NewWizardPage(this, QStringLiteral("paginaOrigen"), QStringLiteral("Fichero de origen"),
                      QStringLiteral("Elija el tipo de fichero y el fichero que quiere importar."));
    formatList_ = new QListWidget(page);
    formatList_->setObjectName(QStringLiteral("formatos"));
    // Each item shows the description and carries the format's key in its user data, so the chosen
    // format can be told by its key whatever the text says.
    for (const TableFormat& format : formats_) {
        auto* item = new QListWidgetItem(format.description, formatList_);
        item->setData(Qt::UserRole, format.key);
    }
    // Connected after the list is filled, so adding the items cannot call followFormat().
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

void ImportWizard::buildTablePage() {
    // Titled when shown: a sheet or a table, as the source has.
    QWizardPage* page = NewWizardPage(this, QStringLiteral("paginaTabla"));
    tableList_ = new QListWidget(page);
    tableList_->setObjectName(QStringLiteral("tablas"));
    // A double click selects the row and goes on in one gesture. It calls the wizard's own next(),
    // so the page is validated just as with the Next button.
    connect(tableList_, &QListWidget::itemDoubleClicked, this, [this] { next(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tableList_);
    setPage(TablePage, page);
}

// The spin box holds the chosen row and the table below it is a second way to set it: a click on a
// row changes the box, and the box's valueChanged signal calls markHeaderRow(). Both ways
// therefore end in the same place, and a click on the row already chosen sets off nothing.
void ImportWizard::buildHeaderPage() {
    QWizardPage* page = NewWizardPage(
        this, QStringLiteral("paginaCabecera"), QStringLiteral("Nombres de las columnas"),
        QStringLiteral("Indique en qué fila de la hoja están los nombres de las columnas. Las "
                       "filas de encima no se importan; las de debajo son los datos."));
    auto* label = new QLabel(QStringLiteral("Fila con los &nombres:"), page);
    headerRowBox_ = new QSpinBox(page);
    headerRowBox_->setObjectName(QStringLiteral("filaNombres"));
    // A spin box shows its special text only at its minimum, so zero has to stay the lower end of
    // the range. Here 0 means that no row holds names, and 1 upwards are row numbers, which is how
    // showSummary() reads headerRow() too.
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
    connect(firstRows_, &QTableWidget::cellClicked, this, [this](int row) {
        // The row number comes from the user data of the vertical header item, not from the
        // table's index: that index starts at 0, which the box would take as no row of names.
        // Whoever fills the table must give every row a header item with its number, because the
        // pointer is used unchecked.
        headerRowBox_->setValue(firstRows_->verticalHeaderItem(row)->data(Qt::UserRole).toInt());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(headerRowBox_);
    row->addStretch();
    headerNote_ = note(QString(), page);
    headerNote_->setObjectName(QStringLiteral("notaFilaNombres"));
    // A hidden widget takes no room in the layout, so the empty note leaves no gap until it is
    // given a text and shown.
    headerNote_->hide();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(headerNote_);
    layout->addWidget(
        note(QStringLiteral("Primeras filas de la hoja (pulse una para elegirla):"), page));
    layout->addWidget(firstRows_);
    setPage(HeaderPage, page);
}

// Lays out one table row per entry of fields_, in the same order, so a row's index is also the
// field's index. Column 0 holds the field's name, kColumnBoxColumn a combo box with the file's
// columns and kKeyColumn a check box. Below come the decimal separator and the bar that stores and
// applies specifications.
void ImportWizard::buildMappingPage() {
    QWizardPage* page = NewWizardPage(
        this, QStringLiteral("paginaCampos"), QStringLiteral("Campos"),
        QStringLiteral("Elija la columna del fichero que va a cada campo de la tabla."));
    auto* keysNote = note(
        QStringLiteral("Marque como clave los campos que identifican un registro: las filas cuyas "
                       "claves coinciden con un registro existente lo actualizan y las demás se "
                       "añaden como registros nuevos. Sin claves, todas se añaden."),
        page);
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
        WheelGuard::protect(*box);  // the wheel scrolls the list, it does not remap
        // This entry must stay at index 0. loadSpecification() returns a box to it with
        // setCurrentIndex(0) and takes index 0 or below as a column that was not found.
        box->addItem(kNotImported);
        // Two signals with different reach: currentIndexChanged also fires when code changes the
        // box, so the key marks follow in both cases, while activated fires for the user alone.
        // Connecting after addItem() matters, as the first entry moves the index from -1 to 0 and
        // would call keyMarksFollowMapping() before this row has its key item.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { keyMarksFollowMapping(); });
        connect(box, &QComboBox::activated, this, [this] { choicesChanged_ = true; });
        mapping_->setCellWidget(row, kColumnBoxColumn, box);
        auto* key = readOnlyItem(QString());
        key->setFlags(key->flags() | Qt::ItemIsUserCheckable);
        // A table item draws a check box only once it has a check state, so this line is what
        // makes the box appear, not just what leaves it empty.
        key->setCheckState(Qt::Unchecked);
        mapping_->setItem(row, kKeyColumn, key);
    }

    // The signal tells of a click on an item, not of a changed tick, so a click beside the check
    // box also counts. The old value is kept by the "or": a later click on a field's name does not
    // lower the flag.
    connect(mapping_, &QTableWidget::itemClicked, this, [this](QTableWidgetItem* item) {
        choicesChanged_ = choicesChanged_ || item->column() == kKeyColumn;
    });

    auto* decimalLabel =
        new QLabel(QStringLiteral("Separador &decimal de los números escritos como texto:"), page);
    decimalBox_ = new QComboBox(page);
    decimalBox_->setObjectName(QStringLiteral("separadorDecimal"));
    // Each entry carries the separator character as its data, apart from the label. The labels
    // show the effect: the same amount is 1182.00 with a point and 1.182,00 with a comma, where
    // the point only groups thousands.
    decimalBox_->addItem(QStringLiteral("Punto (1182.00)"), QChar(u'.'));
    decimalBox_->addItem(QStringLiteral("Coma (1182,00 o 1.182,00)"), QChar(u','));
    decimalLabel->setBuddy(decimalBox_);
    connect(decimalBox_, &QComboBox::activated, this, [this] { choicesChanged_ = true; });
    decimalNote_ = note(QString(), page);
    decimalNote_->setObjectName(QStringLiteral("notaDecimal"));
    decimalNote_->hide();

    specificationBox_ = new QComboBox(page);
    specificationBox_->setObjectName(QStringLiteral("especificacion"));
    // Editable, because a new specification needs a name that is not in the list yet. NoInsert
    // keeps Enter from adding the typed text as an entry, so the list shows only names that
    // fillSpecificationNames() took from the store.
    specificationBox_->setEditable(true);
    specificationBox_->setInsertPolicy(QComboBox::NoInsert);
    specificationBox_->lineEdit()->setPlaceholderText(
        QStringLiteral("Nombre de la especificación"));
    specificationBox_->setMinimumWidth(240);
    const auto button = [page](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press
        // one of these, deletion included. Switched off, Enter is left to the wizard's own
        // buttons.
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
    // The three buttons pass the box's current text at the moment of the click, not a list index,
    // so a typed name works as well as a picked one.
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
    auto* decimalRow = new QHBoxLayout;
    decimalRow->addWidget(decimalLabel);
    decimalRow->addWidget(decimalBox_);
    decimalRow->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(keysNote);
    layout->addWidget(mapping_, 1);
    layout->addLayout(decimalRow);
    layout->addWidget(decimalNote_);
    layout->addLayout(specRow);
    layout->addWidget(specificationNote_);
    setPage(MappingPage, page);
}

// Only the empty frame of the preview: showPreview() sets the columns, rows and note each time.
// The table refuses edits because its cells are a picture of what will be stored, not a place to
// correct it.
void ImportWizard::buildPreviewPage() {
    QWizardPage* page = NewWizardPage(
        this, QStringLiteral("paginaVistaPrevia"), QStringLiteral("Vista previa"),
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
    QWizardPage* page =
        NewWizardPage(this, QStringLiteral("paginaConfirmar"), QStringLiteral("Confirmar"),
                      QStringLiteral("Pulse «Importar» para empezar."));
    summary_ = note(QString(), page);
    summary_->setObjectName(QStringLiteral("resumen"));
    // The summary is lines joined with newlines and contains file, sheet and field names. Read as
    // rich text, the newlines would collapse into spaces and a name with a "<" could be taken for
    // a tag.
    summary_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(summary_);
    layout->addStretch();
    setPage(ConfirmPage, page);
}

}  // namespace tarsell
