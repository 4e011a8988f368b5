// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/numeric.h"
#include "register/record.h"

#include <QTest>

using namespace tarsell;

// Pins down the arithmetic behind the amounts and ages: rounding, the text of an amount, age in
// whole years, and the fields derived from a record. The small functions are tested first through
// tables, and haciendaCalcFields() is then checked to combine them. Expected values follow the
// binary value a double really holds, not the decimal written in the source.
class TestNumeric : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundDecimals_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // An exact half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
        QTest::newRow("half down to even") << 0 << 2.5 << 2.0;
        QTest::newRow("half up to even") << 0 << 3.5 << 4.0;
        QTest::newRow("negative half to even") << 0 << -2.5 << -2.0;
        // 0.125 is exact in binary, so scaling gives 12.5, a true half that goes to the even 12;
        // in the next row 37.5 goes to 38.
        QTest::newRow("0.125 exact half") << 2 << 0.125 << 0.12;
        QTest::newRow("0.375 exact half") << 2 << 0.375 << 0.38;
        // 1.005 is held a little below 1.005 and 10.005 a little above.
        QTest::newRow("1.005 held below") << 2 << 1.005 << 1.00;
        QTest::newRow("10.005 held above") << 2 << 10.005 << 10.01;
        QTest::newRow("already round") << 2 << 410.75 << 410.75;
        QTest::newRow("four digits") << 4 << 1.23456 << 1.2346;
        // A double this large has no fractional part, so giving it back unchanged is exact.
        QTest::newRow("too large to scale stays") << 2 << 1e300 << 1e300;
    }
    void roundDecimals() {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(double, expected);
        const long double rounded =
            RoundDecimals(static_cast<std::int16_t>(digits), static_cast<long double>(value));
        QCOMPARE(static_cast<double>(rounded), expected);
    }

    void formatAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("one decimal") << 1234.5 << "1234.50";
        QTest::newRow("no grouping") << 1234567.891 << "1234567.89";
        QTest::newRow("below one") << 0.05 << "0.05";
        QTest::newRow("negative") << -410.75 << "-410.75";
        // The minus sign must go once the rounded amount is zero: "-0.00" would be wrong.
        QTest::newRow("negative rounds to zero") << -0.001 << "0.00";
        QTest::newRow("held below half") << 1.005 << "1.00";
        QTest::newRow("held above half") << 10.005 << "10.01";
    }
    void formatAmount() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatAmount(value), expected);
    }

    void formatAmountIgnoresDecimalComma() {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // setDefault().
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        const QString text = FormatAmount(1234.5);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the Spanish default to later tests.
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("1234.50"));
    }

    void ageInYears_data() {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("expected");
        const QDate june1(2024, 6, 1);
        QTest::newRow("birthday today") << QDate(2021, 6, 1) << june1 << 3;
        QTest::newRow("birthday tomorrow") << QDate(2021, 6, 2) << june1 << 2;
        // An age of 124 on 1 June 2024 means that day zero lies between 2 June 1899 and 1 June
        // 1900.
        QTest::newRow("day zero") << DayZero() << june1 << 124;
        // In a common year someone born on 29 February is still 2 on 28 February and turns 3 on 1
        // March.
        QTest::newRow("leap day, common year 28 Feb")
            << QDate(2020, 2, 29) << QDate(2023, 2, 28) << 2;
        QTest::newRow("leap day, common year 1 Mar")
            << QDate(2020, 2, 29) << QDate(2023, 3, 1) << 3;
        // A birth after the reference date gives a negative age and is not raised to zero: 2024 -
        // 2026 = -2.
        QTest::newRow("future birth") << QDate(2026, 1, 1) << june1 << -2;
        QTest::newRow("born today") << june1 << june1 << 0;
    }
    void ageInYears() {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QFETCH(int, expected);
        QCOMPARE(AgeInYears(birth, today), expected);
    }

    void derivedFields() {
        DeclarationRecord record;
        record.setNumber(FieldId::Insc, 100);
        record.setNumber(FieldId::Mens, 250.5);
        record.setNumber(FieldId::Come, 60.25);
        record.setNumber(FieldId::Subv, 999);
        record.setNumber(FieldId::Vari, 7);
        record.setNumber(FieldId::Ene, 1.005);
        record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2021, 6, 2)));
        const DerivedFields derived = haciendaCalcFields(record, QDate(2024, 6, 1));
        // 100 + 250.5 + 60.25 = 410.75, so Subv and Vari stay out of this sum; their values would
        // show at once if they were added.
        QCOMPARE(derived.isatisfecho, 410.75);
        // Ene is the only month set, and its 1.005 is held slightly below the half, so the total
        // rounds down.
        QCOMPARE(derived.total, 1.00);
        QCOMPARE(derived.edad, 2);
    }

    void derivedFieldsOfEmptyRecord() {
        const DerivedFields derived = haciendaCalcFields(DeclarationRecord{}, QDate(2024, 6, 1));
        QCOMPARE(derived.total, 0.0);
        QCOMPARE(derived.isatisfecho, 0.0);
        // The same age as the "day zero" row above: a birth date that was never set counts as day
        // zero, unlike an unreadable one, which gives 0.
        QCOMPARE(derived.edad, 124);
    }

    void unreadableBirthDateGivesAgeZero() {
        DeclarationRecord record;
        record.setDate(FieldId::fecnac, DateValue{DateValue::Kind::Unreadable, 0});
        QCOMPARE(haciendaCalcFields(record, QDate(2024, 6, 1)).edad, 0);
    }

    void fullName_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        // Both separating spaces stay even when a part is empty, hence the space at the end.
        QTest::newRow("no second surname") << "ANA"
                                           << "PEREZ"
                                           << ""
                                           << "ANA PEREZ ";
        QTest::newRow("only given name") << "ANA"
                                         << ""
                                         << ""
                                         << "ANA  ";
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "  ";
        // 25 + 1 + 25 + 1 leaves 23 of the 75 characters for the second surname, which loses its
        // last two.
        const QString full(25, u'X');
        QTest::newRow("cut to 75")
            << full << full << full << full + u' ' + full + u' ' + QString(23, u'X');
    }
    void fullName() {
        QFETCH(QString, given);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        QCOMPARE(FullName(given, first, second), expected);
    }
};

QTEST_GUILESS_MAIN(TestNumeric)
#include "tst_numeric.moc"
