// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/wizardpage.h"

#include <QWizard>
#include <QWizardPage>

namespace tarsell {

// Creates a QWizardPage as a child of the wizard and sets its name and headings, without adding it
// to the page sequence.
QWizardPage* NewWizardPage(QWizard* wizard, const QString& name, const QString& title,
                           const QString& subTitle) {
    auto* page = new QWizardPage(wizard);
    page->setObjectName(name);
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

}  // namespace tarsell
