// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridstyle.h"
#include "widgets/styles/stylepreview.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tarsell {

// The "StyleSheet Editor": the elements of a style sheet under "Estilos"; for the selected one
// its background colour ("&Color"), font with text colour ("&Fuente") and bitmap ("&Bitmap"),
// each assigned or left to the grid's default; a preview of a grid under "Vista Previa".
// "Aceptar" puts the edits on the style sheet; "Cancelar" leaves it as it was.
class StyleSheetEditor : public QDialog {
    Q_OBJECT

public:
    explicit StyleSheetEditor(GridStyleSheet& sheet, QWidget* parent = nullptr);

    // The element the controls show.
    GridStyleElement currentElement() const;
    void setCurrentElement(GridStyleElement element);
    // The styles as edited so far.
    const GridStyles& editedStyles() const { return edited_; }

    // The element as the user reads it in the list ("Contenido", "Cabecera", …).
    static QString ElementLabel(GridStyleElement element);

    void accept() override;

private:
    GridStyle& editable();  // the current element's style, assigned from now on
    GridStyle& remembered();
    void colorClicked(bool checked);
    void fontClicked(bool checked);
    void bitmapClicked(bool checked);
    void chooseColor();
    void chooseFont();
    bool chooseBitmap();  // true when a bitmap was put on the element
    void refresh();

    QPointer<GridStyleSheet> sheet_;
    GridStyles original_;
    GridStyles edited_;
    // Values taken away with a check box come back when it is checked again.
    std::array<GridStyle, kGridStyleElementCount> remembered_;

    QListWidget* elements_;
    QGroupBox* properties_;
    QCheckBox* color_;
    QCheckBox* font_;
    QCheckBox* bitmap_;
    QLabel* sampleColour_;
    QLabel* sampleFont_;
    QLabel* sampleBitmap_;
    StylePreview* preview_;
};

}  // namespace tarsell
