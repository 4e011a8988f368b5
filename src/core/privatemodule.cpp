// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/privatemodule.h"

#include <dlfcn.h>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace tarsell {

namespace {

// No application object may exist yet: the program's folder comes from the system.
QString programFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// dlerror() is the thread's last message; loading under one lock keeps it ours.
QMutex& loadLock() {
    static QMutex lock;
    return lock;
}

}  // namespace

PrivateModuleEntry LoadPrivateModule(const char* fileName, const char* name) {
    PrivateModuleEntry entry;
    const QString folder = programFolder();
    const QString candidates[] = {
        folder + u'/' + QLatin1String(fileName),
        folder + QStringLiteral("/" TARSELL_LIBEXEC_FROM_BIN "/") + QLatin1String(fileName),
    };
    for (const QString& candidate : candidates) {
        if (entry.path.isEmpty() && QFileInfo(candidate).isFile()) {
            entry.path = QFileInfo(candidate).canonicalFilePath();
        }
    }
    if (entry.path.isEmpty()) {
        return entry;
    }
    const QMutexLocker locker(&loadLock());
    void* module = dlopen(QFile::encodeName(entry.path).constData(), RTLD_NOW | RTLD_LOCAL);
    entry.function = module ? dlsym(module, name) : nullptr;
    if (entry.function == nullptr) {
        entry.error = QString::fromLocal8Bit(dlerror());
    }
    return entry;
}

}  // namespace tarsell
