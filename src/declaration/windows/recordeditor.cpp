// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/recordeditor.h"

#include "core/error.h"
#include "declaration/windows/boundedits.h"
#include "register/datamodule.h"
#include "register/datasource.h"
#include "register/registercheck.h"
#include "register/taxid.h"
#include "widgets/base/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

namespace tarsell {

namespace {

// Builds the dialog that edits one declaration record and decides when it may close. Each box is
// bound to one field of the same data source and entered in a map by field, where the focus order,
// the exit rules and the closing checks look it up; the boxes must therefore be built before the
// focus order is set or the focus moved. Leaving a box reaches onExited through the focus watcher,
// which picks the rule for that box. Closing writes any pending typing, checks for a repeated code
// and leaves the storing or discarding to FinishEdit.
constexpr int kImageWidth = 175;
constexpr int kImageHeight = 117;

// Evaluated as an argument of the delegating constructor, so without a data module the exception
// comes before any part of the dialog exists.
DataSource& dataModuleSource() {
    DataModule* module = dm1();
    if (module == nullptr) {
        throw TarsellError(QStringLiteral("La tabla de declaraciones no está abierta."));
    }
    return module->dshacienda();
}

// Width of an edit that shows n average characters.
int widthForChars(const QWidget& widget, int chars) {
    // The 14 is in pixels and does not grow with the font: at an average width of 7 pixels, 25
    // characters give 7 * 25 + 14 = 189.
    return widget.fontMetrics().averageCharWidth() * chars + 14;
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format from the text, and a caption that looks like markup
    // would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Large bold red type, for the total and the subsidy notices.
QLabel* makeNotice(const QString& text, QWidget* parent, int pointSizeDelta) {
    QLabel* label = makeLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + pointSizeDelta);
    label->setFont(font);
    // Changes a copy of the label's own palette, so that the other colour roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    label->setPalette(palette);
    return label;
}

QLabel* makeHeading(const QString& text, QWidget* parent) {
    QLabel* label = makeLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The tax agency's emblem in the top right corner: drawn here rather than shipped as a file.
QPixmap taxAgencyPicture(const QFont& base) {
    QPixmap picture(kImageWidth, kImageHeight);
    // A new pixmap has undefined contents, so it is filled before anything is drawn on it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor red(0xA6, 0x19, 0x2E);
    const QColor gold(0xC8, 0x9B, 0x3C);
    painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
    // The half-pixel offset centres the one-pixel line on the pixels, which keeps antialiasing
    // from spreading it over two rows. The frame runs from 0.5 to 174.5 across and from 0.5 to
    // 116.5 down, just inside 175 by 117.
    painter.drawRect(QRectF(0.5, 0.5, kImageWidth - 1, kImageHeight - 1));

    // Three stacked bands, as on an official seal.
    const QRectF seal(kImageWidth / 2.0 - 26, 10, 52, 52);
    // The shapes are filled only; with the frame's pen still set, each would get a grey outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(seal);
    painter.setBrush(gold);
    // Drawn over the red disc and 8 pixels smaller on each side, 36 across instead of 52, so a red
    // ring stays visible around it. The order of the three shapes matters, as each covers part of
    // the one before.
    painter.drawEllipse(seal.adjusted(8, 8, -8, -8));
    painter.setBrush(red);
    painter.drawRect(QRectF(seal.center().x() - 14, seal.center().y() - 4, 28, 8));

    QFont title = base;
    title.setBold(true);
    title.setPixelSize(15);
    painter.setFont(title);
    // Text is drawn with the pen, which was switched off for the shapes, so it has to be set again
    // here.
    painter.setPen(red);
    painter.drawText(QRectF(0, 66, kImageWidth, 22), Qt::AlignCenter,
                     QStringLiteral("Agencia Tributaria"));
    QFont subtitle = base;
    subtitle.setPixelSize(12);
    painter.setFont(subtitle);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawText(QRectF(0, 88, kImageWidth, 20), Qt::AlignCenter, QStringLiteral("Modelo 233"));
    return picture;
}

// Ties a month's caption to its flag and amount fields. The grid rows and the keyboard order are
// both made from this one table, so they stay in step.
struct MonthRow {
    const char16_t* caption;
    FieldId flag;
    FieldId amount;
};

// The order here is the order of the rows on screen and of the keyboard stops, and the first
// entry's flag is where the group's access key lands.
constexpr std::array<MonthRow, 12> kMonths{{
    {u"Enero", FieldId::Ene1, FieldId::Ene},
    {u"Febrero", FieldId::Feb1, FieldId::Feb},
    {u"Marzo", FieldId::Mar1, FieldId::Mar},
    {u"Abril", FieldId::Abr1, FieldId::Abr},
    {u"Mayo", FieldId::May1, FieldId::May},
    {u"Junio", FieldId::Jun1, FieldId::Jun},
    {u"Julio", FieldId::Jul1, FieldId::Jul},
    {u"Agosto", FieldId::Ago1, FieldId::Ago},
    {u"Septiembre", FieldId::Sep1, FieldId::Sep},
    {u"Octubre", FieldId::Oct1, FieldId::Oct},
    {u"Noviembre", FieldId::Nov1, FieldId::Nov},
    {u"Diciembre", FieldId::Dic1, FieldId::Dic},
}};

}  // namespace

RecordEditor::RecordEditor(QWidget* parent) : RecordEditor(dataModuleSource(), parent) {}

// Keeps a reference to the source, which must outlive the dialog. The steps depend on each other:
// build fills the map of edits, setFocusOrder reads it, and FormActivate needs both the watcher
// and the year's edit.
RecordEditor::RecordEditor(DataSource& source, QWidget* parent)
    : DataDialog(parent), source_(source) {
    setObjectName(QStringLiteral("dlgm233"));
    setWindowTitle(QStringLiteral("Modelo 233. Edición"));
    watcher_ = new FieldExitWatcher(*this);
    connect(watcher_, &FieldExitWatcher::exited, this, &RecordEditor::onExited);
    build();
    setFocusOrder();
    FormActivate();
}

RecordEditor::~RecordEditor() = default;

// Uses find rather than the index operator, which would add a null entry for a field that has no
// edit. Several callers dereference the result without a test, so they may ask only for fields
// that build has added.
BoundEdit* RecordEditor::editFor(FieldId field) const {
    const auto found = edits_.find(field);
    return found == edits_.end() ? nullptr : found->second;
}

DeclarationDataset& RecordEditor::hacienda() const {
    return source_.dataset();
}

// Creates the right-hand column before the left one, which has no effect on the keyboard order
// because setFocusOrder sets that explicitly afterwards.
void RecordEditor::build() {
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("contenido"));

    auto* image = new QLabel(content_);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(kImageWidth, kImageHeight);
    image->setPixmap(taxAgencyPicture(font()));

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(image, 0, Qt::AlignRight);
    right->addWidget(buildMonths());
    right->addWidget(buildSubsidies());
    right->addStretch(1);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(buildTopLine());
    left->addWidget(buildPage(), 1);

    auto* root = new QHBoxLayout(content_);
    root->setContentsMargins(10, 8, 10, 8);
    root->setSpacing(12);
    root->addLayout(left, 1);
    root->addLayout(right, 0);

    // The width is fixed but the height follows the layout's size hint, which depends on the font,
    // so it can be asked for only when both columns are in place. The band at the bottom is added
    // on top of it.
    const int contentHeight = root->sizeHint().height();
    setDialogSize(kWidth, contentHeight + kBandHeight);
    // The content is placed by hand above the bottom band, here and again in resizeEvent whenever
    // the size changes.
    content_->setGeometry(0, 0, width(), height() - kBandHeight);
}

QWidget* RecordEditor::buildTopLine() {
    auto* line = new QWidget(content_);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("Ejercicio"), line));
    BoundEdit* year = addEdit(FieldId::Ano, QStringLiteral("ANO"), line);
    year->setFixedWidth(widthForChars(*year, 6));
    layout->addWidget(year);
    QLabel* hint = makeLabel(
        QStringLiteral("Las cuatro cifras del ejercicio fiscal al que corresponde la declaración."),
        line);
    hint->setObjectName(QStringLiteral("lejercicio"));
    // The hint takes the width left beside the year and wraps inside it, so that a long sentence
    // does not force the column wider.
    hint->setWordWrap(true);
    layout->addWidget(hint, 1);
    return line;
}

QTabWidget* RecordEditor::buildPage() {
    auto* pc = new QTabWidget(content_);
    pc->setObjectName(QStringLiteral("pc"));
    // A single page: its tab only names it, so it takes no part in the keyboard order.
    pc->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* p1 = new QWidget(pc);
    p1->setObjectName(QStringLiteral("p1"));
    pc->addTab(p1, QStringLiteral(" Alumno "));

    auto* gentidad = new QGroupBox(QStringLiteral(" Entidad familiar  "), p1);
    gentidad->setObjectName(QStringLiteral("gentidad"));
    auto* family = new QHBoxLayout(gentidad);
    family->setSpacing(10);
    // Fields and object names are matched by position: the third edit is bound to apell2m and is
    // named DBEdit4.
    family->addWidget(
        buildParent(gentidad, QStringLiteral("gmadre"), QStringLiteral(" Madre "),
                    {FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem},
                    {"vnifm", "vapellido1m", "DBEdit4", "DBEdit5"}));
    family->addWidget(
        buildParent(gentidad, QStringLiteral("gpadre"), QStringLiteral(" Padre "),
                    {FieldId::Nifp, FieldId::apell1p, FieldId::apell2p, FieldId::nombrep},
                    {"vnifp", "vapellido1p", "vapellido2p", "vnombrep"}));

    auto* page = new QVBoxLayout(p1);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(8);
    page->addWidget(gentidad);
    page->addWidget(buildChild(p1));
    page->addWidget(buildYearlyAmounts(p1));
    page->addStretch(1);
    return pc;
}

// Builds the same four rows for either parent. The row number picks the caption, the field and the
// object name alike, so both arrays passed in must follow the order of the captions: identifier,
// first surname, second surname, name.
QGroupBox* RecordEditor::buildParent(QWidget* parent, const QString& objectName,
                                     const QString& caption, const std::array<FieldId, 4>& fields,
                                     const std::array<const char*, 4>& names) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(objectName);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    const std::array<QString, 4> captions{QStringLiteral("NIF"), QStringLiteral("1ºApellido"),
                                          QStringLiteral("2ºApellido"), QStringLiteral("Nombre")};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(makeLabel(captions[static_cast<std::size_t>(row)], group), row, 0);
        BoundEdit* edit = addEdit(fields[static_cast<std::size_t>(row)],
                                  QString::fromLatin1(names[static_cast<std::size_t>(row)]), group);
        // Row 0 is the identifier and gets room for 14 characters; the three name rows get 25.
        edit->setFixedWidth(widthForChars(*edit, row == 0 ? 14 : 25));
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* RecordEditor::buildChild(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral(" Alumno/a  "), parent);
    group->setObjectName(QStringLiteral("galumno"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    grid->addWidget(makeLabel(QStringLiteral("NIF"), group), 0, 0);
    BoundEdit* nif = addEdit(FieldId::nifn, QStringLiteral("vnifn"), group);
    nif->setFixedWidth(widthForChars(*nif, 14));
    grid->addWidget(nif, 0, 1, Qt::AlignLeft);
    // The child's name in the older one-piece layout, for reference only.
    BoundEdit* oldName = addEdit(FieldId::Nombre, QStringLiteral("DBEdit9"), group);
    oldName->setReadOnly(true);
    // Spans columns 2 and 3, the pair that holds a caption and its edit in the rows below.
    grid->addWidget(oldName, 0, 2, 1, 2);

    // Puts the caption in the given column and the edit in the next one, so each grid row has room
    // for two pairs, starting at columns 0 and 2. The birth date, added at row 2 and column 2, has
    // its edit in column 3.
    const auto addRow = [&](int row, int column, const QString& caption, FieldId field,
                            const QString& name, int chars) {
        grid->addWidget(makeLabel(caption, group), row, column);
        BoundEdit* edit = addEdit(field, name, group);
        edit->setFixedWidth(widthForChars(*edit, chars));
        grid->addWidget(edit, row, column + 1, Qt::AlignLeft);
    };
    addRow(1, 0, QStringLiteral("1ºApellido"), FieldId::apell1, QStringLiteral("vapell1n"), 25);
    addRow(1, 2, QStringLiteral("2ºApellido"), FieldId::apell2, QStringLiteral("vapell2n"), 25);
    addRow(2, 0, QStringLiteral("Nombre"), FieldId::nombren, QStringLiteral("DBEdit12"), 25);
    addRow(2, 2, QStringLiteral("Fecha Nacimiento"), FieldId::fecnac, QStringLiteral("DBEdit8"),
           12);
    addRow(3, 0, QStringLiteral("Código"), FieldId::Codnin, QStringLiteral("DBEdit40"), 8);
    grid->setColumnStretch(3, 1);
    return group;
}

QGroupBox* RecordEditor::buildYearlyAmounts(QWidget* parent) {
    auto* group =
        new QGroupBox(QStringLiteral(" Gastos anuales pagados por la entidad familiar "), parent);
    group->setObjectName(QStringLiteral("ganuales"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    auto* enrolment = new QHBoxLayout;
    enrolment->setSpacing(4);
    enrolment->addWidget(makeLabel(QStringLiteral("1.Matricula /"), group));
    enrolment->addWidget(makeLabel(QStringLiteral("Preinscripción"), group));
    enrolment->addStretch(1);
    grid->addLayout(enrolment, 0, 0);

    const std::array<std::pair<const char16_t*, FieldId>, 4> rows{{
        {u"", FieldId::Insc},
        {u"2.Asistencia horario general (Mensualidad)", FieldId::Mens},
        {u"3.Asistencia en horario ampliado (Extra escolar)", FieldId::Fijos},
        {u"4.Comedor", FieldId::Come},
    }};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        // Row 0 already has its caption from the two labels laid out above, so only the later rows
        // get one here.
        if (row > 0) {
            grid->addWidget(makeLabel(QString::fromUtf16(caption), group), row, 0);
        }
        BoundEdit* amount = addEdit(field, FieldName(field), group);
        amount->setFixedWidth(widthForChars(*amount, 14));
        grid->addWidget(amount, row, 1);
        ++row;
    }
    // The loop leaves row at 4, one past the four amounts, so the total comes directly below them.
    grid->addWidget(
        makeHeading(QStringLiteral("Importe total satisfecho en el ejercicio (Suma 1+2+3+4)"),
                    group),
        row, 0);
    // Nothing is added up here: the box shows what its field holds, and setFocusOrder takes it out
    // of the keyboard's path.
    BoundEdit* paid = addEdit(FieldId::isatisfecho, QStringLiteral("isatisfecho"), group);
    paid->setFixedWidth(widthForChars(*paid, 14));
    grid->addWidget(paid, row, 1);
    grid->setColumnStretch(0, 1);
    return group;
}

QGroupBox* RecordEditor::buildMonths() {
    // The access key leads straight in; Enter reaches the group after the yearly amounts.
    auto* group = new AccessKeyGroupBox(QStringLiteral(" &Meses completos "), content_);
    group->setObjectName(QStringLiteral("gmeses"));
    // The edit is looked up when the key is pressed, not when the connection is made, which is why
    // this can stand before the loop that creates the month edits.
    connect(group, &AccessKeyGroupBox::accessKeyPressed, this,
            [this] { watcher_->jumpTo(*editFor(kMonths.front().flag)); });
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    grid->addWidget(makeHeading(QStringLiteral("Nombre mes"), group), 0, 0);
    grid->addWidget(makeHeading(QStringLiteral("S/N"), group), 0, 1, Qt::AlignHCenter);
    grid->addWidget(makeHeading(QStringLiteral("Importe facturado (Informativo)"), group), 0, 2);

    int row = 1;
    for (const MonthRow& month : kMonths) {
        grid->addWidget(makeLabel(QString::fromUtf16(month.caption), group), row, 0);
        // This edit is of another class than the one addEdit creates, so it is named and entered
        // in the map by hand. Without the map entry, setFocusOrder and the access key would get a
        // null pointer for the month.
        auto* flag = new MonthFlagEdit(source_, month.flag, group);
        flag->setObjectName(FieldName(month.flag));
        flag->setFixedWidth(widthForChars(*flag, 3));
        edits_[month.flag] = flag;
        grid->addWidget(flag, row, 1, Qt::AlignHCenter);
        BoundEdit* amount = addEdit(month.amount, FieldName(month.amount), group);
        amount->setFixedWidth(widthForChars(*amount, 14));
        grid->addWidget(amount, row, 2, Qt::AlignLeft);
        ++row;
    }

    // The months fill rows 1 to 12, so row is 13 here: that row stays empty as a 6-pixel gap, and
    // the increment puts the total in row 14.
    grid->setRowMinimumHeight(row++, 6);
    grid->addWidget(makeNotice(QStringLiteral("TOTAL"), group, 4), row, 0, 1, 2,
                    Qt::AlignRight | Qt::AlignVCenter);
    BoundEdit* total = addEdit(FieldId::total, QStringLiteral("DBEdit2"), group);
    total->setFixedWidth(widthForChars(*total, 14));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    grid->addWidget(total, row, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    return group;
}

QGroupBox* RecordEditor::buildSubsidies() {
    auto* group = new AccessKeyGroupBox(
        QStringLiteral(" &Subvenciones (Autonomicas, municipales, etc.) "), content_);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // As with the months, the lookup waits until the key is pressed, because the subsidy edit is
    // created further down.
    connect(group, &AccessKeyGroupBox::accessKeyPressed, this,
            [this] { watcher_->jumpTo(*editFor(FieldId::Subv)); });
    auto* layout = new QGridLayout(group);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(2);
    layout->addWidget(makeLabel(QStringLiteral("Importe"), group), 0, 0);
    BoundEdit* amount = addEdit(FieldId::Subv, QStringLiteral("DBEdit38"), group);
    amount->setFixedWidth(widthForChars(*amount, 14));
    layout->addWidget(amount, 0, 1, Qt::AlignLeft);
    // Row 1 is left empty as a gap between the amount in row 0 and the two notice lines in rows 2
    // and 3.
    layout->setRowMinimumHeight(1, 4);
    layout->addWidget(makeNotice(QStringLiteral("IMPORTE TICKET GUARDERIA "), group, 2), 2, 0, 1, 3,
                      Qt::AlignHCenter);
    layout->addWidget(makeNotice(QStringLiteral(" QUEDA EXCLUIDO"), group, 2), 3, 0, 1, 3,
                      Qt::AlignHCenter);
    // The last column takes the spare width, which keeps the amount next to its caption.
    layout->setColumnStretch(2, 1);
    return group;
}

// The Qt parent owns the edit and the map only points to it. A field should be added once: a
// second call would replace the map entry, and the first edit would stay on screen but out of
// reach of editFor.
BoundEdit* RecordEditor::addEdit(FieldId field, const QString& objectName, QWidget* parent) {
    auto* edit = new BoundEdit(source_, field, parent);
    edit->setObjectName(objectName);
    edits_[field] = edit;
    return edit;
}

// Expects the edit of every field named here to be in the map already. A new field added to the
// dialog must be listed here too, or its place in the keyboard order is left to the order of
// creation.
void RecordEditor::setFocusOrder() {
    // Forwards from the year: the page from the mother down to the yearly amounts, the months,
    // the subsidies, then "Aceptar" and "Cancelar"; the chain then closes on the year, whose
    // exit rule leads on to the mother's identifier. Moving on after the last field thus
    // lands on a button, never back on a field already filled.
    std::vector<QWidget*> order{ANO()};
    for (const FieldId field :
         {FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem, FieldId::Nifp,
          FieldId::apell1p, FieldId::apell2p, FieldId::nombrep, FieldId::nifn, FieldId::apell1,
          FieldId::apell2, FieldId::nombren, FieldId::fecnac, FieldId::Codnin, FieldId::Insc,
          FieldId::Mens, FieldId::Fijos, FieldId::Come}) {
        order.push_back(editFor(field));
    }
    for (const MonthRow& month : kMonths) {
        order.push_back(editFor(month.flag));
        order.push_back(editFor(month.amount));
    }
    order.push_back(editFor(FieldId::Subv));
    order.push_back(aceptar());
    order.push_back(cancelar());
    // Links neighbours from front to back, the year with Nifm, then Nifm with apell1m, and so on:
    // 46 widgets give 45 links. Each call moves the second widget to follow the first, so linking
    // in another sequence could undo links already made.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // The computed boxes only show: a box the keyboard cannot write takes no stop.
    for (const FieldId shown : {FieldId::Nombre, FieldId::total, FieldId::isatisfecho}) {
        editFor(shown)->setFocusPolicy(Qt::NoFocus);
    }
}

// Only the first activation sends the focus to the year. Later ones, such as the return from a
// message box or another window, must leave the user in the box being filled. The base class
// receives the event in either case.
bool RecordEditor::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        FormActivate();
    }
    return DataDialog::event(event);
}

void RecordEditor::resizeEvent(QResizeEvent* event) {
    DataDialog::resizeEvent(event);
    // The content is null until build creates it, so a resize before then has nothing to place.
    if (content_ != nullptr) {
        content_->setGeometry(0, 0, width(), height() - kBandHeight);
    }
}

void RecordEditor::FormActivate() {
    watcher_->moveFocus(*ANO());
}

// The year is tested first, so its rule applies even when the focus is heading for the cancel
// button. For the three identifiers the cancel test comes before the check, and the other boxes
// have no exit rule at all.
void RecordEditor::onExited(BoundEdit* edit, QWidget* now, Qt::FocusReason reason) {
    if (edit == ANO()) {
        ANOExit(now, reason);
    } else if (now == cancelar()) {
        // Reaching for "Cancelar" must not be stopped by a check of what is being dropped.
        return;
    } else if (edit == vnifm()) {
        vnifmExit();
    } else if (edit == vnifp()) {
        vnifpExit();
    } else if (edit == vnifn()) {
        vnifnExit();
    }
}

// Overrides the normal tab order after the focus has already moved. When the focus is on the
// mother's identifier by itself, there is nothing left to do.
void RecordEditor::ANOExit(QWidget* now, Qt::FocusReason reason) {
    // A click goes where the user clicked (a click on a button must press it), and so does an
    // access key; moving on with the keyboard always continues with the mother's identifier.
    if (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason || now == vnifm()) {
        return;
    }
    // Shift+Tab ends here as well: its reason is neither the mouse nor a shortcut, so going
    // backwards from the year also leads to the mother's identifier.
    watcher_->moveFocus(*vnifm());
}

void RecordEditor::vnifmExit() {
    checkTaxId(*vnifm());
}

void RecordEditor::vnifpExit() {
    checkTaxId(*vnifp());
}

void RecordEditor::vnifnExit() {
    checkTaxId(*vnifn());
}

// Reads the value from the dataset and not from the edit, so it relies on the edit having written
// its field before the exit is reported. A value that is empty once normalized passes, which lets
// the box be left blank; an invalid one brings a message and then the focus back to the same box.
void RecordEditor::checkTaxId(BoundEdit& edit) {
    // Only checked: the field keeps the text as typed.
    const QString normalized = NormalizeTaxId(hacienda().text(edit.field()));
    if (!normalized.isEmpty() && !IsValidTaxId(normalized)) {
        Messages::inform(QStringLiteral("CIF/NIF/NIE no es válido"),
                         QCoreApplication::applicationName(), MessageIcon::None, this);
        watcher_->moveFocus(edit);
    }
}

// Answers false when no edit is under way or the code is null, since there is then no code to
// compare.
bool RecordEditor::codeTakenByAnotherRecord() const {
    const DeclarationDataset& table = hacienda();
    if (table.state() == DatasetState::Browse || table.isNull(FieldId::Codnin)) {
        return false;
    }
    // The table is read in ascending code order: a binary search finds a record with the
    // same code. The table's own unique rule still stands behind this friendlier check.
    const double code = table.number(FieldId::Codnin);
    // With stored codes 2, 5, 9, 14 and a new code 9, the first middle is 1 and finds 5, so low
    // becomes 2; the next middle is 2 and finds 9. An empty table gives high = -1, and the loop
    // never runs.
    int low = 0;
    int high = table.recordCount() - 1;
    while (low <= high) {
        // Written this way, the sum of low and high is never formed and cannot overflow.
        const int middle = low + (high - low) / 2;
        const double found = table.recordAt(middle).number(FieldId::Codnin);
        if (found == code) {
            // A record being inserted has no stored row of its own, so a match belongs to another
            // record. A record being edited may meet itself: a match at its own position is no
            // duplicate. Stopping at the first match relies on the stored codes being unique.
            return table.state() == DatasetState::Insert || middle != table.recNo();
        }
        if (found < code) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return false;
}

// Returns true when the dialog may close. Pending typing is written first, so that the code check
// and FinishEdit see the record as the user sees it; FinishEdit comes last because it stores or
// discards the record.
bool RecordEditor::FormCloseQuery(int result) {
    // Typing not yet written (the focus never left its edit) belongs to the record too.
    bool refused = false;
    // The cast gives null when the focus is on a button or nowhere, and then there is no unwritten
    // typing to deal with.
    auto* focused = qobject_cast<BoundEdit*>(focusWidget());
    if (focused != nullptr && focused->isDirty()) {
        try {
            focused->commit();
        } catch (const TarsellError& error) {
            // A value that cannot be written stops an OK, with the focus put back on the box at
            // fault. On any other close the record is being dropped, so the failure is only
            // remembered for the question below.
            if (result == QDialog::Accepted) {
                Messages::showError(error.message(), this);
                watcher_->moveFocus(*focused);
                return false;
            }
            refused = true;
        }
    }
    // The code matters only for a record about to be stored; a cancelled one may hold a repeated
    // code.
    if (result == QDialog::Accepted && codeTakenByAnotherRecord()) {
        Messages::showError(QStringLiteral("Ya existe otro registro con el «Código» %1: escriba "
                                           "otro código.")
                                .arg(hacienda().text(FieldId::Codnin)),
                            this);
        watcher_->moveFocus(*editFor(FieldId::Codnin));
        return false;
    }
    // Typing that the field cannot take is still a change the user may want to keep.
    if (refused && !hacienda().isModified() &&
        !Messages::askBeforeDestroying(QStringLiteral("¿ Cancelar edición ?"),
                                       QStringLiteral("Atención"), this)) {
        // The user chose to go on editing. The question is put here only when the dataset itself
        // has no change, because for a modified record FinishEdit does the asking.
        return false;
    }
    if (FinishEdit(*this, result, hacienda())) {
        return true;
    }
    // After an OK that did not go through, the focus starts again at the year. When a cancel is
    // called off, it stays where it was.
    if (result == QDialog::Accepted) {
        watcher_->moveFocus(*ANO());
    }
    return false;
}

}  // namespace tarsell
