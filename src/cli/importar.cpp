// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli importar: a table file into the declaration table, in one transaction.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/tableformatchoice.h"
#include "core/error.h"
#include "formats/registerimport.h"
#include "register/datamodule.h"

#include <QFileInfo>

namespace tarsell::cli {

namespace {

// "--mapa CAMPO=COLUMNA,CAMPO=COLUMNA".
std::vector<std::pair<QString, QString>> parseMapping(const QString& text) {
    std::vector<std::pair<QString, QString>> mapping;
    // Skipping empty parts tolerates a doubled or trailing comma: «A=B,,C=D,» gives two pairs.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        // The sign must have text on both sides, so «A», «=B» and «A=» are refused. Splitting at
        // the first sign lets a column name contain one: «A=B=C» maps A to «B=C».
        if (equals <= 0 || equals == pair.size() - 1) {
            throw TarsellError(
                QStringLiteral("«%1» no es una correspondencia CAMPO=COLUMNA de --mapa.")
                    .arg(pair));
        }
        mapping.emplace_back(pair.first(equals).trimmed(), pair.sliced(equals + 1).trimmed());
    }
    // An empty text or one made only of commas gets here without a pair; giving --mapa must map
    // something.
    if (mapping.empty()) {
        throw TarsellError(
            QStringLiteral("--mapa necesita al menos una correspondencia "
                           "CAMPO=COLUMNA."));
    }
    return mapping;
}

// Returns nothing when --decimal is absent, which lets RunImportar fall back to the mark found in
// the file. Any value other than one comma or one point throws, so front() always has its
// character.
std::optional<QChar> decimalMark(const OrderArguments& arguments) {
    const std::optional<QString> decimal = arguments.value(QStringLiteral("--decimal"));
    if (!decimal) {
        return std::nullopt;
    }
    if (*decimal != u"," && *decimal != u".") {
        throw TarsellError(QStringLiteral("--decimal es «,» o «.», no «%1».").arg(*decimal));
    }
    return decimal->front();
}

// --hoja or --tabla: the one table of the file to import; empty for the file's first.
QString chosenTable(const OrderArguments& arguments) {
    const std::optional<QString> sheet = arguments.value(QStringLiteral("--hoja"));
    const std::optional<QString> table = arguments.value(QStringLiteral("--tabla"));
    if (sheet && table) {
        throw TarsellError(QStringLiteral("Indique --hoja o --tabla, no las dos."));
    }
    // At most one of the two is set here, so the order of the fallback does not favour either. An
    // empty value has the same effect as giving neither option.
    return sheet.value_or(table.value_or(QString()));
}

// The first line is always present; the other two appear only when columns were left out or rows
// were empty.
QString summaryText(const RegisterImportSummary& summary) {
    QString report = QStringLiteral("Registros añadidos: %1; actualizados: %2.\n")
                         .arg(summary.appended)
                         .arg(summary.updated);
    if (!summary.skippedColumns.isEmpty()) {
        report += QStringLiteral("Columnas sin importar: %1.\n")
                      .arg(summary.skippedColumns.join(QStringLiteral(", ")));
    }
    if (summary.emptyRows > 0) {
        report += QStringLiteral("Filas sin ningún valor que importar, no importadas: %1.\n")
                      .arg(summary.emptyRows);
    }
    return report;
}

}  // namespace

// Settles all the options before touching the file, and the file, format and table before opening
// the register for writing. Since each failure throws, a wrong option or an unknown sheet leaves
// the register unopened. The reader then supplies the rows to ImportIntoRegister, whose summary
// becomes the output.
void RunImportar(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("importar"), args);
    arguments.expectPositional(1, QStringLiteral("importar necesita un fichero."));
    RegisterImportOptions options;
    if (const std::optional<QString> keys = arguments.value(QStringLiteral("--claves"))) {
        options.keyFields = keys->split(u',', Qt::SkipEmptyParts);
        // «,» splits into no fields at all, and is refused here instead of passing for an absent
        // option.
        if (options.keyFields.isEmpty()) {
            throw TarsellError(QStringLiteral("--claves necesita al menos un campo."));
        }
    }
    if (const std::optional<QString> mapping = arguments.value(QStringLiteral("--mapa"))) {
        options.mapping = parseMapping(*mapping);
    }
    const std::optional<QChar> decimal = decimalMark(arguments);
    const QString tableName = chosenTable(arguments);

    // Opened to prove it can be read; the table reader later opens it by name, after this handle
    // is closed.
    QFile file(arguments.positional().first());
    RequireReadableFile(file);
    const TableFormat format =
        ChosenTableFormat(arguments.value(QStringLiteral("--formato")), file.fileName());
    if (!format.canRead) {
        throw TarsellError(
            QStringLiteral("No se pueden leer ficheros %1.").arg(format.description));
    }
    // The register's own text files: a column that is not a field stops the import, unless the
    // user maps the columns. Other programs' tables bring columns of their own, left out.
    file.close();
    const std::unique_ptr<TableReader> reader = OpenTableReader(format.key, file.fileName());
    // One mapped pair is enough to make a «texto» file skip its unmatched columns; without a
    // mapping it keeps the default.
    if (format.key != u"texto" || !options.mapping.empty()) {
        options.unmatched = RegisterImportOptions::Unmatched::Skip;
    }
    // Order of preference: --decimal, the mark the reader detected, then a point when neither
    // exists.
    options.decimal = decimal.value_or(reader->detectedDecimalSeparator().value_or(u'.'));
    options.sourceName = QFileInfo(file.fileName()).fileName();
    if (!tableName.isEmpty()) {
        // selectTable is called only with a name the reader lists; the comparison is exact, so
        // «hoja1» does not find «Hoja1».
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
    Write(context.out, summaryText(summary).toUtf8());
}

}  // namespace tarsell::cli
