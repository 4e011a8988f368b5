// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWizard;
class QWizardPage;

namespace tarsell {

// A new page owned by the wizard, named and with its title and the line under it; the caller
// fills it and hands it to QWizard::setPage. A page whose title is set later leaves them empty.
QWizardPage* NewWizardPage(QWizard* wizard, const QString& name, const QString& title = {},
                           const QString& subTitle = {});

}  // namespace tarsell
