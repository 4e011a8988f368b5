// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tarsell {

// The errors a table writer throws: the file as a whole could not be written, or one cell
// cannot be stored in the format (row from 1).
[[noreturn]] void ThrowWriteFailure(const QString& fileName, const QString& problem);
[[noreturn]] void ThrowCellFailure(int row, const QString& column, const QString& problem);

// Why a write failed, in the user's words, from the system's error number (errno; 0 when the
// system gave none): a full disk, a quota, a file too large, no permission, a missing folder,
// a read-only or failing disk. Never the system's own text, which comes in English or as "Unknown
// error".
QString WriteProblem(int systemError);

}  // namespace tarsell
