// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commands.h"

#include "core/appfolders.h"
#include "core/checkedsavefile.h"
#include "core/error.h"
#include "core/numeric.h"
#include "declaration/core/presentationfile.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "formats/declarationcsv.h"
#include "formats/registerexport.h"
#include "formats/registerimport.h"
#include "formats/tablefile.h"
#include "register/datamodule.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"
#include "register/sqlstore.h"
#include "register/storecopy.h"
#include "register/storelocation.h"
#include "register/taxid.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <memory>

namespace tarsell::cli {

namespace {

// Options of the form "--name value", flags "--name" and the words that are not options.
struct ParsedArgs {
    // Runs the orders of the command line, one Run function for each. An order parses its words,
    // checks what can be checked without the database, opens the store, lets the register code do
    // the work and writes a report or tab-separated lines to the output of the context. Problems
    // are thrown as TarsellError, so a step that fails ends the order and the ones after it do not
    // run. The database comes from the context through one shared helper, and the longer listings
    // are written in blocks. Of these orders, comprobar also sets the exit status.
    QStringList positional;
    // Keyed by the name without its dashes. When an option is repeated, the later value replaces
    // the earlier one.
    std::map<QString, QString> options;
    QStringList flags;
};

// Walks the words once. Flags are looked up before options, so a name in both lists would be taken
// as a flag and its value left as a positional word. Empty lists make any word that starts with
// "--" an error, which is how orders without options refuse them.
ParsedArgs parseArgs(const QStringList& args, const QStringList& allowedOptions,
                     const QStringList& allowedFlags = {}) {
    ParsedArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        // A single dash is not enough to make an option: "-x" counts as a positional word and is
        // then caught, if unwanted, by expectPositional.
        if (!word.startsWith(u"--")) {
            parsed.positional << word;
            continue;
        }
        const QString name = word.mid(2);
        if (allowedFlags.contains(name)) {
            parsed.flags << name;
            continue;
        }
        if (!allowedOptions.contains(name)) {
            throw TarsellError(QStringLiteral("opción desconocida «%1».").arg(word));
        }
        // Tells an option that ends the command line from one with a value. The check must come
        // before the index moves, or at() would read past the end.
        if (i + 1 >= args.size()) {
            throw TarsellError(QStringLiteral("falta el valor de la opción «%1».").arg(word));
        }
        // Takes the next word as it is, without looking for dashes, so a value may itself begin
        // with "--". Moving the index here stops the loop from seeing the value again.
        parsed.options[name] = args.at(++i);
    }
    return parsed;
}

// Has to run before an order calls positional.first(), which needs a non-empty list. The message
// of the order comes first and the general help follows it.
void expectPositional(const ParsedArgs& parsed, qsizetype count, const QString& what) {
    if (parsed.positional.size() != count) {
        throw TarsellError(QStringLiteral("%1\n%2").arg(what, Usage()));
    }
}

void write(QFile& out, const QByteArray& bytes) {
    // Compares with the full size because a write may fail with -1 or accept just a part; either
    // way the order stops instead of leaving a shortened listing that looks complete.
    if (out.write(bytes) != bytes.size()) {
        throw TarsellError(
            QStringLiteral("no se pudo escribir la salida: %1").arg(out.errorString()));
    }
}

StoreLocation dataLocation(const Context& context) {
    // An empty database in the context means that none was chosen, and the data folder of the
    // application is used. Any other text is left to StoreLocation::parse, which tells the kinds
    // of address apart.
    if (context.database.isEmpty()) {
        return StoreLocation::sqliteFolder(AppFolders::forApplication(context.appFolder).data);
    }
    return StoreLocation::parse(context.database);
}

// The data module over the chosen database (--bd, TARSELL_BD, or else the application
// folder's). Writing, a missing table is created empty; reading, a missing database is an
// error and nothing is created.
std::unique_ptr<DataModule> openData(const Context& context, SqlDeclarationStore::Access access) {
    // The store is opened before the module is built, so a database that cannot be opened throws
    // here and no module exists. The module then owns the store.
    return std::make_unique<DataModule>(OpenStore(dataLocation(context), access));
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a file cannot be read, in words a user can act on (Qt's own texts are English).
void requireReadableFile(QFile& file) {
    const QFileInfo info(file.fileName());
    // Missing file and folder are tested before opening so that each gets its own message; the
    // open below then fails just for the remaining reasons, with lack of permission worded
    // separately. The file is left open on success.
    if (!info.exists()) {
        throw TarsellError(
            QStringLiteral("No existe el fichero %1.").arg(nativePath(file.fileName())));
    }
    if (info.isDir()) {
        throw TarsellError(
            QStringLiteral("%1 es una carpeta, no un fichero.").arg(nativePath(file.fileName())));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(nativePath(file.fileName()),
                                    file.error() == QFileDevice::PermissionsError
                                        ? QStringLiteral("no tiene permiso para leerlo")
                                        : file.errorString()));
    }
}

// Why a file cannot be written where the user asked, checked before anything is read.
void requireWritablePlace(const QString& path) {
    // Tests the folder, not the right to write in it: a later failure is still possible and is
    // reported by the writing code. An existing file passes, as it may be replaced.
    const QFileInfo info(path);
    if (info.isDir()) {
        throw TarsellError(
            QStringLiteral("%1 es una carpeta, no un fichero.").arg(nativePath(path)));
    }
    if (!info.absoluteDir().exists()) {
        throw TarsellError(
            QStringLiteral("No existe la carpeta %1.").arg(nativePath(info.absolutePath())));
    }
}

// Only the store, for a command that walks the records itself and needs no shared cursor.
// Reading only: a missing database is an error and nothing is created.
std::unique_ptr<DeclarationStore> openStore(const Context& context) {
    return OpenStore(dataLocation(context), SqlDeclarationStore::Access::ReadOnly);
}

QString nifVerdict(const QString& normalised) {
    // Takes the normalised form, so an entry that normalises to nothing is "vacío" and not "no
    // válido". The validity test is reached with text in hand.
    if (normalised.isEmpty()) {
        return QStringLiteral("vacío");
    }
    return IsValidTaxId(normalised) ? QStringLiteral("válido") : QStringLiteral("no válido");
}

QString integerText(double value) {
    // Only values within 64 bits convert; older data may hold anything, shown as it is.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        // The limit lies a little below 2^63, about 9.22e18, since converting a double outside the
        // range of qint64 is undefined behaviour. Seventeen significant digits are enough to tell
        // any two doubles apart; 1e19 is shown as "1e+19".
        return QString::number(value, 'g', 17);
    }
    // Rounds before converting, because a plain cast would cut 2.9999999 down to 2. In the default
    // rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return QString::number(static_cast<qint64>(std::nearbyint(value)));
}

// An amount as listed; a stored value beyond what an amount holds is shown as it is, so that
// one bad record cannot stop the listing of the others.
QString amountText(double value) {
    // The limits of the Mens field stand for those of any amount, whichever field the value came
    // from. FormatAmount is called just for values that pass them.
    return NumberProblem(FieldId::Mens, value).isEmpty() ? FormatAmount(value)
                                                         : QString::number(value, 'g', 17);
}

// One field of a record for `listar`.
QString listedValue(const DeclarationRecord& record, FieldId id) {
    // The sequence of the tests matters: derived numbers, the record number and calculated fields
    // are settled first, and only what is left is looked up as a stored value with its null mark.
    // Among the derived numbers edad is a plain count and the others are amounts.
    if (const auto derived = DerivedNumber(record, id)) {
        return id == FieldId::edad ? QString::number(*derived) : amountText(*derived);
    }
    if (id == FieldId::Auto) {
        return QString::number(record.autoId);
    }
    const FieldDef& f = Field(id);
    // Comes before the null test, so a calculated field is always asked of the dataset and never
    // shown blank on account of a null mark.
    if (f.calculated) {
        return DeclarationDataset::fieldText(record, id);
    }
    if (record.isNull(id)) {
        return {};
    }
    // Numbers and dates return from inside the switch. Every other type goes on to the text
    // handling below.
    switch (f.type) {
        case FieldType::Number:
            return f.money ? amountText(record.number(id)) : integerText(record.number(id));
        case FieldType::Date:
            return DeclarationDataset::fieldText(record, id);
        default:
            break;
    }
    // One record a line: a tab or line break inside a text would split it.
    QString text = record.text(id);
    // One blank replaces one character, so a line break stored as CR and LF leaves two blanks and
    // the length stays the same.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

}  // namespace

void RunNif(Context& context, const QStringList& args) {
    // The words are used as they come, without parseArgs, so one that starts with "--" is checked
    // as an identifier too. With no words the whole input is read first, and no result appears
    // before the input ends.
    QStringList ids = args;
    if (ids.isEmpty()) {
        const QString input = QString::fromUtf8(context.in.readAll());
        ids = input.split(u'\n');
        // Text that ends in a line break leaves an empty part after the last split: "A\nB\n" gives
        // A, B and an empty one, which is dropped. Just one is removed, so a blank line in the
        // middle still gets its own "vacío" line, and empty input yields no output.
        if (!ids.isEmpty() && ids.last().isEmpty()) {
            ids.removeLast();
        }
        for (QString& id : ids) {
            // Lines from a Windows file keep their CR after the split at LF. Left in place it
            // would be echoed in the first column of the output.
            if (id.endsWith(u'\r')) {
                id.chop(1);
            }
        }
    }
    QByteArray output;
    for (const QString& id : ids) {
        const QString normalised = NormalizeTaxId(id);
        // The identifier is echoed as typed beside its normalised form, so a result can be matched
        // to its input line.
        output += (id + u'\t' + normalised + u'\t' + nifVerdict(normalised) + u'\n').toUtf8();
    }
    write(context.out, output);
}

// The format of a file: --formato when given, else the file's extension; a name without
// extension is text, as the register's CSV always was.
TableFormat tableFormat(const ParsedArgs& parsed, const QString& fileName) {
    const auto option = parsed.options.find(QStringLiteral("formato"));
    QString key = option == parsed.options.end() ? QString() : option->second;
    // The default applies when no format was given and the name has no extension. A key given by
    // the user is never replaced, whatever the file is called.
    if (key.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
        key = QStringLiteral("texto");
    }
    const auto format = FindTableFormat(key, fileName);
    if (!format) {
        // A key that is not empty here was typed by the user, as "texto" is the one set above; the
        // message therefore names the key. Otherwise the extension was the only clue, and the
        // advice is to use --formato.
        if (!key.isEmpty()) {
            throw TarsellError(QStringLiteral("«%1» no es un formato conocido (vea «tarsell-cli "
                                              "formatos»).")
                                   .arg(key));
        }
        throw TarsellError(QStringLiteral("No se reconoce el formato de %1 por su extensión: "
                                          "indíquelo con --formato (vea «tarsell-cli formatos»).")
                               .arg(nativePath(fileName)));
    }
    return *format;
}

// "--mapa CAMPO=COLUMNA,CAMPO=COLUMNA".
std::vector<std::pair<QString, QString>> parseMapping(const QString& text) {
    std::vector<std::pair<QString, QString>> mapping;
    // Commas separate the pairs, so a column whose name holds a comma cannot be given this way.
    // Empty parts are skipped and a trailing comma does no harm; a text of commas alone ends in
    // the error below the loop.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        // indexOf gives -1 without an equals sign and 0 without a field name, and both are
        // refused, as is a sign in last place. Only the first sign divides, so "A=B=C" maps the
        // field A to the column "B=C".
        if (equals <= 0 || equals == pair.size() - 1) {
            throw TarsellError(
                QStringLiteral("«%1» no es una correspondencia CAMPO=COLUMNA de --mapa.")
                    .arg(pair));
        }
        mapping.emplace_back(pair.first(equals).trimmed(), pair.sliced(equals + 1).trimmed());
    }
    if (mapping.empty()) {
        throw TarsellError(
            QStringLiteral("--mapa necesita al menos una correspondencia "
                           "CAMPO=COLUMNA."));
    }
    return mapping;
}

void RunImportar(Context& context, const QStringList& args) {
    // All options, the file and the table name are checked before the database is opened for
    // writing. Opening it that way may create a missing table, so a mistyped word must fail
    // earlier to leave no trace.
    const ParsedArgs parsed = parseArgs(
        args, {QStringLiteral("claves"), QStringLiteral("formato"), QStringLiteral("hoja"),
               QStringLiteral("tabla"), QStringLiteral("mapa"), QStringLiteral("decimal")});
    expectPositional(parsed, 1, QStringLiteral("importar necesita un fichero."));
    RegisterImportOptions options;
    if (const auto found = parsed.options.find(QStringLiteral("claves"));
        found != parsed.options.end()) {
        options.keyFields = found->second.split(u',', Qt::SkipEmptyParts);
        if (options.keyFields.isEmpty()) {
            throw TarsellError(QStringLiteral("--claves necesita al menos un campo."));
        }
    }
    if (const auto found = parsed.options.find(QStringLiteral("mapa"));
        found != parsed.options.end()) {
        options.mapping = parseMapping(found->second);
    }
    // Stays unset when the user says nothing, which lets the reader's own detection decide further
    // down; a default here would hide what was detected.
    std::optional<QChar> decimal;
    if (const auto found = parsed.options.find(QStringLiteral("decimal"));
        found != parsed.options.end()) {
        if (found->second != u"," && found->second != u".") {
            throw TarsellError(
                QStringLiteral("--decimal es «,» o «.», no «%1».").arg(found->second));
        }
        // The test above leaves a text of exactly one character, so front() is valid.
        decimal = found->second.front();
    }
    const auto sheet = parsed.options.find(QStringLiteral("hoja"));
    const auto table = parsed.options.find(QStringLiteral("tabla"));
    // Both options end up in the same table name, so with the two given one would be dropped
    // silently.
    if (sheet != parsed.options.end() && table != parsed.options.end()) {
        throw TarsellError(QStringLiteral("Indique --hoja o --tabla, no las dos."));
    }
    const QString tableName = sheet != parsed.options.end()   ? sheet->second
                              : table != parsed.options.end() ? table->second
                                                              : QString();

    QFile file(parsed.positional.first());
    // Serves as a check with clear messages, run before the format is worked out, so a wrong path
    // is reported as such and not as an unknown extension.
    requireReadableFile(file);
    const TableFormat format = tableFormat(parsed, file.fileName());
    if (!format.canRead) {
        throw TarsellError(
            QStringLiteral("No se pueden leer ficheros %1.").arg(format.description));
    }
    // The register's own text files: a column that is not a field stops the import, unless the
    // user maps the columns. Other programs' tables bring columns of their own, left out.
    file.close();
    // The reader is given the path, not the open file, which is why the handle used for the check
    // is closed first.
    const std::unique_ptr<TableReader> reader = OpenTableReader(format.key, file.fileName());
    // When the condition is false, `unmatched` keeps the default of RegisterImportOptions.
    if (format.key != u"texto" || !options.mapping.empty()) {
        options.unmatched = RegisterImportOptions::Unmatched::Skip;
    }
    // Three sources in falling priority: the user's --decimal, the separator the reader detected,
    // and the point.
    options.decimal = decimal.value_or(reader->detectedDecimalSeparator().value_or(u'.'));
    options.sourceName = QFileInfo(file.fileName()).fileName();
    if (!tableName.isEmpty()) {
        // Asked before selectTable so that the message can list the names that do exist. Without a
        // table name nothing is selected here and the reader stays on its initial table.
        if (!reader->tables().contains(tableName)) {
            throw TarsellError(QStringLiteral("%1 no tiene ninguna hoja o tabla «%2»; tiene: %3.")
                                   .arg(nativePath(file.fileName()), tableName,
                                        reader->tables().isEmpty()
                                            ? QStringLiteral("ninguna")
                                            : reader->tables().join(QStringLiteral(", "))));
        }
        reader->selectTable(tableName);
    }
    const auto data = openData(context, SqlDeclarationStore::Access::ReadWrite);
    // Rows flow from the reader into the store. The report below is built from the returned
    // counts, so a failed import, which throws, prints no totals.
    const RegisterImportSummary summary = ImportIntoRegister(*reader, data->store(), options);
    QString report = QStringLiteral("Registros añadidos: %1; actualizados: %2.\n")
                         .arg(summary.appended)
                         .arg(summary.updated);
    // Skipped columns and empty rows get a line just when there are any; a clean import prints the
    // totals alone.
    if (!summary.skippedColumns.isEmpty()) {
        report += QStringLiteral("Columnas sin importar: %1.\n")
                      .arg(summary.skippedColumns.join(QStringLiteral(", ")));
    }
    if (summary.emptyRows > 0) {
        report += QStringLiteral("Filas sin ningún valor que importar, no importadas: %1.\n")
                      .arg(summary.emptyRows);
    }
    write(context.out, report.toUtf8());
}

void RunExportar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("formato")});
    expectPositional(parsed, 1, QStringLiteral("exportar necesita el nombre del fichero."));
    const QString path = parsed.positional.first();
    const TableFormat format = tableFormat(parsed, path);
    // Refused before the database is opened. The reason, when the format gives one, follows the
    // sentence after a space.
    if (!format.canWrite) {
        throw TarsellError(QStringLiteral("No se pueden escribir ficheros %1.%2")
                               .arg(format.description, format.whyNotWritable.isEmpty()
                                                            ? QString()
                                                            : u' ' + format.whyNotWritable));
    }
    // Checked before the records are read, so a mistyped folder is reported at once.
    requireWritablePlace(path);
    const auto data = openData(context, SqlDeclarationStore::Access::ReadOnly);
    int count = 0;
    // A .csv (or a name without extension) and no --formato is the register's own CSV, which
    // imports back as it is.
    const QString suffix = QFileInfo(path).suffix();
    // Chooses between two writers: "datos", "datos.csv" and "datos.CSV" take the register's own
    // CSV, while the same names with --formato, or another extension, go to ExportRegister. An
    // explicit option therefore matters even when it names the format the extension would give.
    if (!parsed.options.contains(QStringLiteral("formato")) &&
        (suffix.isEmpty() || suffix.compare(u"csv", Qt::CaseInsensitive) == 0)) {
        // The writing runs between start() and save(). If the export throws, save() is not reached
        // and the file is not confirmed.
        CheckedSaveFile file(path);
        file.start();
        count = ExportDeclarationCsv(data->hacienda(), file);
        file.save();
    } else {
        count = ExportRegister(data->hacienda(), format.key, path, QStringLiteral("Modelo 233"));
    }
    write(context.out, QStringLiteral("Registros exportados: %1.\n").arg(count).toUtf8());
}

void RunFormatos(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    expectPositional(parsed, 0, QStringLiteral("formatos no admite argumentos."));
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("sí") : QStringLiteral("no"); };
    QString output = QStringLiteral("FORMATO\tLEER\tESCRIBIR\tDESCRIPCIÓN\n");
    for (const TableFormat& format : TableFormats()) {
        QString line = format.key + u'\t' + yesNo(format.canRead) + u'\t' + yesNo(format.canWrite) +
                       u'\t' + format.description;
        // The reason joins the description instead of taking a column of its own, so all rows keep
        // the four columns of the heading.
        if (!format.canWrite && !format.whyNotWritable.isEmpty()) {
            line += QStringLiteral(" (") + format.whyNotWritable + u')';
        }
        output += line + u'\n';
    }
    write(context.out, output.toUtf8());
}

void RunListar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    expectPositional(parsed, 0, QStringLiteral("listar no admite argumentos."));
    const auto data = openData(context, SqlDeclarationStore::Access::ReadOnly);
    // The read lock is taken here: a locked table fails before the first line is printed.
    RecordWalk walk(data->store(), data->hacienda().today());

    QStringList line;
    // Heading and rows both loop over Fields(), which keeps names and values in the same column;
    // any change to the selection has to be made in both loops.
    for (const FieldDef& f : Fields()) {
        line << FieldName(f.id);
    }
    QByteArray output = (line.join(u'\t') + u'\n').toUtf8();
    // A null pointer ends the walk. Each record is turned into text before the next call, so no
    // pointer outlives its turn. An empty table gives the heading alone.
    while (const DeclarationRecord* next = walk.next()) {
        const DeclarationRecord& record = *next;
        line.clear();
        for (const FieldDef& f : Fields()) {
            line << listedValue(record, f.id);
        }
        output += (line.join(u'\t') + u'\n').toUtf8();
        // Writes in blocks of a little over 65536 bytes, so a large table is not held in memory as
        // text. Rows already written stay in the output if a later record fails.
        if (output.size() > (1 << 16)) {
            write(context.out, output);
            output.clear();
        }
    }
    // Writes what is left after the last full block, and the whole listing when it never reached
    // that size.
    write(context.out, output);
}

void RunModelo233(Context& context, const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("ejercicio"), QStringLiteral("fichero"),
                         QStringLiteral("codauto"), QStringLiteral("ccaa"), QStringLiteral("ffa")});
    expectPositional(parsed, 0, QStringLiteral("modelo233 solo admite opciones."));
    // Keeps an absent option apart from one with an empty value, so that the code below can apply
    // a default just to the absent ones.
    const auto option = [&](const char* name) {
        const auto found = parsed.options.find(QString::fromLatin1(name));
        return found == parsed.options.end() ? std::optional<QString>() : found->second;
    };

    PresentationInputs inputs;
    const auto year = option("ejercicio");
    if (!year) {
        throw TarsellError(QStringLiteral("modelo233 necesita --ejercicio.\n") + Usage());
    }
    inputs.yearText = *year;
    // Converted to upper case before the check, so the name that is tested is the name that is
    // written. The default is made from the year text as typed.
    inputs.fileName =
        option("fichero").value_or(DefaultPresentationFileName(inputs.yearText)).toUpper();
    if (const QString problem = PresentationFileNameProblem(inputs.fileName); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    inputs.authorisationCode = option("codauto").value_or(QString()).toUpper();
    if (const auto code = option("ccaa")) {
        for (const QString& item : CommunityItems()) {
            // An item is recognised by its leading code. The length test is needed because
            // startsWith also accepts shorter text: an empty value would match every item and the
            // last one would win.
            if (item.startsWith(*code) && code->size() == 2) {
                inputs.communityItem = item;
            }
        }
        // Still empty means that no item matched. It is tested inside the block, as leaving out
        // --ccaa is allowed.
        if (inputs.communityItem.isEmpty()) {
            throw TarsellError(
                QStringLiteral("«%1» no es el código de una comunidad autónoma (de 01 a 18).")
                    .arg(*code));
        }
    }
    if (const auto date = option("ffa")) {
        inputs.authorisationEnd = QDate::fromString(*date, QStringLiteral("dd/MM/yyyy"));
        // fromString gives an invalid date for text in another form and for days that do not
        // exist, such as 31/02/2024. Without --ffa the date also stays invalid, but no error is
        // raised here.
        if (!inputs.authorisationEnd.isValid()) {
            throw TarsellError(
                QStringLiteral("«%1» no es una fecha válida para --ffa (dd/mm/aaaa).").arg(*date));
        }
    }

    // Opened once the words have passed their checks, and for reading only: the result goes to the
    // models folder of the application, not to the database.
    const auto data = openData(context, SqlDeclarationStore::Access::ReadOnly);
    PresentationFileWriter writer(data->hacienda(),
                                  AppFolders::forApplication(context.appFolder).models);
    const PresentationResult result = writer.write(inputs);
    write(context.out, QStringLiteral("Fichero %1 generado con %2 líneas.\n")
                           .arg(result.path)
                           .arg(result.lines)
                           .toUtf8());
}

void RunCopiar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("a")}, {QStringLiteral("forzar")});
    expectPositional(parsed, 0, QStringLiteral("copiar solo admite opciones."));
    const auto found = parsed.options.find(QStringLiteral("a"));
    if (found == parsed.options.end()) {
        throw TarsellError(QStringLiteral("copiar necesita el destino en --a.\n") + Usage());
    }
    // The source is opened first, so if it fails the target has not been touched.
    const auto source = OpenStore(dataLocation(context));
    // The target is always named by --a and read with the same parser as --bd; it has no fallback
    // to the application folder.
    const auto target = OpenStore(StoreLocation::parse(found->second));
    // The flag is handed on as it is: what to do with records already in the target is decided
    // inside the copy.
    const int copied =
        CopyDeclarations(*source, *target, parsed.flags.contains(QStringLiteral("forzar")));
    write(context.out, QStringLiteral("Registros copiados a %1: %2.\n")
                           .arg(target->location())
                           .arg(copied)
                           .toUtf8());
}

void RunComprobar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("ejercicio")});
    expectPositional(parsed, 0, QStringLiteral("comprobar solo admite --ejercicio."));
    const auto found = parsed.options.find(QStringLiteral("ejercicio"));
    if (found == parsed.options.end()) {
        throw TarsellError(QStringLiteral("comprobar necesita --ejercicio.\n") + Usage());
    }
    const int year = ParseFiscalYear(found->second);
    // ParseFiscalYear answers 0 for text that is not a year, so 0 is never passed on to the check.
    if (year == 0) {
        throw TarsellError(QStringLiteral("«%1» no es un ejercicio: escriba sus cuatro cifras.")
                               .arg(found->second));
    }
    const auto store = openStore(context);
    // Every record is read before the first line is written, so a failure prints nothing.
    const YearCheckResult result = CheckYear(*store, year);

    // One problem a line: a tab or line break inside a stored text would split it.
    const auto cell = [](QString text) {
        for (QChar& c : text) {
            if (c == u'\t' || c == u'\n' || c == u'\r') {
                c = u' ';
            }
        }
        return text;
    };
    QByteArray output;
    for (const YearProblem& problem : result.problems) {
        output += (LevelText(problem.level) + u'\t' + problem.code + u'\t' + problem.fieldCaption +
                   u'\t' + cell(problem.message) + u'\n')
                      .toUtf8();
        // The same block size as in listar. The check is complete by now, so splitting the output
        // cannot mix results with a reading error.
        if (output.size() > (1 << 16)) {
            write(context.out, output);
            output.clear();
        }
    }
    write(context.out, output);
    // Errors outrank warnings: one error and three warnings give 1, three warnings alone give 2,
    // and a year without either gives 0. It is set after the last write, so a failed output throws
    // before any status is stored.
    context.exitStatus = result.errors() > 0 ? 1 : (result.warnings() > 0 ? 2 : 0);
}

}  // namespace tarsell::cli
