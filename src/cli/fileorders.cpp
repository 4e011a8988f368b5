// SPDX-License-Identifier: GPL-3.0-or-later
// The orders that read and write table files: importar, exportar, formatos.

#include "cli/commandargs.h"
#include "cli/commands.h"
#include "core/checkedsavefile.h"
#include "core/error.h"
#include "formats/declarationcsv.h"
#include "formats/registerexport.h"
#include "formats/registerimport.h"
#include "formats/tablefile.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"

#include <QFileInfo>
#include <optional>

namespace tarsell::cli {

namespace {

// The format of a file: --formato when given, else the file's extension; a name without
// extension is text, as the register's CSV always was.
TableFormat tableFormat(const ParsedArgs& parsed, const QString& fileName) {
    const auto option = parsed.options.find(QStringLiteral("formato"));
    QString key = option == parsed.options.end() ? QString() : option->second;
    // An empty --formato counts as none. So «datos» gets the key «texto», while «datos.csv» keeps
    // an empty key and leaves FindTableFormat to go by the file name.
    if (key.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
        key = QStringLiteral("texto");
    }
    const auto format = FindTableFormat(key, fileName);
    if (!format) {
        // A key that is set means the key itself was not found; an empty one means the extension
        // was not, and the message then points to --formato.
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

// "--mapa CAMPO=COLUMNA,CAMPO=COLUMNA".
std::vector<std::pair<QString, QString>> parseMapping(const QString& text) {
    std::vector<std::pair<QString, QString>> mapping;
    // Empty parts are dropped, so «A=B,,C=D,» gives two pairs.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        // Rejects a part with no equals sign (-1), with nothing before it (0) or with nothing
        // after it: «A», «=B» and «A=». Only the first sign splits, so «A=B=C» maps A to the
        // column «B=C».
        if (equals <= 0 || equals == pair.size() - 1) {
            throw TarsellError(
                QStringLiteral("«%1» no es una correspondencia CAMPO=COLUMNA de --mapa.")
                    .arg(pair));
        }
        mapping.emplace_back(pair.first(equals).trimmed(), pair.sliced(equals + 1).trimmed());
    }
    // Reached with no pairs when the text is empty or only commas, since the loop then has nothing
    // to reject.
    if (mapping.empty()) {
        throw TarsellError(
            QStringLiteral("--mapa necesita al menos una correspondencia "
                           "CAMPO=COLUMNA."));
    }
    return mapping;
}

}  // namespace

// Works from the cheapest check to the one lasting effect: options first, then the file and its
// format, then the table inside it, and only then the database. An error in any earlier step
// throws before the register is opened for writing. Keep new checks above OpenData for the same
// reason.
void RunImportar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(
        args, {QStringLiteral("claves"), QStringLiteral("formato"), QStringLiteral("hoja"),
               QStringLiteral("tabla"), QStringLiteral("mapa"), QStringLiteral("decimal")});
    ExpectPositional(parsed, 1, QStringLiteral("importar necesita un fichero."));
    RegisterImportOptions options;
    if (const auto found = parsed.options.find(QStringLiteral("claves"));
        found != parsed.options.end()) {
        options.keyFields = found->second.split(u',', Qt::SkipEmptyParts);
        // «A,,B» gives the keys A and B, but «,» gives none and is refused. Without --claves the
        // list keeps its default, which ImportIntoRegister receives as it is.
        if (options.keyFields.isEmpty()) {
            throw TarsellError(QStringLiteral("--claves necesita al menos un campo."));
        }
    }
    if (const auto found = parsed.options.find(QStringLiteral("mapa"));
        found != parsed.options.end()) {
        options.mapping = parseMapping(found->second);
    }
    // Stays empty when the option is absent, so that the mark detected in the file can be told
    // apart from one the user chose.
    std::optional<QChar> decimal;
    if (const auto found = parsed.options.find(QStringLiteral("decimal"));
        found != parsed.options.end()) {
        // Only these two one-character texts pass, which is what makes front() below valid and
        // complete.
        if (found->second != u"," && found->second != u".") {
            throw TarsellError(
                QStringLiteral("--decimal es «,» o «.», no «%1».").arg(found->second));
        }
        decimal = found->second.front();
    }
    const auto sheet = parsed.options.find(QStringLiteral("hoja"));
    const auto table = parsed.options.find(QStringLiteral("tabla"));
    // Both options fill the same tableName, so giving the two would leave it unclear which one
    // names the table.
    if (sheet != parsed.options.end() && table != parsed.options.end()) {
        throw TarsellError(QStringLiteral("Indique --hoja o --tabla, no las dos."));
    }
    const QString tableName = sheet != parsed.options.end()   ? sheet->second
                              : table != parsed.options.end() ? table->second
                                                              : QString();

    // This QFile serves for the readability check and for its name. The reader opens the file
    // again by that name, so the handle is closed first.
    QFile file(parsed.positional.first());
    RequireReadableFile(file);
    const TableFormat format = tableFormat(parsed, file.fileName());
    if (!format.canRead) {
        throw TarsellError(
            QStringLiteral("No se pueden leer ficheros %1.").arg(format.description));
    }
    // The register's own text files: a column that is not a field stops the import, unless the
    // user maps the columns. Other programs' tables bring columns of their own, left out.
    file.close();
    const std::unique_ptr<TableReader> reader = OpenTableReader(format.key, file.fileName());
    // Plain «texto» with no mapping keeps the default for unmatched columns; another format, or a
    // single mapped pair, is enough to switch to Skip.
    if (format.key != u"texto" || !options.mapping.empty()) {
        options.unmatched = RegisterImportOptions::Unmatched::Skip;
    }
    // The user's mark wins, then the one the reader detected, then the point. With --decimal «.» a
    // file detected as using commas is still read with points.
    options.decimal = decimal.value_or(reader->detectedDecimalSeparator().value_or(u'.'));
    // Only the last part of the path is kept: «/datos/lista.csv» becomes «lista.csv».
    options.sourceName = QFileInfo(file.fileName()).fileName();
    if (!tableName.isEmpty()) {
        // The name must be one the reader lists, compared exactly, capitals included. The error
        // shows the names that exist, so the user can correct the option.
        if (!reader->tables().contains(tableName)) {
            throw TarsellError(QStringLiteral("%1 no tiene ninguna hoja o tabla «%2»; tiene: %3.")
                                   .arg(NativePath(file.fileName()), tableName,
                                        reader->tables().isEmpty()
                                            ? QStringLiteral("ninguna")
                                            : reader->tables().join(QStringLiteral(", "))));
        }
        reader->selectTable(tableName);
    }
    const auto data = OpenData(context, SqlDeclarationStore::Access::ReadWrite);
    const RegisterImportSummary summary = ImportIntoRegister(*reader, data->store(), options);
    QString report = QStringLiteral("Registros añadidos: %1; actualizados: %2.\n")
                         .arg(summary.appended)
                         .arg(summary.updated);
    // Columns left out and empty rows are reported only when there are some, so an ordinary import
    // prints a single line.
    if (!summary.skippedColumns.isEmpty()) {
        report += QStringLiteral("Columnas sin importar: %1.\n")
                      .arg(summary.skippedColumns.join(QStringLiteral(", ")));
    }
    if (summary.emptyRows > 0) {
        report += QStringLiteral("Filas sin ningún valor que importar, no importadas: %1.\n")
                      .arg(summary.emptyRows);
    }
    WriteOutput(context.out, report.toUtf8());
}

// Checks the format, then the destination, then opens the data read-only, so a refused export
// never opens the register. Both branches set the count that the last line reports.
void RunExportar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(args, {QStringLiteral("formato")});
    ExpectPositional(parsed, 1, QStringLiteral("exportar necesita el nombre del fichero."));
    const QString path = parsed.positional.first();
    const TableFormat format = tableFormat(parsed, path);
    if (!format.canWrite) {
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
    // The presence of --formato decides before the suffix does: «lista.csv» alone is written by
    // ExportDeclarationCsv, but with --formato it goes through ExportRegister, even when the value
    // is «texto».
    if (!parsed.options.contains(QStringLiteral("formato")) &&
        (suffix.isEmpty() || suffix.compare(u"csv", Qt::CaseInsensitive) == 0)) {
        CheckedSaveFile file(path);
        // start() comes before the first write and save() after the last; the count is not printed
        // if either throws.
        file.start();
        count = ExportDeclarationCsv(data->hacienda(), file);
        file.save();
    } else {
        count = ExportRegister(data->hacienda(), format.key, path, QStringLiteral("Modelo 233"));
    }
    WriteOutput(context.out, QStringLiteral("Registros exportados: %1.\n").arg(count).toUtf8());
}

// Builds the whole table in memory, a heading and one row per entry of TableFormats(), and writes
// it once.
void RunFormatos(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(args, {});
    ExpectPositional(parsed, 0, QStringLiteral("formatos no admite argumentos."));
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("sí") : QStringLiteral("no"); };
    QString output = QStringLiteral("FORMATO\tLEER\tESCRIBIR\tDESCRIPCIÓN\n");
    for (const TableFormat& format : TableFormats()) {
        QString line = format.key + u'\t' + yesNo(format.canRead) + u'\t' + yesNo(format.canWrite) +
                       u'\t' + format.description;
        // The reason goes inside the description, in brackets, so each row keeps the four columns
        // of the heading.
        if (!format.canWrite && !format.whyNotWritable.isEmpty()) {
            line += QStringLiteral(" (") + format.whyNotWritable + u')';
        }
        output += line + u'\n';
    }
    WriteOutput(context.out, output.toUtf8());
}

}  // namespace tarsell::cli
