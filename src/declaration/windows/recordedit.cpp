// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/recordedit.h"

#include "core/error.h"
#include "declaration/windows/datadialog.h"
#include "declaration/windows/recordeditor.h"
#include "register/dataset.h"
#include "widgets/base/messages.h"

namespace tarsell {

// Puts the record into edit state before the editor opens on it; a TarsellError from either step
// cancels that edit first and is then shown over the owner.
void EditCurrentRecord(DeclarationDataset& data, QWidget* owner) {
    try {
        data.edit();
        ShowDataDialog<RecordEditor>();
    } catch (const TarsellError& error) {
        data.cancel();
        Messages::showError(error.message(), owner);
    }
}

}  // namespace tarsell
