// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli listar: the declaration table, one record a line, separated by tabs.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/numeric.h"
#include "register/datamodule.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"

#include <cmath>

namespace tarsell::cli {

namespace {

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

// One field as listed: the field's one typed value in the listing's own notation, which does
// not depend on the locale (amounts with a decimal point, dates as dd/mm/yyyy).
QString listedText(const QVariant& value, FieldId id) {
    switch (value.typeId()) {
        case QMetaType::Double:
            return Field(id).money ? amountText(value.toDouble()) : integerText(value.toDouble());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QString:
            return OneLineCell(value.toString());
        default:
            return {};
    }
}

}  // namespace

void RunListar(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("listar"), args);
    arguments.expectPositional(0, QStringLiteral("listar no admite argumentos."));
    const auto data = OpenData(context, SqlDeclarationStore::Access::ReadOnly);
    // The read lock is taken here: a locked table fails before the first line is printed.
    RecordWalk walk(data->store(), data->hacienda().today());

    QString line;
    for (const FieldDef& f : Fields()) {
        line += FieldName(f.id) + u'\t';
    }
    line.back() = u'\n';
    QByteArray output = line.toUtf8();
    while (const DeclarationRecord* record = walk.next()) {
        line.clear();
        for (const FieldDef& f : Fields()) {
            line += listedText(FieldValue(*record, f.id), f.id);
            line += u'\t';
        }
        line.back() = u'\n';
        output += line.toUtf8();
        if (output.size() > (1 << 16)) {
            Write(context.out, output);
            output.clear();
        }
    }
    Write(context.out, output);
}

}  // namespace tarsell::cli
