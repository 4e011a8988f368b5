// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/yearcheckdialog.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "declaration/windows/recordedit.h"
#include "formats/csv.h"
#include "register/datamodule.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <set>

namespace tarsell {

namespace {

// How many corrections the question lists before summing up the rest.
constexpr int kListedCorrections = 10;

}  // namespace

// Checks the records of one fiscal year and lets the user work through the problems found.
// runCheck() stores the outcome in result_, showResult() hands its problems to the list model, and
// the model's reset brings the buttons and the detail text up to date. The model keeps the
// problems in the order received and sorts only a list of positions, so a row of the view has to
// be turned into a problem by problemAt(). After a record is edited, or tax ids or codes are
// written, the check runs again; printing and exporting use the list as shown.
ProblemListModel::ProblemListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces the whole list inside a model reset, because rows_ has to match the new problems_
// before a view reads either. The reset also clears the view's selection and current row, and
// references obtained from problemAt() no longer hold.
void ProblemListModel::setProblems(std::vector<YearProblem> problems) {
    beginResetModel();
    problems_ = std::move(problems);
    arrange();
    endResetModel();
}

void ProblemListModel::setOrder(Order order) {
    // Choosing the order already in use must not reset the model, as that would drop the user's
    // selection for nothing.
    if (order == order_) {
        return;
    }
    beginResetModel();
    order_ = order;
    arrange();
    endResetModel();
}

// Rebuilds rows_, where rows_[r] is the position in problems_ of the problem shown on row r. It
// has to run after each change of problems_ or order_, within the reset. By record, rows_ is
// simply 0, 1, 2 and so on. By kind, a warning, an error and a second warning of the same kind as
// the first give rows_ = 1, 0, 2: the error comes first, and the stable sort keeps the two
// warnings in their order.
void ProblemListModel::arrange() {
    rows_.resize(problems_.size());
    std::iota(rows_.begin(), rows_.end(), 0);
    if (order_ == Order::ByKind) {
        // Errors first, then each kind together, each in the table's order.
        std::stable_sort(rows_.begin(), rows_.end(), [this](int a, int b) {
            // The values compared are positions in problems_, not rows of the view, so problemAt()
            // must not be used here: it would look them up in rows_ while that is being sorted.
            const YearProblem& pa = problems_[static_cast<std::size_t>(a)];
            const YearProblem& pb = problems_[static_cast<std::size_t>(b)];
            return std::pair(pa.level, pa.kind) < std::pair(pb.level, pb.kind);
        });
    }
}

// Turns a row of the view into its problem by way of rows_. A row out of range throws
// std::out_of_range from at(), and so does a negative one, which becomes a huge unsigned number;
// callers check the row first. The reference holds until the next setProblems().
const YearProblem& ProblemListModel::problemAt(int row) const {
    return problems_[static_cast<std::size_t>(rows_.at(static_cast<std::size_t>(row)))];
}

int ProblemListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows; without this test a view
    // could take each cell for the root of another table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProblemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Static, so that the printed report and the CSV file take their headings from the same place as
// the view. A column outside the known ones has an empty title.
QString ProblemListModel::columnTitle(int column) {
    switch (column) {
        case Level:
            return QStringLiteral("Nivel");
        case Kind:
            return QStringLiteral("Tipo");
        case Code:
            return QStringLiteral("Código");
        case Child:
            return QStringLiteral("Alumno");
        case FieldCaption:
            return QStringLiteral("Campo");
        case Message:
            return QStringLiteral("Problema");
        case Advice:
            return QStringLiteral("Qué hacer");
        case Normalised:
            return QStringLiteral("Forma correcta");
        default:
            return {};
    }
}

// The one source of cell texts for the view, the printed report and the CSV file. The text is
// plain, so a caller that builds HTML has to escape it.
QString ProblemListModel::cellText(const YearProblem& problem, int column) {
    switch (column) {
        case Level:
            return LevelText(problem.level);
        case Kind:
            return KindText(problem.kind);
        case Code:
            return problem.code;
        case Child:
            return problem.childName;
        case FieldCaption:
            return problem.fieldCaption;
        case Message:
            return problem.message;
        case Advice:
            return problem.advice;
        case Normalised:
            return problem.normalised;
        default:
            return {};
    }
}

QVariant ProblemListModel::data(const QModelIndex& index, int role) const {
    // The row is tested here because problemAt() throws for one that is out of range. The column
    // needs no test: cellText() answers an unknown one with an empty text.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const YearProblem& problem = problemAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return cellText(problem, index.column());
        case Qt::ToolTipRole:
            // Only the two columns with long sentences have a tooltip: the view does not wrap
            // words, so their ends may be cut off.
            return index.column() == Message || index.column() == Advice
                       ? cellText(problem, index.column())
                       : QVariant();
        case Qt::DecorationRole:
            if (index.column() == Level) {
                return QApplication::style()->standardIcon(problem.isError()
                                                               ? QStyle::SP_MessageBoxCritical
                                                               : QStyle::SP_MessageBoxWarning);
            }
            return {};
        case Qt::TextAlignmentRole:
            // Codes are aligned to the right so that their digits line up; the other columns keep
            // the view's default alignment.
            return index.column() == Code ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant();
        default:
            return {};
    }
}

QVariant ProblemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return columnTitle(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The order matters: buildLayout() creates the widgets, the year field is filled next, and
// runCheck() reads the year from that field. The first check therefore runs before the dialog is
// shown, and a year that is not accepted brings up its warning during construction.
YearCheckDialog::YearCheckDialog(int year, QWidget* parent) : QDialog(parent) {
    RunningDataModule();
    setObjectName(QStringLiteral("dlgcomprobar"));
    setWindowTitle(QStringLiteral("Comprobar datos"));
    buildLayout();
    yearEdit_->setText(QString::number(year));
    resize(1100, 560);
    runCheck();
}

YearCheckDialog::~YearCheckDialog() = default;

// The data module is asked at each call and no reference is kept in the dialog; store() does the
// same.
DeclarationDataset& YearCheckDialog::hacienda() const {
    return RunningDataModule().hacienda();
}

DeclarationStore& YearCheckDialog::store() const {
    return RunningDataModule().store();
}

// Creates the widgets, wires them and lays them out. The table's model has to be set before the
// connections to selectionModel(), because setModel() gives the view a new selection model and
// connections to the former one would be of no use.
void YearCheckDialog::buildLayout() {
    label1_ = new QLabel(QStringLiteral("&Ejercicio"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    yearEdit_ = new QLineEdit(this);
    yearEdit_->setObjectName(QStringLiteral("ejercicio"));
    yearEdit_->setMaxLength(4);
    // Fewer than four digits are accepted on purpose: QLineEdit sends returnPressed only when its
    // validator accepts the text, so Intro on an unfinished year still reaches runCheck(), which
    // explains what is expected.
    yearEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    yearEdit_->setFixedWidth(yearEdit_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                             16);
    label1_->setBuddy(yearEdit_);
    checkButton_ = new QPushButton(QStringLiteral("&Comprobar"), this);
    checkButton_->setObjectName(QStringLiteral("bcomprobar"));
    connect(checkButton_, &QPushButton::clicked, this, &YearCheckDialog::runCheck);
    connect(yearEdit_, &QLineEdit::returnPressed, this, &YearCheckDialog::runCheck);

    label2_ = new QLabel(QStringLiteral("&Ordenar por"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    orderBox_ = new QComboBox(this);
    orderBox_->setObjectName(QStringLiteral("orden"));
    orderBox_->addItems({QStringLiteral("Registro"), QStringLiteral("Tipo de problema")});
    label2_->setBuddy(orderBox_);

    model_ = new ProblemListModel(this);
    problemView_ = new QTableView(this);
    problemView_->setObjectName(QStringLiteral("problemas"));
    problemView_->setModel(model_);
    problemView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    problemView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    problemView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problemView_->setAlternatingRowColors(true);
    problemView_->setWordWrap(false);
    problemView_->verticalHeader()->hide();
    problemView_->verticalHeader()->setDefaultSectionSize(problemView_->fontMetrics().height() + 8);
    problemView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    problemView_->horizontalHeader()->setHighlightSections(false);
    problemView_->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = problemView_->fontMetrics();
    // Column widths are measured from sample texts in the view's own font, plus 24 pixels of
    // margin, so they follow the user's font size. The samples never appear on screen.
    const auto width = [&](const char* sample) {
        return metrics.horizontalAdvance(QString::fromUtf8(sample)) + 24;
    };
    // The extra 20 pixels leave room for the icon that the model puts beside the level.
    problemView_->setColumnWidth(ProblemListModel::Level, width("Aviso") + 20);
    problemView_->setColumnWidth(ProblemListModel::Kind, width("Fecha de nacimiento imposible"));
    problemView_->setColumnWidth(ProblemListModel::Code, width("Código"));
    problemView_->setColumnWidth(ProblemListModel::Child, width("MARTINA GONZALEZ FERNANDEZ"));
    problemView_->setColumnWidth(ProblemListModel::FieldCaption, width("1º apellido de la madre"));
    problemView_->setColumnWidth(ProblemListModel::Message,
                                 width("El NIF de la madre «1234567-l» es válido pero no está"));
    problemView_->setColumnWidth(ProblemListModel::Advice,
                                 width("Use «Corregir identificadores» para escribirlo"));

    connect(orderBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index follows the order in which the items were added to orderBox_: 0 is by record
        // and 1 by kind. Adding or moving an item means changing this test too.
        model_->setOrder(index == 1 ? ProblemListModel::Order::ByKind
                                    : ProblemListModel::Order::ByRecord);
        updateButtons();
    });
    connect(problemView_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openRow(index.row()); });
    // Lets eventFilter() see the table's key presses before the table handles them, so that Intro
    // can open the current row.
    problemView_->installEventFilter(this);
    connect(problemView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &YearCheckDialog::updateButtons);
    // A model reset clears the selection without selectionChanged or currentRowChanged, so the
    // reset itself has to update the buttons and the detail. These connections come after
    // setModel() because slots run in the order they were connected: the view has already dropped
    // its old selection when they run.
    connect(model_, &QAbstractItemModel::modelReset, this, &YearCheckDialog::updateButtons);
    connect(model_, &QAbstractItemModel::modelReset, this, &YearCheckDialog::showDetail);
    connect(problemView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &YearCheckDialog::showDetail);

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("resumen"));
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLabel_ = new QLabel(this);
    detailLabel_->setObjectName(QStringLiteral("detalle"));
    detailLabel_->setWordWrap(true);
    // The text is always read as HTML, so showDetail() has to escape whatever comes from a record.
    detailLabel_->setTextFormat(Qt::RichText);
    detailLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLabel_->setFrameShape(QFrame::StyledPanel);
    detailLabel_->setMargin(6);
    // Room for three lines is kept even while the label is empty, so the table above does not
    // change height between short details.
    detailLabel_->setMinimumHeight(3 * detailLabel_->fontMetrics().lineSpacing() + 14);
    detailLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    correctButton_ = new QPushButton(QStringLiteral("Corregir &identificadores"), this);
    correctButton_->setObjectName(QStringLiteral("bcorregir"));
    correctButton_->setToolTip(
        QStringLiteral("Escribe los NIF seleccionados en la forma de la Agencia Tributaria."));
    numberButton_ = new QPushButton(QStringLiteral("&Numerar registros"), this);
    numberButton_->setObjectName(QStringLiteral("bnumerar"));
    numberButton_->setToolTip(
        QStringLiteral("Da a los registros sin código los siguientes códigos "
                       "libres, en el orden en que se añadieron."));
    printButton_ = new QPushButton(QStringLiteral("Im&primir..."), this);
    printButton_->setObjectName(QStringLiteral("bimprimir"));
    exportButton_ = new QPushButton(QStringLiteral("E&xportar..."), this);
    exportButton_->setObjectName(QStringLiteral("bexportar"));
    closeButton_ = new QPushButton(QStringLiteral("Ce&rrar"), this);
    closeButton_->setObjectName(QStringLiteral("cerrar"));
    for (QPushButton* button :
         {checkButton_, correctButton_, numberButton_, printButton_, exportButton_, closeButton_}) {
        // In a dialog, push buttons are auto-default unless told otherwise, and Intro in the year
        // field would then press one of them as well as sending returnPressed.
        button->setAutoDefault(false);
    }
    connect(correctButton_, &QPushButton::clicked, this, &YearCheckDialog::correctSelected);
    connect(numberButton_, &QPushButton::clicked, this, &YearCheckDialog::numberUncoded);
    connect(printButton_, &QPushButton::clicked, this, &YearCheckDialog::printList);
    connect(exportButton_, &QPushButton::clicked, this, &YearCheckDialog::exportList);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(label1_);
    top->addWidget(yearEdit_);
    top->addWidget(checkButton_);
    top->addSpacing(24);
    top->addWidget(label2_);
    top->addWidget(orderBox_);
    top->addStretch(1);

    auto* hint = new QLabel(
        QStringLiteral("Doble clic o Intro en una línea para abrir el registro y corregirlo."),
        this);
    hint->setObjectName(QStringLiteral("Label3"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(correctButton_);
    buttons->addWidget(numberButton_);
    buttons->addWidget(printButton_);
    buttons->addWidget(exportButton_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(problemView_, 1);
    page->addWidget(detailLabel_);
    page->addWidget(summaryLabel_);
    page->addWidget(hint);
    page->addLayout(buttons);
}

// Checks the year in the field against the store as it is now. If the year is not accepted or the
// check fails, result_ and the list stay as they were; so after a failure the window still shows
// the earlier check and its year, whatever the field says.
void YearCheckDialog::runCheck() {
    const int year = ParseFiscalYear(yearEdit_->text());
    if (year == 0) {
        Messages::inform(QStringLiteral("Escriba las cuatro cifras del ejercicio que quiere "
                                        "comprobar."),
                         QStringLiteral("Atención"), MessageIcon::Warning, this);
        yearEdit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // The wait cursor lives only inside the try block, so it is already destroyed when the
        // handler below shows its message.
        const WaitCursor wait;
        result_ = CheckYear(store(), year);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return;
    }
    showResult();
}

void YearCheckDialog::showResult() {
    // The model receives a copy. result_.problems keeps its own order however the list is sorted,
    // and uncodedRecords() reads it from there.
    model_->setProblems(result_.problems);
    const QString counts = ProblemCountText(result_.errors(), result_.warnings());
    const QString records = result_.recordsChecked == 1
                                ? QStringLiteral("1 registro")
                                : QStringLiteral("%1 registros").arg(result_.recordsChecked);
    // An empty counts text stands for no problems. With 12 records checked in 2023 and nothing
    // found, the line reads "Ejercicio 2023: 12 registros comprobados, sin problemas." Any text
    // added to the label earlier is replaced here.
    summaryLabel_->setText(counts.isEmpty()
                               ? QStringLiteral("Ejercicio %1: %2 comprobados, sin problemas.")
                                     .arg(result_.year)
                                     .arg(records)
                               : QStringLiteral("Ejercicio %1: %2 comprobados; %3.")
                                     .arg(result_.year)
                                     .arg(records, counts));
    setWindowTitle(QStringLiteral("Comprobar datos - Ejercicio %1").arg(result_.year));
    updateButtons();
}

// Correcting depends on the selected rows, so this has to run on each change of selection.
// Numbering looks at the whole checked year, whatever is selected, while printing and exporting
// only need a list that is not empty.
void YearCheckDialog::updateButtons() {
    correctButton_->setEnabled(!selectedCorrections().empty());
    numberButton_->setEnabled(!uncodedRecords().empty());
    printButton_->setEnabled(model_->rowCount() > 0);
    exportButton_->setEnabled(model_->rowCount() > 0);
}

// Describes the current row, which need not be the only one selected. Without a current row it
// shows a hint, or nothing at all if the list is empty.
void YearCheckDialog::showDetail() {
    const QModelIndex current = problemView_->currentIndex();
    if (!current.isValid() || current.row() >= model_->rowCount()) {
        detailLabel_->setText(model_->rowCount() > 0
                                  ? QStringLiteral("Seleccione un problema para ver el detalle.")
                                  : QString());
        return;
    }
    const YearProblem& problem = model_->problemAt(current.row());
    // A record without a code is named by its child already.
    const QString record =
        problem.code.isEmpty() || problem.childName.isEmpty()
            ? RecordName(problem)
            : RecordName(problem) + QStringLiteral(" (%1)").arg(problem.childName);
    // One arg() call with all the texts replaces the markers in a single pass, so a "%1" inside a
    // record's text is left alone. With chained calls it would be taken for a marker.
    detailLabel_->setText(QStringLiteral("<b>%1 en el %2, %3:</b> %4<br><b>Qué hacer:</b> %5")
                              .arg(LevelText(problem.level), record.toHtmlEscaped(),
                                   problem.fieldCaption.toHtmlEscaped(),
                                   problem.message.toHtmlEscaped(),
                                   problem.advice.toHtmlEscaped()));
}

// Gathers the selected problems that have a corrected form to write; the others are passed over,
// so a mixed selection is allowed. The set puts the rows in the order of the list, whatever order
// they were clicked in: with rows 7, 2 and 5 selected and no corrected form on row 5, the result
// is the problems of rows 2 and 7.
std::vector<YearProblem> YearCheckDialog::selectedCorrections() const {
    std::set<int> rows;
    for (const QModelIndex& index : problemView_->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    std::vector<YearProblem> corrections;
    for (int row : rows) {
        const YearProblem& problem = model_->problemAt(row);
        if (!problem.normalised.isEmpty()) {
            corrections.push_back(problem);
        }
    }
    return corrections;
}

bool YearCheckDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == problemView_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad; both open the
        // row. Without a current row the key goes on to the usual handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            problemView_->currentIndex().isValid()) {
            openRow(problemView_->currentIndex().row());
            return true;  // the key is used: no default button takes it after the editor
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the record behind a row for editing and then checks the year again. The shared dataset has
// to be in browse state first, since locate() moves its cursor to another record.
void YearCheckDialog::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    // A copy, not a reference: runCheck() replaces the model's problems, and a reference into them
    // would be left dangling.
    const YearProblem problem = model_->problemAt(row);
    DeclarationDataset& data = hacienda();
    if (data.state() != DatasetState::Browse) {
        Messages::inform(QStringLiteral("Hay un registro en edición: termine antes su edición."),
                         QStringLiteral("Atención"), MessageIcon::Warning, this);
        return;
    }
    // The record is found by autoId and not by its code, because a record without a code can be in
    // this list too. If it has gone since the check, the user is told and the list is read again.
    if (!data.locate(problem.autoId)) {
        Messages::inform(QStringLiteral("El %1 ya no existe.").arg(RecordName(problem)),
                         QStringLiteral("Atención"), MessageIcon::Warning, this);
        runCheck();
        return;
    }
    EditCurrentRecord(data, this);
    // What the user corrected leaves the list; the row stays near where it was.
    runCheck();
    if (model_->rowCount() > 0) {
        // The row number is kept, not the problem. If row 4 was the last of five and its problem
        // is solved, four rows remain and min(4, 3) selects row 3; if a middle row is solved, the
        // one that followed takes its place.
        problemView_->selectRow(std::min(row, model_->rowCount() - 1));
    }
}

// Writes the corrected tax ids of the selected rows after asking. The corrections are copied
// before the question, so the ones written are exactly those the question was about.
void YearCheckDialog::correctSelected() {
    const std::vector<YearProblem> corrections = selectedCorrections();
    if (corrections.empty()) {
        return;
    }
    QStringList lines;
    for (const YearProblem& problem : corrections) {
        // Only the first ten are listed, to keep the message box to a reasonable height. With 13
        // corrections the eleventh turn adds "… y 3 más." and stops; with exactly ten the loop
        // ends by itself and no such line appears.
        if (lines.size() == kListedCorrections) {
            lines << QStringLiteral("… y %1 más.")
                         .arg(corrections.size() - static_cast<std::size_t>(kListedCorrections));
            break;
        }
        lines << QStringLiteral("%1, %2: «%3» → %4")
                     .arg(RecordLabel(problem), problem.fieldCaption, problem.stored,
                          problem.normalised);
    }
    const QString question =
        (corrections.size() == 1
             ? QStringLiteral("¿Escribir este NIF en la forma de la Agencia Tributaria?")
             : QStringLiteral("¿Escribir estos %1 NIF en la forma de la Agencia Tributaria?")
                   .arg(corrections.size())) +
        QStringLiteral("\n\n") + lines.join(u'\n');
    MessageRequest request{question, QStringLiteral("Atención"), MessageIcon::Question,
                           MessageButton::Yes | MessageButton::No, this};
    // No is the default, so pressing Intro without reading writes nothing.
    request.defaultButton = MessageButton::No;
    if (Messages::show(request) != MessageButton::Yes) {
        return;
    }
    DeclarationDataset& data = hacienda();
    // Tested before anything is written, because data.refresh() reads the shared dataset again and
    // must not do so under an unfinished edit.
    if (data.state() != DatasetState::Browse) {
        Messages::inform(QStringLiteral("Hay un registro en edición: termine antes su edición."),
                         QStringLiteral("Atención"), MessageIcon::Warning, this);
        return;
    }
    try {
        const int rewritten = CorrectTaxIds(store(), corrections);
        // The correction goes straight to the store, so the dataset has to be read again before
        // its grid can show the new values.
        data.refresh();
        runCheck();
        // Added after runCheck(), whose showResult() sets the label anew and would wipe out this
        // sentence. The number is the one CorrectTaxIds() returned, not the number of rows
        // selected.
        summaryLabel_->setText(summaryLabel_->text() + u' ' +
                               (rewritten == 1
                                    ? QStringLiteral("Corregido 1 NIF.")
                                    : QStringLiteral("Corregidos %1 NIF.").arg(rewritten)));
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        // The list is checked again after a failure too, so that it shows what the store really
        // holds now.
        runCheck();
    }
}

// Collects the records without a code from the last check, in ascending autoId. That is the order
// promised to the user, and both the question and the numbering take it from here, whatever order
// the list is shown in.
std::vector<YearProblem> YearCheckDialog::uncodedRecords() const {
    std::vector<YearProblem> uncoded;
    for (const YearProblem& problem : result_.problems) {
        if (problem.kind == ProblemKind::MissingCode) {
            uncoded.push_back(problem);
        }
    }
    std::sort(uncoded.begin(), uncoded.end(),
              [](const YearProblem& a, const YearProblem& b) { return a.autoId < b.autoId; });
    return uncoded;
}

// Shows which code each record would receive and returns true only for Yes. It reads the store, so
// it can throw; numberUncoded() calls it inside its try block for that reason.
bool YearCheckDialog::askToNumber(const std::vector<YearProblem>& uncoded) {
    // The codes they would take now; another seat adding records meanwhile moves them on.
    std::int64_t next = store().nextFreeCode();
    QStringList lines;
    for (const YearProblem& problem : uncoded) {
        if (lines.size() == kListedCorrections) {
            lines << QStringLiteral("… y %1 más.")
                         .arg(uncoded.size() - static_cast<std::size_t>(kListedCorrections));
            break;
        }
        // The preview simply counts up from the next free code: if that is 41, three records are
        // shown with 41, 42 and 43. Nothing is reserved by this.
        lines << QStringLiteral("%1 → %2").arg(RecordLabel(problem)).arg(next++);
    }
    const QString question =
        (uncoded.size() == 1
             ? QStringLiteral("¿Dar código al registro que no lo tiene? Recibe el siguiente "
                              "código libre.")
             : QStringLiteral("¿Dar código a los %1 registros que no lo tienen? Cada uno recibe "
                              "el siguiente código libre, en el orden en que se añadieron.")
                   .arg(uncoded.size())) +
        QStringLiteral("\n\n") + lines.join(u'\n');
    MessageRequest request{question, QStringLiteral("Atención"), MessageIcon::Question,
                           MessageButton::Yes | MessageButton::No, this};
    request.defaultButton = MessageButton::No;
    return Messages::show(request) == MessageButton::Yes;
}

// Gives codes to the records that lack one, in this order: ask, make sure no record is being
// edited, write, refresh the dataset, check again, report. Everything that touches the store is in
// the try block, so a failure at any step is shown and the list is read again.
void YearCheckDialog::numberUncoded() {
    const std::vector<YearProblem> uncoded = uncodedRecords();
    if (uncoded.empty()) {
        return;
    }
    DeclarationDataset& data = hacienda();
    try {
        if (!askToNumber(uncoded)) {
            return;
        }
        // Asked after the question has been answered, right before writing, so the answer reflects
        // the state at that moment.
        if (data.state() != DatasetState::Browse) {
            Messages::inform(
                QStringLiteral("Hay un registro en edición: termine antes su edición."),
                QStringLiteral("Atención"), MessageIcon::Warning, this);
            return;
        }
        const CodeNumbering done = NumberUncodedRecords(store(), uncoded);
        // The grid takes the new order: the numbered records move to the end.
        data.refresh();
        runCheck();
        // NumberUncodedRecords() returns the codes given and the records left without one, and
        // both lists can have entries. The codes used are taken from its answer and not from the
        // preview.
        if (!done.codes.empty()) {
            // The sentence names only the two ends of the list: codes 41, 42 and 43 give
            // "Numerados 3 registros (códigos 41 a 43)." Both calls need a list that is not empty,
            // hence the test above.
            const std::int64_t first = done.codes.front();
            const std::int64_t last = done.codes.back();
            summaryLabel_->setText(
                summaryLabel_->text() + u' ' +
                (done.codes.size() == 1
                     ? QStringLiteral("Numerado 1 registro (código %1).").arg(first)
                     : QStringLiteral("Numerados %1 registros (códigos %2 a %3).")
                           .arg(done.codes.size())
                           .arg(first)
                           .arg(last)));
        }
        if (!done.left.isEmpty()) {
            // Shown last, because its text tells the user that the list already holds current
            // data, which is true only after the runCheck() above.
            Messages::inform(
                (done.left.size() == 1 ? QStringLiteral("Un registro se ha quedado sin código:")
                                       : QStringLiteral("%1 registros se han quedado sin código:")
                                             .arg(done.left.size())) +
                    QStringLiteral("\n\n") + done.left.join(u'\n') +
                    QStringLiteral("\n\nLa lista ya muestra los datos actuales: revíselos y "
                                   "vuelva a numerar."),
                QStringLiteral("Atención"), MessageIcon::Warning, this);
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        runCheck();
    }
}

// Builds the printed report as HTML from the summary line and the model's rows, so it follows the
// order chosen on screen and carries any sentence added after a correction or a numbering.
std::unique_ptr<QTextDocument> YearCheckDialog::reportDocument() const {
    QString html;
    html += QStringLiteral("<h2>Comprobación de datos del ejercicio %1</h2>").arg(result_.year);
    html += QStringLiteral("<p>%1</p>").arg(summaryLabel_->text().toHtmlEscaped());
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (int column = 0; column < ProblemListModel::ColumnCount; ++column) {
        html += QStringLiteral("<th align=\"left\">%1</th>")
                    .arg(ProblemListModel::columnTitle(column).toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    for (int row = 0; row < model_->rowCount(); ++row) {
        const YearProblem& problem = model_->problemAt(row);
        html += QStringLiteral("<tr>");
        for (int column = 0; column < ProblemListModel::ColumnCount; ++column) {
            // Each text is escaped, as a "<" in a record would otherwise be read as markup. Each
            // arg() fills a fresh string, so a "%1" inside a cell is never filled in by a later
            // one.
            html += QStringLiteral("<td>%1</td>")
                        .arg(ProblemListModel::cellText(problem, column).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font());
    document->setHtml(html);
    return document;
}

void YearCheckDialog::printList() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so landscape, which suits this wide table, is only the proposal
    // and the user can still change it there.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Comprobación %1").arg(result_.year));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir la comprobación"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    reportDocument()->print(&printer);
}

// Writes the list as CSV, with a heading record first and then the rows in the order shown.
// QSaveFile writes to a temporary file and puts it in place only on commit(), so a file already at
// `path` survives any failure. False means that the user has already been told why.
bool YearCheckDialog::exportTo(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Messages::showError(QStringLiteral("No se pudo crear el fichero %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()),
                            this);
        return false;
    }
    try {
        // The writer belongs to the try block and is gone before commit(), so nothing can be
        // written through it once the file is closed.
        CsvWriter writer(file);
        QStringList cells;
        for (int column = 0; column < ProblemListModel::ColumnCount; ++column) {
            cells << ProblemListModel::columnTitle(column);
        }
        writer.writeRecord(cells);
        for (int row = 0; row < model_->rowCount(); ++row) {
            cells.clear();
            for (int column = 0; column < ProblemListModel::ColumnCount; ++column) {
                cells << ProblemListModel::cellText(model_->problemAt(row), column);
            }
            writer.writeRecord(cells);
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;  // the half-written file is discarded with the save file
    }
    // commit() also fails if an earlier write to the file did, for example on a full disk, so this
    // one test covers writes that raised no exception.
    if (!file.commit()) {
        Messages::showError(QStringLiteral("No se pudo escribir el fichero %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()),
                            this);
        return false;
    }
    return true;
}

void YearCheckDialog::exportList() {
    const QString folder = QDir(Folders().application).filePath(QStringLiteral("exportar"));
    // The "exportar" folder is proposed only if it exists; it is not created here. For 2023 the
    // proposed name is comprobacion_2023.csv, with the year of the last check and not the one
    // typed in the field.
    const QString proposed = QDir(QDir(folder).exists() ? folder : Folders().application)
                                 .filePath(QStringLiteral("comprobacion_%1.csv").arg(result_.year));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar la comprobación"), proposed,
        QStringLiteral("Ficheros CSV (*.csv);;Todos los ficheros (*)"));
    // An empty path means that the user cancelled. The result of exportTo() is not needed, since
    // it reports its own failures.
    if (!path.isEmpty()) {
        exportTo(path);
    }
}

}  // namespace tarsell
