#include "cli/commands.h"

#include "data/datamodule.h"
#include "data/error.h"
#include "data/numeric.h"
#include "data/sqlstore.h"
#include "data/taxid.h"
#include "declaration/presentationfile.h"
#include "declaration/yearcheck.h"
#include "formats/declarationcsv.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>
#include <map>
#include <memory>

namespace tarsell::cli {

namespace {

// Options of the form "--name value" and the words that are not options.
struct ParsedArgs {
    QStringList positional;
    std::map<QString, QString> options;
};

ParsedArgs parseArgs(const QStringList& args, const QStringList& allowedOptions) {
    ParsedArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        if (!word.startsWith(u"--")) {
            parsed.positional << word;
            continue;
        }
        const QString name = word.mid(2);
        if (!allowedOptions.contains(name)) {
            throw TarsellError(QStringLiteral("opción desconocida «%1».").arg(word));
        }
        if (i + 1 >= args.size()) {
            throw TarsellError(QStringLiteral("falta el valor de la opción «%1».").arg(word));
        }
        parsed.options[name] = args.at(++i);
    }
    return parsed;
}

void expectPositional(const ParsedArgs& parsed, qsizetype count, const QString& what) {
    if (parsed.positional.size() != count) {
        throw TarsellError(QStringLiteral("%1\n%2").arg(what, Usage()));
    }
}

void write(QFile& out, const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size()) {
        throw TarsellError(
            QStringLiteral("no se pudo escribir la salida: %1").arg(out.errorString()));
    }
}

// The data module over the application folder's database, created empty when missing.
std::unique_ptr<Tdm1> openData(const Context& context) {
    return std::make_unique<Tdm1>(
        SqlDeclarationStore::openSqlite(QDir(context.appFolder).filePath(QStringLiteral("db"))));
}

// Only the store, for a command that walks the records itself and needs no shared cursor.
std::unique_ptr<DeclarationStore> openStore(const Context& context) {
    return SqlDeclarationStore::openSqlite(QDir(context.appFolder).filePath(QStringLiteral("db")));
}

QString nifVerdict(const QString& normalised) {
    if (normalised.isEmpty()) {
        return QStringLiteral("vacío");
    }
    return IsValidTaxId(normalised) ? QStringLiteral("válido") : QStringLiteral("no válido");
}

QString integerText(double value) {
    return QString::number(static_cast<qint64>(std::nearbyint(value)));
}

// One field of a record for `listar`.
QString listedValue(const DeclarationRecord& record, FieldId id) {
    switch (id) {
        case FieldId::total:
            return FormatAmount(record.derived.total);
        case FieldId::isatisfecho:
            return FormatAmount(record.derived.isatisfecho);
        case FieldId::edad:
            return QString::number(record.derived.edad);
        case FieldId::Auto:
            return QString::number(record.autoId);
        default:
            break;
    }
    const FieldDef& f = Field(id);
    if (f.calculated) {
        return DeclarationDataset::fieldText(record, id);
    }
    if (record.isNull(id)) {
        return {};
    }
    switch (f.type) {
        case FieldType::Number:
            return f.money ? FormatAmount(record.number(id)) : integerText(record.number(id));
        case FieldType::Date:
            return DeclarationDataset::fieldText(record, id);
        default:
            break;
    }
    // One record a line: a tab or line break inside a text would split it.
    QString text = record.text(id);
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

}  // namespace

QString Usage() {
    return QStringLiteral(
        "Uso: tarsell-cli [--carpeta CARPETA] ORDEN ...\n"
        "  nif [NIF ...]                    comprueba identificadores (o uno por línea de la "
        "entrada)\n"
        "  importar FICHERO [--claves CAMPO[,CAMPO...]]\n"
        "                                   importa un CSV en la tabla de declaraciones\n"
        "  exportar FICHERO                 exporta la tabla a CSV\n"
        "  listar                           lista la tabla separada por tabuladores\n"
        "  modelo233 --ejercicio AÑO [--fichero NOMBRE] [--codauto CÓDIGO] [--ccaa NN] "
        "[--ffa dd/mm/aaaa]\n"
        "                                   genera el fichero de presentación del modelo 233\n"
        "  comprobar --ejercicio AÑO        comprueba los datos del ejercicio antes de generar "
        "el fichero\n"
        "                                   (salida 0 sin problemas, 2 solo avisos, 1 errores)\n");
}

void RunNif(Context& context, const QStringList& args) {
    QStringList ids = args;
    if (ids.isEmpty()) {
        const QString input = QString::fromUtf8(context.in.readAll());
        ids = input.split(u'\n');
        if (!ids.isEmpty() && ids.last().isEmpty()) {
            ids.removeLast();
        }
        for (QString& id : ids) {
            if (id.endsWith(u'\r')) {
                id.chop(1);
            }
        }
    }
    QByteArray output;
    for (const QString& id : ids) {
        const QString normalised = NormalizeTaxId(id);
        output += (id + u'\t' + normalised + u'\t' + nifVerdict(normalised) + u'\n').toUtf8();
    }
    write(context.out, output);
}

void RunImportar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("claves")});
    expectPositional(parsed, 1, QStringLiteral("importar necesita un fichero CSV."));
    QStringList keys;
    if (const auto found = parsed.options.find(QStringLiteral("claves"));
        found != parsed.options.end()) {
        keys = found->second.split(u',', Qt::SkipEmptyParts);
        if (keys.isEmpty()) {
            throw TarsellError(QStringLiteral("--claves necesita al menos un campo."));
        }
    }
    QFile file(parsed.positional.first());
    if (!file.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    const auto data = openData(context);
    const CsvImportSummary summary = ImportDeclarationCsv(file, data->store(), keys);
    write(context.out, QStringLiteral("Registros añadidos: %1; actualizados: %2.\n")
                           .arg(summary.appended)
                           .arg(summary.updated)
                           .toUtf8());
}

void RunExportar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    expectPositional(parsed, 1, QStringLiteral("exportar necesita el nombre del fichero CSV."));
    const auto data = openData(context);
    QSaveFile file(parsed.positional.first());
    if (!file.open(QIODevice::WriteOnly)) {
        throw TarsellError(QStringLiteral("No se pudo crear el fichero %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    const int count = ExportDeclarationCsv(data->hacienda(), file);
    if (!file.commit()) {
        throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    }
    write(context.out, QStringLiteral("Registros exportados: %1.\n").arg(count).toUtf8());
}

void RunListar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {});
    expectPositional(parsed, 0, QStringLiteral("listar no admite argumentos."));
    const auto data = openData(context);
    DeclarationDataset& dataset = data->hacienda();

    QStringList line;
    for (const FieldDef& f : Fields()) {
        line << FieldName(f.id);
    }
    QByteArray output = (line.join(u'\t') + u'\n').toUtf8();
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        const DeclarationRecord& record = dataset.current();
        line.clear();
        for (const FieldDef& f : Fields()) {
            line << listedValue(record, f.id);
        }
        output += (line.join(u'\t') + u'\n').toUtf8();
        if (output.size() > (1 << 16)) {
            write(context.out, output);
            output.clear();
        }
    }
    write(context.out, output);
}

void RunModelo233(Context& context, const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("ejercicio"), QStringLiteral("fichero"),
                         QStringLiteral("codauto"), QStringLiteral("ccaa"), QStringLiteral("ffa")});
    expectPositional(parsed, 0, QStringLiteral("modelo233 solo admite opciones."));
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
    inputs.fileName =
        option("fichero")
            .value_or(QStringLiteral("TARSELL_") + inputs.yearText + QStringLiteral(".CSV"))
            .toUpper();
    inputs.authorisationCode = option("codauto").value_or(QString()).toUpper();
    if (const auto code = option("ccaa")) {
        for (const QString& item : CommunityItems()) {
            if (item.startsWith(*code) && code->size() == 2) {
                inputs.communityItem = item;
            }
        }
        if (inputs.communityItem.isEmpty()) {
            throw TarsellError(
                QStringLiteral("«%1» no es el código de una comunidad autónoma (de 01 a 18).")
                    .arg(*code));
        }
    }
    if (const auto date = option("ffa")) {
        inputs.authorisationEnd = QDate::fromString(*date, QStringLiteral("dd/MM/yyyy"));
        if (!inputs.authorisationEnd.isValid()) {
            throw TarsellError(
                QStringLiteral("«%1» no es una fecha válida para --ffa (dd/mm/aaaa).").arg(*date));
        }
    }

    const auto data = openData(context);
    PresentationFileWriter writer(data->hacienda(),
                                  QDir(context.appFolder).filePath(QStringLiteral("modelos")));
    const PresentationResult result = writer.write(inputs);
    write(context.out, QStringLiteral("Fichero %1 generado con %2 líneas.\n")
                           .arg(result.path)
                           .arg(result.lines)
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
        if (output.size() > (1 << 16)) {
            write(context.out, output);
            output.clear();
        }
    }
    write(context.out, output);
    context.exitStatus = result.errors() > 0 ? 1 : (result.warnings() > 0 ? 2 : 0);
}

}  // namespace tarsell::cli
