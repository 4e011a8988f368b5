// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"

#include <QDir>

namespace tarsell {

namespace {
// Keeps the one set of folders of the process in a function-local static, which SetFolders
// overwrites and Folders returns by reference, empty until the first SetFolders.
AppFolders& current() {
    static AppFolders folders;
    return folders;
}
}  // namespace

AppFolders AppFolders::forApplication(const QString& applicationFolder) {
    AppFolders folders;
    folders.application = QDir::fromNativeSeparators(applicationFolder);
    // The names below are appended directly, so the separator must be there first: "/opt/x" gives
    // "/opt/x/modelos/".
    if (!folders.application.endsWith(u'/')) {
        folders.application += u'/';
    }
    folders.models = folders.application + QStringLiteral("modelos/");
    folders.data = folders.application + QStringLiteral("db");
    folders.reports = folders.application + QStringLiteral("REPORT");
    folders.shipped = folders.application;
    return folders;
}

const AppFolders& Folders() {
    return current();
}

void SetFolders(const AppFolders& folders) {
    current() = folders;
}

}  // namespace tarsell
