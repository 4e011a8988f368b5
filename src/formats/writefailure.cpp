/*
 * Builds both messages and throws them as TarsellError; the texts go in through the two-argument
 * arg(), so a "%1" inside one is not taken for a placeholder.
 */
#include "formats/writefailure.h"

#include "data/error.h"

#include <QFileInfo>

namespace tarsell {

void ThrowWriteFailure(const QString& fileName, const QString& problem) {
    throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                           .arg(QFileInfo(fileName).fileName(), problem));
}

void ThrowCellFailure(int row, const QString& column, const QString& problem) {
    throw TarsellError(QStringLiteral("Fila %1, columna «%2»: %3").arg(row).arg(column, problem));
}

}  // namespace tarsell
