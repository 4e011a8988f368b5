// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/designerdialogs.h"

#include "reports/engine/reportdata.h"
#include "widgets/base/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

namespace tarsell::reports {

namespace {

// Builds the dialogs that edit a report's page, a band, the detail's data and a data set. Each
// constructor copies the values it is given into widgets, and the getters build a new value from
// those widgets, so the caller's objects stay untouched until it reads the result back. The data
// set dialog also reaches the database: it opens a short-lived read-only SQLite connection to list
// the tables and another to run a trial of the data set. Its accept() holds the dialog open until
// a name and a table or query are present.
constexpr int kTestRows = 20;

// The range has to be set before the value, because a new spin box stops at 99.99 and would cut a
// 297 mm height down to that. Values beyond the maximum are clamped and the rest rounded to one
// decimal, so 12.34 becomes 12.3.
QDoubleSpinBox* millimetres(double value, QWidget* parent, double maximum = 1000) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

// The accepted signal is tied to QDialog::accept, which is virtual, so a dialog that overrides
// accept(), as DataSetDialog does, gets its own checks run by the same button.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A database opened for reading only, closed and forgotten when it goes.
class ReadOnlyDatabase {
public:
    // Qt keeps connections in a registry by name, and adding a name twice replaces the earlier
    // connection. The UUID gives each instance its own entry. The constructor only configures the
    // connection; the caller must open() it and handle failure.
    explicit ReadOnlyDatabase(const QString& file)
        : name_(QStringLiteral("informe-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        // Must be set before open() to take effect. With this option SQLite refuses writes, and a
        // path that doesn't exist fails to open instead of creating an empty database file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    // Passing false fetches the connection without opening it again. Handles and queries obtained
    // from it must be gone by now, since Qt warns about a connection still in use when it is
    // removed; callers get this by declaring them after this object.
    ~ReadOnlyDatabase() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase database() const { return QSqlDatabase::database(name_, false); }

private:
    // Only the name is stored. A QSqlDatabase member would outlive the destructor's body and still
    // count as a user of the connection when it is removed.
    QString name_;
};

}  // namespace

PageSetupDialog::PageSetupDialog(const QString& title, const PageSetup& page, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgpagina"));
    setWindowTitle(QStringLiteral("Configurar página"));
    auto* form = new QFormLayout;
    title_ = new QLineEdit(title, this);
    title_->setObjectName(QStringLiteral("titulo"));
    title_->setMinimumWidth(280);
    form->addRow(QStringLiteral("Título del informe:"), title_);
    size_ = new QComboBox(this);
    size_->addItem(QStringLiteral("A4 (210 × 297 mm)"), static_cast<int>(PageSizeId::A4));
    size_->addItem(QStringLiteral("A5 (148 × 210 mm)"), static_cast<int>(PageSizeId::A5));
    size_->addItem(QStringLiteral("Carta (216 × 279 mm)"), static_cast<int>(PageSizeId::Letter));
    size_->addItem(QStringLiteral("Personalizado"), static_cast<int>(PageSizeId::Custom));
    // The enum value travels as item data, so both this lookup and page() are independent of the
    // order and wording of the entries.
    size_->setCurrentIndex(size_->findData(static_cast<int>(page.size)));
    form->addRow(QStringLiteral("Papel:"), size_);
    // Both sizes are loaded whatever the paper is, so a custom size survives while another paper
    // is selected and its rows are hidden.
    customWidth_ = millimetres(page.customSizeMm.width(), this);
    customHeight_ = millimetres(page.customSizeMm.height(), this);
    form->addRow(QStringLiteral("Ancho:"), customWidth_);
    form->addRow(QStringLiteral("Alto:"), customHeight_);
    orientation_ = new QComboBox(this);
    orientation_->addItems({QStringLiteral("Vertical"), QStringLiteral("Apaisada")});
    // Index 1 means landscape here and in page(); the order of the two entries above must match.
    orientation_->setCurrentIndex(page.landscape ? 1 : 0);
    form->addRow(QStringLiteral("Orientación:"), orientation_);
    // Left, top, right, bottom: the order of the QMarginsF constructor, on which page() relies
    // when it reads margins_ by index.
    const double values[4] = {page.marginsMm.left(), page.marginsMm.top(), page.marginsMm.right(),
                              page.marginsMm.bottom()};
    const char* names[4] = {
        "Margen izquierdo:", "Margen superior:", "Margen derecho:", "Margen inferior:"};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = millimetres(values[i], this, 100);
        form->addRow(QString::fromUtf8(names[i]), margins_[i]);
    }
    // Hiding through the form layout takes the row's label away together with its spin box.
    const auto custom = [this, form] {
        const bool on = size_->currentData().toInt() == static_cast<int>(PageSizeId::Custom);
        form->setRowVisible(customWidth_, on);
        form->setRowVisible(customHeight_, on);
    };
    connect(size_, &QComboBox::currentIndexChanged, this, custom);
    // The current paper was selected before the signal was connected, so the rows need this first
    // call to reach the right state.
    custom();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString PageSetupDialog::title() const {
    return title_->text().trimmed();
}

// The custom size is returned even when a standard paper is chosen. Lengths come back as the spin
// boxes hold them, so a width of 215.94 mm returns as 215.9 even if nobody touched it.
PageSetup PageSetupDialog::page() const {
    PageSetup page;
    page.size = static_cast<PageSizeId>(size_->currentData().toInt());
    page.customSizeMm = QSizeF(customWidth_->value(), customHeight_->value());
    page.landscape = orientation_->currentIndex() == 1;
    page.marginsMm = QMarginsF(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(),
                               margins_[3]->value());
    return page;
}

// `group` may be null, and is for a band without grouping; it is read only during construction.
// `band` is copied into band_ so that band() can start from it.
BandSetupDialog::BandSetupDialog(const QString& caption, const ReportBand& band,
                                 const ReportGroup* group, const QString& lastError,
                                 QWidget* parent)
    : QDialog(parent), band_(band) {
    setObjectName(QStringLiteral("dlgbanda"));
    setWindowTitle(QStringLiteral("Configurar banda: %1").arg(caption));
    auto* form = new QFormLayout;
    // Without a group these two widgets are never created and their pointers keep the null of the
    // class definition, which groupField() and groupNewPage() test.
    if (group) {
        groupField_ = new QLineEdit(group->field, this);
        groupField_->setObjectName(QStringLiteral("campogrupo"));
        groupField_->setPlaceholderText(QStringLiteral("campo o expresión"));
        form->addRow(QStringLiteral("Agrupar por:"), groupField_);
        groupNewPage_ = new QCheckBox(QStringLiteral("Cada grupo empieza en página nueva"), this);
        groupNewPage_->setChecked(group->newPage);
        form->addRow(QString(), groupNewPage_);
    }
    height_ = millimetres(band.heightMm, this);
    form->addRow(QStringLiteral("Alto:"), height_);
    canGrow_ = new QCheckBox(QStringLiteral("Crece si un elemento crece con su texto"), this);
    canGrow_->setChecked(band.canGrow);
    canShrink_ =
        new QCheckBox(QStringLiteral("Encoge si sus últimos elementos están vacíos"), this);
    canShrink_->setChecked(band.canShrink);
    keepTogether_ = new QCheckBox(QStringLiteral("No partir entre dos páginas"), this);
    keepTogether_->setChecked(band.keepTogether);
    newPage_ = new QCheckBox(QStringLiteral("Empezar en página nueva"), this);
    newPage_->setChecked(band.startNewPage);
    for (QCheckBox* box : {canGrow_, canShrink_, keepTogether_, newPage_}) {
        form->addRow(QString(), box);
    }
    printWhen_ = new QLineEdit(band.printWhen, this);
    printWhen_->setPlaceholderText(QStringLiteral("siempre"));
    form->addRow(QStringLiteral("Imprimir si:"), printWhen_);
    auto* scriptBox = new QGroupBox(QStringLiteral("Guion (se ejecuta antes de la banda)"), this);
    auto* scriptLayout = new QVBoxLayout(scriptBox);
    script_ = new QPlainTextEdit(band.script, scriptBox);
    script_->setObjectName(QStringLiteral("guion"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named family isn't installed, the hint makes Qt look for another fixed-width font, so
    // the script's columns still line up.
    mono.setStyleHint(QFont::Monospace);
    script_->setFont(mono);
    script_->setMinimumSize(420, 140);
    scriptLayout->addWidget(script_);
    auto* error = new QLabel(scriptBox);
    error->setObjectName(QStringLiteral("ultimoerror"));
    error->setWordWrap(true);
    // An empty lastError selects the neutral sentence and, below, the grey colour; anything else
    // is shown in red after its prefix.
    error->setText(lastError.isEmpty()
                       ? QStringLiteral("La última ejecución no dio ningún error.")
                       : QStringLiteral("Error de la última ejecución: %1").arg(lastError));
    error->setStyleSheet(lastError.isEmpty() ? QStringLiteral("color: #556070")
                                             : QStringLiteral("color: #b00020"));
    scriptLayout->addWidget(error);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(scriptBox, 1);
    layout->addWidget(okCancel(this));
}

// Starts from the copy taken at construction, so whatever the band holds that has no widget here
// comes back unchanged. The condition is trimmed, but the script is returned exactly as typed.
ReportBand BandSetupDialog::band() const {
    ReportBand band = band_;
    band.heightMm = height_->value();
    band.canGrow = canGrow_->isChecked();
    band.canShrink = canShrink_->isChecked();
    band.keepTogether = keepTogether_->isChecked();
    band.startNewPage = newPage_->isChecked();
    band.printWhen = printWhen_->text().trimmed();
    band.script = script_->toPlainText();
    return band;
}

// Returns an empty string both when the dialog was opened without a group and when the user
// cleared the field; the caller knows which from the group it passed.
QString BandSetupDialog::groupField() const {
    return groupField_ ? groupField_->text().trimmed() : QString();
}

bool BandSetupDialog::groupNewPage() const {
    return groupNewPage_ && groupNewPage_->isChecked();
}

DataSourceDialog::DataSourceDialog(const Report& report, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgdatos"));
    setWindowTitle(QStringLiteral("Datos del informe"));
    dataSet_ = new QComboBox(this);
    dataSet_->setObjectName(QStringLiteral("datos"));
    // This entry must stay at index 0, the position that dataSet() and the selection below take to
    // mean "hacienda".
    dataSet_->addItem(kHaciendaDataSet);
    for (const ReportDataSet& set : report.dataSets) {
        dataSet_->addItem(set.name);
    }
    // A report may leave its data set empty or write the name in any letter case; both count as
    // "hacienda".
    const bool hacienda = report.dataSet.isEmpty() ||
                          report.dataSet.compare(kHaciendaDataSet, Qt::CaseInsensitive) == 0;
    // Keeps the report's own spelling, so accepting the dialog unchanged doesn't turn an empty
    // name or "HACIENDA" into another text. If the report used a different set, this is empty, and
    // choosing the first entry then yields an empty name.
    haciendaName_ = hacienda ? report.dataSet : QString();
    // findText() matches exactly, letter case included, so "ventas" isn't found when the report's
    // set is called "Ventas"; the result is -1 and the name gets an entry of its own.
    const int current = hacienda ? 0 : dataSet_->findText(report.dataSet);
    if (current < 0) {
        dataSet_->addItem(report.dataSet);  // named by the file, kept as it is
    }
    // The appended entry is the last one: with two sets of the report's own and an unknown name
    // there are four entries, and index 3 is selected.
    dataSet_->setCurrentIndex(current < 0 ? dataSet_->count() - 1 : current);
    sortFields_ = new QLineEdit(report.sortFields.join(QStringLiteral(", ")), this);
    sortFields_->setObjectName(QStringLiteral("orden"));
    sortFields_->setPlaceholderText(QStringLiteral("Codnin, Nombre"));
    filter_ = new QLineEdit(report.filter, this);
    filter_->setObjectName(QStringLiteral("filtro"));
    filter_->setPlaceholderText(QStringLiteral("Ano = 2024"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Registros del detalle:"), dataSet_);
    form->addRow(QStringLiteral("Ordenados por (tras los grupos):"), sortFields_);
    form->addRow(QStringLiteral("Solo los que cumplen:"), filter_);
    auto* hint = new QLabel(QStringLiteral("Campos separados por comas. El filtro es una expresión "
                                           "del informe; si da falso, el registro no se imprime."),
                            this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(okCancel(this));
    setMinimumWidth(520);
}

// Goes by position for the first entry because its visible text isn't necessarily how the report
// spells it.
QString DataSourceDialog::dataSet() const {
    return dataSet_->currentIndex() == 0 ? haciendaName_ : dataSet_->currentText();
}

// Blank parts are dropped in two steps: split() skips the empty ones, and those made only of
// spaces become empty after trimming and are removed. "Codnin, , Nombre," gives Codnin and Nombre,
// in the typed order, which is the sort order.
QStringList DataSourceDialog::sortFields() const {
    QStringList fields = sortFields_->text().split(u',', Qt::SkipEmptyParts);
    for (QString& field : fields) {
        field = field.trimmed();
    }
    fields.removeAll(QString());
    return fields;
}

QString DataSourceDialog::filter() const {
    return filter_->text().trimmed();
}

// The kind decides which editor exists: table_ for a table, sql_ for a query, the other pointer
// staying null. The remaining methods choose their path by testing table_.
DataSetDialog::DataSetDialog(Kind kind, const ReportDataSet& dataSet,
                             const QString& tarsellDatabase, QWidget* parent)
    : QDialog(parent), kind_(kind), tarsellDatabase_(tarsellDatabase) {
    setObjectName(kind == Kind::Table ? QStringLiteral("dlgtabla") : QStringLiteral("dlgconsulta"));
    setWindowTitle(kind == Kind::Table ? QStringLiteral("Tabla") : QStringLiteral("Consulta"));
    auto* form = new QFormLayout;
    name_ = new QLineEdit(dataSet.name, this);
    name_->setObjectName(QStringLiteral("nombre"));
    form->addRow(QStringLiteral("Nombre en el informe:"), name_);
    auto* databaseRow = new QWidget(this);
    auto* databaseLayout = new QHBoxLayout(databaseRow);
    databaseLayout->setContentsMargins(0, 0, 0, 0);
    // Holds the name as the data set stores it. Empty stands for the program's database, and only
    // databaseFile() turns that into a path, so the path never ends up in the report by itself.
    database_ = new QLineEdit(dataSet.database, databaseRow);
    database_->setObjectName(QStringLiteral("basedatos"));
    database_->setPlaceholderText(QStringLiteral("tarsell (la base de datos del programa)"));
    auto* browse = new QPushButton(QStringLiteral("Examinar..."), databaseRow);
    databaseLayout->addWidget(database_, 1);
    databaseLayout->addWidget(browse);
    form->addRow(QStringLiteral("Base de datos:"), databaseRow);
    connect(browse, &QPushButton::clicked, this, &DataSetDialog::chooseDatabase);
    if (kind == Kind::Table) {
        table_ = new QComboBox(this);
        table_->setObjectName(QStringLiteral("tabla"));
        table_->setEditable(true);
        form->addRow(QStringLiteral("Tabla:"), table_);
        fillTables();
        // Comes after fillTables(), which clears and refills the list. As the box is editable, the
        // stored name is shown even if the database can't be opened or has no such table.
        table_->setCurrentText(dataSet.table);
        connect(database_, &QLineEdit::editingFinished, this, &DataSetDialog::fillTables);
    } else {
        sql_ = new QPlainTextEdit(dataSet.sql, this);
        sql_->setObjectName(QStringLiteral("sql"));
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setStyleHint(QFont::Monospace);
        sql_->setFont(mono);
        sql_->setPlaceholderText(QStringLiteral("SELECT ... (solo lectura)"));
        sql_->setMinimumHeight(110);
        form->addRow(QStringLiteral("Consulta SQL:"), sql_);
    }
    auto* probar = new QPushButton(QStringLiteral("Probar"), this);
    probar->setObjectName(QStringLiteral("probar"));
    connect(probar, &QPushButton::clicked, this, &DataSetDialog::test);
    results_ = new QTableView(this);
    results_->setObjectName(QStringLiteral("resultados"));
    // A view doesn't own its model, so the view is given as its parent to have it deleted. test()
    // depends on the model being of this class.
    results_->setModel(new QStandardItemModel(results_));
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setMinimumSize(520, 160);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00020"));
    // Hidden explicitly, because testError() reads the hidden state as "no error".
    error_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(probar);
    testRow->addWidget(
        new QLabel(QStringLiteral("muestra los %1 primeros registros").arg(kTestRows), this));
    testRow->addStretch();
    layout->addLayout(testRow);
    layout->addWidget(results_, 1);
    layout->addWidget(error_);
    layout->addWidget(okCancel(this));
}

QString DataSetDialog::databaseFile() const {
    const QString file = database_->text().trimmed();
    return file.isEmpty() ? tarsellDatabase_ : file;
}

void DataSetDialog::chooseDatabase() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Base de datos"), QString(),
        QStringLiteral("Bases de datos SQLite (*.sqlite *.db *.sqlite3);;Todos los ficheros (*)"));
    if (!file.isEmpty()) {
        // setText() doesn't emit editingFinished, so the table list has to be refreshed by hand
        // just below; a query dialog has no list to refresh.
        database_->setText(file);
        if (table_) {
            fillTables();
        }
    }
}

// Requires table_, so it is for the table kind only. If the database can't be opened the list is
// left empty, without a message, and the name in the box is kept.
void DataSetDialog::fillTables() {
    ReadOnlyDatabase connection(databaseFile());
    QSqlDatabase db = connection.database();
    // clear() wipes the edit text and adding items selects the first one, so the user's entry is
    // saved here and put back at the end.
    const QString current = table_->currentText();
    table_->clear();
    if (db.open()) {
        // By default tables() lists ordinary tables, not views; a view's name can still be typed.
        table_->addItems(db.tables());
    }
    table_->setCurrentText(current);
}

// Fills either the table or the SQL according to the kind and leaves the other empty, which
// accept() counts on.
ReportDataSet DataSetDialog::dataSet() const {
    ReportDataSet dataSet;
    dataSet.name = name_->text().trimmed();
    dataSet.database = database_->text().trimmed();
    if (table_) {
        dataSet.table = table_->currentText().trimmed();
    } else {
        dataSet.sql = sql_->toPlainText().trimmed();
    }
    return dataSet;
}

// isHidden() tells whether the label itself was hidden, whereas isVisible() would also be false
// while the dialog isn't on screen. The error can therefore be read after test() without showing
// the dialog.
QString DataSetDialog::testError() const {
    return error_->isHidden() ? QString() : error_->text();
}

// Clears the previous rows and error first, so what is shown belongs to the latest run. Failures
// to open and to execute are gathered in one text and shown at the end.
void DataSetDialog::test() {
    auto* model = static_cast<QStandardItemModel*>(results_->model());
    model->clear();
    error_->hide();
    // The order of declaration matters: the handle and the query, declared later, are destroyed
    // before this object removes the connection.
    ReadOnlyDatabase connection(databaseFile());
    QSqlDatabase db = connection.database();
    QString failure;
    if (!db.open()) {
        failure = db.lastError().text();
    } else {
        QSqlQuery query(db);
        // Has to precede exec(). Rows are read once from first to last, so the query needn't keep
        // earlier ones.
        query.setForwardOnly(true);
        // Quoting lets a table name contain spaces or match a keyword, and an inner quote is
        // doubled: a\"b is sent as \"a\"\"b\". A typed query is sent as it stands.
        const QString statement =
            table_ ? QStringLiteral("SELECT * FROM \"%1\"")
                         .arg(table_->currentText().trimmed().replace(u'"', QStringLiteral("\"\"")))
                   : sql_->toPlainText();
        if (!query.exec(statement)) {
            failure = query.lastError().text();
        } else {
            // The columns are known even when no record comes back, so an empty result still shows
            // its headers.
            const QSqlRecord record = query.record();
            QStringList headers;
            for (int c = 0; c < record.count(); ++c) {
                headers << record.fieldName(c);
            }
            model->setHorizontalHeaderLabels(headers);
            // The count is tested before next(), so after 20 rows no further record is fetched.
            // The statement itself gets no LIMIT.
            for (int row = 0; row < kTestRows && query.next(); ++row) {
                QList<QStandardItem*> items;
                for (int c = 0; c < record.count(); ++c) {
                    // Values are shown as text, and a NULL becomes an empty cell. appendRow()
                    // passes the items to the model, which deletes them.
                    items << new QStandardItem(query.value(c).toString());
                }
                model->appendRow(items);
            }
        }
    }
    if (!failure.isEmpty()) {
        error_->setText(QStringLiteral("La base de datos dio este error: %1").arg(failure));
        error_->show();
    }
}

// Closes the dialog only when both checks pass; otherwise it stays open with the entries intact.
// The database isn't consulted, so a query that fails in test() can still be accepted.
void DataSetDialog::accept() {
    const ReportDataSet chosen = dataSet();
    if (chosen.name.isEmpty()) {
        Messages::inform(QStringLiteral("Escriba el nombre con el que el informe usará los datos."),
                         windowTitle(), MessageIcon::Warning, this);
        name_->setFocus();
        return;
    }
    // One of the two is empty for either kind, so both being empty means that the editor on show
    // was left blank.
    if (chosen.table.isEmpty() && chosen.sql.isEmpty()) {
        Messages::inform(kind_ == Kind::Table ? QStringLiteral("Elija una tabla.")
                                              : QStringLiteral("Escriba la consulta SQL."),
                         windowTitle(), MessageIcon::Warning, this);
        return;
    }
    QDialog::accept();
}

}  // namespace tarsell::reports
