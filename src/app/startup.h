// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/engineconfig.h"
#include "app/fileopener.h"
#include "core/appfolders.h"
#include "core/installlayout.h"  // UserAppDataFolder

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#ifndef Q_OS_UNIX
#include <QLockFile>
#endif

namespace tarsell {

class InstanceChannel;
class DataModule;
class DeclarationStore;
class SplashWindow;

// "Windows Vista" on every Windows of the NT family from version 6 on; elsewhere the system's
// own name (for example "Linux").
QString PlatformName();

// The single-instance marker "nidoraapp": a lock file in a folder shared by every copy of the
// program on the machine. A lock left behind by a process that no longer runs is taken over.
// On Unix the system holds the lock on the open file and lets it go with the process, as it
// does a named mutual-exclusion object: nothing to take over, nothing written or synced.
class SingleInstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, CannotCreate };

    explicit SingleInstanceLock(const QString& folder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Result acquire();
    QString filePath() const { return filePath_; }

private:
    QString filePath_;
#ifdef Q_OS_UNIX
    int descriptor_ = -1;
#else
    QLockFile lock_;
#endif
};

// Where the marker lives: a folder of the user's own (the session's run-time folder; %TEMP% on
// Windows), as a named object of Windows lives in the user's session. In the shared system
// temporary folder, a marker left by another user's copy that ended abruptly could not be
// taken over and would stop every other user of the machine.
QString SingleInstanceFolder();

// Takes the marker; when it cannot, shows "Nidora ya está ejecutándose" (after asking the
// running copy to bring its window to the front) or "Error creando variable de entorno" and
// answers false: this copy must end. Files given to this copy are handed to the running one,
// which opens them: then there is nothing to say.
bool CheckSingleInstance(SingleInstanceLock& lock, const QStringList& files = {});

// application folder + "wvista.dll", the engine configurator's library.
QString ConfiguratorLibraryPath(const QString& applicationFolder);

// Registers the engine configurator's library when it is present in the application folder
// and exports "DllRegisterServer". A missing library is normal and shows nothing; one that
// cannot be loaded shows "No se puede registrar <path>". Start-up goes on either way.
void RegisterEngineConfigurator(const QString& applicationFolder);

// Starts a program without a window and waits for it while the application keeps processing
// its events, until it ends or the application is asked to end. True when it started.
bool RunHiddenAndWait(const QString& program, const QString& parameters);

// A path in universal naming form: a mapped network drive's path becomes \\server\share\...
// on Windows; elsewhere (and for local folders) the path is unchanged.
QString UniversalName(const QString& path);

// Sets appData, temporary and network of the folders and creates the temporary folder
// "tmp_nidora" with "ini" and "ini/copia"; "ini/copia" only when "ini" was missing. Fails
// with the TarsellError "Error creando directorio temporal de la aplicación", leaving
// nothing half made.
void PrepareFolders(AppFolders& folders, const QString& appDataFolder);

// Deletes the engine's stale lock files: "*.lck" in every sub-folder of the network
// application folder without a dot in its name and in the temporary folder, and
// "pdoxusrs.net" in the network application folder. Never fails; files in use stay.
void CleanLockFiles(const AppFolders& folders);

// Points the engine's network-control directory at the network application folder through
// the configurator, unless it already is exactly that. Failures show their message, ask the
// application to end and answer false.
bool ConfigureEngineDirectory(const AppFolders& folders, const EngineConfiguration& engine,
                              const EngineConfiguratorFactory& createConfigurator);

// Spanish for Qt's own texts ("Sí", "No", ...) and Spanish number and date formats.
void InstallSpanishLanguage(QCoreApplication& application);

// The main window, created first; its creation runs the alias check.
std::unique_ptr<QMainWindow> CreateMainWindow();

// The hidden grid style repository "Testilo", created after the data module.
std::unique_ptr<QWidget> CreateStyleRepository();

// What start-up works with; empty values are taken from the machine.
struct StartupSettings {
    QString applicationFolder;               // the executable's folder (InstallLayout)
    QString appDataFolder;                   // UserAppDataFolder()
    QString lockFolder;                      // SingleInstanceFolder()
    QString engineFile;                      // EngineConfiguration::defaultFilePath(appData)
    QString platformName;                    // PlatformName()
    EngineConfiguratorFactory configurator;  // the local configurator over the engine file
    bool runEventLoop = true;                // false: stop once the windows exist (tests)
    QStringList files;  // to open once started, in order (absolute paths, ParseCommandLine)
    FileOpener::Actions fileActions;  // FileOpener::windowActions()
    // Run before the first window with text is made (the font configuration loading aside).
    std::function<void()> beforeWindows;
};

// The program's entry sequence: single instance, splash, engine configurator, folders, lock
// files, engine directory, main window, data module, style repository, the files it was
// given (in the event loop, once the window is shown), event loop. It owns
// the long-lived objects it creates; they are destroyed with it, windows first.
class Startup {
public:
    explicit Startup(StartupSettings settings = {});
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs the sequence and answers the process's exit code: 0 after a normal close, 1 when a
    // failure ended the run. An error escaping the sequence shows its text in a plain box and
    // asks the application to end.
    int run();

    const AppFolders& folders() const { return folders_; }
    EngineConfiguration& engine() { return *engine_; }
    QMainWindow* mainWindow() const { return mainWindow_.data(); }
    DataModule* dataModule() const { return dataModule_.get(); }
    QWidget* styleRepository() const { return styleRepository_.get(); }

private:
    void runSteps();
    // The alias's store; for a server, asks for a password it refuses and offers the local
    // file when it cannot be reached.
    std::unique_ptr<DeclarationStore> openDeclarationStore();
    void destroyWindows();

    StartupSettings settings_;
    AppFolders folders_;
    std::unique_ptr<SingleInstanceLock> instance_;
    std::unique_ptr<InstanceChannel> channel_;
    std::unique_ptr<FileOpener> opener_;
    std::unique_ptr<SplashWindow> splash_;
    std::unique_ptr<EngineConfiguration> engine_;
    std::unique_ptr<DataModule> dataModule_;
    std::unique_ptr<QWidget> styleRepository_;
    // Owned here; a window that deletes itself on close is simply gone when the run ends.
    QPointer<QMainWindow> mainWindow_;
    int exitCode_ = 0;
};

// The application object: an error escaping an event handler is shown in a plain box with its
// text, and the application goes on, as the general error display of the system does.
class TarsellApplication : public QApplication {
    Q_OBJECT

public:
    TarsellApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tarsell
