// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"
#include "register/record.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarsell {

// "Error": the agency will reject the line or the file would be damaged.
// "Aviso": probably wrong; the user decides.
enum class ProblemLevel { Error, Warning };

// What is wrong, one value per kind of check; the order is the order of "sort by kind".
enum class ProblemKind {
    MissingCode,
    OtherYear,
    InvalidTaxId,
    TaxIdNotWritten,
    UncheckedTaxId,
    MissingTaxId,
    MissingName,
    MissingBirthDate,
    ImpossibleBirthDate,
    NotUnderThree,
    MonthsNotDeductible,
    BadMonthFlag,
    MonthWithoutAmount,
    AmountWithoutMonth,
    NothingPaid,
    NegativeAmount,
    SubsidyAbovePaid,
    DuplicateChild,
    CharacterNotWritable,
    TextBreaksLine,
    TextTooLong,
};

struct YearProblem {
    ProblemLevel level = ProblemLevel::Error;
    ProblemKind kind = ProblemKind::InvalidTaxId;
    std::int64_t autoId = 0;   // the record's counter, to open it
    std::int64_t version = 0;  // the record's version when checked, to write it safely
    QString code;              // the record's `Codnin` as the user sees it; "" for none
    QString childName;
    FieldId field = FieldId::Codnin;
    QString fieldCaption;  // as the record editor labels the field
    QString message;
    QString advice;
    QString normalised;  // the identifier in the agency's form, when the problem offers one
    QString stored;      // the identifier as stored, when `normalised` is given

    bool isError() const { return level == ProblemLevel::Error; }
};

struct YearCheckResult {
    int year = 0;
    int recordsChecked = 0;  // every record of the table: the file carries them all
    int recordsOfYear = 0;
    std::vector<YearProblem> problems;  // in the table's order, then as found in each record

    int errors() const;
    int warnings() const;
};

// Checks the records for the presentation file of one fiscal year. A record without a code is
// said so whatever its year (the code orders and names it in the whole register). Records whose
// `Ano` is another year get only that problem besides; everything else is checked on the
// year's records.
// `CheckYear` (yearcheckstore.h) runs it over a whole store; yearchecktexts.h names what it finds.
class YearCheck {
public:
    explicit YearCheck(int year);

    // Records in the table's order: a repeated child is reported on its later record.
    void add(const DeclarationRecord& record);
    // Room for that many records, so the walk does not grow its indexes step by step.
    void reserve(std::size_t records);
    YearCheckResult finish();

private:
    void checkMissingCode(const DeclarationRecord& record);
    void checkRecord(const DeclarationRecord& record);
    void checkTaxIds(const DeclarationRecord& record, bool mother, bool father);
    void checkNames(const DeclarationRecord& record, bool mother, bool father);
    void checkBirthAndMonths(const DeclarationRecord& record);
    void checkAmounts(const DeclarationRecord& record);
    void checkTexts(const DeclarationRecord& record);
    void report(const DeclarationRecord& record, ProblemLevel level, ProblemKind kind,
                FieldId field, QString message, QString advice);

    void checkDuplicate(const DeclarationRecord& record);

    YearCheckResult result_;
    // The first record of the year for each child, by identifier and by names and birth date.
    // The first record of each child, by a 128-bit digest of its key text (two independent
    // 64-bit hashes: no long-lived strings, and a false match is out of practical reach), in
    // an open-addressing table (yearcheckfirstrecords.cpp): this runs for every record of the
    // register.
    class FirstRecords {
    public:
        void reserve(std::size_t count);
        // The `Codnin` (NaN when none) of the first record with the key, or nothing after
        // taking this record's code as the first.
        std::optional<double> findOrInsert(QStringView key, double code);

    private:
        struct Slot {
            std::uint64_t first = 0;  // 0 marks a free slot; a digest of 0 is stored as 1
            std::uint64_t second = 0;
            double code = 0;
        };
        void grow(std::size_t slots);
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };

    FirstRecords byTaxId_;
    FirstRecords byNameAndBirth_;
    QString keyBuffer_;
};

}  // namespace tarsell
