// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/engineconfig.h"

#include "core/error.h"
#include "register/sqlstore.h"
#include "register/storelocation.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarsell {

namespace {

// Keeps the database aliases and the network directory in two layers, one read from and saved to
// an INI file and one held in memory for the run, and opens the store an alias names. The current
// scope decides which layer a read or a write reaches, so code that changes it must set it back
// for later callers. load() fills the file's layer through parse(), and save() writes it back
// through format(). At start-up compruebaalias() makes the alias point at the data folder, after
// which OpenAliasStore() turns its parameters into a location to open.
const QString kEngineSection = QStringLiteral("MOTOR");
const QString kAliasSectionPrefix = QStringLiteral("ALIAS ");
const QString kNetDirKey = QStringLiteral("NET DIR");
const QString kPathKey = QStringLiteral("PATH");
const QString kDriverKey = QStringLiteral("DRIVER");
const QString kPasswordKey = QStringLiteral("PASSWORD");

// Not owned: Engine() hands out this object while it is set, so whoever installed it must call
// SetEngine(nullptr) before destroying it.
EngineConfiguration* g_installed = nullptr;

}  // namespace

// --- AliasParams ---------------------------------------------------------------------------

QString AliasParams::value(const QString& key) const {
    // An absent key and a key with an empty value both give an empty string; contains() tells them
    // apart.
    for (const auto& [name, value] : entries_) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool AliasParams::contains(const QString& key) const {
    for (const auto& entry : entries_) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Looks for the key first, so a key is held once and keeps its place in the file. With PATH and
// DRIVER stored, setting "path" changes the first entry, while setting "host" appends HOST.
void AliasParams::setValue(const QString& key, const QString& value) {
    for (auto& entry : entries_) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    entries_.append({key.toUpper(), value});
}

void AliasParams::remove(const QString& key) {
    entries_.removeIf([&key](const std::pair<QString, QString>& entry) {
        return entry.first.compare(key, Qt::CaseInsensitive) == 0;
    });
}

// --- EngineConfiguration -------------------------------------------------------------------

const AliasParams* EngineConfiguration::Layer::find(const QString& name) const {
    // The pointer returned leads into the list of aliases, so it must not be used after an alias
    // has been appended.
    for (const auto& [alias, params] : aliases) {
        if (alias.compare(name, Qt::CaseInsensitive) == 0) {
            return &params;
        }
    }
    return nullptr;
}

AliasParams* EngineConfiguration::Layer::find(const QString& name) {
    // Reuses the const search. Casting the const away is allowed because this overload runs on a
    // non-const object.
    return const_cast<AliasParams*>(std::as_const(*this).find(name));
}

EngineConfiguration::EngineConfiguration(QString filePath) : filePath_(std::move(filePath)) {}

QString EngineConfiguration::defaultFilePath(const QString& appDataFolder) {
    return QDir::fromNativeSeparators(appDataFolder) + QStringLiteral("/tarsell/motor.ini");
}

EngineConfiguration::LoadResult EngineConfiguration::load() {
    // Everything is reset before the file is looked at, so a reload keeps no session alias, no
    // earlier scope and nothing from a previous file.
    persistent_ = {};
    session_ = {};
    scope_ = ConfigScope::All;
    // A missing file is a normal first run: nothing is written here, and compruebaalias() creates
    // the file when it saves.
    if (filePath_.isEmpty() || !QFileInfo::exists(filePath_)) {
        return LoadResult::Missing;
    }
    QFile file(filePath_);
    if (file.open(QIODevice::ReadOnly)) {
        // parse() gives a whole layer or nothing, so a file that is damaged halfway leaves no
        // partial aliases in persistent_.
        if (std::optional<Layer> layer = parse(file.readAll())) {
            persistent_ = std::move(*layer);
            return LoadResult::Loaded;
        }
        file.close();
        // Keep what was there for whoever wants to see what went wrong with it.
        const QString damagedCopy = filePath_ + QStringLiteral(".bak");
        // QFile::copy() refuses to overwrite, so the backup of an earlier failure has to go first;
        // one damaged copy is kept at most.
        QFile::remove(damagedCopy);
        QFile::copy(filePath_, damagedCopy);
    }
    try {
        // persistent_ is still empty at this point, so this replaces the damaged content with a
        // file that holds just the heading comments.
        save();
    } catch (const TarsellError&) {
        // Rebuilding is a courtesy: the alias check saves again and reports a real failure.
    }
    return LoadResult::Rebuilt;
}

void EngineConfiguration::save() const {
    // A configuration that lives in memory has nowhere to write, and saving it counts as a
    // success.
    if (filePath_.isEmpty()) {
        return;
    }
    const QString folder = QFileInfo(filePath_).absolutePath();
    // mkpath() also succeeds when the folder already exists, so this fails just when the folder
    // cannot be made.
    if (!QDir().mkpath(folder)) {
        throw TarsellError(QStringLiteral("No se puede crear la carpeta %1")
                               .arg(QDir::toNativeSeparators(folder)));
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(). If opening, writing
    // or committing fails, the previous configuration file stays as it was.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(format(persistent_)) < 0 || !file.commit()) {
        throw TarsellError(
            QStringLiteral("No se puede guardar la configuración del motor de base de datos "
                           "en %1: %2")
                .arg(QDir::toNativeSeparators(filePath_), file.errorString()));
    }
}

// Reads the INI text strictly: a line that is neither blank, comment, section nor key=value
// rejects the whole file with nullopt, which load() treats as damage. Sections with other names
// are skipped, but their lines must still have the key=value form.
std::optional<EngineConfiguration::Layer> EngineConfiguration::parse(const QByteArray& bytes) {
    // A zero byte is valid UTF-8, so the decoder would let it through; it is refused here as a
    // sign that this is not a text file.
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens while the QString is being built, so hasError() has an answer only
    // after this line.
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    enum class Section { None, Engine, Alias, Other };
    Section section = Section::None;
    QString currentAlias;
    Layer layer;
    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        // Trimming also removes the carriage return that splitting on line feeds leaves at the end
        // of Windows lines.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                return std::nullopt;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.compare(kEngineSection, Qt::CaseInsensitive) == 0) {
                section = Section::Engine;
            } else if (name.startsWith(kAliasSectionPrefix, Qt::CaseInsensitive)) {
                // For "[ALIAS tarsell]" the name is "ALIAS tarsell"; dropping the six characters
                // of the prefix leaves "tarsell".
                currentAlias = name.mid(kAliasSectionPrefix.size()).trimmed();
                if (currentAlias.isEmpty()) {
                    return std::nullopt;
                }
                // A second section for the same alias, in whatever letter case, adds to the first
                // one, and its values replace earlier ones with the same key.
                if (!layer.find(currentAlias)) {
                    layer.aliases.append({currentAlias, AliasParams()});
                }
                section = Section::Alias;
            } else {
                section = Section::Other;  // someone else's section: not ours to read
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Position 0 means an empty key and -1 no equals sign at all. Both reject the file, as
        // does a value that comes before the first section.
        if (equals <= 0 || section == Section::None) {
            return std::nullopt;
        }
        // Splits at the first equals sign, so "path = C:/a=b" gives the key PATH and the value
        // "C:/a=b".
        const QString key = line.left(equals).trimmed().toUpper();
        const QString value = line.mid(equals + 1).trimmed();
        // Unknown keys of the engine section are ignored, while an alias keeps every key except
        // PASSWORD, so a password written into the file by hand does not reach memory and is gone
        // at the next save.
        if (section == Section::Engine && key == kNetDirKey) {
            layer.networkDirectory = value;
        } else if (section == Section::Alias && key != kPasswordKey) {
            // find() cannot answer null here: the section header has already added the alias, and
            // nothing removes it during parsing.
            layer.find(currentAlias)->setValue(key, value);
        }
    }
    return layer;
}

// Writes what parse() reads back: heading comments, the engine section if a directory was set, and
// the aliases in the order of the list.
QByteArray EngineConfiguration::format(const Layer& layer) {
    QString text = QStringLiteral(
        "; Configuración del motor de base de datos de Tarsell.\n"
        "; Un alias por sección [ALIAS nombre]: DRIVER=SQLITE con PATH (carpeta de datos), o\n"
        "; DRIVER=POSTGRESQL con HOST, PORT, DATABASE y USER. Las contraseñas no se guardan\n"
        "; aquí: PostgreSQL las toma del fichero de contraseñas o del entorno del usuario.\n");
    if (layer.networkDirectory) {
        // The three values go in with a single arg() call, so a "%1" or "%2" inside a folder name
        // is not taken for a placeholder.
        text += QStringLiteral("\n[%1]\n%2=%3\n")
                    .arg(kEngineSection, kNetDirKey, *layer.networkDirectory);
    }
    for (const auto& [alias, params] : layer.aliases) {
        text += QStringLiteral("\n[%1%2]\n").arg(kAliasSectionPrefix, alias);
        for (const auto& [key, value] : params.entries()) {
            text += key + u'=' + value + u'\n';
        }
    }
    return text.toUtf8();
}

// Scope All writes to the session like Session does, so the file's layer changes only when the
// caller has asked for Persistent.
EngineConfiguration::Layer& EngineConfiguration::writeLayer() {
    return scope_ == ConfigScope::Persistent ? persistent_ : session_;
}

const AliasParams* EngineConfiguration::findInScope(const QString& name) const {
    switch (scope_) {
        case ConfigScope::Persistent:
            return persistent_.find(name);
        case ConfigScope::Session:
            return session_.find(name);
        case ConfigScope::All:
            break;
    }
    // In scope All a session alias hides the file's alias of the same name completely; the
    // parameters of the two are not merged.
    const AliasParams* params = session_.find(name);
    return params ? params : persistent_.find(name);
}

bool EngineConfiguration::aliasExists(const QString& name) const {
    return findInScope(name) != nullptr;
}

AliasParams EngineConfiguration::aliasParams(const QString& name) const {
    const AliasParams* params = findInScope(name);
    if (!params) {
        throw TarsellError(QStringLiteral("No existe el alias de base de datos \"%1\"").arg(name));
    }
    return *params;
}

void EngineConfiguration::addStandardAlias(const QString& name, const QString& path,
                                           const QString& driver) {
    // The duplicate check looks at the layer being written, not at the visible scope. In scope
    // All, an alias that exists just in the file therefore does not stop a session alias of the
    // same name.
    Layer& layer = writeLayer();
    if (layer.find(name)) {
        throw TarsellError(QStringLiteral("El alias de base de datos \"%1\" ya existe").arg(name));
    }
    AliasParams params;
    params.setValue(kPathKey, path);
    params.setValue(kDriverKey, driver);
    layer.aliases.append({name, params});
}

void EngineConfiguration::modifyAlias(const QString& name, const AliasParams& params) {
    // Existence is tested in the scope used for reading, whereas the change goes to the layer used
    // for writing. In scope All the two can differ: an alias found in the file is changed through
    // a session copy, and the file's layer stays untouched.
    if (!findInScope(name)) {
        throw TarsellError(QStringLiteral("No existe el alias de base de datos \"%1\"").arg(name));
    }
    Layer& layer = writeLayer();
    if (AliasParams* existing = layer.find(name)) {
        *existing = params;
    } else {
        layer.aliases.append({name, params});  // a session copy of the file's alias
    }
    // Passwords never live in the configuration.
    layer.find(name)->remove(kPasswordKey);
}

QString EngineConfiguration::networkDirectory() const {
    // A directory set to an empty string still counts as set, so in scope All it hides the file's
    // value.
    if (scope_ != ConfigScope::Persistent && session_.networkDirectory) {
        return *session_.networkDirectory;
    }
    if (scope_ == ConfigScope::Session) {
        return {};
    }
    return persistent_.networkDirectory.value_or(QString());
}

void EngineConfiguration::setNetworkDirectory(const QString& folder) {
    writeLayer().networkDirectory = folder;
}

EngineConfiguration& Engine() {
    if (g_installed) {
        return *g_installed;
    }
    // The default configuration is read once and kept for later calls. It is replaced when the
    // application data folder changes, for example once it becomes known, and a reference obtained
    // before that is then no longer valid.
    static std::unique_ptr<EngineConfiguration> fallback;
    const QString path = Folders().appData.isEmpty()
                             ? QString()
                             : EngineConfiguration::defaultFilePath(Folders().appData);
    if (!fallback || fallback->filePath() != path) {
        fallback = std::make_unique<EngineConfiguration>(path);
        fallback->load();
    }
    return *fallback;
}

void SetEngine(EngineConfiguration* configuration) {
    g_installed = configuration;
}

// --- configurator --------------------------------------------------------------------------

LocalEngineConfigurator::LocalEngineConfigurator(EngineConfiguration& configuration)
    : configuration_(configuration) {}

std::int32_t LocalEngineConfigurator::ConfigureEngine(const QString& networkFolder,
                                                      const QString& /*temporaryFolder*/) {
    // The directory must hold for later runs too, so it goes to the file whatever the
    // platform keeps of aliases.
    const ConfigScope previous = configuration_.scope();
    // Only the directory is written under this scope; the caller's scope is back before save(),
    // which writes the file's layer whatever the scope.
    configuration_.setScope(ConfigScope::Persistent);
    configuration_.setNetworkDirectory(networkFolder);
    configuration_.setScope(previous);
    try {
        configuration_.save();
    } catch (const TarsellError&) {
        // The exception becomes the interface's failure code. The directory stays set in memory
        // for this run even though the file could not be written.
        return 1;
    }
    return 0;
}

// --- alias check ---------------------------------------------------------------------------

bool compruebaalias(EngineConfiguration& configuration, const AppFolders& folders) {
    const bool persistent = folders.platformName != kSessionOnlyPlatform;
    try {
        // On the session-only platform scope All lets the check see the file's alias but sends any
        // change to the session. Elsewhere both reading and writing use the file's layer.
        configuration.setScope(persistent ? ConfigScope::Persistent : ConfigScope::All);
        bool changed = false;
        if (!configuration.aliasExists(kAliasName)) {
            configuration.addStandardAlias(kAliasName, folders.data, kDriverSqlite);
            changed = true;
        } else {
            // Works on a copy of all the parameters, so correcting PATH keeps the rest. An alias
            // with DRIVER=POSTGRESQL gets a PATH too, which OpenAliasStore() ignores for that
            // driver.
            AliasParams params = configuration.aliasParams(kAliasName);
            // The comparison is exact: a difference in letter case or separators counts as a wrong
            // path and is rewritten.
            if (params.value(kPathKey) != folders.data) {
                params.setValue(kPathKey, folders.data);
                configuration.modifyAlias(kAliasName, params);
                changed = true;
            }
        }
        // Later readers need scope All to see session values over the file's; the failure branch
        // restores it as well.
        configuration.setScope(ConfigScope::All);
        // An alias that is already right needs no write, so a read-only but correct file
        // does not stop the start.
        if (persistent && (changed || !QFileInfo::exists(configuration.filePath()))) {
            configuration.save();
        }
        return true;
    } catch (const std::exception&) {
        configuration.setScope(ConfigScope::All);
        Messages::show({QStringLiteral("Error en comprobación de Alias"),
                        QStringLiteral("Información"), MessageIcon::Information,
                        MessageButton::Ok | MessageButton::Help});
        RequestApplicationEnd();
        return false;
    }
}

bool compruebaalias() {
    return compruebaalias(Engine(), Folders());
}

// --- opening the table ---------------------------------------------------------------------

std::unique_ptr<DeclarationStore> OpenAliasStore(const EngineConfiguration& configuration,
                                                 const QString& alias, const QString& password) {
    // The alias is looked up in the configuration's current scope, and a missing one throws from
    // here.
    const AliasParams params = configuration.aliasParams(alias);
    const QString driver = params.value(kDriverKey).trimmed().toUpper();
    // An alias without a DRIVER is taken as SQLite. The driver name is trimmed and put in upper
    // case before comparing, so "sqlite" works too.
    if (driver.isEmpty() || driver == kDriverSqlite) {
        const QString path = params.value(kPathKey);
        if (path.isEmpty()) {
            throw TarsellError(
                QStringLiteral("El alias de base de datos \"%1\" no indica su carpeta (PATH)")
                    .arg(alias));
        }
        return OpenStore(StoreLocation::sqliteFolder(path));
    }
    if (driver == kDriverPostgres) {
        PostgresSettings settings;
        settings.host = params.value(QStringLiteral("HOST"));
        settings.database = params.value(QStringLiteral("DATABASE"));
        settings.user = params.value(QStringLiteral("USER"));
        settings.sslMode = params.value(QStringLiteral("SSLMODE"));
        settings.password = password;
        const QString port = params.value(QStringLiteral("PORT")).trimmed();
        // Without a PORT the default of PostgresSettings stays. Otherwise it must be a whole
        // number from 1 to 65535: "5433" is accepted, "70000" converts but is out of range, and
        // "abc" does not convert.
        if (!port.isEmpty()) {
            bool ok = false;
            settings.port = port.toInt(&ok);
            if (!ok || settings.port <= 0 || settings.port > 65535) {
                throw TarsellError(
                    QStringLiteral("El alias de base de datos \"%1\" indica un puerto no "
                                   "válido: %2")
                        .arg(alias, port));
            }
        }
        return OpenStore(StoreLocation::server(settings));
    }
    throw TarsellError(
        QStringLiteral("El alias de base de datos \"%1\" usa un controlador desconocido: %2")
            .arg(alias, driver));
}

}  // namespace tarsell
