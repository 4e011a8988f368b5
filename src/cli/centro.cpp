// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli centro: prints the centre's data, or sets the items given and keeps the others.

#include "cli/commands.h"
#include "cli/session.h"
#include "core/error.h"
#include "declaration/core/presentationfile.h"
#include "register/centredata.h"
#include "register/sqlstore.h"
#include "register/storelocation.h"
#include "register/taxid.h"

#include <QDate>
#include <functional>
#include <map>

namespace tarsell::cli {

namespace {

// The community's item as the presentation dialog lists it ("13 Madrid, Comunidad de.").
QString CommunityText(const QString& code) {
    // The space after the code makes it match whole: "1" does not find "13 Madrid, Comunidad de.".
    // A code without an item is printed as it stands.
    for (const QString& item : CommunityItems()) {
        if (item.startsWith(code + u' ')) {
            return item;
        }
    }
    return code;
}

QString Printed(const CentreData& data) {
    const QString date = data.authorisationEnd.isValid()
                             ? data.authorisationEnd.toString(QStringLiteral("dd/MM/yyyy"))
                             : QString();
    // The order must follow CentreCaptions(), since the loop below pairs both lists by index. A
    // value inserted here without its caption in the same place would put the wrong caption on the
    // lines after it. The captions may outnumber the values, but not the reverse.
    const QStringList values = {
        data.name,
        data.taxId,
        data.address,
        data.postcode,
        data.locality,
        data.province,
        data.telephone,
        data.email,
        data.authorisationCode,
        date,
        AuthorisationKindText(data.authorisationKind),
        data.community.isEmpty() ? QString() : CommunityText(data.community),
        data.signer,
        data.signerRole,
        data.logoPng.isEmpty() ? QString()
                               : QStringLiteral("sí (%1 bytes)").arg(data.logoPng.size())};
    QString text;
    const QStringList& captions = CentreCaptions();
    for (qsizetype i = 0; i < values.size(); ++i) {  // "Hay logotipo" is for reports only
        text += captions.at(i) + QStringLiteral(": ") + values.value(i) + u'\n';
    }
    return text;
}

// Each option and what it changes; the value is checked before anything is written.
using Setter = std::function<void(CentreData&, const QString&)>;
// The map is built once and lives until the program ends, which lets RunCentro keep pointers to
// its setters. A setter changes only the CentreData in memory and throws when it refuses a value.
const std::map<QString, Setter>& Setters() {
    // Makes the setter of a plain text item from the member it fills. The value is stored
    // unchecked and as given, so an empty one clears the item.
    const auto text = [](QString CentreData::*member) {
        return [member](CentreData& data, const QString& value) { data.*member = value; };
    };
    static const std::map<QString, Setter> setters = {
        {QStringLiteral("--nombre"), text(&CentreData::name)},
        {QStringLiteral("--nif"),
         [](CentreData& data, const QString& value) {
             // An empty value skips the check, so that the stored number can be removed. Any other
             // must pass it before its normalised form is stored.
             if (!value.isEmpty() && !IsValidCentreTaxId(value)) {
                 throw TarsellError(
                     QStringLiteral("«%1» no es un NIF válido para --nif.").arg(value));
             }
             data.taxId = NormalizeTaxId(value);
         }},
        {QStringLiteral("--direccion"), text(&CentreData::address)},
        {QStringLiteral("--codigo-postal"), text(&CentreData::postcode)},
        {QStringLiteral("--localidad"), text(&CentreData::locality)},
        {QStringLiteral("--provincia"), text(&CentreData::province)},
        {QStringLiteral("--telefono"), text(&CentreData::telephone)},
        {QStringLiteral("--correo"), text(&CentreData::email)},
        {QStringLiteral("--codauto"),
         [](CentreData& data, const QString& value) { data.authorisationCode = value.toUpper(); }},
        {QStringLiteral("--ffa"),
         [](CentreData& data, const QString& value) {
             // An empty text gives an invalid QDate, which is stored to clear the date and which
             // Printed() shows as blank. A text such as 31/02/2024 gives an invalid date too, but
             // is refused because it is not empty.
             const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
             if (!value.isEmpty() && !date.isValid()) {
                 throw TarsellError(
                     QStringLiteral("«%1» no es una fecha válida para --ffa (dd/mm/aaaa).")
                         .arg(value));
             }
             data.authorisationEnd = date;
         }},
        {QStringLiteral("--tipo-autorizacion"),
         [](CentreData& data, const QString& value) {
             // The words are compared exactly, so "Educativa" is refused; an empty value takes the
             // kind away.
             if (value == u"educativa") {
                 data.authorisationKind = AuthorisationKind::Education;
             } else if (value == u"otra") {
                 data.authorisationKind = AuthorisationKind::Other;
             } else if (value.isEmpty()) {
                 data.authorisationKind = AuthorisationKind::None;
             } else {
                 throw TarsellError(QStringLiteral("«%1» no es un tipo de autorización: escriba "
                                                   "educativa u otra.")
                                        .arg(value));
             }
         }},
        {QStringLiteral("--ccaa"),
         [](CentreData& data, const QString& value) {
             // The code is tried on a fresh CentreData with nothing else filled in, so the items
             // already stored in data play no part in the verdict on this option.
             CentreData probe;
             probe.community = value;
             if (!probe.problem().isEmpty()) {
                 throw TarsellError(
                     QStringLiteral("«%1» no es un código de comunidad autónoma para --ccaa (01 "
                                    "a 18).")
                         .arg(value));
             }
             data.community = value;
         }},
        {QStringLiteral("--firmante"), text(&CentreData::signer)},
        {QStringLiteral("--cargo"), text(&CentreData::signerRole)},
    };
    return setters;
}

}  // namespace

// Works in two passes. The first pairs each option with its value before the store is opened, so
// an unknown option or a missing value leaves the store untouched. The second applies the pairs to
// the loaded data and saves once at the end: in "--nombre X --nif Y" with a wrong Y, the name is
// not saved either.
void RunCentro(Context& context, const QStringList& args) {
    std::vector<std::pair<const Setter*, QString>> changes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const auto found = Setters().find(args.at(i));
        if (found == Setters().end()) {
            throw TarsellError(
                QStringLiteral("argumento no válido «%1».\n%2").arg(args.at(i), Usage()));
        }
        // Every option of this order takes a value, and the word that follows is taken as such
        // even if it names another option: "--nombre --nif" sets the name to "--nif".
        if (i + 1 >= args.size()) {
            throw TarsellError(
                QStringLiteral("falta el valor de %1.\n%2").arg(args.at(i), Usage()));
        }
        changes.emplace_back(&found->second, args.at(++i));
    }
    // Without changes the command only prints, so it asks for no write access.
    const std::unique_ptr<SqlDeclarationStore> store =
        OpenStore(DataLocation(context), changes.empty() ? SqlDeclarationStore::Access::ReadOnly
                                                         : SqlDeclarationStore::Access::ReadWrite);
    // Works on the database of the store, which is declared first and so outlives it.
    CentreStore centre(store->database(), store->location());
    CentreData data = centre.load();
    if (changes.empty()) {
        Write(context.out, Printed(data).toUtf8());
        return;
    }
    // Changes apply in the order typed. When an option is repeated the last value stays, but the
    // earlier ones are checked too and a wrong one still stops the command.
    for (const auto& [setter, value] : changes) {
        (*setter)(data, value);
    }
    centre.save(data);
    Write(context.out,
          QStringLiteral("Datos del centro guardados en %1.\n").arg(store->location()).toUtf8());
}

}  // namespace tarsell::cli
