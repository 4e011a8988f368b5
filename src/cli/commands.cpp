// SPDX-License-Identifier: GPL-3.0-or-later
// The orders that need no table-file or report libraries: nif, listar, modelo233, copiar,
// comprobar.

#include "cli/commands.h"

#include "cli/commandargs.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "core/numeric.h"
#include "declaration/core/presentationfile.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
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
#include <optional>

namespace tarsell::cli {

namespace {

QString nifVerdict(const QString& normalised) {
    if (normalised.isEmpty()) {
        return QStringLiteral("vacío");
    }
    return IsValidTaxId(normalised) ? QStringLiteral("válido") : QStringLiteral("no válido");
}

QString integerText(double value) {
    // Only values within 64 bits convert; older data may hold anything, shown as it is.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        return QString::number(value, 'g', 17);
    }
    return QString::number(static_cast<qint64>(std::nearbyint(value)));
}

// An amount as listed; a stored value beyond what an amount holds is shown as it is, so that
// one bad record cannot stop the listing of the others.
QString amountText(double value) {
    return NumberProblem(FieldId::Mens, value).isEmpty() ? FormatAmount(value)
                                                         : QString::number(value, 'g', 17);
}

// One field of a record for `listar`.
QString listedValue(const DeclarationRecord& record, FieldId id) {
    if (const auto derived = DerivedNumber(record, id)) {
        return id == FieldId::edad ? QString::number(*derived) : amountText(*derived);
    }
    if (id == FieldId::Auto) {
        return QString::number(record.autoId);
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
            return f.money ? amountText(record.number(id)) : integerText(record.number(id));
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
    WriteOutput(context.out, output);
}

void RunListar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(args, {});
    ExpectPositional(parsed, 0, QStringLiteral("listar no admite argumentos."));
    const auto data = OpenData(context, SqlDeclarationStore::Access::ReadOnly);
    // The read lock is taken here: a locked table fails before the first line is printed.
    RecordWalk walk(data->store(), data->hacienda().today());

    QStringList line;
    for (const FieldDef& f : Fields()) {
        line << FieldName(f.id);
    }
    QByteArray output = (line.join(u'\t') + u'\n').toUtf8();
    while (const DeclarationRecord* next = walk.next()) {
        const DeclarationRecord& record = *next;
        line.clear();
        for (const FieldDef& f : Fields()) {
            line << listedValue(record, f.id);
        }
        output += (line.join(u'\t') + u'\n').toUtf8();
        if (output.size() > (1 << 16)) {
            WriteOutput(context.out, output);
            output.clear();
        }
    }
    WriteOutput(context.out, output);
}

void RunModelo233(Context& context, const QStringList& args) {
    const ParsedArgs parsed =
        ParseArgs(args, {QStringLiteral("ejercicio"), QStringLiteral("fichero"),
                         QStringLiteral("codauto"), QStringLiteral("ccaa"), QStringLiteral("ffa")});
    ExpectPositional(parsed, 0, QStringLiteral("modelo233 solo admite opciones."));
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
        option("fichero").value_or(DefaultPresentationFileName(inputs.yearText)).toUpper();
    if (const QString problem = PresentationFileNameProblem(inputs.fileName); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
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

    const auto data = OpenData(context, SqlDeclarationStore::Access::ReadOnly);
    PresentationFileWriter writer(data->hacienda(),
                                  AppFolders::forApplication(context.appFolder).models);
    const PresentationResult result = writer.write(inputs);
    WriteOutput(context.out, QStringLiteral("Fichero %1 generado con %2 líneas.\n")
                                 .arg(result.path)
                                 .arg(result.lines)
                                 .toUtf8());
}

void RunCopiar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(args, {QStringLiteral("a")}, {QStringLiteral("forzar")});
    ExpectPositional(parsed, 0, QStringLiteral("copiar solo admite opciones."));
    const auto found = parsed.options.find(QStringLiteral("a"));
    if (found == parsed.options.end()) {
        throw TarsellError(QStringLiteral("copiar necesita el destino en --a.\n") + Usage());
    }
    const auto source = OpenStore(DataLocation(context));
    const auto target = OpenStore(StoreLocation::parse(found->second));
    const int copied =
        CopyDeclarations(*source, *target, parsed.flags.contains(QStringLiteral("forzar")));
    WriteOutput(context.out, QStringLiteral("Registros copiados a %1: %2.\n")
                                 .arg(target->location())
                                 .arg(copied)
                                 .toUtf8());
}

void RunComprobar(Context& context, const QStringList& args) {
    const ParsedArgs parsed = ParseArgs(args, {QStringLiteral("ejercicio")});
    ExpectPositional(parsed, 0, QStringLiteral("comprobar solo admite --ejercicio."));
    const auto found = parsed.options.find(QStringLiteral("ejercicio"));
    if (found == parsed.options.end()) {
        throw TarsellError(QStringLiteral("comprobar necesita --ejercicio.\n") + Usage());
    }
    const int year = ParseFiscalYear(found->second);
    if (year == 0) {
        throw TarsellError(QStringLiteral("«%1» no es un ejercicio: escriba sus cuatro cifras.")
                               .arg(found->second));
    }
    const auto store = OpenReadOnlyStore(context);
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
            WriteOutput(context.out, output);
            output.clear();
        }
    }
    WriteOutput(context.out, output);
    context.exitStatus = result.errors() > 0 ? 1 : (result.warnings() > 0 ? 2 : 0);
}

}  // namespace tarsell::cli
