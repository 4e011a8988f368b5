// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/lazylibrary.h"

#include "core/error.h"

#include <dlfcn.h>
#include <QMutex>
#include <QMutexLocker>

namespace tarsell {

namespace {

// dlerror() is the thread's last message; loading under one lock keeps it ours.
QMutex& loadLock() {
    static QMutex lock;
    return lock;
}

}  // namespace

void* LazyLibrary::function(const char* name) {
    // The lock covers loading, lookup and both dlerror() readings, so two first calls cannot load
    // the library twice. Nothing here closes handle_, as the pointers handed out must stay usable.
    const QMutexLocker locker(&loadLock());
    // A failed load leaves handle_ null, so the next call tries again; after a success just the
    // lookup is repeated.
    if (handle_ == nullptr) {
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            throw TarsellError(
                QStringLiteral("No se puede cargar la biblioteca %1 (%2).")
                    .arg(QString::fromLatin1(soname_), QString::fromLocal8Bit(dlerror())));
        }
    }
    void* found = dlsym(handle_, name);
    if (found == nullptr) {
        throw TarsellError(QStringLiteral("La biblioteca %1 no tiene la función %2.")
                               .arg(QString::fromLatin1(soname_), QString::fromLatin1(name)));
    }
    return found;
}

}  // namespace tarsell
