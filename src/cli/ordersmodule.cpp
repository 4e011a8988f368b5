// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/ordersmodule.h"

#include <dlfcn.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>

namespace tarsell::cli {

namespace {

const char* const kModuleName = "tarsell-cli-ordenes.so";

void writeError(const QString& message) {
    const QByteArray text = (QStringLiteral("tarsell-cli: ") + message + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// No application object exists yet: the tool's folder comes from the system.
QString toolFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

}  // namespace

int RunInOrdersModule(int argc, char* argv[]) {
    const QString folder = toolFolder();
    const QString candidates[] = {
        folder + u'/' + QLatin1String(kModuleName),
        folder + QStringLiteral("/" TARSELL_LIBEXEC_FROM_BIN "/") + QLatin1String(kModuleName),
    };
    QString found;
    for (const QString& candidate : candidates) {
        if (found.isEmpty() && QFileInfo(candidate).isFile()) {
            found = QFileInfo(candidate).canonicalFilePath();
        }
    }
    if (found.isEmpty()) {
        writeError(QStringLiteral("falta el módulo de órdenes %1 junto al programa. Vuelva a "
                                  "instalar Tarsell.")
                       .arg(QLatin1String(kModuleName)));
        return 1;
    }
    void* module = dlopen(QFile::encodeName(found).constData(), RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char**);
    const auto run =
        module ? reinterpret_cast<Entry>(dlsym(module, "tarsell_cli_run")) : Entry(nullptr);
    if (run == nullptr) {
        writeError(QStringLiteral("el módulo de órdenes %1 no se puede cargar (%2). Vuelva a "
                                  "instalar Tarsell.")
                       .arg(found, QString::fromLocal8Bit(dlerror())));
        return 1;
    }
    // The module is left loaded: what it made lives until the process ends.
    return run(argc, argv);
}

}  // namespace tarsell::cli
