// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/fields.h"

namespace tarsell {

namespace {

using enum FieldType;

constexpr int kCalculated = -1;

// Slots are handed out in table order within each type, so the table below is the only place
// that knows where a field lives in a record.
constexpr std::array<FieldDef, kFieldCount> buildFields() {
    struct Entry {
        FieldId id;
        const char16_t* name;
        FieldType type;
        bool calculated;
        bool money;
        int size;
    };
    // One row per field, in the table's order, each with what the field holds. "The amount paid"
    // is isatisfecho, the figure the presentation file declares.
    constexpr Entry entries[] = {
        // the record's number, unique, shown as «Código»; the table is read in its order
        {FieldId::Codnin, u"Codnin", Number, false, false, 0},
        // date of the record; no window shows or edits it
        {FieldId::Fecha, u"Fecha", Date, false, false, 0},
        // the child's name in one piece (older layout), shown read-only
        {FieldId::Nombre, u"Nombre", Text, false, false, 45},
        // the parents' names in one piece (older layout), shown in the declaration browser
        {FieldId::Padres, u"Padres", Text, false, false, 45},
        // a tax identifier in the older layout, shown in the browsers
        {FieldId::Nif, u"Nif", Text, false, false, 12},
        // tax base of the older layout; not shown
        {FieldId::Baseimponible, u"Baseimponible", Number, false, true, 0},
        // fiscal year, four digits («Ejercicio»)
        {FieldId::Ano, u"Ano", Number, false, false, 0},
        // series letter of the older layout; not shown
        {FieldId::Serie, u"Serie", Text, false, false, 1},
        // amount 1 of the older layout, shown only in the certificates browser
        {FieldId::B1, u"B1", Number, false, true, 0},
        // amount 2 of the older layout, shown only in the certificates browser
        {FieldId::B2, u"B2", Number, false, true, 0},
        // amount 3 of the older layout, shown only in the certificates browser
        {FieldId::B3, u"B3", Number, false, true, 0},
        // amount 4 of the older layout, shown only in the certificates browser
        {FieldId::B4, u"B4", Number, false, true, 0},
        // attendance in extended hours, after school (box 3 of the amount paid)
        {FieldId::Fijos, u"Fijos", Number, false, true, 0},
        // variable charges («Variable»); not part of the amount paid
        {FieldId::Vari, u"Vari", Number, false, true, 0},
        // school meals (box 4 of the amount paid)
        {FieldId::Come, u"Come", Number, false, true, 0},
        // subsidies received (regional, municipal...); not part of the amount paid
        {FieldId::Subv, u"Subv", Number, false, true, 0},
        // amount shown only in the certificates and presentation grids; not in the amount paid
        {FieldId::Tg, u"Tg", Number, false, true, 0},
        // monthly fee for attendance in general hours (box 2 of the amount paid)
        {FieldId::Mens, u"Mens", Number, false, true, 0},
        // amount shown only in the certificates and presentation grids; not in the amount paid
        {FieldId::Segu, u"Segu", Number, false, true, 0},
        // enrolment or pre-enrolment fee (box 1 of the amount paid)
        {FieldId::Insc, u"Insc", Number, false, true, 0},
        // amount shown only in the certificates and presentation grids; not in the amount paid
        {FieldId::Mate, u"Mate", Number, false, true, 0},
        // number the table assigns when a record is inserted; never edited
        {FieldId::Auto, u"Auto", Counter, false, false, 0},
        // amount invoiced in January (informative)
        {FieldId::Ene, u"Ene", Number, false, true, 0},
        // amount invoiced in February (informative)
        {FieldId::Feb, u"Feb", Number, false, true, 0},
        // amount invoiced in March (informative)
        {FieldId::Mar, u"Mar", Number, false, true, 0},
        // amount invoiced in April (informative)
        {FieldId::Abr, u"Abr", Number, false, true, 0},
        // amount invoiced in May (informative)
        {FieldId::May, u"May", Number, false, true, 0},
        // amount invoiced in June (informative)
        {FieldId::Jun, u"Jun", Number, false, true, 0},
        // amount invoiced in July (informative)
        {FieldId::Jul, u"Jul", Number, false, true, 0},
        // amount invoiced in August (informative)
        {FieldId::Ago, u"Ago", Number, false, true, 0},
        // amount invoiced in September (informative)
        {FieldId::Sep, u"Sep", Number, false, true, 0},
        // amount invoiced in October (informative)
        {FieldId::Oct, u"Oct", Number, false, true, 0},
        // amount invoiced in November (informative)
        {FieldId::Nov, u"Nov", Number, false, true, 0},
        // amount invoiced in December (informative)
        {FieldId::Dic, u"Dic", Number, false, true, 0},
        // sum of the twelve monthly amounts, rounded to cents (derived)
        {FieldId::total, u"total", Number, true, true, 0},
        // «S» when January was a complete month, «N» otherwise, kept as typed
        {FieldId::Ene1, u"Ene1", Text, false, false, 1},
        // «S» when February was a complete month, «N» otherwise, kept as typed
        {FieldId::Feb1, u"Feb1", Text, false, false, 1},
        // «S» when March was a complete month, «N» otherwise, kept as typed
        {FieldId::Mar1, u"Mar1", Text, false, false, 1},
        // «S» when April was a complete month, «N» otherwise, kept as typed
        {FieldId::Abr1, u"Abr1", Text, false, false, 1},
        // «S» when May was a complete month, «N» otherwise, kept as typed
        {FieldId::May1, u"May1", Text, false, false, 1},
        // «S» when June was a complete month, «N» otherwise, kept as typed
        {FieldId::Jun1, u"Jun1", Text, false, false, 1},
        // «S» when July was a complete month, «N» otherwise, kept as typed
        {FieldId::Jul1, u"Jul1", Text, false, false, 1},
        // «S» when August was a complete month, «N» otherwise, kept as typed
        {FieldId::Ago1, u"Ago1", Text, false, false, 1},
        // «S» when September was a complete month, «N» otherwise, kept as typed
        {FieldId::Sep1, u"Sep1", Text, false, false, 1},
        // «S» when October was a complete month, «N» otherwise, kept as typed
        {FieldId::Oct1, u"Oct1", Text, false, false, 1},
        // «S» when November was a complete month, «N» otherwise, kept as typed
        {FieldId::Nov1, u"Nov1", Text, false, false, 1},
        // «S» when December was a complete month, «N» otherwise, kept as typed
        {FieldId::Dic1, u"Dic1", Text, false, false, 1},
        // the mother's tax identifier
        {FieldId::Nifm, u"Nifm", Text, false, false, 12},
        // the father's tax identifier
        {FieldId::Nifp, u"Nifp", Text, false, false, 12},
        // the mother's given name
        {FieldId::nombrem, u"nombrem", Text, false, false, 25},
        // the father's first surname
        {FieldId::apell1p, u"1apellp", Text, false, false, 25},
        // the father's second surname
        {FieldId::apell2p, u"2apellp", Text, false, false, 25},
        // the father's given name
        {FieldId::nombrep, u"nombrep", Text, false, false, 25},
        // the child's first surname
        {FieldId::apell1, u"1apell", Text, false, false, 25},
        // the child's second surname
        {FieldId::apell2, u"2apell", Text, false, false, 25},
        // the child's given name
        {FieldId::nombren, u"nombren", Text, false, false, 25},
        // the child's tax identifier
        {FieldId::nifn, u"nifn", Text, false, false, 12},
        // the mother's first surname
        {FieldId::apell1m, u"1apellm", Text, false, false, 25},
        // the mother's second surname
        {FieldId::apell2m, u"2apellm", Text, false, false, 25},
        // the child's birth date
        {FieldId::fecnac, u"fecnac", Date, false, false, 0},
        // the child's age in whole years today (derived)
        {FieldId::edad, u"edad", Number, true, false, 0},
        // amount paid in the year: Insc + Mens + Fijos + Come, rounded to cents (derived)
        {FieldId::isatisfecho, u"isatisfecho", Number, true, true, 0},
        // the child's full name: given name and both surnames (derived)
        {FieldId::ncompleton, u"ncompleton", Text, true, false, 75},
        // the father's full name (derived)
        {FieldId::ncompletop, u"ncompletop", Text, true, false, 75},
        // the mother's full name (derived)
        {FieldId::ncompletom, u"ncompletom", Text, true, false, 75},
    };
    static_assert(std::size(entries) == kFieldCount);

    std::array<FieldDef, kFieldCount> fields{};
    int numbers = 0;
    int dates = 0;
    int texts = 0;
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const Entry& e = entries[i];
        int slot = kCalculated;
        if (!e.calculated) {
            switch (e.type) {
                case Number:
                    slot = numbers++;
                    break;
                case Date:
                    slot = dates++;
                    break;
                case Text:
                    slot = texts++;
                    break;
                case Counter:
                    slot = 0;
                    break;
            }
        }
        fields[i] = FieldDef{e.id, e.name, e.type, e.calculated, e.money, e.size, slot};
    }
    return fields;
}

constexpr std::array<FieldDef, kFieldCount> kFields = buildFields();

static_assert([] {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (static_cast<std::size_t>(kFields[i].id) != i) {
            return false;
        }
    }
    return true;
}());
static_assert(kFields[static_cast<int>(FieldId::Mate)].slot + 12 + 1 == kNumberSlots);
static_assert(kFields[static_cast<int>(FieldId::apell2m)].slot + 1 == kTextSlots);
static_assert(kFields[static_cast<int>(FieldId::fecnac)].slot + 1 == kDateSlots);

}  // namespace

const std::array<FieldDef, kFieldCount>& Fields() {
    return kFields;
}

std::optional<FieldId> FindField(QStringView name) {
    for (const FieldDef& f : kFields) {
        if (name.compare(QStringView(f.name), Qt::CaseInsensitive) == 0) {
            return f.id;
        }
    }
    return std::nullopt;
}

const std::array<FieldId, 12>& MonthAmountFields() {
    static constexpr std::array<FieldId, 12> kMonths = {
        FieldId::Ene, FieldId::Feb, FieldId::Mar, FieldId::Abr, FieldId::May, FieldId::Jun,
        FieldId::Jul, FieldId::Ago, FieldId::Sep, FieldId::Oct, FieldId::Nov, FieldId::Dic};
    return kMonths;
}

const std::array<FieldId, 12>& MonthFlagFields() {
    static constexpr std::array<FieldId, 12> kFlags = {
        FieldId::Ene1, FieldId::Feb1, FieldId::Mar1, FieldId::Abr1, FieldId::May1, FieldId::Jun1,
        FieldId::Jul1, FieldId::Ago1, FieldId::Sep1, FieldId::Oct1, FieldId::Nov1, FieldId::Dic1};
    return kFlags;
}

}  // namespace tarsell
