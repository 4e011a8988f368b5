// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include "app/databasedialog.h"
#include "app/fileopener.h"
#include "app/instancechannel.h"
#include "app/mainwindow.h"
#include "app/pictureicon.h"
#include "app/splashwindow.h"
#include "core/error.h"
#include "register/datamodule.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"
#include "widgets/styles/stylerepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTranslator>
#include <clocale>
#include <thread>
#include <typeinfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace tarsell {

namespace {

const QString kTemporaryFolderError =
    QStringLiteral("Error creando directorio temporal de la aplicación");

// A message with the application's name as caption, no icon and an OK button.
void ShowMessage(const QString& text) {
    Messages::inform(text, QCoreApplication::applicationName(), MessageIcon::None);
}

// Expects forward slashes and removes a single one at the end, so that later joins with "/" don't
// double it. The root "/" is kept whole.
QString withoutTrailingSeparator(QString path) {
    if (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

// The name of an error's type, as the caption of the configurator's failure names it.
QString ErrorTypeName(const std::exception& error) {
    // Our own errors, including derived ones, get a fixed name; other types go by their run-time
    // name.
    if (dynamic_cast<const TarsellError*>(&error)) {
        return QStringLiteral("TarsellError");
    }
    const char* name = typeid(error).name();
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // The demangled text is allocated with malloc, so it is copied into a QString and released
    // with free. If demangling fails, the raw name is returned below.
    if (status == 0 && demangled) {
        const QString result = QString::fromLatin1(demangled);
        std::free(demangled);
        return result;
    }
#endif
    return QString::fromLatin1(name);
}

QString ErrorText(const std::exception& error) {
    // Our errors carry their text as a QString; what() of the others is bytes, read here in the
    // local 8-bit encoding.
    if (const auto* ours = dynamic_cast<const TarsellError*>(&error)) {
        return ours->message();
    }
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

QString PlatformName() {
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Windows && os.majorVersion() >= 6) {
        return kSessionOnlyPlatform;
    }
    if (!os.name().isEmpty()) {
        return os.name();
    }
    QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty()) {
        kernel[0] = kernel[0].toUpper();
    }
    return kernel;
}

// --- single instance -----------------------------------------------------------------------

#ifdef Q_OS_UNIX
SingleInstanceLock::SingleInstanceLock(const QString& folder)
    : filePath_(withoutTrailingSeparator(QDir::fromNativeSeparators(folder)) +
                QStringLiteral("/nidoraapp")) {}

SingleInstanceLock::~SingleInstanceLock() {
    // The file stays: removing it could let a copy starting now lock a file no longer named.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

SingleInstanceLock::Result SingleInstanceLock::acquire() {
    if (descriptor_ >= 0) {
        return Result::Acquired;
    }
    const QByteArray path = QFile::encodeName(filePath_);
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return Result::CannotCreate;
    }
    // Every open of the file is a lock of its own, also within one process.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        descriptor_ = descriptor;
        return Result::Acquired;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(descriptor);
    return held ? Result::AlreadyRunning : Result::CannotCreate;
}
#else
SingleInstanceLock::SingleInstanceLock(const QString& folder)
    : filePath_(withoutTrailingSeparator(QDir::fromNativeSeparators(folder)) +
                QStringLiteral("/nidoraapp")),
      lock_(filePath_) {}

SingleInstanceLock::~SingleInstanceLock() = default;

SingleInstanceLock::Result SingleInstanceLock::acquire() {
    if (lock_.isLocked() || lock_.tryLock(0)) {
        return Result::Acquired;
    }
    return lock_.error() == QLockFile::LockFailedError ? Result::AlreadyRunning
                                                       : Result::CannotCreate;
}
#endif

QString SingleInstanceFolder() {
#ifdef Q_OS_WIN
    // %TEMP% is already the user's own.
    return QDir::tempPath();
#else
    // The runtime folder belongs to the user's session; the temporary folder stands in when the
    // platform offers none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

bool CheckSingleInstance(SingleInstanceLock& lock, const QStringList& files) {
    switch (lock.acquire()) {
        case SingleInstanceLock::Result::Acquired:
            return true;
        case SingleInstanceLock::Result::AlreadyRunning: {
            // The running copy comes to the front and opens the files it is handed; otherwise
            // the message says why nothing else opens.
            const QString name = InstanceChannel::nameFor(lock.filePath());
            if (files.isEmpty()) {
                InstanceChannel::askToShow(name);
            } else if (InstanceChannel::askToOpen(name, files)) {
                return false;
            }
            ShowMessage(QStringLiteral("Nidora ya está ejecutándose"));
            return false;
        }
        case SingleInstanceLock::Result::CannotCreate:
            ShowMessage(QStringLiteral("Error creando variable de entorno"));
            return false;
    }
    return false;
}

// --- engine configurator -------------------------------------------------------------------

QString ConfiguratorLibraryPath(const QString& applicationFolder) {
    return withoutTrailingSeparator(QDir::fromNativeSeparators(applicationFolder)) +
           QStringLiteral("/wvista.dll");
}

// Does nothing when the library is absent. A library that cannot be loaded gives a message, but
// start-up goes on.
void RegisterEngineConfigurator(const QString& applicationFolder) {
    const QString path = ConfiguratorLibraryPath(applicationFolder);
    if (!QFileInfo::exists(path)) {
        return;
    }
    const QString nativePath = QDir::toNativeSeparators(path);
    QLibrary library(path);
    if (!library.load()) {
        ShowMessage(QStringLiteral("No se puede registrar %1").arg(nativePath));
        return;
    }
    // The library is loaded only to see whether it exports the registration entry point; the
    // registration itself runs in a separate process.
    if (library.resolve("DllRegisterServer")) {
        // Quoted, so a folder with blanks in its name registers too. The outcome is not ours
        // to judge: the configurator is created later and reports its own failure.
        RunHiddenAndWait(QStringLiteral("regsvr32"), QStringLiteral("/s \"%1\"").arg(nativePath));
    }
    // Reached only after a successful load, whether or not the entry point was found.
    library.unload();
}

// Returns false only when the program could not be started. True says nothing about its exit code,
// nor that it finished: a request to end the application also leaves the loop, and the QProcess
// destructor then kills a program still running.
bool RunHiddenAndWait(const QString& program, const QString& parameters) {
    QProcess process;
    process.setProgram(program);
#ifdef Q_OS_WIN
    // Passes the parameters on exactly as written, so the caller's quotes reach the program.
    // Elsewhere the string is split into separate arguments, with quoted parts kept together.
    process.setNativeArguments(parameters);
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        // The show state counts only with the flag set above; together they ask for a hidden
        // window.
        arguments->startupInfo->wShowWindow = SW_HIDE;
    });
#else
    process.setArguments(QProcess::splitCommand(parameters));
#endif
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        return false;
    }
    // The splash window stays responsive while the program runs.
    while (process.state() != QProcess::NotRunning && !ApplicationEndRequested()) {
        QCoreApplication::processEvents();
        // Waits at most 25 milliseconds at a time, so events are handled between waits without a
        // busy loop.
        process.waitForFinished(25);
    }
    return true;
}

// --- folders -------------------------------------------------------------------------------

QString UniversalName(const QString& path) {
    // Mapped drives exist only on Windows; every other path is already in universal form.
    return path;
}

// Makes the working folders under the user's data folder and records their paths. The application
// folder must already be set in the record, because the network folder is derived from it.
// Existing folders are reused, so it can run at every start.
void PrepareFolders(AppFolders& folders, const QString& appDataFolder) {
    const QString appData = withoutTrailingSeparator(QDir::fromNativeSeparators(appDataFolder));
    const QString temporary = appData + QStringLiteral("/tmp_nidora");
    const QString ini = temporary + QStringLiteral("/ini");
    const QString copia = ini + QStringLiteral("/copia");
    QDir dir;
    // A fresh account may not have its data folder yet on this platform.
    if (appData.isEmpty() || (!QFileInfo(appData).isDir() && !dir.mkpath(appData))) {
        throw TarsellError(kTemporaryFolderError);
    }
    // mkdir makes one level only, which is why the parent is ensured first.
    if (!QFileInfo(temporary).isDir() && !dir.mkdir(temporary)) {
        throw TarsellError(kTemporaryFolderError);
    }
    if (!QFileInfo(ini).isDir()) {
        if (!dir.mkdir(ini)) {
            throw TarsellError(kTemporaryFolderError);
        }
        if (!dir.mkdir(copia)) {
            // Without "copia" now, "ini" would keep it from ever being made.
            dir.rmdir(ini);
            throw TarsellError(kTemporaryFolderError);
        }
    }
    // The record is changed only once the folders exist, so a failure above leaves it as it was.
    folders.appData = appData;
    folders.temporary = temporary;
    folders.network = withoutTrailingSeparator(UniversalName(folders.application));
}

// Removes leftover lock files from the direct subfolders of the network folder and from the
// temporary folder, then the control file from the network folder itself. Lock files lying
// directly in the network folder are not touched. No failure here stops start-up.
void CleanLockFiles(const AppFolders& folders) {
    const auto removeAll = [](const QString& folder) {
        try {
            const QStringList names = ListFiles(folder + QStringLiteral("/*.lck"));
            for (const QString& name : names) {
                QFile::remove(folder + u'/' + name);  // a file in use stays
            }
        } catch (...) {
            // Lock files are only tidied; a folder that cannot be read keeps its own.
        }
    };
    const QString network = folders.network;
    if (!network.isEmpty()) {
        QStringList subfolders;
        try {
            // If the listing fails the list stays empty, and the cleaning goes on with the
            // temporary folder.
            subfolders = ListSubfolders(network + u'/');
        } catch (...) {
        }
        for (const QString& subfolder : subfolders) {
            removeAll(network + u'/' + subfolder);
        }
    }
    if (!folders.temporary.isEmpty()) {
        removeAll(folders.temporary);
    }
    if (!network.isEmpty()) {
        const QDir dir(network);
        const QStringList controls =
            dir.entryList({QStringLiteral("pdoxusrs.net")},
                          QDir::Files | QDir::Hidden | QDir::System);  // any letter case
        for (const QString& name : controls) {
            QFile::remove(dir.filePath(name));
        }
    }
}

bool ConfigureEngineDirectory(const AppFolders& folders, const EngineConfiguration& engine,
                              const EngineConfiguratorFactory& createConfigurator) {
    // The engine already points at the right folder, so no configurator is created and nothing is
    // written.
    if (engine.networkDirectory() == folders.network) {
        return true;
    }
    std::unique_ptr<EngineConfigurator> configurator;
    try {
        // A missing factory, a factory returning null and one that throws all end in the same
        // handler below, with one kind of message.
        if (createConfigurator) {
            configurator = createConfigurator();
        }
        if (!configurator) {
            throw TarsellError(
                QStringLiteral("No se puede crear el configurador del motor de base de datos"));
        }
    } catch (const std::exception& error) {
        Messages::show({ErrorText(error),
                        QStringLiteral("Error al crear objeto COM: ") + ErrorTypeName(error),
                        MessageIcon::Error, MessageButton::Ok});
        RequestApplicationEnd();
        return false;
    }
    // Zero means success; another value ends the application after a message.
    if (configurator->ConfigureEngine(folders.network, folders.temporary) != 0) {
        ShowMessage(QStringLiteral("Error al cconfigurar motor de base de datos"));
        RequestApplicationEnd();
        return false;
    }
    return true;
}

void InstallSpanishLanguage(QCoreApplication& application) {
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    // Set before the translation is looked for, so numbers and dates follow Spanish rules even
    // when no Qt translation is found.
    QLocale::setDefault(spanish);
    const QString name = QStringLiteral("qtbase_es");
    // The translator is a named child of the application, which makes a second call stop here
    // instead of installing it twice.
    if (application.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator->setObjectName(name);
        // The application becomes the owner before the unique_ptr lets go. If loading fails, the
        // unique_ptr deletes the translator instead.
        translator->setParent(&application);
        application.installTranslator(translator.release());
    }
}

std::unique_ptr<QMainWindow> CreateMainWindow() {
    // Its creation step runs the alias check, before the data module opens the table.
    return std::make_unique<MainWindow>([] { compruebaalias(); });
}

std::unique_ptr<QWidget> CreateStyleRepository() {
    return std::make_unique<StyleRepository>();
}

// --- the entry sequence --------------------------------------------------------------------

Startup::Startup(StartupSettings settings) : settings_(std::move(settings)) {}

Startup::~Startup() {
    destroyWindows();
    dataModule_.reset();
    if (engine_) {
        // Clears the global pointer while the configuration still exists; the member itself is
        // destroyed only after this body.
        SetEngine(nullptr);
    }
}

void Startup::destroyWindows() {
    // Windows bound to the data module go before it; no file opens in a window that goes.
    opener_.reset();
    splash_.reset();
    delete mainWindow_.data();
    styleRepository_.reset();
}

int Startup::run() {
    InstallSpanishLanguage(*QCoreApplication::instance());
    try {
        runSteps();
        return exitCode_;
    } catch (const std::exception& error) {
        // The splash window goes first, so that it does not stay beside the error message.
        splash_.reset();
        Messages::showError(ErrorText(error));
        RequestApplicationEnd();
        return 1;
    }
}

void Startup::runSteps() {
    // 1. The application's own folders: beside the executable, or the user's own folder when
    // the program runs from an installation.
    const QString executableFolder = settings_.applicationFolder.isEmpty()
                                         ? QCoreApplication::applicationDirPath()
                                         : settings_.applicationFolder;
    const QString appData =
        settings_.appDataFolder.isEmpty() ? UserAppDataFolder() : settings_.appDataFolder;
    const InstallLayout layout = InstallLayout::forExecutable(executableFolder, appData);
    folders_ = AppFolders::forApplication(layout.applicationFolder);
    folders_.shipped = layout.shippedFolder;
    SetFolders(folders_);

    // 2. One copy per machine.
    instance_ = std::make_unique<SingleInstanceLock>(
        settings_.lockFolder.isEmpty() ? SingleInstanceFolder() : settings_.lockFolder);
    if (!CheckSingleInstance(*instance_, settings_.files)) {
        exitCode_ = 1;
        return;
    }
    // A later start asks through this channel for the running window, and gives it its files;
    // they wait, like this copy's own, until start-up has finished.
    opener_ = std::make_unique<FileOpener>(
        settings_.fileActions.designReport ? settings_.fileActions : FileOpener::windowActions());
    opener_->open(settings_.files);
    channel_ = std::make_unique<InstanceChannel>(InstanceChannel::nameFor(instance_->filePath()));
    channel_->listen();
    QObject::connect(channel_.get(), &InstanceChannel::showRequested, channel_.get(), [this] {
        BringToFront(mainWindow_.data());
        // A dialog open in front of the window stays in front of it.
        BringToFront(QApplication::activeModalWidget());
    });
    QObject::connect(channel_.get(), &InstanceChannel::openRequested, opener_.get(),
                     &FileOpener::open);

    // 3. The splash window, painted at once.
    splash_ = std::make_unique<SplashWindow>();
    splash_->showPainted();

    // 4.-8. The engine and the folders.
    // The configurator is shipped with the program, never taken from a folder users write.
    RegisterEngineConfigurator(executableFolder);
    folders_.platformName =
        settings_.platformName.isEmpty() ? PlatformName() : settings_.platformName;
    PrepareUserFolder(layout);
    PrepareFolders(folders_, appData);
    SetFolders(folders_);
    // The engine's stale lock files are tidied on the side while the windows are made; the
    // table opens once they are gone.
    std::jthread lockFiles([folders = folders_] { CleanLockFiles(folders); });
    engine_ = std::make_unique<EngineConfiguration>(
        settings_.engineFile.isEmpty() ? EngineConfiguration::defaultFilePath(folders_.appData)
                                       : settings_.engineFile);
    engine_->load();
    SetEngine(engine_.get());
    EngineConfiguratorFactory configurator = settings_.configurator;
    if (!configurator) {
        configurator = [this] { return std::make_unique<LocalEngineConfigurator>(*engine_); };
    }
    ConfigureEngineDirectory(folders_, *engine_, configurator);

    // 9. The long-lived windows and the data module, then the event loop.
    QCoreApplication::setApplicationName(QStringLiteral("Tarsell"));
    if (settings_.beforeWindows) {
        settings_.beforeWindows();
    }
    mainWindow_ = CreateMainWindow().release();
    lockFiles.join();
    dataModule_ = std::make_unique<DataModule>(openDeclarationStore());
    styleRepository_ = CreateStyleRepository();
    splash_.reset();
    // Sized to the screen first, so it fills it also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        mainWindow_->setGeometry(screen->availableGeometry());
    }
    mainWindow_->showMaximized();
    opener_->start();
    if (settings_.runEventLoop) {
        exitCode_ = QApplication::exec();
        // An end asked for by a failure is not a clean run.
        if (exitCode_ == 0 && ApplicationEndRequested()) {
            exitCode_ = 1;
        }
        destroyWindows();
    }
}

std::unique_ptr<DeclarationStore> Startup::openDeclarationStore() {
    QString password;  // typed by the user, in memory only
    for (;;) {
        try {
            return OpenAliasStore(*engine_, kAliasName, password);
        } catch (const TarsellError& error) {
            const StoreLocation location =
                DatabaseDialog::aliasLocation(engine_->aliasParams(kAliasName));
            if (location.kind != StoreLocation::Kind::Postgres) {
                throw;
            }
            if (error.message().contains(u"contraseña")) {
                if (AskServerPassword(location.postgres, error.message(), password)) {
                    continue;
                }
                throw;
            }
            if (Messages::ask(error.message() +
                                  QStringLiteral("\n\n¿Abrir en su lugar el fichero local de esta "
                                                 "máquina?"),
                              QStringLiteral("Atención"))) {
                return OpenStore(StoreLocation::sqliteFolder(folders_.data));
            }
            throw;
        }
    }
}

// --- the application object ----------------------------------------------------------------

TarsellApplication::TarsellApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tarsell"));
    setStyle(new PictureIconStyle);  // the application owns its style
    // QApplication took the user's locale for the C library too; its numbers stay in the C
    // notation, so no library writes "1215,5" into a file. What the user sees comes from
    // QLocale, which this does not touch.
    std::setlocale(LC_NUMERIC, "C");
}

// Catches errors at the point where Qt delivers an event, since exceptions must not pass through
// Qt's event loop. The error is shown, the event counts as not handled, and the application goes
// on.
bool TarsellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Messages::showError(ErrorText(error));
    }
    return false;
}

}  // namespace tarsell
