// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli nif: each identifier, its normalised form and whether it is valid.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "register/taxid.h"

namespace tarsell::cli {

namespace {

QString nifVerdict(const QString& normalised) {
    if (normalised.isEmpty()) {
        return QStringLiteral("vacío");
    }
    return IsValidTaxId(normalised) ? QStringLiteral("válido") : QStringLiteral("no válido");
}

// One identifier a line of the input, when none is given on the command line.
QStringList readIdentifiers(QFile& in) {
    QStringList ids = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!ids.isEmpty() && ids.last().isEmpty()) {
        ids.removeLast();
    }
    for (QString& id : ids) {
        if (id.endsWith(u'\r')) {
            id.chop(1);
        }
    }
    return ids;
}

}  // namespace

void RunNif(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("nif"), args);
    const QStringList ids =
        arguments.positional().isEmpty() ? readIdentifiers(context.in) : arguments.positional();
    QByteArray output;
    for (const QString& id : ids) {
        const QString normalised = NormalizeTaxId(id);
        output += (id + u'\t' + normalised + u'\t' + nifVerdict(normalised) + u'\n').toUtf8();
    }
    Write(context.out, output);
}

}  // namespace tarsell::cli
