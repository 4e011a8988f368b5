// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/centredata.h"

#include "core/error.h"
#include "register/sqlfailure.h"
#include "register/taxid.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tarsell {

namespace {

// Item keys as stored and as the data set's columns.
const QString kName = QStringLiteral("nombre");
const QString kTaxId = QStringLiteral("nif");
const QString kAddress = QStringLiteral("direccion");
const QString kPostcode = QStringLiteral("codigopostal");
const QString kLocality = QStringLiteral("localidad");
const QString kProvince = QStringLiteral("provincia");
const QString kTelephone = QStringLiteral("telefono");
const QString kEmail = QStringLiteral("correo");
const QString kCode = QStringLiteral("codauto");
const QString kEnd = QStringLiteral("ffa");
const QString kKind = QStringLiteral("tipoautorizacion");
const QString kCommunity = QStringLiteral("ccaa");
const QString kSigner = QStringLiteral("firmante");
const QString kRole = QStringLiteral("cargo");
const QString kLogo = QStringLiteral("logo");
const QString kHasLogo = QStringLiteral("haylogo");

constexpr int kLongestText = 200;  // the column holds 400

// The texts, by key, in the data set's order.
struct TextItem {
    // Points at one of the key constants above, so comparisons need the star; the member pointer
    // says which field of a CentreData the key stands for.
    const QString* key;
    QString CentreData::*member;
};
// The one list that problem, CentreRow, load and write all walk, so a text item is checked, shown,
// read and stored from a single entry. A new text also needs its place in CentreColumns and, at
// the same position, in CentreCaptions.
const std::vector<TextItem>& TextItems() {
    static const std::vector<TextItem> items = {
        {&kName, &CentreData::name},
        {&kTaxId, &CentreData::taxId},
        {&kAddress, &CentreData::address},
        {&kPostcode, &CentreData::postcode},
        {&kLocality, &CentreData::locality},
        {&kProvince, &CentreData::province},
        {&kTelephone, &CentreData::telephone},
        {&kEmail, &CentreData::email},
        {&kCode, &CentreData::authorisationCode},
        {&kCommunity, &CentreData::community},
        {&kSigner, &CentreData::signer},
        {&kRole, &CentreData::signerRole},
    };
    return items;
}

// The stored form of the kind, apart from the text users see. Changing one of these words would
// make load read rows already saved as None. None gives an empty key, which write stores as no
// row.
QString KindKey(AuthorisationKind kind) {
    switch (kind) {
        case AuthorisationKind::Education:
            return QStringLiteral("educativa");
        case AuthorisationKind::Other:
            return QStringLiteral("otra");
        case AuthorisationKind::None:
            break;
    }
    return {};
}

}  // namespace

// For display and reports only; the database holds KindKey's words, so these can be reworded
// without touching saved data.
QString AuthorisationKindText(AuthorisationKind kind) {
    switch (kind) {
        case AuthorisationKind::Education:
            return QStringLiteral("Administración educativa");
        case AuthorisationKind::Other:
            return QStringLiteral("Otra autorización");
        case AuthorisationKind::None:
            break;
    }
    return {};
}

bool IsValidCentreTaxId(const QString& text) {
    // The centre files with the agency: a Spanish identifier, so the two leading letters the
    // general rule lets through unchecked are refused here.
    const QString id = NormalizeTaxId(text);
    // The length is tested first because the indexing after it needs two characters. "AB1234567"
    // has nine but no digit in the first two places, so it is refused before the general check;
    // "B12345678" goes on to it.
    return id.size() == 9 && (id[0].isDigit() || id[1].isDigit()) && IsValidTaxId(id);
}

// Reports the first fault found, in the order lengths, tax identifier, community. save and
// saveWithin call it before touching the database.
QString CentreData::problem() const {
    for (const TextItem& item : TextItems()) {
        // 200 characters pass and 201 are refused, for every text item, before the more specific
        // checks below.
        if ((this->*item.member).size() > kLongestText) {
            return QStringLiteral(
                       "El dato «%1» del centro es demasiado largo (más de %2 "
                       "caracteres).")
                .arg(*item.key)
                .arg(kLongestText);
        }
    }
    if (!taxId.isEmpty() && !IsValidCentreTaxId(taxId)) {
        return QStringLiteral("El NIF del centro «%1» no es válido.").arg(taxId);
    }
    if (!community.isEmpty()) {
        bool ok = false;
        const int code = community.toInt(&ok);
        // "07" passes as 7. "7" fails on its length, "19" on the range and "ab" on the conversion.
        if (community.size() != 2 || !ok || code < 1 || code > 18) {
            return QStringLiteral("«%1» no es un código de comunidad autónoma (01 a 18).")
                .arg(community);
        }
    }
    return {};
}

// The order is shared: CentreRow builds its values by walking this list, and CentreCaptions
// repeats the same sixteen positions by hand. A column inserted here needs its caption at the same
// place.
const QStringList& CentreColumns() {
    static const QStringList columns = {
        kName, kTaxId, kAddress, kPostcode,  kLocality, kProvince, kTelephone, kEmail,
        kCode, kEnd,   kKind,    kCommunity, kSigner,   kRole,     kLogo,      kHasLogo};
    return columns;
}

const QStringList& CentreCaptions() {
    static const QStringList captions = {QStringLiteral("Nombre del centro"),
                                         QStringLiteral("NIF"),
                                         QStringLiteral("Dirección"),
                                         QStringLiteral("Código postal"),
                                         QStringLiteral("Localidad"),
                                         QStringLiteral("Provincia"),
                                         QStringLiteral("Teléfono"),
                                         QStringLiteral("Correo electrónico"),
                                         QStringLiteral("Código de autorización"),
                                         QStringLiteral("Fin de la autorización"),
                                         QStringLiteral("Tipo de autorización"),
                                         QStringLiteral("Comunidad autónoma"),
                                         QStringLiteral("Firmante"),
                                         QStringLiteral("Cargo del firmante"),
                                         QStringLiteral("Logotipo"),
                                         QStringLiteral("Hay logotipo")};
    return captions;
}

// Gives one value per column, in CentreColumns order. The end date, kind, logo and logo flag have
// branches of their own; every other column must have an entry in TextItems, or it would add no
// value and shift the ones after it.
std::vector<QVariant> CentreRow(const CentreData& data) {
    std::vector<QVariant> row;
    for (const QString& column : CentreColumns()) {
        if (column == kEnd) {
            row.emplace_back(data.authorisationEnd.isValid() ? QVariant(data.authorisationEnd)
                                                             : QVariant(QString()));
        } else if (column == kKind) {
            row.emplace_back(AuthorisationKindText(data.authorisationKind));
        } else if (column == kLogo) {
            row.emplace_back(data.logoPng);
        } else if (column == kHasLogo) {
            // For a report's print-when: "S" when there is a logo to print.
            row.emplace_back(data.logoPng.isEmpty() ? QString() : QStringLiteral("S"));
        } else {
            for (const TextItem& item : TextItems()) {
                if (*item.key == column) {
                    row.emplace_back(data.*item.member);
                }
            }
        }
    }
    return row;
}

CentreStore::CentreStore(QSqlDatabase database, QString location)
    : db_(std::move(database)), location_(std::move(location)) {}

// Any driver other than QPSQL is treated as SQLite, both for the catalogue query and for the
// column type.
bool CentreStore::isPostgres() const {
    return db_.driverName() == u"QPSQL";
}

// Asks the engine's catalogue, so a missing table is an ordinary false and only a failing query is
// an error. The name is bound only after a successful prepare.
bool CentreStore::tableExists() {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    const bool ok =
        isPostgres()
            ? query.prepare(QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"))
            : query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                           "lower(name)=lower(?)"));
    if (ok) {
        query.bindValue(0, tableName());
    }
    if (!ok || !query.exec()) {
        FailSql(QStringLiteral("leer la estructura de la base de datos %1").arg(location_),
                query.lastError());
    }
    return query.next();
}

// Does nothing when the table is there, so each save can call it. The engines differ just in the
// type for the logo's bytes, BYTEA or BLOB.
void CentreStore::ensureTable() {
    if (tableExists()) {
        return;
    }
    QSqlQuery create(db_);
    const QString statement =
        QStringLiteral(
            "CREATE TABLE %1 (clave VARCHAR(40) PRIMARY KEY, texto VARCHAR(400), "
            "datos %2)")
            .arg(tableName(), isPostgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
    if (!create.exec(statement)) {
        FailSql(QStringLiteral("crear la tabla %1 en %2").arg(tableName(), location_),
                create.lastError());
    }
}

// Starts from empty data and fills in what the rows hold. write leaves empty items out, so a
// missing row means an empty item and not an error.
CentreData CentreStore::load() {
    CentreData data;
    if (!tableExists()) {
        return data;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT clave, texto, datos FROM %1").arg(tableName()))) {
        FailSql(QStringLiteral("leer los datos del centro de %1").arg(location_),
                query.lastError());
    }
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QString text = query.value(1).toString();
        if (key == kEnd) {
            // Text that is no ISO date gives a null date, which the rest of the code takes as none
            // given.
            data.authorisationEnd = QDate::fromString(text, Qt::ISODate);
        } else if (key == kKind) {
            // Any word other than the two known keys reads as None.
            data.authorisationKind =
                text == KindKey(AuthorisationKind::Education) ? AuthorisationKind::Education
                : text == KindKey(AuthorisationKind::Other)   ? AuthorisationKind::Other
                                                              : AuthorisationKind::None;
        } else if (key == kLogo) {
            // The logo is the one item kept in the bytes column; the others use the text column.
            data.logoPng = query.value(2).toByteArray();
        } else {
            // A key that matches no entry is passed over, so an unknown row doesn't stop the load.
            // The next save deletes it, though, as write clears the whole table.
            for (const TextItem& item : TextItems()) {
                if (*item.key == key) {
                    data.*item.member = text;
                }
            }
        }
    }
    return data;
}

void CentreStore::save(const CentreData& data) {
    if (const QString problem = data.problem(); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    // Runs before the transaction begins, so a table created here stays even if the write is
    // rolled back; load then reads it as empty data.
    ensureTable();
    if (!db_.transaction()) {
        FailSql(saveAction(), db_.lastError());
    }
    try {
        write(data);
        if (!db_.commit()) {
            FailSql(saveAction(), db_.lastError());
        }
    } catch (...) {
        // Undoes the DELETE along with any inserts, so a failure halfway leaves the former data,
        // and the error goes on to the caller.
        db_.rollback();
        throw;
    }
}

// Begins, commits and rolls back nothing. When it throws, the old rows may already be deleted
// within the caller's transaction, so the caller must roll back.
void CentreStore::saveWithin(const CentreData& data) {
    if (const QString problem = data.problem(); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    ensureTable();
    write(data);
}

QString CentreStore::saveAction() const {
    return QStringLiteral("guardar los datos del centro en %1").arg(location_);
}

// Deletes all rows and inserts the items that have a value. It must run inside a transaction, or a
// failed insert would leave the centre's data partly gone.
void CentreStore::write(const CentreData& data) {
    CentreData stored = data;
    // problem() accepts an identifier that is valid once normalised, so the normalised form is
    // what must be stored.
    stored.taxId = NormalizeTaxId(data.taxId);
    const QString action = saveAction();
    QSqlQuery clear(db_);
    // Needed for cleared items as well as changed ones: an emptied telephone gets no new row, so
    // its old one has to go. It also frees the primary keys for the inserts.
    if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(tableName()))) {
        FailSql(action, clear.lastError());
    }
    QSqlQuery insert(db_);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (clave, texto, datos) VALUES (?, ?, ?)")
                            .arg(tableName()))) {
        FailSql(action, insert.lastError());
    }
    // Runs the one prepared insert for an item, binding all three places afresh each time. An item
    // with neither text nor bytes gets no row.
    const auto put = [&](const QString& key, const QString& text, const QByteArray& bytes) {
        if (text.isEmpty() && bytes.isEmpty()) {
            return;
        }
        insert.bindValue(0, key);
        insert.bindValue(1, text);
        // Without bytes it binds a null that still carries the byte array type, to match the
        // column.
        insert.bindValue(
            2, bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes));
        if (!insert.exec()) {
            FailSql(action, insert.lastError());
        }
    };
    for (const TextItem& item : TextItems()) {
        put(*item.key, stored.*item.member, {});
    }
    // Stored as text such as 2026-03-31, the form load parses; no date gives an empty text and so
    // no row.
    put(kEnd,
        stored.authorisationEnd.isValid() ? stored.authorisationEnd.toString(Qt::ISODate)
                                          : QString(),
        {});
    put(kKind, KindKey(stored.authorisationKind), {});
    put(kLogo, QString(), stored.logoPng);
}

}  // namespace tarsell
