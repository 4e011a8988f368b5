// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/styles/stylesheeteditor.h"

#include "widgets/base/messages.h"
#include "widgets/styles/fontchooser.h"
#include "widgets/styles/stylefile.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// A fixed size keeps the layout still when a sample changes between a pixmap and a text.
constexpr QSize kSampleSize(150, 26);

QPushButton* ellipsis(const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedWidth(32);
    return button;
}

QLabel* sample(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(kSampleSize);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    // The label must paint its own background, since the font sample shows the style's colour
    // through the palette's Window role.
    label->setAutoFillBackground(true);
    return label;
}

// A sample of a value left to the grid: a quiet word instead of a colour.
void showUnassigned(QLabel* label, const QString& word) {
    label->setPixmap({});
    label->setText(word);
    // Font and palette start again from the parent's, not from the label's own, so that nothing
    // remains of a font or colour shown there for another element.
    QFont font = label->parentWidget()->font();
    font.setItalic(true);
    label->setFont(font);
    QPalette palette = label->parentWidget()->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::Text));
    label->setPalette(palette);
}

// The pixmap is 4 pixels smaller each way than the label, 146 by 22. The colour goes on first, so
// it shows through the transparent parts of a bitmap, which is tiled over it.
QPixmap filled(const QColor& color, const QImage& bitmap) {
    QPixmap pixmap(kSampleSize - QSize(4, 4));
    pixmap.fill(color);
    if (!bitmap.isNull()) {
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect(), QBrush(QPixmap::fromImage(bitmap)));
    }
    return pixmap;
}

// True for a style that exists but assigns nothing. This differs from an element without a style,
// and accept() relies on the difference.
bool isEmpty(const GridStyle& style) {
    return !style.color && !style.textColor && !style.font && style.bitmap.isNull();
}

}  // namespace

// These names are for display; the key used in the style file comes from GridStyleElementName and
// appears as the tooltip. The switch has no default, so a compiler can warn about an element left
// out, and a value outside the enumeration gives an empty text.
QString StyleSheetEditor::ElementLabel(GridStyleElement element) {
    switch (element) {
        case GridStyleElement::Background:
            return QStringLiteral("Fondo");
        case GridStyleElement::Content:
            return QStringLiteral("Contenido");
        case GridStyleElement::ContentEven:
            return QStringLiteral("Filas pares");
        case GridStyleElement::ContentOdd:
            return QStringLiteral("Filas impares");
        case GridStyleElement::FilterBox:
            return QStringLiteral("Barra de filtro");
        case GridStyleElement::Inactive:
            return QStringLiteral("Selección sin foco");
        case GridStyleElement::IncSearch:
            return QStringLiteral("Búsqueda incremental");
        case GridStyleElement::Selection:
            return QStringLiteral("Selección");
        case GridStyleElement::FilterRowInfoText:
            return QStringLiteral("Texto de la fila de filtro");
        case GridStyleElement::Footer:
            return QStringLiteral("Pie");
        case GridStyleElement::Group:
            return QStringLiteral("Filas de grupo");
        case GridStyleElement::GroupByBox:
            return QStringLiteral("Panel \"Agrupar por\"");
        case GridStyleElement::GroupFooterSortedSummary:
            return QStringLiteral("Resumen ordenado en pie de grupo");
        case GridStyleElement::GroupSortedSummary:
            return QStringLiteral("Resumen ordenado de grupo");
        case GridStyleElement::GroupSummary:
            return QStringLiteral("Resumen de grupo");
        case GridStyleElement::Header:
            return QStringLiteral("Cabecera");
        case GridStyleElement::Indicator:
            return QStringLiteral("Indicador");
        case GridStyleElement::NewItemRowInfoText:
            return QStringLiteral("Texto de la fila de nuevo registro");
        case GridStyleElement::Preview:
            return QStringLiteral("Texto de vista previa");
    }
    return {};
}

// Works on copies: original_ keeps the styles as they were on opening, edited_ takes the user's
// changes, and accept() compares the two and writes to the sheet. The handlers change edited_ and
// then call refresh(), which brings the widgets into line with it.
StyleSheetEditor::StyleSheetEditor(GridStyleSheet& sheet, QWidget* parent)
    : QDialog(parent), sheet_(&sheet) {
    setObjectName(QStringLiteral("StyleSheetEditor"));
    setWindowTitle(QStringLiteral("StyleSheet Editor"));
    for (int i = 0; i < kGridStyleElementCount; ++i) {
        original_[static_cast<std::size_t>(i)] = sheet.style(static_cast<GridStyleElement>(i));
    }
    edited_ = original_;

    auto* estilos = new QGroupBox(QStringLiteral("Estilos"), this);
    estilos->setObjectName(QStringLiteral("estilos"));
    elements_ = new QListWidget(estilos);
    elements_->setObjectName(QStringLiteral("elementos"));
    // Row i stands for element i. currentElement() and setCurrentElement() convert between them
    // with a plain cast, so the list must not be sorted, filtered or given other entries.
    for (int i = 0; i < kGridStyleElementCount; ++i) {
        const auto element = static_cast<GridStyleElement>(i);
        auto* item = new QListWidgetItem(ElementLabel(element), elements_);
        item->setToolTip(GridStyleElementName(element));
    }
    // Wide enough for the longest name in bold, the look of an element that has a style.
    QFont bold = elements_->font();
    bold.setBold(true);
    int widest = 0;
    for (int i = 0; i < kGridStyleElementCount; ++i) {
        widest = qMax(widest, QFontMetrics(bold).horizontalAdvance(elements_->item(i)->text()));
    }
    elements_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal scroll bar off, a name that is too long could not be scrolled into view,
    // so the width leaves room for the vertical scroll bar and some margin as well.
    elements_->setMinimumWidth(widest + elements_->verticalScrollBar()->sizeHint().width() + 16);
    auto* estilosLayout = new QVBoxLayout(estilos);
    estilosLayout->addWidget(elements_);

    properties_ = new QGroupBox(this);
    properties_->setObjectName(QStringLiteral("propiedades"));
    color_ = new QCheckBox(QStringLiteral("&Color"), properties_);
    color_->setObjectName(QStringLiteral("color"));
    font_ = new QCheckBox(QStringLiteral("&Fuente"), properties_);
    font_->setObjectName(QStringLiteral("fuente"));
    bitmap_ = new QCheckBox(QStringLiteral("&Bitmap"), properties_);
    bitmap_->setObjectName(QStringLiteral("bitmap"));
    sampleColour_ = sample(properties_);
    sampleFont_ = sample(properties_);
    sampleBitmap_ = sample(properties_);
    QPushButton* elegirColor = ellipsis(QStringLiteral("elegircolor"),
                                        QStringLiteral("Elegir el color de fondo"), properties_);
    QPushButton* elegirFuente =
        ellipsis(QStringLiteral("elegirfuente"),
                 QStringLiteral("Elegir la fuente y el color del texto"), properties_);
    QPushButton* elegirBitmap = ellipsis(QStringLiteral("elegirbitmap"),
                                         QStringLiteral("Elegir una imagen de fondo"), properties_);
    auto* hint = new QLabel(QStringLiteral("Lo que no se marca queda con el aspecto propio de la "
                                           "rejilla."),
                            properties_);
    hint->setWordWrap(true);
    // Disabled just to have it drawn in the greyed text colour.
    hint->setEnabled(false);
    auto* grid = new QGridLayout(properties_);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->addWidget(color_, 0, 0);
    grid->addWidget(sampleColour_, 0, 1);
    grid->addWidget(elegirColor, 0, 2);
    grid->addWidget(font_, 1, 0);
    grid->addWidget(sampleFont_, 1, 1);
    grid->addWidget(elegirFuente, 1, 2);
    grid->addWidget(bitmap_, 2, 0);
    grid->addWidget(sampleBitmap_, 2, 1);
    grid->addWidget(elegirBitmap, 2, 2);
    grid->addWidget(hint, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);

    auto* vistaPreviaBox = new QGroupBox(QStringLiteral("Vista Previa"), this);
    vistaPreviaBox->setObjectName(QStringLiteral("vistaprevia"));
    preview_ = new StylePreview(vistaPreviaBox);
    preview_->setObjectName(QStringLiteral("preview"));
    auto* vistaPreviaLayout = new QVBoxLayout(vistaPreviaBox);
    vistaPreviaLayout->addWidget(preview_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* aceptar =
        buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    aceptar->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelar"));

    auto* top = new QHBoxLayout;
    top->addWidget(estilos, 2);
    top->addWidget(properties_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(vistaPreviaBox, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &StyleSheetEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(elements_, &QListWidget::currentRowChanged, this, &StyleSheetEditor::refresh);
    // The boxes are connected through clicked, which only a user's action emits. The setChecked
    // calls in refresh() therefore do not come back into these handlers, as they would through
    // toggled.
    connect(color_, &QCheckBox::clicked, this, &StyleSheetEditor::colorClicked);
    connect(font_, &QCheckBox::clicked, this, &StyleSheetEditor::fontClicked);
    connect(bitmap_, &QCheckBox::clicked, this, &StyleSheetEditor::bitmapClicked);
    connect(elegirColor, &QPushButton::clicked, this, &StyleSheetEditor::chooseColor);
    connect(elegirFuente, &QPushButton::clicked, this, &StyleSheetEditor::chooseFont);
    connect(elegirBitmap, &QPushButton::clicked, this, [this] { chooseBitmap(); });

    elements_->setCurrentRow(static_cast<int>(GridStyleElement::Content));
    // Selecting a row calls refresh() through the signal only if the current row changes; the
    // direct call fills the panel in either case.
    refresh();
    resize(760, 720);
}

// With no current row the list reports -1, which is treated as the first element.
GridStyleElement StyleSheetEditor::currentElement() const {
    return static_cast<GridStyleElement>(qMax(0, elements_->currentRow()));
}

void StyleSheetEditor::setCurrentElement(GridStyleElement element) {
    elements_->setCurrentRow(static_cast<int>(element));
}

// Creates an empty style when the element has none, and that alone makes its name bold in the
// list. It is therefore called only when something is about to be changed, while code that just
// looks reads edited_ directly.
GridStyle& StyleSheetEditor::editable() {
    std::optional<GridStyle>& style = edited_[static_cast<std::size_t>(currentElement())];
    if (!style) {
        style.emplace();
    }
    return *style;
}

// Holds, for each element, the values taken away by clearing a box, so that ticking it again
// during the same dialog brings them back.
GridStyle& StyleSheetEditor::remembered() {
    return remembered_[static_cast<std::size_t>(currentElement())];
}

// Clearing the box puts the colour aside and ticking it restores that colour. An element with
// nothing put aside starts from the palette's Base colour.
void StyleSheetEditor::colorClicked(bool checked) {
    GridStyle& style = editable();
    if (checked) {
        style.color = remembered().color.value_or(palette().color(QPalette::Base));
    } else {
        // Must come before the reset, which would otherwise lose the value.
        remembered().color = style.color;
        style.color.reset();
    }
    refresh();
}

// One box governs two values, the font and the text colour. Ticking assigns both, so an element
// that had only a text colour comes back, after clearing and ticking, with that colour and the
// application's font.
void StyleSheetEditor::fontClicked(bool checked) {
    GridStyle& style = editable();
    if (checked) {
        style.font = remembered().font.value_or(QApplication::font());
        style.textColor = remembered().textColor.value_or(palette().color(QPalette::Text));
    } else {
        remembered().font = style.font;
        remembered().textColor = style.textColor;
        style.font.reset();
        style.textColor.reset();
    }
    refresh();
}

// A null image stands for no bitmap, so no optional is involved here. Unlike the other two boxes
// there is no default to start from: ticking without a remembered image asks for a file.
void StyleSheetEditor::bitmapClicked(bool checked) {
    if (checked) {
        if (!remembered().bitmap.isNull()) {
            editable().bitmap = remembered().bitmap;
        } else {
            chooseBitmap();
        }
    } else {
        GridStyle& style = editable();
        remembered().bitmap = style.bitmap;
        style.bitmap = QImage();
    }
    // The click has already changed the box. If no image was chosen, the style still has none, and
    // this call unticks the box again.
    refresh();
}

void StyleSheetEditor::chooseColor() {
    // Read without editable(), so that cancelling the dialog does not leave an empty style behind.
    // chooseFont() does the same.
    const std::optional<GridStyle>& current = edited_[static_cast<std::size_t>(currentElement())];
    const QColor initial =
        current && current->color ? *current->color : palette().color(QPalette::Base);
    QColorDialog dialog(initial, this);
    dialog.setWindowTitle(QStringLiteral("Color de fondo"));
    if (dialog.exec() == QDialog::Accepted) {
        editable().color = dialog.selectedColor();
    }
    refresh();
}

void StyleSheetEditor::chooseFont() {
    const std::optional<GridStyle>& current = edited_[static_cast<std::size_t>(currentElement())];
    const QFont font = current && current->font ? *current->font : QApplication::font();
    const QColor color =
        current && current->textColor ? *current->textColor : palette().color(QPalette::Text);
    FontChooser dialog(font, color, this);
    if (dialog.exec() == QDialog::Accepted) {
        // Accepting assigns both values, even if the user changed just one of them in the dialog.
        GridStyle& style = editable();
        style.font = dialog.chosenFont();
        style.textColor = dialog.chosenColor();
    }
    refresh();
}

// Returns true only when a readable image was put into the style. After a cancelled dialog or an
// unreadable file, which is reported to the user, the previous bitmap stays.
bool StyleSheetEditor::chooseBitmap() {
    QFileDialog dialog(this, QStringLiteral("Elegir imagen de fondo"), QDir::homePath(),
                       QStringLiteral("Imágenes (*.bmp *.png *.jpg *.jpeg *.gif);;"
                                      "Todos los archivos (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    bool chosen = false;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString file = dialog.selectedFiles().constFirst();
        const QImage image(file);
        if (image.isNull()) {
            Messages::inform(QStringLiteral("No se puede leer la imagen \"%1\".")
                                 .arg(QDir::toNativeSeparators(file)),
                             QStringLiteral("Bitmap"), MessageIcon::Warning, this);
        } else {
            editable().bitmap = image;
            chosen = true;
        }
    }
    refresh();
    return chosen;
}

// Rebuilds everything shown from edited_ and the current row: the bold names, the three boxes with
// their samples and the preview. It changes no style, so it may be called at any time once the
// widgets exist.
void StyleSheetEditor::refresh() {
    for (int i = 0; i < kGridStyleElementCount; ++i) {
        QListWidgetItem* item = elements_->item(i);
        QFont font = elements_->font();
        // Bold marks an element that has a style object, even one whose values have all been
        // cleared again.
        font.setBold(edited_[static_cast<std::size_t>(i)].has_value());
        item->setFont(font);
    }
    const GridStyleElement element = currentElement();
    properties_->setTitle(ElementLabel(element));
    const std::optional<GridStyle>& current = edited_[static_cast<std::size_t>(element)];
    const GridStyle style = current.value_or(GridStyle{});

    color_->setChecked(style.color.has_value());
    if (style.color) {
        sampleColour_->setText({});
        sampleColour_->setPixmap(filled(*style.color, {}));
    } else {
        showUnassigned(sampleColour_, QStringLiteral("Predeterminado"));
    }

    // Ticked when either value is assigned, because a style may hold one without the other; the
    // missing one is shown with its default.
    font_->setChecked(style.font || style.textColor);
    if (style.font || style.textColor) {
        QFont font = style.font.value_or(QApplication::font());
        // Keeps the sample legible within its fixed height: 24 points are shown as 13 and 4 as 6.
        // A font sized in pixels reports -1 and is shown at 6. The size is changed in a copy, and
        // the style keeps its own.
        font.setPointSize(qMin(qMax(font.pointSize(), 6), 13));
        sampleFont_->setPixmap({});
        sampleFont_->setText(QStringLiteral("AaBbÑñYyZz"));
        sampleFont_->setFont(font);
        QPalette palette = sampleFont_->palette();
        // The local palette hides the widget's function of the same name, hence this->.
        palette.setColor(QPalette::WindowText,
                         style.textColor.value_or(this->palette().color(QPalette::Text)));
        // Puts the sample text on the element's own background colour, as the two will be seen
        // together.
        palette.setColor(QPalette::Window,
                         style.color.value_or(this->palette().color(QPalette::Base)));
        sampleFont_->setPalette(palette);
    } else {
        showUnassigned(sampleFont_, QStringLiteral("Predeterminada"));
    }

    bitmap_->setChecked(!style.bitmap.isNull());
    if (!style.bitmap.isNull()) {
        sampleBitmap_->setText({});
        sampleBitmap_->setPixmap(filled(palette().color(QPalette::Base), style.bitmap));
    } else {
        showUnassigned(sampleBitmap_, QStringLiteral("Ninguno"));
    }

    // Receives the styles of all elements, including changes not yet accepted.
    preview_->setStyles(edited_);
}

// Writes only the elements that differ from original_, so untouched ones cause no call to
// setStyle. If sheet_ is null nothing is written, and the dialog still closes as accepted.
void StyleSheetEditor::accept() {
    if (sheet_) {
        for (int i = 0; i < kGridStyleElementCount; ++i) {
            const auto index = static_cast<std::size_t>(i);
            // A copy, so that dropping an empty style below leaves edited_ as it is.
            std::optional<GridStyle> style = edited_[index];
            // Touching an element and leaving it empty does not add a style to it.
            if (style && isEmpty(*style) && !original_[index]) {
                style.reset();
            }
            // An element that had a style on opening and has since been emptied differs from the
            // original, so it is passed on as a style with nothing assigned. One that was empty
            // from the start and stayed so compares equal and is left alone.
            if (style != original_[index]) {
                sheet_->setStyle(static_cast<GridStyleElement>(i), style);
            }
        }
    }
    // Closes the dialog with the Accepted result, after the sheet has its new styles.
    QDialog::accept();
}

}  // namespace tarsell
