// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/fields.h"

namespace tarsell {

namespace {

using enum FieldType;

// Marks a field that has no place in a record. It is negative so that it can never equal a slot
// handed out by the counters in buildFields, which start at 0.
constexpr int kCalculated = -1;

// Slots are handed out in table order within each type, so the table below is the only place
// that knows where a field lives in a record.
constexpr std::array<FieldDef, kFieldCount> buildFields() {
    struct Entry {
        FieldId id;
        // The name as the database and FindField know it. It can differ from the enumerator, since
        // a C++ identifier cannot start with a digit: FieldId::apell1 is stored as 1apell.
        const char16_t* name;
        FieldType type;
        // Set for values worked out from other fields. They get no slot, and the store leaves them
        // out of the table it creates.
        bool calculated;
        bool money;
        // The longest text in characters, which becomes the VARCHAR length of the column: 45 for
        // Nombre. It is 0 for types that have no length.
        int size;
    };
    // The order of the rows matters twice: a row's position must equal the value of its FieldId,
    // and slots are counted in this order. A stored field inserted in the middle therefore moves
    // the slots of the later fields of its type.
    constexpr Entry entries[] = {
        {FieldId::Codnin, u"Codnin", Number, false, false, 0},
        {FieldId::Fecha, u"Fecha", Date, false, false, 0},
        {FieldId::Nombre, u"Nombre", Text, false, false, 45},
        {FieldId::Padres, u"Padres", Text, false, false, 45},
        {FieldId::Nif, u"Nif", Text, false, false, 12},
        {FieldId::Baseimponible, u"Baseimponible", Number, false, true, 0},
        {FieldId::Ano, u"Ano", Number, false, false, 0},
        {FieldId::Serie, u"Serie", Text, false, false, 1},
        {FieldId::B1, u"B1", Number, false, true, 0},
        {FieldId::B2, u"B2", Number, false, true, 0},
        {FieldId::B3, u"B3", Number, false, true, 0},
        {FieldId::B4, u"B4", Number, false, true, 0},
        {FieldId::Fijos, u"Fijos", Number, false, true, 0},
        {FieldId::Vari, u"Vari", Number, false, true, 0},
        {FieldId::Come, u"Come", Number, false, true, 0},
        {FieldId::Subv, u"Subv", Number, false, true, 0},
        {FieldId::Tg, u"Tg", Number, false, true, 0},
        {FieldId::Mens, u"Mens", Number, false, true, 0},
        {FieldId::Segu, u"Segu", Number, false, true, 0},
        {FieldId::Insc, u"Insc", Number, false, true, 0},
        {FieldId::Mate, u"Mate", Number, false, true, 0},
        {FieldId::Auto, u"Auto", Counter, false, false, 0},
        {FieldId::Ene, u"Ene", Number, false, true, 0},
        {FieldId::Feb, u"Feb", Number, false, true, 0},
        {FieldId::Mar, u"Mar", Number, false, true, 0},
        {FieldId::Abr, u"Abr", Number, false, true, 0},
        {FieldId::May, u"May", Number, false, true, 0},
        {FieldId::Jun, u"Jun", Number, false, true, 0},
        {FieldId::Jul, u"Jul", Number, false, true, 0},
        {FieldId::Ago, u"Ago", Number, false, true, 0},
        {FieldId::Sep, u"Sep", Number, false, true, 0},
        {FieldId::Oct, u"Oct", Number, false, true, 0},
        {FieldId::Nov, u"Nov", Number, false, true, 0},
        {FieldId::Dic, u"Dic", Number, false, true, 0},
        {FieldId::total, u"total", Number, true, true, 0},
        {FieldId::Ene1, u"Ene1", Text, false, false, 1},
        {FieldId::Feb1, u"Feb1", Text, false, false, 1},
        {FieldId::Mar1, u"Mar1", Text, false, false, 1},
        {FieldId::Abr1, u"Abr1", Text, false, false, 1},
        {FieldId::May1, u"May1", Text, false, false, 1},
        {FieldId::Jun1, u"Jun1", Text, false, false, 1},
        {FieldId::Jul1, u"Jul1", Text, false, false, 1},
        {FieldId::Ago1, u"Ago1", Text, false, false, 1},
        {FieldId::Sep1, u"Sep1", Text, false, false, 1},
        {FieldId::Oct1, u"Oct1", Text, false, false, 1},
        {FieldId::Nov1, u"Nov1", Text, false, false, 1},
        {FieldId::Dic1, u"Dic1", Text, false, false, 1},
        {FieldId::Nifm, u"Nifm", Text, false, false, 12},
        {FieldId::Nifp, u"Nifp", Text, false, false, 12},
        {FieldId::nombrem, u"nombrem", Text, false, false, 25},
        {FieldId::apell1p, u"1apellp", Text, false, false, 25},
        {FieldId::apell2p, u"2apellp", Text, false, false, 25},
        {FieldId::nombrep, u"nombrep", Text, false, false, 25},
        {FieldId::apell1, u"1apell", Text, false, false, 25},
        {FieldId::apell2, u"2apell", Text, false, false, 25},
        {FieldId::nombren, u"nombren", Text, false, false, 25},
        {FieldId::nifn, u"nifn", Text, false, false, 12},
        {FieldId::apell1m, u"1apellm", Text, false, false, 25},
        {FieldId::apell2m, u"2apellm", Text, false, false, 25},
        {FieldId::fecnac, u"fecnac", Date, false, false, 0},
        {FieldId::edad, u"edad", Number, true, false, 0},
        {FieldId::isatisfecho, u"isatisfecho", Number, true, true, 0},
        {FieldId::ncompleton, u"ncompleton", Text, true, false, 75},
        {FieldId::ncompletop, u"ncompletop", Text, true, false, 75},
        {FieldId::ncompletom, u"ncompletom", Text, true, false, 75},
    };
    // With fewer rows than fields, the end of the result would keep value-initialised definitions
    // that have no name.
    static_assert(std::size(entries) == kFieldCount);

    std::array<FieldDef, kFieldCount> fields{};
    int numbers = 0;
    int dates = 0;
    int texts = 0;
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const Entry& e = entries[i];
        // Calculated rows keep this value and advance no counter, so total, which comes after Dic,
        // leaves no gap among the numbers.
        int slot = kCalculated;
        if (!e.calculated) {
            // Each type counts on its own. Codnin, Baseimponible and Ano get number slots 0, 1 and
            // 2, although Fecha, Nombre, Padres and Nif stand between them; Fecha gets date slot 0
            // and Nombre text slot 0.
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
                    // The counter uses up no number slot, so Mate has 15 and Ene, right after
                    // Auto, has 16. The store reads and writes the counter through the record's
                    // autoId.
                    slot = 0;
                    break;
            }
        }
        fields[i] = FieldDef{e.id, e.name, e.type, e.calculated, e.money, e.size, slot};
    }
    return fields;
}

// Built by the compiler, so the table is ready before any code runs and the checks below can stop
// a build.
constexpr std::array<FieldDef, kFieldCount> kFields = buildFields();

// Lets a FieldId be used directly as an index into the table, as the three assertions after this
// one do. A row out of place fails here.
static_assert([] {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (static_cast<std::size_t>(kFields[i].id) != i) {
            return false;
        }
    }
    return true;
}());
// The twelve month amounts are the last stored numbers. Mate has slot 15, they take 16 to 27, and
// one more gives 28 slots. A stored number added after Dic needs this sum changed along with
// kNumberSlots.
static_assert(kFields[static_cast<int>(FieldId::Mate)].slot + 12 + 1 == kNumberSlots);
// The slot of the last stored text plus one is the number of texts, so apell2m must stay the last
// of them in the table; the same holds for fecnac among the dates.
static_assert(kFields[static_cast<int>(FieldId::apell2m)].slot + 1 == kTextSlots);
static_assert(kFields[static_cast<int>(FieldId::fecnac)].slot + 1 == kDateSlots);

}  // namespace

const std::array<FieldDef, kFieldCount>& Fields() {
    return kFields;
}

// Compares whole names without regard to case, so ENE finds Ene but not Ene1. The name is the one
// in the table, not the enumerator: "1apell" is found and "apell1" is not. Calculated fields are
// found too, and an unknown name gives nullopt.
std::optional<FieldId> FindField(QStringView name) {
    for (const FieldDef& f : kFields) {
        if (name.compare(QStringView(f.name), Qt::CaseInsensitive) == 0) {
            return f.id;
        }
    }
    return std::nullopt;
}

// In calendar order from 0, the same order as MonthFlagFields, so one index gives the amount and
// the flag of a month: 2 is Mar here and Mar1 there.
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
