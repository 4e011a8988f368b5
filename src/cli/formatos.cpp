// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli formatos: the table-file formats and whether each can be read and written.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "formats/tablefile.h"

namespace tarsell::cli {

// Prints a tab-separated table with a heading and one row for each entry of TableFormats(), taking
// the read and write columns from canRead and canWrite. It accepts no positional arguments and
// opens no data.
void RunFormatos(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("formatos"), args);
    arguments.expectPositional(0, QStringLiteral("formatos no admite argumentos."));
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("sí") : QStringLiteral("no"); };
    QString output = QStringLiteral("FORMATO\tLEER\tESCRIBIR\tDESCRIPCIÓN\n");
    for (const TableFormat& format : TableFormats()) {
        QString line = format.key + u'\t' + yesNo(format.canRead) + u'\t' + yesNo(format.canWrite) +
                       u'\t' + format.description;
        // The reason is added to the description, not as a fifth column, so rows still match the
        // heading.
        if (!format.canWrite && !format.whyNotWritable.isEmpty()) {
            line += QStringLiteral(" (") + format.whyNotWritable + u')';
        }
        output += line + u'\n';
    }
    Write(context.out, output.toUtf8());
}

}  // namespace tarsell::cli
