// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/recordedit.h"

#include "data/dataset.h"
#include "data/error.h"
#include "declaration/recordeditor.h"
#include "framework/datadialog.h"
#include "framework/messages.h"

namespace tarsell {

// Puts the current record in edit state before opening its dialog. A TarsellError from either step
// cancels the edit first, then is shown over the owner window.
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
