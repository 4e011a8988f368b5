// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/styles/fontchooser.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Builds the font dialog and keeps its sample in step with the controls: a change in any of them
// runs updateSample, which asks chosenFont for the font and redraws the sample label and the
// colour swatch. The chosen font is not stored but put together from base_ and the controls on
// each call, while the colour is held in color_. Since color_ changes as soon as a colour is
// picked, a cancelled dialog still returns it, and the caller has to look at the dialog's result
// before using either value.
QPixmap swatch(const QColor& color) {
    QPixmap pixmap(28, 14);
    pixmap.fill(color);
    return pixmap;
}

QCheckBox* effect(const QString& text, const QString& name, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

}  // namespace

FontChooser::FontChooser(const QFont& font, const QColor& textColor, QWidget* parent)
    : QDialog(parent), base_(font), color_(textColor) {
    setWindowTitle(QStringLiteral("Fuente"));

    family_ = new QFontComboBox(this);
    family_->setObjectName(QStringLiteral("nombre"));
    family_->setCurrentFont(font);
    // Sets the name as text too, so that a family missing from the list still shows under its own
    // name.
    family_->setEditText(font.family());
    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("tamano"));
    size_->setRange(4, 96);
    // A font sized in pixels has a point size of -1 and starts at 9 here. Fractions are rounded,
    // 10.5 to 11, and the spin box holds the value within its range, so 120 becomes 96.
    size_->setValue(font.pointSizeF() > 0 ? qRound(font.pointSizeF()) : 9);
    size_->setSuffix(QStringLiteral(" pt"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Nombre:"), family_);
    form->addRow(QStringLiteral("&Tamaño:"), size_);

    auto* effects = new QGroupBox(QStringLiteral("Estilo y efectos"), this);
    bold_ = effect(QStringLiteral("Ne&grita"), QStringLiteral("negrita"), font.bold(), effects);
    italic_ = effect(QStringLiteral("&Cursiva"), QStringLiteral("cursiva"), font.italic(), effects);
    underline_ = effect(QStringLiteral("&Subrayado"), QStringLiteral("subrayado"), font.underline(),
                        effects);
    strikeOut_ =
        effect(QStringLiteral("T&achado"), QStringLiteral("tachado"), font.strikeOut(), effects);
    textColour_ = new QPushButton(QStringLiteral("C&olor del texto..."), effects);
    textColour_->setObjectName(QStringLiteral("colortexto"));
    auto* effectsLayout = new QGridLayout(effects);
    effectsLayout->addWidget(bold_, 0, 0);
    effectsLayout->addWidget(italic_, 0, 1);
    effectsLayout->addWidget(underline_, 1, 0);
    effectsLayout->addWidget(strikeOut_, 1, 1);
    effectsLayout->addWidget(textColour_, 2, 0, 1, 2, Qt::AlignLeft);

    auto* sampleBox = new QGroupBox(QStringLiteral("Muestra"), this);
    sample_ = new QLabel(QStringLiteral("AaBbÑñYyZz 123"), sampleBox);
    sample_->setObjectName(QStringLiteral("muestra"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumHeight(48);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* aceptar =
        buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    // Enter accepts the dialog.
    aceptar->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons);

    // The roles given to the buttons above decide which of these two signals each one raises.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(textColour_, &QPushButton::clicked, this, &FontChooser::chooseColor);
    // The edit text changes both on typing and on picking from the list, so this one signal covers
    // both.
    connect(family_, &QComboBox::editTextChanged, this, &FontChooser::updateSample);
    connect(size_, &QSpinBox::valueChanged, this, &FontChooser::updateSample);
    for (QCheckBox* box : {bold_, italic_, underline_, strikeOut_}) {
        connect(box, &QCheckBox::toggled, this, &FontChooser::updateSample);
    }
    // The controls got their values before the signals were connected, so nothing has filled in
    // the sample or the swatch yet.
    updateSample();
    setMinimumWidth(360);
}

// Starts from base_ so that font attributes without a control here, such as letter spacing,
// survive the dialog.
QFont FontChooser::chosenFont() const {
    QFont font = base_;
    const QString name = family_->currentText().trimmed();
    // Replaces the whole family list, fallbacks included. A blank name falls back to the family
    // the dialog was opened with.
    font.setFamilies({name.isEmpty() ? base_.family() : name});
    // Sets whole points, which also replaces a size given in pixels.
    font.setPointSize(size_->value());
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    return font;
}

// Also the way in for chooseColor, so that the sample and swatch follow a colour however it was
// set.
void FontChooser::setChosenColor(const QColor& color) {
    color_ = color;
    updateSample();
}

void FontChooser::chooseColor() {
    QColorDialog dialog(color_, this);
    dialog.setWindowTitle(QStringLiteral("Color del texto"));
    // Cancelling the colour dialog leaves color_ and the sample as they were.
    if (dialog.exec() == QDialog::Accepted) {
        setChosenColor(dialog.selectedColor());
    }
}

void FontChooser::updateSample() {
    // A very large font would stretch the dialog; the sample caps its size.
    QFont sample = chosenFont();
    // Only this copy is capped: at 72 points the sample shows 28, and chosenFont still returns 72.
    sample.setPointSize(qMin(sample.pointSize(), 28));
    sample_->setFont(sample);
    // The label draws its text with the WindowText role, so changing that role alone colours the
    // sample and leaves its background.
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, color_);
    sample_->setPalette(palette);
    textColour_->setIcon(swatch(color_));
}

}  // namespace tarsell
