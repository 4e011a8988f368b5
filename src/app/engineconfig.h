// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/appfolders.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarsell {

class DeclarationStore;

// The database alias the declaration table is reached through.
inline const QString kAliasName = QStringLiteral("tarsell");
// Drivers an alias may name: an SQLite file in a folder, or a PostgreSQL server.
inline const QString kDriverSqlite = QStringLiteral("SQLITE");
inline const QString kDriverPostgres = QStringLiteral("POSTGRESQL");
// The platform name whose alias changes live only in the running session.
inline const QString kSessionOnlyPlatform = QStringLiteral("Windows Vista");

// The parameters of one alias, in the order they were written ("PATH", "DRIVER", ...).
// Keys are matched without regard to letter case and kept in upper case.
class AliasParams {
public:
    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    // Replaces the value in place, or adds the key at the end.
    void setValue(const QString& key, const QString& value);
    void remove(const QString& key);
    const QList<std::pair<QString, QString>>& entries() const { return entries_; }
    bool operator==(const AliasParams&) const = default;

private:
    QList<std::pair<QString, QString>> entries_;
};

// Where a change of the engine configuration goes: the configuration file (persistent), only
// this run (session), or, for reading, the session's values over the file's.
enum class ConfigScope { All, Persistent, Session };

// The database engine's configuration: the aliases and the network-control directory, kept
// in an INI file of its own. The file is the persistent layer; the session layer lives in
// memory for this run and is never saved. Passwords are never kept: PostgreSQL takes them
// from the user's password file or environment.
class EngineConfiguration {
public:
    // An empty file path gives a configuration that lives in memory only.
    explicit EngineConfiguration(QString filePath = {});

    // appData + "/tarsell/motor.ini".
    static QString defaultFilePath(const QString& appDataFolder);

    enum class LoadResult { Loaded, Missing, Rebuilt };
    // Reads the file into the persistent layer and clears the session layer. A damaged or
    // unreadable file never stops the caller: it is replaced by an empty configuration,
    // written back at once when that is possible.
    LoadResult load();
    // Writes the persistent layer atomically; fails with a TarsellError.
    void save() const;
    const QString& filePath() const { return filePath_; }

    ConfigScope scope() const { return scope_; }
    void setScope(ConfigScope scope) { scope_ = scope; }

    // Reading in the scope All sees the session's alias when there is one, else the file's.
    bool aliasExists(const QString& name) const;
    // Fails with a TarsellError when the alias does not exist in the scope.
    AliasParams aliasParams(const QString& name) const;
    // Writing in the scope All or Session changes the session only; in Persistent the file's
    // layer (saved by save()).
    void addStandardAlias(const QString& name, const QString& path, const QString& driver);
    // Fails with a TarsellError when the alias does not exist in the scope.
    void modifyAlias(const QString& name, const AliasParams& params);

    // The network-control directory: the session's when set, else the file's.
    QString networkDirectory() const;
    void setNetworkDirectory(const QString& folder);

private:
    struct Layer {
        std::optional<QString> networkDirectory;
        QList<std::pair<QString, AliasParams>> aliases;  // in the order added
        const AliasParams* find(const QString& name) const;
        AliasParams* find(const QString& name);
    };
    Layer& writeLayer();
    const AliasParams* findInScope(const QString& name) const;
    static std::optional<Layer> parse(const QByteArray& bytes);
    static QByteArray format(const Layer& layer);

    QString filePath_;
    ConfigScope scope_ = ConfigScope::All;
    Layer persistent_;
    Layer session_;
};

// The engine configuration of this run: the one start-up installed, or else one over
// defaultFilePath(Folders().appData) (in memory only while that folder is unknown).
EngineConfiguration& Engine();
// Installs the configuration Engine() answers; nullptr goes back to the default one. The
// caller keeps it alive while installed.
void SetEngine(EngineConfiguration* configuration);

// The engine configurator: makes the engine use a folder as its network-control directory for
// this and later runs. Answers 0 on success, anything else on failure.
class EngineConfigurator {
public:
    virtual ~EngineConfigurator() = default;
    virtual std::int32_t ConfigureEngine(const QString& networkFolder,
                                         const QString& temporaryFolder) = 0;
};

// Records the network-control directory in the engine configuration's file.
class LocalEngineConfigurator : public EngineConfigurator {
public:
    explicit LocalEngineConfigurator(EngineConfiguration& configuration);
    std::int32_t ConfigureEngine(const QString& networkFolder,
                                 const QString& temporaryFolder) override;

private:
    EngineConfiguration& configuration_;
};

// Creates the configurator; may fail by throwing or by answering nullptr.
using EngineConfiguratorFactory = std::function<std::unique_ptr<EngineConfigurator>()>;

// Creates the alias "tarsell" pointing at the data folder, or corrects its path. Unless the
// platform name is "Windows Vista" the change goes to the configuration file and is saved;
// there it lives in the session only. A failure shows "Error en comprobación de Alias", asks
// the application to end and answers false; nothing is thrown for it.
bool compruebaalias(EngineConfiguration& configuration, const AppFolders& folders);
// The same over Engine() and Folders(); the main window's creation runs it.
bool compruebaalias();

// Opens the declaration table's store named by the alias: an SQLite file in PATH, or a
// PostgreSQL database (HOST, PORT, DATABASE, USER, SSLMODE) with `password` when the user typed
// one (it is never written to the configuration). Fails with a TarsellError.
std::unique_ptr<DeclarationStore> OpenAliasStore(const EngineConfiguration& configuration,
                                                 const QString& alias = kAliasName,
                                                 const QString& password = {});

}  // namespace tarsell
