// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

namespace tarsell {

// A stored date: empty, a calendar date, or a stored value that is not a readable date.
struct DateValue {
    enum class Kind : std::uint8_t { Empty, Valid, Unreadable };
    Kind kind = Kind::Empty;
    std::int32_t julianDay = 0;

    static DateValue fromDate(const QDate& date);
    bool isEmpty() const { return kind == Kind::Empty; }
    bool isValid() const { return kind == Kind::Valid; }
    QDate date() const { return isValid() ? QDate::fromJulianDay(julianDay) : QDate(); }
    bool operator==(const DateValue&) const = default;
};

// The values that the table does not store but derives from a record.
struct DerivedFields {
    double total = 0;
    double isatisfecho = 0;
    int edad = 0;
    bool operator==(const DerivedFields&) const = default;
};

// One declaration record, typed and compact: numbers, dates and texts in arrays indexed by
// the field's slot, with a bit per number telling whether it is empty.
class DeclarationRecord {
public:
    std::int64_t autoId = 0;   // the table's counter; 0 while not yet inserted
    std::int64_t version = 0;  // the row version as read; every update counts it up
    DerivedFields derived;

    bool isNull(FieldId id) const;
    double number(FieldId id) const;  // empty reads as 0
    DateValue dateValue(FieldId id) const;
    const QString& text(FieldId id) const;  // stored texts only; empty reads as ""

    void setNumber(FieldId id, double value);
    void setDate(FieldId id, DateValue value);
    void setText(FieldId id, const QString& value);
    void clear(FieldId id);
    // Takes one stored field from another record as it is there, empty or not.
    void copyField(FieldId id, const DeclarationRecord& from);

    bool operator==(const DeclarationRecord&) const = default;

private:
    std::array<double, kNumberSlots> numbers_{};
    std::uint32_t numberPresent_ = 0;
    std::array<DateValue, kDateSlots> dates_{};
    std::array<QString, kTextSlots> texts_{};
};

// The derived fields of a record: monthly total, amount paid and age at `today`.
DerivedFields haciendaCalcFields(const DeclarationRecord& record, const QDate& today);

// A person's full name: given name, first and second surname joined by single blanks,
// cut to 75 characters.
QString FullName(const QString& givenName, const QString& surname1, const QString& surname2);

// The one place that knows how derived fields read: the number of `total`, `isatisfecho` and
// `edad` (nothing for any other field), and the text of the three full names (nothing for any
// other field). The record's derived fields must have been computed.
std::optional<double> DerivedNumber(const DeclarationRecord& record, FieldId id);
std::optional<QString> DerivedText(const DeclarationRecord& record, FieldId id);

// The one typed value of a field, which every view, export and report reads: a number as a
// double, a date as a QDate, a text as a QString. Whatever holds nothing is a null value, so
// that it reads as 0 as a number and as "" as a text: an empty number, text, or date, a stored
// date that is not readable, and `Auto` while the record is not yet inserted (0). The derived
// fields must have been computed.
QVariant FieldValue(const DeclarationRecord& record, FieldId id);

}  // namespace tarsell
