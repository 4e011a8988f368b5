// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/record.h"

#include "core/error.h"
#include "core/numeric.h"

namespace tarsell {

namespace {

// Holds the typed values of one declaration record and derives the values that the table does not
// store. An accessor goes from the field's definition to a slot in the array of its type; numbers
// also need a presence bit, while dates and texts show emptiness by their own value.
// haciendaCalcFields only returns its results, so the caller has to put them into `derived` before
// DerivedNumber or FieldValue reads them. The full names need no such step, as they are joined
// afresh from the texts at each call.
constexpr int kFullNameSize = 75;

// Callers must pass a stored field of the expected type: the check is an assertion, which release
// builds leave out.
int slotOf(FieldId id, FieldType expected) {
    const FieldDef& f = Field(id);
    Q_ASSERT(f.type == expected && f.slot >= 0);
    Q_UNUSED(expected);
    return f.slot;
}

}  // namespace

DateValue DateValue::fromDate(const QDate& date) {
    if (date.isNull()) {
        return {};
    }
    if (!date.isValid()) {
        return {Kind::Unreadable, 0};
    }
    return {Kind::Valid, static_cast<std::int32_t>(date.toJulianDay())};
}

bool DeclarationRecord::isNull(FieldId id) const {
    const FieldDef& f = Field(id);
    switch (f.type) {
        case FieldType::Number:
            // Slot 3 is tested with 1u << 3 = 8. A stored zero has its bit set and so is not null.
            return !(numberPresent_ & (1u << f.slot));
        case FieldType::Date:
            // An unreadable date is not null: only the kind Empty counts as such.
            return dates_[f.slot].isEmpty();
        case FieldType::Text:
            return texts_[f.slot].isEmpty();
        case FieldType::Counter:
            return autoId == 0;
    }
    return true;
}

double DeclarationRecord::number(FieldId id) const {
    if (id == FieldId::Auto) {
        return static_cast<double>(autoId);
    }
    const int slot = slotOf(id, FieldType::Number);
    return (numberPresent_ & (1u << slot)) ? numbers_[slot] : 0.0;
}

DateValue DeclarationRecord::dateValue(FieldId id) const {
    return dates_[slotOf(id, FieldType::Date)];
}

const QString& DeclarationRecord::text(FieldId id) const {
    return texts_[slotOf(id, FieldType::Text)];
}

void DeclarationRecord::setNumber(FieldId id, double value) {
    const int slot = slotOf(id, FieldType::Number);
    numbers_[slot] = value;
    // Setting 0 marks the number as present too; to make it empty again, use clear or copy an
    // empty field over it.
    numberPresent_ |= (1u << slot);
}

void DeclarationRecord::setDate(FieldId id, DateValue value) {
    dates_[slotOf(id, FieldType::Date)] = value;
}

void DeclarationRecord::setText(FieldId id, const QString& value) {
    texts_[slotOf(id, FieldType::Text)] = value;
}

void DeclarationRecord::clear(FieldId id) {
    const FieldDef& f = Field(id);
    switch (f.type) {
        case FieldType::Number:
            // The value goes back to 0 together with its bit because the defaulted comparison
            // looks at both: a leftover number would make two equally empty records differ.
            numbers_[f.slot] = 0;
            numberPresent_ &= ~(1u << f.slot);
            break;
        case FieldType::Date:
            dates_[f.slot] = {};
            break;
        case FieldType::Text:
            texts_[f.slot].clear();
            break;
        // The counter identifies the row and is not cleared with the data, so autoId stays as it
        // is.
        case FieldType::Counter:
            break;
    }
}

void DeclarationRecord::copyField(FieldId id, const DeclarationRecord& from) {
    const FieldDef& f = Field(id);
    switch (f.type) {
        case FieldType::Number: {
            const std::uint32_t bit = 1u << f.slot;
            numbers_[f.slot] = from.numbers_[f.slot];
            // Replaces this one bit and keeps its neighbours. For slot 2 the bit is 4: with 0111
            // here and 1000 in the source the result is 0011, so the field becomes empty as it is
            // there.
            numberPresent_ = (numberPresent_ & ~bit) | (from.numberPresent_ & bit);
            break;
        }
        case FieldType::Date:
            dates_[f.slot] = from.dates_[f.slot];
            break;
        case FieldType::Text:
            texts_[f.slot] = from.texts_[f.slot];
            break;
        case FieldType::Counter:
            break;
    }
}

DerivedFields haciendaCalcFields(const DeclarationRecord& record, const QDate& today) {
    DerivedFields derived;

    // The months are summed unrounded and rounded once at the end, so rounding errors cannot add
    // up; an empty month counts as 0.
    long double months = 0;
    for (FieldId month : MonthAmountFields()) {
        months += static_cast<long double>(record.number(month));
    }
    derived.total = static_cast<double>(RoundDecimals(2, months));

    // Only these four fields count as paid. Amounts of 50, 1200, 300.5 and 400 give 1950.5.
    long double paid = static_cast<long double>(record.number(FieldId::Insc));
    paid += static_cast<long double>(record.number(FieldId::Mens));
    paid += static_cast<long double>(record.number(FieldId::Fijos));
    paid += static_cast<long double>(record.number(FieldId::Come));
    derived.isatisfecho = static_cast<double>(RoundDecimals(2, paid));

    // An empty birth date counts from day zero; an unreadable one leaves the age at 0.
    const DateValue birth = record.dateValue(FieldId::fecnac);
    if (!birth.isEmpty() && !birth.isValid()) {
        derived.edad = 0;
    } else {
        try {
            derived.edad = AgeInYears(birth.isEmpty() ? DayZero() : birth.date(), today);
        } catch (const TarsellError&) {
            // A failed age calculation gives age 0, so the two sums above still reach the caller.
            derived.edad = 0;
        }
    }
    return derived;
}

QString FullName(const QString& givenName, const QString& surname1, const QString& surname2) {
    QString name;
    name.reserve(givenName.size() + surname1.size() + surname2.size() + 2);
    // An empty part keeps its blank: "Ana", "" and "Ruiz" come out with two blanks between them.
    name += givenName;
    name += QLatin1Char(' ');
    name += surname1;
    name += QLatin1Char(' ');
    name += surname2;
    name.truncate(kFullNameSize);
    return name;
}

std::optional<double> DerivedNumber(const DeclarationRecord& record, FieldId id) {
    switch (id) {
        case FieldId::total:
            return record.derived.total;
        case FieldId::isatisfecho:
            return record.derived.isatisfecho;
        case FieldId::edad:
            return static_cast<double>(record.derived.edad);
        default:
            return std::nullopt;
    }
}

std::optional<QString> DerivedText(const DeclarationRecord& record, FieldId id) {
    switch (id) {
        case FieldId::ncompleton:
            return FullName(record.text(FieldId::nombren), record.text(FieldId::apell1),
                            record.text(FieldId::apell2));
        case FieldId::ncompletop:
            return FullName(record.text(FieldId::nombrep), record.text(FieldId::apell1p),
                            record.text(FieldId::apell2p));
        case FieldId::ncompletom:
            return FullName(record.text(FieldId::nombrem), record.text(FieldId::apell1m),
                            record.text(FieldId::apell2m));
        default:
            return std::nullopt;
    }
}

QVariant FieldValue(const DeclarationRecord& record, FieldId id) {
    // Derived fields are settled first, because isNull and the typed accessors below look into the
    // slots of stored fields.
    if (const std::optional<double> number = DerivedNumber(record, id)) {
        return *number;
    }
    if (const std::optional<QString> text = DerivedText(record, id)) {
        return text->isEmpty() ? QVariant() : QVariant(*text);
    }
    if (record.isNull(id)) {
        return {};
    }
    switch (Field(id).type) {
        case FieldType::Counter:
            return static_cast<double>(record.autoId);
        case FieldType::Number:
            return record.number(id);
        case FieldType::Date: {
            const DateValue date = record.dateValue(id);
            return date.isValid() ? QVariant(date.date()) : QVariant();
        }
        case FieldType::Text:
            return record.text(id);
    }
    return {};
}

}  // namespace tarsell
