// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/writefailure.h"

#include "core/error.h"

#include <QFileInfo>
#include <cerrno>

namespace tarsell {

// Words failed writes in Spanish and throws them as TarsellError. WriteProblem turns a system
// error code into a lower-case fragment, which ThrowWriteFailure sets after the file's name;
// ThrowCellFailure instead places a problem by row and column.
void ThrowWriteFailure(const QString& fileName, const QString& problem) {
    // The full stop is added here, so the problem text comes without one.
    throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                           .arg(QFileInfo(fileName).fileName(), problem));
}

void ThrowCellFailure(int row, const QString& column, const QString& problem) {
    // Column and problem are filled in together, so a "%3" inside a column name stays literal.
    throw TarsellError(QStringLiteral("Fila %1, columna «%2»: %3").arg(row).arg(column, problem));
}

QString WriteProblem(int systemError) {
    switch (systemError) {
        case ENOSPC:
            return QStringLiteral("no queda espacio libre en el disco");
#ifdef EDQUOT
        case EDQUOT:
            return QStringLiteral("se ha agotado el espacio de disco que tiene asignado");
#endif
        case EFBIG:
            return QStringLiteral(
                "el fichero supera el tamaño máximo que admiten el disco o el sistema");
        case EACCES:
        case EPERM:
            return QStringLiteral("no tiene permiso para escribir en esa carpeta");
        case EROFS:
            return QStringLiteral("el disco es de solo lectura");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("no existe la carpeta en la que se guarda");
        case EIO:
            return QStringLiteral(
                "falló el disco al escribir (compruebe el disco o la unidad de red)");
        // Also takes 0, which callers get when they clear errno and the failed call sets none.
        default:
            return QStringLiteral("falló la escritura (¿disco lleno?)");
    }
}

}  // namespace tarsell
