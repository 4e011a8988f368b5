// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace tarsell {

// What the program was asked for on its command line: the files a desktop's "Abrir con" gives
// it (or a person in a terminal), or its help or version.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // Absolute paths, in the order given; "file:" addresses become their local paths.
    QStringList files;
    // For Error: what was wrong, in Spanish, with the argument named.
    QString error;
};

// Reads the arguments (the first one is the program) against the folder relative names are
// taken from. "--help" or "--version" anywhere before a "--" wins over everything else, so
// they can be answered before the window system is reached; any other argument beginning
// with "-" before "--" is an error; everything else is a file.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder);

// The text of "tarsell --help" and of "tarsell --version".
QString CommandLineHelp();
QString CommandLineVersion();

}  // namespace tarsell
