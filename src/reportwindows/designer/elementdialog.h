// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QDialog>
#include <QStringList>

namespace tarsell::reports {

class ElementEditor;

// The editor a new element opens with, and a double click on an element.
class ElementDialog : public QDialog {
public:
    ElementDialog(const ReportElement& element, const QStringList& fields, QWidget* parent);
    ReportElement element() const;

private:
    ElementEditor* editor_;
};

}  // namespace tarsell::reports
