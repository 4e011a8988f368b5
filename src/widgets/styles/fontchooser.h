// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tarsell {

// The "Fuente" dialog of the style-sheet editor: font name, size, bold, italic, underline,
// strike-out and the text colour, with a sample.
class FontChooser : public QDialog {
    Q_OBJECT

public:
    FontChooser(const QFont& font, const QColor& textColor, QWidget* parent = nullptr);

    // The font as chosen; the name is kept as typed even when it is not installed here.
    QFont chosenFont() const;
    QColor chosenColor() const { return color_; }
    void setChosenColor(const QColor& color);

private:
    void chooseColor();
    void updateSample();

    QFont base_;
    QColor color_;
    QFontComboBox* family_;
    QSpinBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QCheckBox* strikeOut_;
    QPushButton* textColour_;
    QLabel* sample_;
};

}  // namespace tarsell
