// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace tarsell {

class DeclarationDataset;

// "Modificar": puts the current record into edit state and opens the record editor on it; the
// editor's close rule stores or discards the change. A failure is shown to the user and the
// record is left as it was.
void EditCurrentRecord(DeclarationDataset& data, QWidget* owner);

}  // namespace tarsell
