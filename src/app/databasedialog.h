// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/engineconfig.h"
#include "register/storelocation.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace tarsell {

// Chooses a database: the local file of a data folder or a PostgreSQL server (host, port,
// database, user, SSL mode), with "Probar conexión" giving the server's answer. It serves
// "Base de datos..." (where the alias "tarsell" points) and "Copiar datos a..." (the target).
// A password typed here lives in memory only.
class DatabaseDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { Alias, CopyTarget };

    DatabaseDialog(Purpose purpose, const StoreLocation& initial, QWidget* parent = nullptr);

    StoreLocation location() const;

    // The alias parameters for the chosen location, over the alias's present ones.
    static AliasParams aliasParams(const AliasParams& current, const StoreLocation& location);
    // The location an alias names, without opening it.
    static StoreLocation aliasLocation(const AliasParams& params);

    // Opens the location and answers, in Spanish, what came back; true when it opened.
    static bool probe(const StoreLocation& location, QString& answer);

private:
    void updateEnabled();
    void chooseFolder();
    void probeEntered();

    Purpose purpose_;
    QRadioButton* local_ = nullptr;
    QRadioButton* server_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* database_ = nullptr;
    QLineEdit* user_ = nullptr;
    QComboBox* sslMode_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* answer_ = nullptr;
    QList<QWidget*> serverFields_;
};

// Asks for the password of a server at start-up: true with the password typed, false when the
// user gives up. The password is kept in memory only.
bool AskServerPassword(const PostgresSettings& settings, const QString& reason, QString& password,
                       QWidget* parent = nullptr);

}  // namespace tarsell
