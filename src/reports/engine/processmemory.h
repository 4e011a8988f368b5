// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

namespace tarsell::reports {

// The memory the program holds now (its resident set), in bytes; -1 where it cannot be read.
// Read from any thread.
qint64 ProcessMemoryBytes();

}  // namespace tarsell::reports
