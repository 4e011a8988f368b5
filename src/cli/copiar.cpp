// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli copiar: every record into another database, in one transaction there.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "register/storecopy.h"

namespace tarsell::cli {

// Copies the records of the database the context points to into the one named by --a, and reports
// how many were copied. Both stores stay open together while CopyDeclarations works. The source is
// opened first, so if that throws the destination is never opened.
void RunCopiar(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("copiar"), args);
    arguments.expectPositional(0, QStringLiteral("copiar solo admite opciones."));
    const QString to = arguments.required(QStringLiteral("--a"),
                                          QStringLiteral("copiar necesita el destino en --a."));
    const auto source = OpenStore(DataLocation(context));
    const auto target = OpenStore(StoreLocation::parse(to));
    const int copied =
        CopyDeclarations(*source, *target, arguments.flag(QStringLiteral("--forzar")));
    // The message shows the location the target store reports, not the text typed after --a.
    Write(context.out, QStringLiteral("Registros copiados a %1: %2.\n")
                           .arg(target->location())
                           .arg(copied)
                           .toUtf8());
}

}  // namespace tarsell::cli
