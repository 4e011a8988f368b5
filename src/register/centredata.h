// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarsell {

// Which body authorised the centre: since the 2025 exercise the agency asks for it.
enum class AuthorisationKind { None, Education, Other };

// The centre's own data, entered once and printed by every report: who declares, where it is,
// its authorisation and who signs the certificates.
struct CentreData {
    QString name;
    QString taxId;  // normalised
    QString address;
    QString postcode;
    QString locality;
    QString province;
    QString telephone;
    QString email;
    QString authorisationCode;
    QDate authorisationEnd;  // null: none given
    AuthorisationKind authorisationKind = AuthorisationKind::None;
    QString community;  // the two-digit code of the presentation file ("13"); "" for none
    QString signer;
    QString signerRole;
    QByteArray logoPng;  // already checked and made small (PNG); empty for none

    bool operator==(const CentreData&) const = default;

    // What is wrong with it for saving, in Spanish; empty when it can be saved. An empty
    // identifier can be saved (the year check warns about it), an invalid one cannot.
    QString problem() const;
};

// Whether the text is, once normalised, a well-formed Spanish tax identifier with its control
// character right (a person's or an entity's).
bool IsValidCentreTaxId(const QString& text);

// "Administración educativa", "Otra autorización"; "" for none.
QString AuthorisationKindText(AuthorisationKind kind);

// The data set reports read: its column names, in order, and the one row's values (text, a
// date for "ffa", the PNG bytes for "logo"; empty items are empty texts, so they print nothing).
const QStringList& CentreColumns();
// What each column is, as the user reads it ("Nombre del centro"), in the same order.
const QStringList& CentreCaptions();
std::vector<QVariant> CentreRow(const CentreData& data);

// The centre's data in the register's database, in a table of its own ("centro", one row
// per item), so every seat of a shared register reads the same.
class CentreStore {
public:
    // The connection is not owned and must be open; `location` names it in messages.
    CentreStore(QSqlDatabase database, QString location);

    // Creates the table when missing (on opening for writing, with the rest of the schema).
    void ensureTable();
    // Empty data when the table is missing (a register opened read-only from before it).
    // Throws TarsellError when the database cannot be read.
    CentreData load();
    // Replaces every item in one transaction; throws TarsellError (nothing written) when the
    // data has a problem or the database refuses it.
    void save(const CentreData& data);
    // The same inside a transaction the caller holds (a copy of the register being made).
    void saveWithin(const CentreData& data);

    static QString tableName() { return QStringLiteral("centro"); }

private:
    bool isPostgres() const;
    bool tableExists();
    QString saveAction() const;
    // Replaces every item; the caller holds the transaction.
    void write(const CentreData& data);

    QSqlDatabase db_;
    QString location_;
};

}  // namespace tarsell
