// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/ordersmodule.h"

#include "core/privatemodule.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace tarsell::cli {

namespace {

// Passes a whole run to a function in a module loaded on demand. The loader's answer has three
// cases: no path, a path without a function, or a function to call with the arguments unchanged.
// The first two end in a message on stderr and status 1.
const char* const kModuleName = "tarsell-cli-ordenes.so";

void writeError(const QString& message) {
    const QByteArray text = (QStringLiteral("tarsell-cli: ") + message + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

}  // namespace

int RunInOrdersModule(int argc, char* argv[]) {
    const PrivateModuleEntry entry = LoadPrivateModule(kModuleName, "tarsell_cli_run");
    if (entry.path.isEmpty()) {
        writeError(QStringLiteral("falta el módulo de órdenes %1 junto al programa. Vuelva a "
                                  "instalar Tarsell.")
                       .arg(QLatin1String(kModuleName)));
        return 1;
    }
    if (entry.function == nullptr) {
        writeError(QStringLiteral("el módulo de órdenes %1 no se puede cargar (%2). Vuelva a "
                                  "instalar Tarsell.")
                       .arg(entry.path, entry.error));
        return 1;
    }
    using Entry = int (*)(int, char**);
    // The compiler cannot check this cast: the module's tarsell_cli_run must keep exactly this
    // signature, or the call is undefined.
    return reinterpret_cast<Entry>(entry.function)(argc, argv);
}

}  // namespace tarsell::cli
