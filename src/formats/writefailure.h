#pragma once

#include <QString>

namespace tarsell {

// The errors a table writer throws: the file as a whole could not be written, or one cell
// cannot be stored in the format (row from 1).
[[noreturn]] void ThrowWriteFailure(const QString& fileName, const QString& problem);
[[noreturn]] void ThrowCellFailure(int row, const QString& column, const QString& problem);

}  // namespace tarsell
