// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/elementeditor.h"

#include "reportwindows/designer/designcanvas.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarsell::reports {

namespace {

// Builds a form that edits one report element and tells its owner when something changed.
// setElement() copies the element into element_ and the widgets, and showRowsFor() leaves visible
// just the rows that suit its kind. A user's change reaches notify(), which rebuilds the element
// with element(), compares it with element_ and emits edited() if they differ. While loading_ is
// set, notify() does nothing, so filling the widgets isn't mistaken for editing. Colour and image
// have no widget holding their value: their choosers write straight into element_.
QDoubleSpinBox* millimetres(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, 2000);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// The enum value becomes the item's data and the text its label, so entries can be reordered
// without affecting what is stored. The labels are UTF-8, hence the fromUtf8() where they are
// added.
const std::pair<SummaryKind, const char*> kAggregates[] = {
    {SummaryKind::None, "Ninguno (valor de cada registro)"},
    {SummaryKind::Sum, "Suma"},
    {SummaryKind::Count, "Cuenta"},
    {SummaryKind::Average, "Media"},
    {SummaryKind::Min, "Mínimo"},
    {SummaryKind::Max, "Máximo"}};

const std::pair<SystemValue, const char*> kSystemValues[] = {
    {SystemValue::PageNumber, "Número de página"},
    {SystemValue::PageCount, "Total de páginas"},
    {SystemValue::PageOfPages, "Página N de M"},
    {SystemValue::Date, "Fecha"},
    {SystemValue::Time, "Hora"}};

// Left must remain first: setElement() falls back to index 0 when an element has no horizontal
// flag from this list.
const std::pair<Qt::Alignment, const char*> kHorizontal[] = {{Qt::AlignLeft, "Izquierda"},
                                                             {Qt::AlignHCenter, "Centro"},
                                                             {Qt::AlignRight, "Derecha"},
                                                             {Qt::AlignJustify, "Justificado"}};
// The middle must remain at index 1, the fallback of setElement() for the vertical flag.
const std::pair<Qt::Alignment, const char*> kVertical[] = {
    {Qt::AlignTop, "Arriba"}, {Qt::AlignVCenter, "En medio"}, {Qt::AlignBottom, "Abajo"}};

// The kinds that get the font, alignment, border and wrapping rows. A check mark isn't among them,
// although it has a field and an expression.
bool isText(ElementKind kind) {
    return kind == ElementKind::Label || kind == ElementKind::Field ||
           kind == ElementKind::SystemValue || kind == ElementKind::Expression ||
           kind == ElementKind::RichText;
}

}  // namespace

// Creates the rows for all kinds once and connects the signals last, so filling the lists here
// reports nothing. Which rows are seen is settled later, by setElement().
ElementEditor::ElementEditor(QWidget* parent) : QWidget(parent) {
    form_ = new QFormLayout(this);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    kind_ = new QLabel(this);
    QFont bold = kind_->font();
    bold.setBold(true);
    kind_->setFont(bold);
    form_->addRow(QStringLiteral("Elemento:"), kind_);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nombre"));
    name_->setPlaceholderText(QStringLiteral("para los guiones de la banda"));
    form_->addRow(QStringLiteral("Nombre:"), name_);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("texto"));
    text_->setMaximumHeight(70);
    form_->addRow(QStringLiteral("Texto:"), text_);
    field_ = new QComboBox(this);
    field_->setObjectName(QStringLiteral("campo"));
    field_->setEditable(true);
    form_->addRow(QStringLiteral("Campo:"), field_);
    expression_ = new QPlainTextEdit(this);
    expression_->setObjectName(QStringLiteral("expresion"));
    expression_->setMaximumHeight(60);
    expression_->setPlaceholderText(QStringLiteral("p. ej. Sum(total) o Nombre + ' ' + apell1"));
    form_->addRow(QStringLiteral("Expresión:"), expression_);
    system_ = new QComboBox(this);
    system_->setObjectName(QStringLiteral("sistema"));
    for (const auto& [value, text] : kSystemValues) {
        system_->addItem(QString::fromUtf8(text), static_cast<int>(value));
    }
    form_->addRow(QStringLiteral("Dato:"), system_);
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("formato"));
    // Editable, so the entries are suggestions and other formats can be typed; the first entry is
    // blank, for no format.
    format_->setEditable(true);
    format_->addItems({QString(), QStringLiteral("#,0.00"), QStringLiteral("0.00"),
                       QStringLiteral("0"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("hh:nn")});
    form_->addRow(QStringLiteral("Formato:"), format_);
    aggregate_ = new QComboBox(this);
    aggregate_->setObjectName(QStringLiteral("resumen"));
    for (const auto& [kind, text] : kAggregates) {
        aggregate_->addItem(QString::fromUtf8(text), static_cast<int>(kind));
    }
    form_->addRow(QStringLiteral("Resumen:"), aggregate_);

    auto* fontRow = new QWidget(this);
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fontFamily_ = new QFontComboBox(fontRow);
    fontSize_ = new QDoubleSpinBox(fontRow);
    fontSize_->setRange(4, 96);
    fontSize_->setDecimals(1);
    fontSize_->setSuffix(QStringLiteral(" pt"));
    bold_ = new QCheckBox(QStringLiteral("Negrita"), fontRow);
    italic_ = new QCheckBox(QStringLiteral("Cursiva"), fontRow);
    fontLayout->addWidget(fontFamily_, 1);
    fontLayout->addWidget(fontSize_);
    form_->addRow(QStringLiteral("Fuente:"), fontRow);
    auto* styleRow = new QWidget(this);
    auto* styleLayout = new QHBoxLayout(styleRow);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    // The two check boxes were created inside the font row; adding them to this layout moves them
    // to styleRow. showRowsFor() depends on that, as it finds the row to hide through the parent
    // of bold_.
    styleLayout->addWidget(bold_);
    styleLayout->addWidget(italic_);
    colour_ = new QPushButton(QStringLiteral("Color..."), styleRow);
    styleLayout->addWidget(colour_);
    styleLayout->addStretch();
    form_->addRow(QString(), styleRow);

    auto* alignRow = new QWidget(this);
    auto* alignLayout = new QHBoxLayout(alignRow);
    alignLayout->setContentsMargins(0, 0, 0, 0);
    horizontal_ = new QComboBox(alignRow);
    for (const auto& [flag, text] : kHorizontal) {
        horizontal_->addItem(QString::fromUtf8(text), static_cast<int>(flag));
    }
    vertical_ = new QComboBox(alignRow);
    for (const auto& [flag, text] : kVertical) {
        vertical_->addItem(QString::fromUtf8(text), static_cast<int>(flag));
    }
    alignLayout->addWidget(horizontal_);
    alignLayout->addWidget(vertical_);
    form_->addRow(QStringLiteral("Alineación:"), alignRow);

    auto* borderRow = new QWidget(this);
    auto* borderLayout = new QHBoxLayout(borderRow);
    borderLayout->setContentsMargins(0, 0, 0, 0);
    borderLeft_ = new QCheckBox(QStringLiteral("Izq."), borderRow);
    borderTop_ = new QCheckBox(QStringLiteral("Sup."), borderRow);
    borderRight_ = new QCheckBox(QStringLiteral("Der."), borderRow);
    borderBottom_ = new QCheckBox(QStringLiteral("Inf."), borderRow);
    for (QCheckBox* box : {borderLeft_, borderTop_, borderRight_, borderBottom_}) {
        borderLayout->addWidget(box);
    }
    borderLayout->addStretch();
    form_->addRow(QStringLiteral("Bordes:"), borderRow);
    wrap_ = new QCheckBox(QStringLiteral("Partir en varias líneas"), this);
    form_->addRow(QString(), wrap_);
    grow_ = new QCheckBox(QStringLiteral("Crecer para mostrar todo el texto"), this);
    form_->addRow(QString(), grow_);
    pen_ = millimetres(this);
    // Line widths need finer values than positions, so this replaces the single decimal and the
    // 0.5 step set by the helper.
    pen_->setDecimals(2);
    pen_->setSingleStep(0.1);
    form_->addRow(QStringLiteral("Grosor:"), pen_);
    image_ = new QPushButton(QStringLiteral("Elegir imagen..."), this);
    form_->addRow(QStringLiteral("Imagen:"), image_);
    printWhen_ = new QLineEdit(this);
    printWhen_->setPlaceholderText(QStringLiteral("siempre"));
    form_->addRow(QStringLiteral("Imprimir si:"), printWhen_);

    auto* placeRow = new QWidget(this);
    auto* place = new QHBoxLayout(placeRow);
    place->setContentsMargins(0, 0, 0, 0);
    x_ = millimetres(placeRow);
    y_ = millimetres(placeRow);
    place->addWidget(x_);
    place->addWidget(y_);
    form_->addRow(QStringLiteral("Posición (x, y):"), placeRow);
    auto* sizeRow = new QWidget(this);
    auto* size = new QHBoxLayout(sizeRow);
    size->setContentsMargins(0, 0, 0, 0);
    width_ = millimetres(sizeRow);
    height_ = millimetres(sizeRow);
    size->addWidget(width_);
    size->addWidget(height_);
    form_->addRow(QStringLiteral("Tamaño (ancho, alto):"), sizeRow);

    // The lists are as narrow as a short entry, not as their longest one (a font's name, a
    // data set's field), so the panel shows every property whole at its usual width.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // The search covers nested rows and includes the font list, which is a QComboBox too. It
        // has to run after all the lists have been created.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }

    // Reports once the entry is finished, while the multi-line editors below, which have no such
    // signal, report at every change of their text.
    connect(name_, &QLineEdit::editingFinished, this, &ElementEditor::notify);
    connect(text_, &QPlainTextEdit::textChanged, this, &ElementEditor::notify);
    connect(expression_, &QPlainTextEdit::textChanged, this, &ElementEditor::notify);
    // The editable lists are followed by their text, because typing a value that isn't listed
    // needn't change the index. The fixed lists below are followed by index.
    connect(field_, &QComboBox::currentTextChanged, this, &ElementEditor::notify);
    connect(format_, &QComboBox::currentTextChanged, this, &ElementEditor::notify);
    for (QComboBox* box : {system_, aggregate_, horizontal_, vertical_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &ElementEditor::notify);
    }
    connect(fontFamily_, &QFontComboBox::currentFontChanged, this, &ElementEditor::notify);
    for (QDoubleSpinBox* box : {fontSize_, pen_, x_, y_, width_, height_}) {
        // Waits for the end of the entry, so typing 125 doesn't report 1 and 12 on the way.
        connect(box, &QDoubleSpinBox::editingFinished, this, &ElementEditor::notify);
    }
    for (QCheckBox* box :
         {bold_, italic_, borderLeft_, borderTop_, borderRight_, borderBottom_, wrap_, grow_}) {
        connect(box, &QCheckBox::toggled, this, &ElementEditor::notify);
    }
    connect(printWhen_, &QLineEdit::editingFinished, this, &ElementEditor::notify);
    connect(colour_, &QPushButton::clicked, this, &ElementEditor::chooseColour);
    connect(image_, &QPushButton::clicked, this, &ElementEditor::chooseImage);
}

// Replaces the suggestions but keeps the field in the box, even one that isn't in the new list.
// loading_ is needed because clearing and refilling change the text, which would otherwise be
// reported as an edit.
void ElementEditor::setFieldNames(const QStringList& fields) {
    loading_ = true;
    const QString current = field_->currentText();
    field_->clear();
    field_->addItems(fields);
    field_->setCurrentText(current);
    loading_ = false;
}

// element_ is replaced before the widgets are filled, and becomes the reference against which
// notify() looks for changes. loading_ silences the signals that the setters cause.
void ElementEditor::setElement(const ReportElement& element) {
    loading_ = true;
    element_ = element;
    kind_->setText(DesignCanvas::kindName(element.kind));
    name_->setText(element.name);
    // Setting the text moves the cursor to the start and discards the undo history, so it is
    // skipped when equal. This lets an owner reload the element while the user is typing in it.
    if (text_->toPlainText() != element.text) {
        text_->setPlainText(element.text);
    }
    field_->setCurrentText(element.field);
    // Same precaution as for the text above.
    if (expression_->toPlainText() != element.expression) {
        expression_->setPlainText(element.expression);
    }
    // The data was stored as int, so the enum has to be cast to int to be found.
    system_->setCurrentIndex(system_->findData(static_cast<int>(element.system)));
    format_->setCurrentText(element.format);
    aggregate_->setCurrentIndex(aggregate_->findData(static_cast<int>(element.aggregate)));
    fontFamily_->setCurrentFont(element.font);
    fontSize_->setValue(element.font.pointSizeF());
    bold_->setChecked(element.font.bold());
    italic_->setChecked(element.font.italic());
    // The mask removes the vertical part, since the items hold a single flag. Right and vertically
    // centred is 0x82: this looks up 0x02 and the vertical search 0x80. With no match, -1 is
    // raised to 0, left.
    const int h =
        horizontal_->findData(static_cast<int>(element.alignment & Qt::AlignHorizontal_Mask));
    horizontal_->setCurrentIndex(std::max(0, h));
    const int v = vertical_->findData(static_cast<int>(element.alignment & Qt::AlignVertical_Mask));
    // An element without a listed vertical flag is shown as centred, index 1.
    vertical_->setCurrentIndex(v < 0 ? 1 : v);
    borderLeft_->setChecked(element.borders & Border::Left);
    borderTop_->setChecked(element.borders & Border::Top);
    borderRight_->setChecked(element.borders & Border::Right);
    borderBottom_->setChecked(element.borders & Border::Bottom);
    wrap_->setChecked(element.wordWrap);
    grow_->setChecked(element.growWithText);
    pen_->setValue(element.penWidthMm);
    printWhen_->setText(element.printWhen);
    x_->setValue(element.geometryMm.x());
    y_->setValue(element.geometryMm.y());
    width_->setValue(element.geometryMm.width());
    height_->setValue(element.geometryMm.height());
    // The button's own caption serves as the colour sample.
    colour_->setStyleSheet(QStringLiteral("color: %1").arg(element.color.name()));
    // Comes after element_ was assigned, because the visibility of the thickness row is taken from
    // element_.borders.
    showRowsFor(element.kind);
    loading_ = false;
}

void ElementEditor::showRowsFor(ElementKind kind) {
    const bool text = isText(kind);
    const bool valued = kind == ElementKind::Field || kind == ElementKind::Expression;
    form_->setRowVisible(text_, kind == ElementKind::Label || kind == ElementKind::RichText);
    // A check mark shows both the field and the expression row.
    form_->setRowVisible(field_, kind == ElementKind::Field || kind == ElementKind::CheckMark);
    form_->setRowVisible(expression_,
                         kind == ElementKind::Expression || kind == ElementKind::CheckMark);
    form_->setRowVisible(system_, kind == ElementKind::SystemValue);
    form_->setRowVisible(format_, valued || kind == ElementKind::SystemValue);
    form_->setRowVisible(aggregate_, kind == ElementKind::Field);
    // These widgets share a row with others, so the form knows only the container. It is reached
    // through parentWidget(), which requires them to remain direct children of it.
    for (QWidget* row : {fontFamily_->parentWidget(), bold_->parentWidget(),
                         horizontal_->parentWidget(), borderLeft_->parentWidget()}) {
        form_->setRowVisible(row, text);
    }
    form_->setRowVisible(wrap_, text);
    form_->setRowVisible(grow_, text);
    form_->setRowVisible(image_, kind == ElementKind::Image);
    // For text kinds the thickness is that of the borders, so the row appears only if the element
    // has one; the other kinds always show it.
    form_->setRowVisible(pen_, !text || element_.borders);
}

// Each widget returned belongs to a row that showRowsFor() leaves visible for that kind, so it can
// take the focus. Kinds without an editor of their own get the name, whose row is never hidden.
QWidget* ElementEditor::mainEditor() const {
    switch (element_.kind) {
        case ElementKind::Label:
        case ElementKind::RichText:
            return text_;
        case ElementKind::Field:
        case ElementKind::CheckMark:
            return field_;
        case ElementKind::Expression:
            return expression_;
        case ElementKind::SystemValue:
            return system_;
        case ElementKind::Image:
            return image_;
        default:
            return name_;
    }
}

// Starts from element_, which supplies the kind, colour and image data that no widget holds.
// Hidden rows are read as well: they still carry what setElement() loaded, so properties foreign
// to the kind aren't lost. The text keeps its surrounding spaces, while names and expressions are
// trimmed.
ReportElement ElementEditor::element() const {
    ReportElement e = element_;
    e.name = name_->text().trimmed();
    e.text = text_->toPlainText();
    e.field = field_->currentText().trimmed();
    e.expression = expression_->toPlainText().trimmed();
    e.system = static_cast<SystemValue>(system_->currentData().toInt());
    e.format = format_->currentText().trimmed();
    e.aggregate = static_cast<SummaryKind>(aggregate_->currentData().toInt());
    QFont font = fontFamily_->currentFont();
    font.setPointSizeF(fontSize_->value());
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    e.font = font;
    // The lists offer one flag each; joined, they form the combined value that setElement() takes
    // apart again.
    e.alignment = Qt::Alignment(horizontal_->currentData().toInt()) |
                  Qt::Alignment(vertical_->currentData().toInt());
    Borders borders;
    borders.setFlag(Border::Left, borderLeft_->isChecked());
    borders.setFlag(Border::Top, borderTop_->isChecked());
    borders.setFlag(Border::Right, borderRight_->isChecked());
    borders.setFlag(Border::Bottom, borderBottom_->isChecked());
    e.borders = borders;
    e.wordWrap = wrap_->isChecked();
    e.growWithText = grow_->isChecked();
    e.penWidthMm = pen_->value();
    e.printWhen = printWhen_->text().trimmed();
    e.geometryMm = QRectF(x_->value(), y_->value(), width_->value(), height_->value());
    return e;
}

// Common slot for the widgets' signals. The comparison adds 1 to both line widths because
// qFuzzyCompare() works relative to the values and is of no use when one of them is 0.
void ElementEditor::notify() {
    if (loading_) {
        return;
    }
    const ReportElement changed = element();
    // Spin boxes report when they lose the focus, changed or not.
    if (changed.geometryMm == element_.geometryMm && changed.name == element_.name &&
        changed.text == element_.text && changed.field == element_.field &&
        changed.expression == element_.expression && changed.system == element_.system &&
        changed.format == element_.format && changed.aggregate == element_.aggregate &&
        changed.font == element_.font && changed.alignment == element_.alignment &&
        changed.borders == element_.borders && changed.wordWrap == element_.wordWrap &&
        changed.growWithText == element_.growWithText &&
        qFuzzyCompare(changed.penWidthMm + 1, element_.penWidthMm + 1) &&
        changed.printWhen == element_.printWhen && changed.color == element_.color &&
        changed.imageData == element_.imageData) {
        return;
    }
    // Stored before the signal, so an owner that calls element() or setElement() from its handler
    // finds the new state, and a repeated report of the same value ends at the comparison.
    element_ = changed;
    Q_EMIT edited();
}

// Cancelling returns an invalid colour and changes nothing. notify() couldn't detect this change,
// since element() takes the colour from element_ itself, so the signal is emitted here, even if
// the same colour was picked.
void ElementEditor::chooseColour() {
    const QColor colour =
        QColorDialog::getColor(element_.color, this, QStringLiteral("Color del elemento"));
    if (colour.isValid()) {
        element_.color = colour;
        colour_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        Q_EMIT edited();
    }
}

// Cancelling gives an empty path, and a file that can't be opened leaves the previous image in
// place; neither emits the signal.
void ElementEditor::chooseImage() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Elegir imagen"), QString(),
                                     QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The element keeps the file's bytes as they are, not its path, so it doesn't depend on
        // the file afterwards. Nothing is decoded at this point.
        element_.imageData = file.readAll();
        Q_EMIT edited();
    }
}

}  // namespace tarsell::reports
