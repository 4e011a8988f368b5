// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/tableformatchoice.h"

#include "cli/session.h"
#include "core/error.h"

#include <QFileInfo>

namespace tarsell::cli {

// Settles on the table format for one file, from the key in the option or, failing that, from the
// file name, and throws a TarsellError when FindTableFormat finds none.
TableFormat ChosenTableFormat(const std::optional<QString>& formatOption, const QString& fileName) {
    QString key = formatOption.value_or(QString());
    // An empty option counts as none. For "datos" the key becomes "texto"; for "datos.csv" it
    // stays empty and the name decides.
    if (key.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
        key = QStringLiteral("texto");
    }
    const auto format = FindTableFormat(key, fileName);
    if (!format) {
        if (!key.isEmpty()) {
            throw TarsellError(QStringLiteral("«%1» no es un formato conocido (vea «tarsell-cli "
                                              "formatos»).")
                                   .arg(key));
        }
        throw TarsellError(QStringLiteral("No se reconoce el formato de %1 por su extensión: "
                                          "indíquelo con --formato (vea «tarsell-cli formatos»).")
                               .arg(NativePath(fileName)));
    }
    return *format;
}

}  // namespace tarsell::cli
