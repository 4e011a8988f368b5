// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include "app/fileopener.h"

#include <QDir>
#include <QUrl>

namespace tarsell {

namespace {

const QString kEndOfOptions = QStringLiteral("--");

bool isOption(const QString& argument) {
    // A lone "-" is not an option and so counts as a file name.
    return argument.size() > 1 && argument.startsWith(u'-');
}

// The file an argument names: a "file:" address (as some desktops give them) is a local path.
QString fileOf(const QString& argument, const QString& currentFolder) {
    QString path = argument;
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        // An address that does not parse as a local file keeps its text and is treated as an
        // ordinary path below.
        if (url.isLocalFile()) {
            path = url.toLocalFile();
        }
    }
    // An absolute path ignores the folder; a relative one is joined to it and tidied, so
    // "../b.csv" from "/home/u/docs" gives "/home/u/b.csv".
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

}  // namespace

// Goes through the arguments twice. The first pass looks just for help and version, so "tarsell
// --x --help" shows the help even though "--x" would be an error in the second pass.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    CommandLine result;
    // Skips the program's name; with an empty list this is empty too and the result is a plain
    // Run.
    const QStringList given = arguments.mid(1);
    for (const QString& argument : given) {
        if (argument == kEndOfOptions) {
            break;
        }
        if (argument == u"--help" || argument == u"-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == u"--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
    }
    bool options = true;
    for (const QString& argument : given) {
        if (options && argument == kEndOfOptions) {
            // Just the first "--" is a marker; a second one is taken as a file name.
            options = false;
        } else if (options && isOption(argument)) {
            result.action = CommandLine::Action::Error;
            result.error = QStringLiteral(
                               "tarsell: la opción «%1» no existe; «tarsell --help» "
                               "dice cuáles hay.\n")
                               .arg(argument);
            // Files gathered before the bad option are dropped, so an Error result carries none.
            result.files.clear();
            return result;
        } else if (!argument.isEmpty()) {
            // Empty arguments are skipped because they would resolve to the current folder itself.
            result.files << fileOf(argument, currentFolder);
        }
    }
    return result;
}

QString CommandLineHelp() {
    // The list of extensions, broken into lines that fit a terminal.
    QString tables;
    QString line = QStringLiteral("   ");
    for (const QString& extension : ImportableExtensions().split(QStringLiteral(", "))) {
        // The 2 counts the space and the comma added around each extension, so a line ends at 78
        // characters at most, unless a single extension is too long by itself.
        if (line.size() + extension.size() + 2 > 78) {
            tables += line + u'\n';
            line = QStringLiteral("   ");
        }
        line += u' ' + extension + u',';
    }
    // Removes the comma after the last extension.
    line.chop(1);
    tables += line + u'\n';
    return QStringLiteral(
               "Uso: tarsell [OPCIÓN] [--] [FICHERO...]\n"
               "Declaraciones del Modelo 233 de las escuelas infantiles.\n"
               "\n"
               "Una vez abierto el programa, abre cada FICHERO por orden: un informe (.QR2)\n"
               "en el diseñador de informes, una tabla en el asistente de importación de la\n"
               "tabla de declaraciones. Las tablas que importa:\n"
               "%1"
               "Si el programa ya está abierto, le pasa los ficheros a esa copia y la trae\n"
               "al frente.\n"
               "\n"
               "  -h, --help  muestra esta ayuda y termina\n"
               "  --version   muestra la versión y termina\n"
               "  --          lo que sigue son ficheros, aunque empiecen por «-»\n")
        .arg(tables);
}

QString CommandLineVersion() {
    // Unlike AboutForm::GetVersionText, this has no fallback: TARSELL_VERSION must be defined as a
    // string literal for the file to compile.
    return QStringLiteral("tarsell %1\n").arg(QStringLiteral(TARSELL_VERSION));
}

}  // namespace tarsell
