// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli exportar: the declaration table into a table file.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/tableformatchoice.h"
#include "core/checkedsavefile.h"
#include "core/error.h"
#include "formats/declarationcsv.h"
#include "formats/registerexport.h"
#include "register/datamodule.h"

#include <QFileInfo>

namespace tarsell::cli {

// Writes the declaration table to the file named by the single positional argument and reports the
// record count. The format and the destination are checked before the data is opened, read-only.
// One of two writers then does the work: ExportDeclarationCsv through a CheckedSaveFile, or
// ExportRegister with the key of the chosen format.
void RunExportar(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("exportar"), args);
    arguments.expectPositional(1, QStringLiteral("exportar necesita el nombre del fichero."));
    const QString path = arguments.positional().first();
    const std::optional<QString> formatOption = arguments.value(QStringLiteral("--formato"));
    const TableFormat format = ChosenTableFormat(formatOption, path);
    if (!format.canWrite) {
        // The second placeholder carries its own leading space, so a format with no stated reason
        // leaves no trailing blank.
        throw TarsellError(QStringLiteral("No se pueden escribir ficheros %1.%2")
                               .arg(format.description, format.whyNotWritable.isEmpty()
                                                            ? QString()
                                                            : u' ' + format.whyNotWritable));
    }
    RequireWritablePlace(path);
    const auto data = OpenData(context, SqlDeclarationStore::Access::ReadOnly);
    int count = 0;
    // A .csv (or a name without extension) and no --formato is the register's own CSV, which
    // imports back as it is.
    const QString suffix = QFileInfo(path).suffix();
    // The option counts, not only the name: «datos.CSV» alone takes this branch, while «datos.csv»
    // with any --formato goes to ExportRegister.
    if (!formatOption && (suffix.isEmpty() || suffix.compare(u"csv", Qt::CaseInsensitive) == 0)) {
        CheckedSaveFile file(path);
        file.start();
        count = ExportDeclarationCsv(data->hacienda(), file);
        // The count is printed only after save() returns, so a save that throws reports no
        // success.
        file.save();
    } else {
        count = ExportRegister(data->hacienda(), format.key, path, QStringLiteral("Modelo 233"));
    }
    Write(context.out, QStringLiteral("Registros exportados: %1.\n").arg(count).toUtf8());
}

}  // namespace tarsell::cli
