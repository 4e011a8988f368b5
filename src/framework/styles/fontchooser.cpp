// SPDX-License-Identifier: GPL-3.0-or-later

#include "framework/styles/fontchooser.h"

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

    nombre_ = new QFontComboBox(this);
    nombre_->setObjectName(QStringLiteral("nombre"));
    nombre_->setCurrentFont(font);
    // The combo box may settle on another family when the font is not installed; writing the name
    // back keeps the one that was passed in, since chosenFont reads this text.
    nombre_->setEditText(font.family());
    tamano_ = new QSpinBox(this);
    tamano_->setObjectName(QStringLiteral("tamano"));
    tamano_->setRange(4, 96);
    // A font sized in pixels reports a point size of -1, so the box starts at 9 for it. Fractions
    // are rounded, 10.5 giving 11, and the range set above holds 120 to 96.
    tamano_->setValue(font.pointSizeF() > 0 ? qRound(font.pointSizeF()) : 9);
    tamano_->setSuffix(QStringLiteral(" pt"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Nombre:"), nombre_);
    form->addRow(QStringLiteral("&Tamaño:"), tamano_);

    auto* effects = new QGroupBox(QStringLiteral("Estilo y efectos"), this);
    negrita_ = effect(QStringLiteral("Ne&grita"), QStringLiteral("negrita"), font.bold(), effects);
    cursiva_ =
        effect(QStringLiteral("&Cursiva"), QStringLiteral("cursiva"), font.italic(), effects);
    subrayado_ = effect(QStringLiteral("&Subrayado"), QStringLiteral("subrayado"), font.underline(),
                        effects);
    tachado_ =
        effect(QStringLiteral("T&achado"), QStringLiteral("tachado"), font.strikeOut(), effects);
    colortexto_ = new QPushButton(QStringLiteral("C&olor del texto..."), effects);
    colortexto_->setObjectName(QStringLiteral("colortexto"));
    auto* effectsLayout = new QGridLayout(effects);
    effectsLayout->addWidget(negrita_, 0, 0);
    effectsLayout->addWidget(cursiva_, 0, 1);
    effectsLayout->addWidget(subrayado_, 1, 0);
    effectsLayout->addWidget(tachado_, 1, 1);
    effectsLayout->addWidget(colortexto_, 2, 0, 1, 2, Qt::AlignLeft);

    auto* sampleBox = new QGroupBox(QStringLiteral("Muestra"), this);
    muestra_ = new QLabel(QStringLiteral("AaBbÑñYyZz 123"), sampleBox);
    muestra_->setObjectName(QStringLiteral("muestra"));
    muestra_->setAlignment(Qt::AlignCenter);
    muestra_->setMinimumHeight(48);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(muestra_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* aceptar =
        buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    aceptar->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(effects);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(colortexto_, &QPushButton::clicked, this, &FontChooser::chooseColor);
    // The signals are connected only now, when every widget exists and has its starting value,
    // because updateSample reads them all. It then needs one direct call below for the first
    // sample.
    connect(nombre_, &QComboBox::editTextChanged, this, &FontChooser::updateSample);
    connect(tamano_, &QSpinBox::valueChanged, this, &FontChooser::updateSample);
    for (QCheckBox* box : {negrita_, cursiva_, subrayado_, tachado_}) {
        connect(box, &QCheckBox::toggled, this, &FontChooser::updateSample);
    }
    updateSample();
    setMinimumWidth(360);
}

QFont FontChooser::chosenFont() const {
    // Starting from the original font keeps the attributes this dialog has no widget for.
    QFont font = base_;
    const QString name = nombre_->currentText().trimmed();
    // A name field left blank falls back to the original family, so the result does not lose its
    // family while the user is retyping the name.
    font.setFamilies({name.isEmpty() ? base_.family() : name});
    font.setPointSize(tamano_->value());
    font.setBold(negrita_->isChecked());
    font.setItalic(cursiva_->isChecked());
    font.setUnderline(subrayado_->isChecked());
    font.setStrikeOut(tachado_->isChecked());
    return font;
}

// The one way to change the colour after construction, used by the colour dialog too, so that the
// sample and the button's icon stay in step with color_.
void FontChooser::setChosenColor(const QColor& color) {
    color_ = color;
    updateSample();
}

void FontChooser::chooseColor() {
    QColorDialog dialog(color_, this);
    dialog.setWindowTitle(QStringLiteral("Color del texto"));
    // Cancelling leaves color_ and the sample as they were.
    if (dialog.exec() == QDialog::Accepted) {
        setChosenColor(dialog.selectedColor());
    }
}

void FontChooser::updateSample() {
    // A very large font would stretch the dialog; the sample caps its size.
    QFont sample = chosenFont();
    // Only this copy is capped: with 72 in the size box the sample is drawn at 28, while
    // chosenFont still returns 72.
    sample.setPointSize(qMin(sample.pointSize(), 28));
    muestra_->setFont(sample);
    QPalette palette = muestra_->palette();
    // A label draws its text with the WindowText role, so that role carries the chosen colour.
    palette.setColor(QPalette::WindowText, color_);
    muestra_->setPalette(palette);
    colortexto_->setIcon(swatch(color_));
}

}  // namespace tarsell
