// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commands.h"
#include "core/error.h"
#include "core/faultpoint.h"
#include "core/installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Goes through stdio with an explicit length, so it works before `out` is opened and needs no
// terminating null.
void writeError(const QString& message) {
    const QByteArray text = (QStringLiteral("tarsell-cli: ") + message + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// Qt's own notices ("QStandardPaths: XDG_RUNTIME_DIR not set...") are in English and about
// Qt, not about the user's work: the user sees only the tool's Spanish messages. Ours (they
// start with "tarsell") and a fatal error, after which Qt ends the run, still go out.
void keepOnlyOwnMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg && !message.startsWith(u"tarsell"))
        return;
    const QByteArray text = (message + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// PDF pages are drawn with Qt's painting, which needs a graphical application; the other
// orders start faster without one.
bool drawsPages(int argc, char* argv[]) {
    int order = 1;  // the order's word, after the folder and database options
    // Each option takes a value, so the scan moves by two: for `--bd x.db informe` it goes from 1
    // to 3 and stops at the order. An option without its value also ends the loop.
    while (order + 1 < argc &&
           (qstrcmp(argv[order], "--carpeta") == 0 || qstrcmp(argv[order], "--bd") == 0)) {
        order += 2;
    }
    if (order < argc && qstrcmp(argv[order], "informe") == 0) {
        return true;
    }
    // An export counts as PDF when an argument after `exportar` is `pdf` or ends in `.pdf`, in any
    // letter case. The flag stays set once raised, so a `.pdf` seen earlier does not count.
    bool exporting = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = QByteArray(argv[i]).toLower();
        exporting = exporting || arg == "exportar";
        if (exporting && (arg.endsWith(".pdf") || arg == "pdf")) {
            return true;
        }
    }
    return false;
}

// argc is taken by reference because Qt keeps that reference for the application's whole life; a
// copy local to this function would be gone after the return.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    if (!drawsPages(argc, argv)) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    // No window is shown: with no display, the offscreen platform draws the pages.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Has to happen before the QGuiApplication is built, since its constructor chooses the
        // platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return std::make_unique<QGuiApplication>(argc, argv);
}

void writeText(const QString& text, std::FILE* stream) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// --help, --version, "ayuda [ORDEN]" and "ORDEN --help": answered from the table of orders,
// before any folder or database is opened. Nothing when the words ask for something else.
std::optional<int> answerHelp(const QStringList& args) {
    const QString& first = args.first();
    if (first == u"--help" || first == u"-h") {
        writeText(tarsell::cli::Usage(), stdout);
        return 0;
    }
    if (first == u"--version") {
        writeText(tarsell::cli::VersionText(), stdout);
        return 0;
    }
    const tarsell::cli::OrderHelp* order = tarsell::cli::FindOrder(first);
    if (order != nullptr &&
        (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))) {
        writeText(tarsell::cli::OrderUsage(*order), stdout);
        return 0;
    }
    if (order != nullptr && order->name == u"ayuda") {
        if (args.size() == 1) {
            writeText(tarsell::cli::Usage(), stdout);
            return 0;
        }
        order = tarsell::cli::FindOrder(args.at(1));
        if (order == nullptr || args.size() > 2) {
            writeError(QStringLiteral("orden desconocida «%1».\n").arg(args.mid(1).join(u' ')) +
                       tarsell::cli::Usage());
            return 1;
        }
        writeText(tarsell::cli::OrderUsage(*order), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(keepOnlyOwnMessages);  // before Qt's start-up, which has notices too
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    // Qt took the user's locale for the C library too; the libraries that write files print
    // their numbers with it, so numbers stay in the C notation.
    std::setlocale(LC_NUMERIC, "C");
    // What the tool says is Spanish, amounts included, in whatever locale it is started.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
#ifdef TARSELL_FAULT_POINTS
    // Only the crash-test build of the tool listens to TARSELL_FAULT.
    tarsell::SetFaultHandler(tarsell::FaultHandlerFromEnvironment());
#endif
    QStringList args = QCoreApplication::arguments().mid(1);

    QString appFolder;
    if (!args.isEmpty() && args.first() == u"--carpeta") {
        if (args.size() < 2) {
            writeError(QStringLiteral("falta la carpeta después de --carpeta.\n") +
                       tarsell::cli::Usage());
            return 1;
        }
        appFolder = args.at(1);
        args = args.mid(2);
        // A mistyped folder must not become a new, empty installation.
        if (!QFileInfo(appFolder).isDir()) {
            writeError(QFileInfo::exists(appFolder)
                           ? QStringLiteral("«%1» no es una carpeta.")
                                 .arg(QDir::toNativeSeparators(appFolder))
                           : QStringLiteral("la carpeta «%1» no existe.")
                                 .arg(QDir::toNativeSeparators(appFolder)));
            return 1;
        }
    }
    QString database = qEnvironmentVariable("TARSELL_BD");
    if (!args.isEmpty() && args.first() == u"--bd") {
        if (args.size() < 2) {
            writeError(QStringLiteral("falta la base de datos después de --bd.\n") +
                       tarsell::cli::Usage());
            return 1;
        }
        database = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        writeText(tarsell::cli::Usage(), stderr);
        return 1;
    }
    if (const std::optional<int> status = answerHelp(args)) {
        return *status;
    }

    using Command = std::function<void(tarsell::cli::Context&, const QStringList&)>;
    const std::map<QString, Command> commands = {
        {QStringLiteral("nif"), tarsell::cli::RunNif},
        {QStringLiteral("importar"), tarsell::cli::RunImportar},
        {QStringLiteral("exportar"), tarsell::cli::RunExportar},
        {QStringLiteral("formatos"), tarsell::cli::RunFormatos},
        {QStringLiteral("listar"), tarsell::cli::RunListar},
        {QStringLiteral("modelo233"), tarsell::cli::RunModelo233},
        {QStringLiteral("copiar"), tarsell::cli::RunCopiar},
        {QStringLiteral("comprobar"), tarsell::cli::RunComprobar},
        {QStringLiteral("informe"), tarsell::cli::RunInforme},
    };
    const auto command = commands.find(args.first());
    if (command == commands.end()) {
        writeError(QStringLiteral("orden desconocida «%1».\n").arg(args.first()) +
                   tarsell::cli::Usage());
        return 1;
    }

    QFile out;
    QFile in;
    if (!out.open(stdout, QIODevice::WriteOnly) || !in.open(stdin, QIODevice::ReadOnly)) {
        writeError(QStringLiteral("no se pudieron abrir la entrada y la salida estándar."));
        return 1;
    }
    tarsell::cli::Context context{appFolder, database, out, in};
    try {
        if (context.appFolder.isEmpty()) {
            // Without --carpeta: the folder beside the program, or the user's own folder when the
            // program runs from an installation, as the application chooses.
            const tarsell::InstallLayout layout = tarsell::InstallLayout::forExecutable(
                QCoreApplication::applicationDirPath(), tarsell::UserAppDataFolder());
            tarsell::PrepareUserFolder(layout);
            context.appFolder = layout.applicationFolder;
        }
        command->second(context, args.mid(1));
        if (!out.flush()) {
            throw tarsell::TarsellError(
                QStringLiteral("no se pudo escribir la salida: %1").arg(out.errorString()));
        }
    } catch (const tarsell::TarsellError& error) {
        out.flush();
        writeError(error.message());
        return 1;
    } catch (const std::exception& error) {
        out.flush();
        writeError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    return context.exitStatus;
}
