// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tarsell::reports {

// The properties of one element, with only the rows its kind uses: text, field, expression,
// format mask, summary, font, colour, alignment, borders, grow, print-when and geometry.
class ElementEditor : public QWidget {
    Q_OBJECT

public:
    explicit ElementEditor(QWidget* parent = nullptr);

    // The field names offered for fields and check marks.
    void setFieldNames(const QStringList& fields);
    void setElement(const ReportElement& element);
    ReportElement element() const;
    // The widget where typing starts for this kind (the text, the field, the expression).
    QWidget* mainEditor() const;

Q_SIGNALS:
    // A property was changed by the user.
    void edited();

private:
    void showRowsFor(ElementKind kind);
    void chooseImage();
    void chooseColour();
    void notify();

    ReportElement element_;
    bool loading_ = false;
    QFormLayout* form_ = nullptr;
    QLabel* kind_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* field_ = nullptr;
    QPlainTextEdit* expression_ = nullptr;
    QComboBox* system_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* aggregate_ = nullptr;
    QFontComboBox* fontFamily_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QPushButton* colour_ = nullptr;
    QComboBox* horizontal_ = nullptr;
    QComboBox* vertical_ = nullptr;
    QCheckBox* borderLeft_ = nullptr;
    QCheckBox* borderTop_ = nullptr;
    QCheckBox* borderRight_ = nullptr;
    QCheckBox* borderBottom_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QCheckBox* grow_ = nullptr;
    QDoubleSpinBox* pen_ = nullptr;
    QPushButton* image_ = nullptr;
    QLineEdit* printWhen_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
};

}  // namespace tarsell::reports
