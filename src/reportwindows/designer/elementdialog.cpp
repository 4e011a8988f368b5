// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/elementdialog.h"

#include "reportwindows/designer/elementeditor.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarsell::reports {

// Wraps an ElementEditor in a dialog with accept and cancel buttons, and element() hands back the
// edited copy. The field list is filled before the element is loaded.
ElementDialog::ElementDialog(const ReportElement& element, const QStringList& fields,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgelemento"));
    setWindowTitle(QStringLiteral("Propiedades del elemento"));
    editor_ = new ElementEditor(this);
    editor_->setFieldNames(fields);
    editor_->setElement(element);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_);
    layout->addWidget(buttons);
    // Must follow setElement(), since the widget chosen depends on the kind of the loaded element.
    editor_->mainEditor()->setFocus();
}

// Reads the widgets at the time of the call; the element passed in is never changed, so cancelling
// needs no undo.
ReportElement ElementDialog::element() const {
    return editor_->element();
}

}  // namespace tarsell::reports
