// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/faultpoint.h"

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <utility>

#ifdef Q_OS_WIN
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tarsell {

namespace {
// Holds one handler for the whole process, which FaultPoint asks at each named place.
// FaultHandlerFromEnvironment only builds a handler; it takes effect once passed to
// SetFaultHandler.
FaultHandler& handler() {
    static FaultHandler installed;
    return installed;
}
}  // namespace

void SetFaultHandler(FaultHandler replacement) {
    handler() = std::move(replacement);
}

bool FaultPoint(std::string_view point, std::int64_t count) {
    const FaultHandler& installed = handler();
    return installed ? installed(point, count) : false;
}

FaultHandler FaultHandlerFromEnvironment() {
    const QByteArray spec = qgetenv("TARSELL_FAULT");
    if (spec.isEmpty()) {
        return {};
    }
    const qsizetype colon = spec.indexOf(':');
    const std::string name = (colon < 0 ? spec : spec.left(colon)).toStdString();
    bool hasCount = colon >= 0;
    // toLongLong clears hasCount when no number follows the colon: "fila:3" acts on count 3 alone,
    // while "fila:x" acts like "fila", on every count.
    const std::int64_t wanted = hasCount ? spec.mid(colon + 1).toLongLong(&hasCount) : 0;
    // Captured by value, since the handler outlives this call.
    return [name, wanted, hasCount](std::string_view point, std::int64_t count) {
        if (point != name || (hasCount && count != wanted)) {
            return false;
        }
        if (name.ends_with("-error")) {
            return true;
        }
        _exit(kFaultExitCode);
    };
}

}  // namespace tarsell
