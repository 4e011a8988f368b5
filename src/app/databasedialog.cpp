// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/databasedialog.h"

#include "core/error.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// aliasParams writes the alias under these names and aliasLocation reads it back, so changing one
// would stop existing aliases from being understood.
const QString kHostKey = QStringLiteral("HOST");
const QString kPortKey = QStringLiteral("PORT");
const QString kDatabaseKey = QStringLiteral("DATABASE");
const QString kUserKey = QStringLiteral("USER");
const QString kSslModeKey = QStringLiteral("SSLMODE");
const QString kDriverKey = QStringLiteral("DRIVER");
const QString kPathKey = QStringLiteral("PATH");

// The libpq SSL modes as a Spanish user reads them.
QString sslModeCaption(const QString& mode) {
    if (mode == u"disable") {
        return QStringLiteral("Sin cifrar (disable)");
    }
    if (mode == u"allow") {
        return QStringLiteral("Cifrar si el servidor lo pide (allow)");
    }
    if (mode == u"prefer") {
        return QStringLiteral("Cifrar si se puede (prefer)");
    }
    if (mode == u"require") {
        return QStringLiteral("Cifrar siempre (require)");
    }
    if (mode == u"verify-ca") {
        return QStringLiteral("Cifrar y comprobar la autoridad (verify-ca)");
    }
    // Anything not matched above ends here, so a mode added to PostgresSslModes needs its own
    // branch or it will carry this caption.
    return QStringLiteral("Cifrar y comprobar el servidor (verify-full)");
}

}  // namespace

// One dialog serves two purposes: choosing where the alias points, and choosing the target of a
// copy. The purpose changes the texts, the object name and whether the folder can be edited; the
// fields, the probe and the checks on accepting are shared.
DatabaseDialog::DatabaseDialog(Purpose purpose, const StoreLocation& initial, QWidget* parent)
    : QDialog(parent), purpose_(purpose) {
    setObjectName(purpose == Purpose::Alias ? QStringLiteral("dlgbasedatos")
                                            : QStringLiteral("dlgcopiardatos"));
    setWindowTitle(purpose == Purpose::Alias ? QStringLiteral("Base de datos")
                                             : QStringLiteral("Copiar datos a"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    intro->setText(purpose == Purpose::Alias
                       ? QStringLiteral("Dónde guarda Tarsell las declaraciones (alias "
                                        "«%1»). El cambio se aplica al volver a abrir Tarsell.")
                             .arg(kAliasName)
                       : QStringLiteral("Base de datos a la que se copiarán todos los registros "
                                        "de la actual."));
    layout->addWidget(intro);

    local_ = new QRadioButton(QStringLiteral("Fichero local en esta máquina"), this);
    local_->setObjectName(QStringLiteral("rblocal"));
    layout->addWidget(local_);
    auto* folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(24, 0, 0, 0);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("edcarpeta"));
    // The alias's folder is the data folder start-up fixes; only a copy may go elsewhere.
    folder_->setReadOnly(purpose == Purpose::Alias);
    browse_ = new QPushButton(QStringLiteral("Examinar..."), this);
    browse_->setObjectName(QStringLiteral("btexaminar"));
    browse_->setVisible(purpose == Purpose::CopyTarget);
    folderRow->addWidget(new QLabel(QStringLiteral("Carpeta:"), this));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    layout->addLayout(folderRow);

    server_ = new QRadioButton(QStringLiteral("Servidor PostgreSQL (varios puestos)"), this);
    server_->setObjectName(QStringLiteral("rbservidor"));
    layout->addWidget(server_);
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 0, 0, 0);
    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("edservidor"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("edpuerto"));
    // The spin box clamps to this range, so a port of 0 in the initial settings shows as 1.
    port_->setRange(1, 65535);
    port_->setGroupSeparatorShown(false);
    database_ = new QLineEdit(this);
    database_->setObjectName(QStringLiteral("edbase"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("edusuario"));
    sslMode_ = new QComboBox(this);
    sslMode_->setObjectName(QStringLiteral("cbssl"));
    for (const QString& mode : PostgresSslModes()) {
        // The mode itself travels as the item's data, so location() gets "require" and not the
        // Spanish caption.
        sslMode_->addItem(sslModeCaption(mode), mode);
    }
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("edcontrasena"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("la del fichero de contraseñas, si está vacía"));
    form->addRow(QStringLiteral("Servidor:"), host_);
    form->addRow(QStringLiteral("Puerto:"), port_);
    form->addRow(QStringLiteral("Base de datos:"), database_);
    form->addRow(QStringLiteral("Usuario:"), user_);
    form->addRow(QStringLiteral("Cifrado (SSL):"), sslMode_);
    form->addRow(QStringLiteral("Contraseña:"), password_);
    layout->addLayout(form);
    // updateEnabled switches the fields in this list together; a new server field has to be added
    // here or it would stay enabled for a local file.
    serverFields_ = {host_, port_, database_, user_, sslMode_, password_};
    auto* note = new QLabel(
        QStringLiteral("Tarsell no guarda la contraseña: se toma del fichero de contraseñas de "
                       "PostgreSQL (pgpass) o se pide al abrir el programa."),
        this);
    note->setWordWrap(true);
    note->setEnabled(false);
    layout->addWidget(note);

    auto* probeRow = new QHBoxLayout;
    auto* probeButton = new QPushButton(QStringLiteral("Probar conexión"), this);
    probeButton->setObjectName(QStringLiteral("btprobar"));
    probeRow->addWidget(probeButton);
    probeRow->addStretch();
    layout->addLayout(probeRow);
    answer_ = new QLabel(this);
    answer_->setObjectName(QStringLiteral("lbrespuesta"));
    answer_->setWordWrap(true);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    answer_->setMinimumHeight(40);
    layout->addWidget(answer_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(purpose == Purpose::Alias ? QStringLiteral("Aceptar") : QStringLiteral("Copiar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(buttons);

    // What the dialog opens with.
    const PostgresSettings& settings = initial.postgres;
    // The folder is shown with the platform's separators; location() turns them back into "/".
    folder_->setText(QDir::toNativeSeparators(initial.folder));
    // Empty settings get a usable starting value here, as do the database name and the SSL mode
    // below.
    host_->setText(settings.host.isEmpty() ? QStringLiteral("localhost") : settings.host);
    port_->setValue(settings.port);
    database_->setText(settings.database.isEmpty() ? QStringLiteral("tarsell") : settings.database);
    user_->setText(settings.user);
    const int ssl = sslMode_->findData(settings.sslMode.isEmpty() ? QStringLiteral("prefer")
                                                                  : settings.sslMode);
    // findData gives -1 for a mode that is not in the list; the first entry is then chosen so that
    // the box is never left without a selection.
    sslMode_->setCurrentIndex(ssl < 0 ? 0 : ssl);
    password_->setText(settings.password);
    (initial.kind == StoreLocation::Kind::Postgres ? server_ : local_)->setChecked(true);

    // The two radio buttons share a parent and exclude each other, so this one toggles whenever
    // the choice changes and one connection is enough. It is made after the initial choice is set,
    // which is why updateEnabled is called by hand at the end.
    connect(local_, &QRadioButton::toggled, this, &DatabaseDialog::updateEnabled);
    connect(browse_, &QPushButton::clicked, this, &DatabaseDialog::chooseFolder);
    connect(probeButton, &QPushButton::clicked, this, &DatabaseDialog::probeEntered);
    // Pressing OK does not close the dialog directly. The entries are checked first, and a problem
    // is thrown and caught within this same handler, so its message appears in the answer label
    // and the dialog stays open for correction.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        try {
            const StoreLocation chosen = location();
            // The texts come trimmed from location(), so a host made only of spaces counts as
            // empty. User and password may stay empty.
            if (chosen.kind == StoreLocation::Kind::Postgres &&
                (chosen.postgres.host.isEmpty() || chosen.postgres.database.isEmpty())) {
                throw TarsellError(
                    QStringLiteral("Indique el servidor y el nombre de la base de datos."));
            }
            if (chosen.kind == StoreLocation::Kind::SqliteFolder && chosen.folder.isEmpty()) {
                throw TarsellError(QStringLiteral("Indique la carpeta del fichero local."));
            }
            accept();
        } catch (const TarsellError& error) {
            answer_->setText(error.message());
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateEnabled();
    setMinimumWidth(480);
}

void DatabaseDialog::updateEnabled() {
    const bool server = server_->isChecked();
    for (QWidget* field : serverFields_) {
        field->setEnabled(server);
    }
    folder_->setEnabled(!server);
    browse_->setEnabled(!server);
    // An earlier answer belonged to the other choice, so it is cleared.
    answer_->clear();
}

void DatabaseDialog::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Carpeta de destino"), QDir::fromNativeSeparators(folder_->text()));
    // Cancelling the folder dialog gives an empty string, and the previous folder then stays.
    if (!folder.isEmpty()) {
        folder_->setText(QDir::toNativeSeparators(folder));
    }
}

// Builds the location from what the fields hold now, without checking it; the check for empty
// values is in the OK handler. With the local button checked, the server fields are not read.
StoreLocation DatabaseDialog::location() const {
    if (local_->isChecked()) {
        return StoreLocation::sqliteFolder(QDir::fromNativeSeparators(folder_->text().trimmed()));
    }
    PostgresSettings settings;
    settings.host = host_->text().trimmed();
    settings.port = port_->value();
    settings.database = database_->text().trimmed();
    settings.user = user_->text().trimmed();
    settings.sslMode = sslMode_->currentData().toString();
    // The password is not trimmed, unlike the other texts, since spaces can be part of it.
    settings.password = password_->text();
    return StoreLocation::server(settings);
}

// Tries the location and puts the outcome into words: true with the record count, or false with
// the error's message. Standard exceptions stop here, so callers have just the result and the text
// to deal with.
bool DatabaseDialog::probe(const StoreLocation& location, QString& answer) {
    try {
        const auto store = OpenStore(location);
        // Loading the order makes the probe read from the store as well as open it, and its size
        // is the count shown.
        const std::size_t count = store->loadOrder().size();
        answer = QStringLiteral(
                     "Conexión correcta con %1: la tabla de declaraciones tiene %2 "
                     "registros.")
                     .arg(store->location())
                     .arg(count);
        return true;
    } catch (const std::exception& error) {
        // A TarsellError has its message as a QString; other exceptions offer only the bytes of
        // what(), which are decoded with the local 8-bit encoding.
        const auto* tarsellError = dynamic_cast<const TarsellError*>(&error);
        answer = tarsellError ? tarsellError->message() : QString::fromLocal8Bit(error.what());
        return false;
    }
}

void DatabaseDialog::probeEntered() {
    answer_->setText(QStringLiteral("Probando la conexión..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString answer;
    // The returned bool is not needed, as the answer is filled in either way. A failure inside
    // probe comes back as text, so the wait cursor set above is still removed by the next line.
    probe(location(), answer);
    QApplication::restoreOverrideCursor();
    answer_->setText(answer);
}

// Starts from a copy of the current parameters, so keys not handled here survive. PATH is one of
// them: the location's folder is not written back, for either kind. The password is not written
// either.
AliasParams DatabaseDialog::aliasParams(const AliasParams& current, const StoreLocation& location) {
    AliasParams params = current;
    if (location.kind == StoreLocation::Kind::SqliteFolder) {
        params.setValue(kDriverKey, kDriverSqlite);
        // Going back to a local file removes the server's keys, so no old host or user lingers in
        // the alias.
        for (const QString& key : {kHostKey, kPortKey, kDatabaseKey, kUserKey, kSslModeKey}) {
            params.remove(key);
        }
        return params;
    }
    const PostgresSettings& settings = location.postgres;
    params.setValue(kDriverKey, kDriverPostgres);
    params.setValue(kHostKey, settings.host);
    params.setValue(kPortKey, QString::number(settings.port));
    params.setValue(kDatabaseKey, settings.database);
    params.setValue(kUserKey, settings.user);
    params.setValue(kSslModeKey, settings.sslMode);
    return params;
}

// Reads back what aliasParams writes. A missing or unknown driver means a local folder, so an
// alias without a DRIVER key still opens as one.
StoreLocation DatabaseDialog::aliasLocation(const AliasParams& params) {
    // The stored value is compared in upper case and without outer spaces, so kDriverPostgres has
    // to be in upper case for the match to work.
    if (params.value(kDriverKey).trimmed().toUpper() != kDriverPostgres) {
        return StoreLocation::sqliteFolder(params.value(kPathKey));
    }
    PostgresSettings settings;
    settings.host = params.value(kHostKey);
    settings.port = params.value(kPortKey).toInt();
    // toInt gives 0 for a missing or non-numeric port, and then PostgreSQL's standard port is
    // used, as it is for a negative one.
    if (settings.port <= 0) {
        settings.port = 5432;
    }
    settings.database = params.value(kDatabaseKey);
    settings.user = params.value(kUserKey);
    settings.sslMode = params.value(kSslModeKey);
    StoreLocation location = StoreLocation::server(settings);
    // The folder is kept even when the server is in use, because the dialog shows it in its folder
    // field and needs it if the user switches back to the local file.
    location.folder = params.value(kPathKey);
    return location;
}

// Returns true with the text entered, which may be empty. On cancel it returns false and leaves
// the caller's password as it was.
bool AskServerPassword(const PostgresSettings& settings, const QString& reason, QString& password,
                       QWidget* parent) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgcontrasena"));
    dialog.setWindowTitle(QStringLiteral("Conexión con el servidor"));
    dialog.setLabelText(
        QStringLiteral("%1\n\nContraseña de %2 en %3:").arg(reason, settings.user, settings.host));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Conectar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    password = dialog.textValue();
    return true;
}

}  // namespace tarsell
