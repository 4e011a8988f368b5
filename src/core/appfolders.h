// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tarsell {

// The folders every part of the application builds its paths from, set once at start-up.
// Paths use "/" inside the program; QDir::toNativeSeparators gives the user's form.
struct AppFolders {
    QString application;   // the executable's folder, ending with a separator
    QString models;        // application + "modelos/"
    QString data;          // application + "db"
    QString reports;       // application + "REPORT"
    QString shipped;       // the shipped help and pictures: application, or the installation's
                           // share folder, never written
    QString appData;       // the user's application-data folder, no trailing separator
    QString temporary;     // appData + "/tmp_nidora", no trailing separator
    QString network;       // the application folder in universal form, no trailing separator
    QString platformName;  // "Windows Vista" on every NT 6+ Windows; something else elsewhere

    // The folders of an application folder; appData, temporary, network and platformName stay
    // empty until start-up prepares them.
    static AppFolders forApplication(const QString& applicationFolder);
};

// The folders of this run.
const AppFolders& Folders();
void SetFolders(const AppFolders& folders);

}  // namespace tarsell
