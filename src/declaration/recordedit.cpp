#include "declaration/recordedit.h"

#include "data/dataset.h"
#include "data/error.h"
#include "declaration/dlgm233.h"
#include "framework/messages.h"
#include "framework/wnddatos.h"

namespace tarsell {

void EditCurrentRecord(DeclarationDataset& data, QWidget* owner) {
    try {
        data.edit();
        ShowDataDialog<Tdlgm233>();
    } catch (const TarsellError& error) {
        data.cancel();
        Messages::showError(error.message(), owner);
    }
}

}  // namespace tarsell
