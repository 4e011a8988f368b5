// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/presentationdialog.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/presentationfile.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "declaration/windows/declarationmodel.h"
#include "declaration/windows/optionaldateedit.h"
#include "declaration/windows/yearcheckdialog.h"
#include "register/datamodule.h"
#include "register/registercheck.h"
#include "widgets/base/messages.h"
#include "widgets/base/recordgrid.h"
#include "widgets/base/waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <vector>

namespace tarsell {

namespace {

// Lets the user write the form 233 presentation file and keeps a grid of the records in step with
// the data module's current record. Construction goes in a fixed order: widgets, then the grid's
// model, then the connections, then the starting values, since each step uses what the one before
// it made. Generating checks the inputs one after another, gathers them into one value for the
// file writer, and then reports the result with a check of the year. One flag stops the grid from
// answering its own moves, and another keeps it still while the writer passes over the table.
constexpr int kMargin = 10;
constexpr int kPictureSize = 96;

// Letters typed or pasted appear in upper case, as the box shows them.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Changes the text instead of rejecting it, so the answer is Acceptable for whatever is typed.
    // Upper case can be longer than the input, and the cursor moves by the difference: "aß" with
    // the cursor at 2 becomes "ASS" with the cursor at 3. The clamp keeps the cursor inside the
    // new text.
    State validate(QString& input, int& pos) const override {
        const QString upper = input.toUpper();
        if (upper != input) {
            pos = std::clamp(pos + static_cast<int>(upper.size() - input.size()), 0,
                             static_cast<int>(upper.size()));
            input = upper;
        }
        return Acceptable;
    }
};

// The columns of `DBGrid1`, in order; an empty caption shows the field's name.
std::vector<DeclarationTableModel::Column> gridColumns() {
    // The order here is the order on screen, and buildGrid uses the same index to set each width,
    // so a column is moved or added in this function alone.
    std::vector<DeclarationTableModel::Column> columns = {
        {FieldId::Ano, QStringLiteral("Año")},
        {FieldId::Codnin, QStringLiteral("Código")},
        {FieldId::nombren, QStringLiteral("Nombre")},
        {FieldId::apell1, QStringLiteral("1ºApellido")},
        {FieldId::apell2, QStringLiteral("2ºApellido")},
        {FieldId::Nif, {}},
        {FieldId::nombrem, QStringLiteral("Nombre Madre")},
        {FieldId::apell1m, QStringLiteral("1ºApellido Madre")},
        {FieldId::apell2m, QStringLiteral("2ºApellido Madre")},
    };
    for (FieldId id : {FieldId::Fijos, FieldId::Vari, FieldId::Come, FieldId::Subv, FieldId::Tg,
                       FieldId::Mens, FieldId::Segu, FieldId::Insc, FieldId::Mate, FieldId::Auto}) {
        columns.push_back({id, {}});
    }
    // The month amounts form one block, closed by the total, and the month flags form a second
    // block after it; amount and flag of a month are not side by side.
    for (FieldId month : MonthAmountFields()) {
        columns.push_back({month, {}});
    }
    columns.push_back({FieldId::total, {}});
    for (FieldId flag : MonthFlagFields()) {
        columns.push_back({flag, {}});
    }
    for (FieldId id : {FieldId::Nifm, FieldId::Nifp, FieldId::apell1p, FieldId::apell2p,
                       FieldId::nombrep, FieldId::nifn, FieldId::fecnac}) {
        columns.push_back({id, {}});
    }
    return columns;
}

// Wide enough for the title and for a typical value of the field.
int columnWidth(const QFontMetrics& metrics, FieldId id, const QString& title) {
    // The total is tested by its id beside the money flag, so it gets the width of an amount
    // however its field is defined. The order of the tests matters for that reason: the type is
    // looked at only afterwards.
    const FieldDef& field = Field(id);
    QString sample;
    if (field.money || id == FieldId::total) {
        sample = QStringLiteral("99.999,99");
    } else if (field.type == FieldType::Date) {
        sample = QStringLiteral("00/00/0000");
    } else if (field.type == FieldType::Text) {
        // A long text field does not take its full size: one of 40 characters is measured as 14,
        // one of 9 as 9. Longer values are cut on screen until the user widens the column.
        sample = QString(std::min(field.size, 14), u'x');
    } else {
        sample = QStringLiteral("00000");
    }
    // The wider of sample and title wins, and 14 pixels are added around it: a sample of 70 and a
    // title of 110 give a column of 124.
    return std::max(metrics.horizontalAdvance(sample), metrics.horizontalAdvance(title)) + 14;
}

// The picture in the top right corner: the presentation file as a sheet of lines, marked
// with the form's number.
QPixmap presentationPicture(qreal ratio) {
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 1.5 it holds
    // 144 by 144 pixels, while the coordinates below still run to 96. The ratio must be set before
    // the painter opens, as the painter takes its scale from it.
    QPixmap pixmap(QSize(kPictureSize, kPictureSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared first; the area around the sheet then
    // lets the dialog's background through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel offsets centre a pen of width 1 on whole pixels, which keeps the upright and
    // level edges sharp under antialiasing.
    const QRectF sheet(20.5, 4.5, 60, 80);
    constexpr qreal fold = 16;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    // The shadow goes first: the paper painted over it leaves only a strip of 3 visible at the
    // right and at the bottom.
    painter.fillPath(outline.translated(3, 3), QColor(0, 0, 0, 40));
    QLinearGradient paper(sheet.topLeft(), sheet.bottomRight());
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(232, 238, 246));
    painter.fillPath(outline, paper);
    painter.setPen(QPen(QColor(90, 110, 140), 1));
    painter.drawPath(outline);

    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    painter.fillPath(corner, QColor(205, 215, 230));
    painter.drawPath(corner);

    // Rows of semicolon-separated fields.
    for (int row = 0; row < 7; ++row) {
        const qreal y = sheet.top() + 26 + row * 7;
        qreal x = sheet.left() + 7;
        // Rows have 3, 4 and 5 cells in turn, unless the row runs out of room first.
        const int cells = 3 + row % 3;
        for (int cell = 0; cell < cells && x < sheet.right() - 8; ++cell) {
            // The lengths run from 5 to 13 by a fixed formula, so the picture is the same each
            // time. In row 0 the first three cells are 5, 11 and 7 long and start at 27.5, 36.5
            // and 51.5, with a gap of 4 between them.
            const qreal length = 5 + ((row * 7 + cell * 3) % 5) * 2;
            // A cell that would pass the right margin is cut at it, 7 inside the edge of the
            // sheet.
            const qreal end = std::min(x + length, sheet.right() - 7);
            painter.setPen(QPen(QColor(120, 135, 160), 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(x, y), QPointF(end, y));
            x = end + 4;
        }
    }

    // The badge is painted last because it overlaps the lower left of the sheet and must cover it.
    const QRectF badge(4.5, 56.5, 50, 30);
    painter.setPen(QPen(QColor(20, 90, 50), 1));
    painter.setBrush(QColor(36, 138, 76));
    painter.drawRoundedRect(badge, 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("233"));
    return pixmap;
}

}  // namespace

// The module is held by reference, so it has to outlive the dialog: the grid's model, the
// connections and the file writer all reach the records through it.
PresentationDialog::PresentationDialog(QWidget* parent)
    : DataDialog(parent), module_(RunningDataModule()) {
    setObjectName(QStringLiteral("dlgm2331"));
    setWindowTitle(QStringLiteral("Presentación modelo 233"));
    setDialogSize(kWidth, kHeight);
    buildLayout();
    buildGrid();
    // This has to follow buildGrid: setting a model gives the view a new selection model, and the
    // connection made here is to that object. Setting another model later would leave the row
    // choice unconnected.
    bindGridToCurrentRecord();
    FormCreate();
}

PresentationDialog::~PresentationDialog() = default;

void PresentationDialog::buildLayout() {
    label1_ = new QLabel(QStringLiteral("Ejercicio"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    ano_ = new QLineEdit(this);
    ano_->setObjectName(QStringLiteral("ano"));
    ano_->setMaxLength(4);
    // The pattern also lets an empty or partly typed year through, as it must while the user is
    // typing. Whether the year is complete is decided where it is used, by ParseFiscalYear or by
    // the writer.
    ano_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), ano_));
    ano_->setFixedWidth(ano_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    label1_->setBuddy(ano_);
    label4_ = new QLabel(
        QStringLiteral("Las cuatro cifras del ejercicio fiscal al que corresponde la declaración."),
        this);
    label4_->setObjectName(QStringLiteral("Label4"));

    label15_ = new QLabel(QStringLiteral("Nombre fichero"), this);
    label15_->setObjectName(QStringLiteral("Label15"));
    fichero_ = new QLineEdit(this);
    fichero_->setObjectName(QStringLiteral("fichero"));
    fichero_->setValidator(new UpperCaseValidator(fichero_));
    fichero_->setFixedWidth(260);
    label15_->setBuddy(fichero_);
    cabesn_ = new QCheckBox(QStringLiteral("Generar fichero sin cabecera"), this);
    cabesn_->setObjectName(QStringLiteral("cabesn"));
    // The file never has a header; the box only says so.
    cabesn_->setChecked(true);
    cabesn_->setEnabled(false);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(presentationPicture(devicePixelRatioF()));
    image1_->setFixedSize(kPictureSize, kPictureSize);

    groupBox1_ = new QGroupBox(QStringLiteral(" Datos adicionales al modelo "), this);
    groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    label16_ = new QLabel(QStringLiteral("Código autorización centro "), groupBox1_);
    label16_->setObjectName(QStringLiteral("Label16"));
    codauto_ = new QLineEdit(groupBox1_);
    codauto_->setObjectName(QStringLiteral("codauto"));
    codauto_->setValidator(new UpperCaseValidator(codauto_));
    codauto_->setFixedWidth(170);
    label16_->setBuddy(codauto_);
    label17_ = new QLabel(QStringLiteral("Fecha finalización autorización"), groupBox1_);
    label17_->setObjectName(QStringLiteral("Label17"));
    ffa_ = new OptionalDateEdit(groupBox1_);
    ffa_->setObjectName(QStringLiteral("ffa"));
    ffa_->setFixedWidth(150);
    label17_->setBuddy(ffa_);
    label18_ = new QLabel(QStringLiteral("CCAA"), groupBox1_);
    label18_->setObjectName(QStringLiteral("Label18"));
    ccaa_ = new QComboBox(groupBox1_);
    ccaa_->setObjectName(QStringLiteral("ccaa"));
    ccaa_->setEditable(false);
    ccaa_->addItems(CommunityItems());
    ccaa_->setMaxVisibleItems(20);
    // The list is filled just above, and the box takes the width of its longest entry, not of the
    // one selected.
    ccaa_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label18_->setBuddy(ccaa_);

    auto* groupLayout = new QGridLayout(groupBox1_);
    groupLayout->setHorizontalSpacing(8);
    groupLayout->addWidget(label16_, 0, 0);
    auto* authorisation = new QHBoxLayout;
    authorisation->addWidget(codauto_);
    authorisation->addSpacing(24);
    authorisation->addWidget(label17_);
    authorisation->addSpacing(6);
    authorisation->addWidget(ffa_);
    authorisation->addStretch(1);
    groupLayout->addLayout(authorisation, 0, 1);
    groupLayout->addWidget(label18_, 1, 0);
    auto* community = new QHBoxLayout;
    community->addWidget(ccaa_);
    community->addStretch(1);
    groupLayout->addLayout(community, 1, 1);
    groupLayout->setColumnStretch(1, 1);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(label1_, 0, 0);
    auto* year = new QHBoxLayout;
    year->addWidget(ano_);
    year->addSpacing(12);
    year->addWidget(label4_);
    year->addStretch(1);
    fields->addLayout(year, 0, 1);
    fields->addWidget(label15_, 1, 0);
    auto* file = new QHBoxLayout;
    file->addWidget(fichero_);
    file->addSpacing(24);
    file->addWidget(cabesn_);
    file->addStretch(1);
    fields->addLayout(file, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addSpacing(4);
    left->addWidget(groupBox1_);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(12);
    top->addWidget(image1_, 0, Qt::AlignTop | Qt::AlignRight);

    dbgrid1_ = new RecordGrid(this);
    dbgrid1_->setObjectName(QStringLiteral("DBGrid1"));

    auto* page = new QVBoxLayout(this);
    // The bottom margin adds the height of the button band, which lies outside this layout;
    // without it the grid and the result lines would run underneath the buttons.
    page->setContentsMargins(kMargin, kMargin, kMargin, kBandHeight + kMargin);
    page->addLayout(top);
    page->addSpacing(4);
    page->addWidget(dbgrid1_, 1);

    // The band: generate at its left, "&Cerrar" at its right, the result in between.
    aceptar()->hide();
    cancelar()->setText(QStringLiteral("&Cerrar"));
    bgenerar_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                QStringLiteral("&Generar fichero modelo 233 AEAT"), Panel1());
    bgenerar_->setObjectName(QStringLiteral("bgenerar"));
    // The buttons of the band are placed by hand, with the top and height of the close button. The
    // width is at least 230: a size hint of 200 gives 230, one of 240 gives 252.
    bgenerar_->setGeometry(8, cancelar()->y(), std::max(bgenerar_->sizeHint().width() + 12, 230),
                           cancelar()->height());
    connect(bgenerar_, &QPushButton::clicked, this, &PresentationDialog::bgenerarClick);
    checkButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                   QStringLiteral("Com&probar datos"), Panel1());
    checkButton_->setObjectName(QStringLiteral("bcomprobar"));
    // A push button in a dialog can become the default one by itself; this keeps Enter from
    // opening the check.
    checkButton_->setAutoDefault(false);
    // Needs the geometry of the generate button, set above. QRect counts its right edge as left
    // plus width minus 1, so a button 230 wide at 8 ends at 237 and this one starts at 243.
    checkButton_->setGeometry(bgenerar_->geometry().right() + 6, cancelar()->y(),
                              checkButton_->sizeHint().width() + 12, cancelar()->height());
    connect(checkButton_, &QPushButton::clicked, this, &PresentationDialog::runCheck);

    // What generating did, under the grid across the whole dialog: a path as long as the
    // user's folders make it is read whole, and what the check found has its own line.
    resultLabel_ = new QLabel(this);
    resultLabel_->setObjectName(QStringLiteral("resultado"));
    resultLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The height is reserved while the label is still empty, so the grid does not shrink when the
    // first result appears.
    resultLabel_->setMinimumHeight(resultLabel_->fontMetrics().height());
    // With the width ignored, a long path cannot force the dialog wider; the text is cut instead,
    // and the tooltip set after generating holds it in full.
    resultLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    checkLabel_ = new QLabel(this);
    checkLabel_->setObjectName(QStringLiteral("comprobacion"));
    checkLabel_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    checkLabel_->setMinimumHeight(checkLabel_->fontMetrics().height());
    checkLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    page->addSpacing(2);
    page->addWidget(resultLabel_);
    page->addWidget(checkLabel_);

    // A user who typed a wrong date can still leave through "&Cerrar".
    ffa_->exemptFromLeaveCheck(cancelar());

    // Each call puts its second widget right after its first, so the chain has to be written from
    // the first stop to the last.
    setTabOrder(ano_, fichero_);
    setTabOrder(fichero_, codauto_);
    setTabOrder(codauto_, ffa_);
    setTabOrder(ffa_, ccaa_);
    setTabOrder(ccaa_, dbgrid1_);
    setTabOrder(dbgrid1_, bgenerar_);
    setTabOrder(bgenerar_, checkButton_);
    setTabOrder(checkButton_, cancelar());
}

void PresentationDialog::buildGrid() {
    const std::vector<DeclarationTableModel::Column> columns = gridColumns();
    // The grid is the model's parent, so the model is destroyed with it.
    dbgrid1_->setModel(new DeclarationTableModel(module_.dshacienda(), columns, dbgrid1_));
    dbgrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrid1_->setAlternatingRowColors(true);
    dbgrid1_->setWordWrap(false);
    // Tab leaves the grid for the generate button instead of stepping through the cells, of which
    // there are too many to tab past.
    dbgrid1_->setTabKeyNavigation(false);
    dbgrid1_->verticalHeader()->hide();
    dbgrid1_->verticalHeader()->setDefaultSectionSize(dbgrid1_->fontMetrics().height() + 6);
    dbgrid1_->horizontalHeader()->setHighlightSections(false);
    dbgrid1_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics metrics = dbgrid1_->fontMetrics();
    // The title is read back from the model's header and not from the list, so a column with an
    // empty caption is measured by the name it really shows.
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        const FieldId field = columns[static_cast<std::size_t>(column)].field;
        dbgrid1_->setColumnWidth(
            column, columnWidth(metrics, field,
                                dbgrid1_->model()->headerData(column, Qt::Horizontal).toString()));
    }
}

void PresentationDialog::bindGridToCurrentRecord() {
    // The grid shows the shared current record, and a row chosen in the grid becomes it.
    DataSource& source = module_.dshacienda();
    connect(&source, &DataSource::currentChanged, this, &PresentationDialog::followCurrentRecord);
    connect(&source, &DataSource::rowsReset, this, &PresentationDialog::followCurrentRecord);
    // Three cases need no move of the dataset: the grid is itself following the dataset, the
    // selection was cleared and there is no row, or the dataset is already on that row. Without
    // the first test, following the record would call back into the dataset from its own signal.
    connect(dbgrid1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                DeclarationDataset& dataset = module_.hacienda();
                if (followingDataset_ || !current.isValid() || current.row() == dataset.recNo()) {
                    return;
                }
                try {
                    dataset.moveTo(current.row());
                } catch (const TarsellError& error) {
                    Messages::showError(error.message(), this);
                    // The grid is already on the row the user chose when the move fails, so it is
                    // put back on the row the dataset reports.
                    followCurrentRecord();
                }
            });
    // The signals tell only of later changes; this call shows the record that is current when the
    // dialog opens.
    followCurrentRecord();
}

void PresentationDialog::followCurrentRecord() {
    if (generating_) {
        return;  // the pass over the table is followed once, at its end
    }
    // The flag covers both ways out below, as clearing the selection and setting the index can
    // each signal a row change. The guard restores the former value at the end of the scope.
    const QScopedValueRollback guard(followingDataset_, true);
    const int row = module_.hacienda().recNo();
    QAbstractItemModel* model = dbgrid1_->model();
    // Also covers an empty table: with no rows even row 0 is out of range, and the grid is left
    // with no selection.
    if (row < 0 || row >= model->rowCount()) {
        dbgrid1_->selectionModel()->clear();
        return;
    }
    // The selected column is kept, so following a record changes the row without moving the user
    // sideways.
    dbgrid1_->setCurrentIndex(model->index(row, dbgrid1_->selectedColumn()));
}

void PresentationDialog::FormCreate() {
    // The year comes first because the default file name is made from it. The name is set only
    // here; a year typed later leaves it as it is.
    ano_->setText(QStringLiteral("%1").arg(QDate::currentDate().year(), 4, 10, QLatin1Char('0')));
    fichero_->setText(DefaultPresentationFileName(ano_->text()));
    codauto_->clear();
    ffa_->setDate(QDate());
    // Filling a combo box selects its first entry. With -1 no community is chosen until the user
    // picks one, and bgenerarClick passes that on as an empty text.
    ccaa_->setCurrentIndex(-1);
    bgenerar_->setEnabled(true);
    ano_->setFocus(Qt::OtherFocusReason);
}

// An empty answer has three causes: the text is not a year, the check has nothing to tell, or it
// could not read. The caller treats them alike and leaves the line blank.
QString PresentationDialog::checkSummary(const QString& yearText) {
    // Only a note after the file is written: generating itself asks and refuses nothing new.
    const int year = ParseFiscalYear(yearText);
    if (year == 0) {
        return {};
    }
    try {
        const WaitCursor wait;
        const YearCheckResult check = CheckYear(module_.store(), year);
        const QString counts = ProblemCountText(check.errors(), check.warnings());
        return counts.isEmpty() ? QString()
                                : QStringLiteral("La comprobación encuentra %1.").arg(counts);
    } catch (const TarsellError&) {
        return {};  // the file is written; a check that cannot read adds nothing
    }
}

void PresentationDialog::runCheck() {
    // The year is read from the box at the moment of the click, so the check can be run before
    // generating and for a year other than the last one written.
    const int year = ParseFiscalYear(ano_->text());
    if (year == 0) {
        Messages::inform(QStringLiteral("Escriba las cuatro cifras del ejercicio que quiere "
                                        "comprobar."),
                         QStringLiteral("Atención"), MessageIcon::Warning, this);
        ano_->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // The window is built inside the try, so an error raised while it prepares is shown over
        // this dialog.
        YearCheckDialog window(year, this);
        window.exec();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
}

// The checks run in order and the first that fails ends the call, with the focus on its field;
// nothing has been written by then, and the result of an earlier run stays on show. The year is
// not checked here but handed to the writer as typed.
void PresentationDialog::bgenerarClick() {
    // A mistyped end date would otherwise be written as the default one without notice.
    if (!ffa_->isAcceptable()) {
        ffa_->refuseText();
        return;
    }
    // The file always goes into the models folder: a name that points elsewhere is refused
    // before anything is written.
    if (const QString problem = PresentationFileNameProblem(fichero_->text()); !problem.isEmpty()) {
        Messages::showError(problem, this);
        fichero_->setFocus(Qt::OtherFocusReason);
        fichero_->selectAll();
        return;
    }
    // The code is written into the file as typed, where ";" separates the data.
    if (const QString problem =
            FileTextProblem(QStringLiteral("Código autorización centro"), codauto_->text());
        !problem.isEmpty()) {
        Messages::showError(problem + u'.', this);
        codauto_->setFocus(Qt::OtherFocusReason);
        return;
    }
    PresentationInputs inputs;
    inputs.yearText = ano_->text();
    inputs.fileName = fichero_->text();
    inputs.authorisationCode = codauto_->text();
    inputs.communityItem = ccaa_->currentIndex() >= 0 ? ccaa_->currentText() : QString();
    // The text was found acceptable above, so a null date here can only mean that the box is
    // empty.
    inputs.authorisationEnd = ffa_->date();
    try {
        // Declared outside the inner block so that the block can end first: the wait cursor and
        // the flag must be back to normal before followCurrentRecord runs, which returns at once
        // while generating_ is set.
        PresentationResult result;
        {
            const WaitCursor wait;
            // The flag is restored when the writer throws as well, so the call in the catch below
            // really moves the grid.
            const QScopedValueRollback generating(generating_, true);
            result = PresentationFileWriter(module_.hacienda(), Folders().models).write(inputs);
        }
        followCurrentRecord();
        const QString text =
            result.lines == 1
                ? QStringLiteral("Generado %1 con 1 línea.").arg(result.path)
                : QStringLiteral("Generado %1 con %2 líneas.").arg(result.path).arg(result.lines);
        resultLabel_->setText(text);
        resultLabel_->setToolTip(text);
        // Uses the year the file was written with. A check that fails to read is handled inside
        // checkSummary, so it does not wipe the message of a file already written.
        checkLabel_->setText(checkSummary(inputs.yearText));
    } catch (const TarsellError& error) {
        // A failed write leaves the previous file as it was; the band no longer vouches for it.
        followCurrentRecord();
        resultLabel_->clear();
        resultLabel_->setToolTip(QString());
        checkLabel_->clear();
        Messages::showError(error.message(), this);
    }
    // The button carries the OK result; the close rule keeps the dialog open for another run.
    done(QDialog::Accepted);
}

// FinishEdit decides whether the dialog may close. When an OK is refused, the year is focused and
// selected, ready to be typed over for the next run; a refused close of another kind leaves the
// focus where it is.
bool PresentationDialog::FormCloseQuery(int result) {
    const bool mayClose = FinishEdit(*this, result, module_.hacienda());
    if (!mayClose && result == QDialog::Accepted) {
        ano_->setFocus(Qt::OtherFocusReason);
        ano_->selectAll();
    }
    return mayClose;
}

}  // namespace tarsell
