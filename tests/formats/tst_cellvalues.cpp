// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/cellvalues.h"
#include "formats/tablefile.h"

#include <QTest>

using namespace tarsell;

// Checks how imported text becomes numbers, dates, times and booleans, and how values become text
// on export. For each test QtTest first runs the slot ending in _data, which fills a table, and
// then the test slot once per row, fetching the columns by name. Import rows pair a text with the
// value it must give or with a refusal, so they fix what is rejected as firmly as what is read.
// Export rows add the column settings that shape the text.
class TestCellValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importNumbers_data();
    void importNumbers();
    void importNumbersWithDecimalComma_data();
    void importNumbersWithDecimalComma();
    void importDatesTimesAndBooleans_data();
    void importDatesTimesAndBooleans();
    void exportText_data();
    void exportText();
};

void TestCellValues::importNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal point") << QStringLiteral("1234.5") << true << 1234.5;
    QTest::newRow("negative") << QStringLiteral("-0.25") << true << -0.25;
    // U+00A0 may separate thousands, while the ordinary space in "1 234" below is refused.
    QTest::newRow("non-breaking space thousands")
        << QStringLiteral(u"1\u00A0234\u00A0567.89") << true << 1234567.89;
    QTest::newRow("dollar before") << QStringLiteral("$12.50") << true << 12.5;
    // An ordinary space is accepted here because it stands between the number and its currency
    // sign; inside or before the digits it is not.
    QTest::newRow("dollar after with a space") << QStringLiteral("12.50 $") << true << 12.5;
    QTest::newRow("euro after") << QStringLiteral(u"7\u00A0€") << true << 7.0;
    // A comma is refused outright in this mode, neither dropped, which would give 125, nor taken
    // as a decimal sign, which would give 12.5.
    QTest::newRow("comma decimal refused") << QStringLiteral("12,5") << false << 0.0;
    QTest::newRow("comma thousands refused") << QStringLiteral("1,234.5") << false << 0.0;
    QTest::newRow("ordinary space refused") << QStringLiteral("1 234") << false << 0.0;
    QTest::newRow("space around refused") << QStringLiteral(" 12") << false << 0.0;
    QTest::newRow("loose non-breaking space") << QStringLiteral(u"12\u00A0") << false << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("$") << false << 0.0;
    QTest::newRow("word") << QStringLiteral("doce") << false << 0.0;
}

void TestCellValues::importNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = ParseImportNumber(text);
    // Comes before the value check because QCOMPARE leaves the test on a mismatch, so parsed is
    // dereferenced only when it holds a number.
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

// With "," as the decimal separator, as Spanish Excel writes its CSV files.
void TestCellValues::importNumbersWithDecimalComma_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << QStringLiteral("1182,00") << true << 1182.0;
    // The two signs swap roles: points group thousands and the comma starts the decimals, so
    // "1.182,50" is 1182.5.
    QTest::newRow("point between thousands") << QStringLiteral("1.182,50") << true << 1182.5;
    QTest::newRow("millions") << QStringLiteral("-12.345.678,9") << true << -12345678.9;
    // Without a comma the point is still a thousands sign, so this is 1182 and not a little over
    // one.
    QTest::newRow("thousands, no decimals") << QStringLiteral("1.182") << true << 1182.0;
    // Grouping is optional.
    QTest::newRow("whole number") << QStringLiteral("250") << true << 250.0;
    QTest::newRow("euro after") << QStringLiteral(u"1.182,00 €") << true << 1182.0;
    QTest::newRow("non-breaking space thousands")
        << QStringLiteral(u"1\u00A0182,5") << true << 1182.5;
    // Points must be followed by groups of exactly three digits. "1182.00" and "1.18" have two and
    // "1.1820,00" has four, so a file written with decimal points is refused here instead of being
    // read a hundred times too large.
    QTest::newRow("point decimal refused") << QStringLiteral("1182.00") << false << 0.0;
    QTest::newRow("group of two refused") << QStringLiteral("1.18") << false << 0.0;
    QTest::newRow("group of four refused") << QStringLiteral("1.1820,00") << false << 0.0;
    QTest::newRow("two commas refused") << QStringLiteral("1,5,0") << false << 0.0;
    // A comma must have digits after it.
    QTest::newRow("comma alone refused") << QStringLiteral("12,") << false << 0.0;
    QTest::newRow("word") << QStringLiteral("doce") << false << 0.0;
}

void TestCellValues::importNumbersWithDecimalComma() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = ParseImportNumber(text, u',');
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestCellValues::importDatesTimesAndBooleans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");  // invalid: not a value of any kind below
    // The day comes first: this is 5 March, not 3 May.
    QTest::newRow("date") << QStringLiteral("05/03/2023") << QVariant(QDate(2023, 3, 5));
    QTest::newRow("date without zeros")
        << QStringLiteral("5/3/2023") << QVariant(QDate(2023, 3, 5));
    QTest::newRow("29 February of a leap year")
        << QStringLiteral("29/02/2024") << QVariant(QDate(2024, 2, 29));
    // A day the month does not have is refused, not carried over into March.
    QTest::newRow("31 February") << QStringLiteral("31/02/2024") << QVariant();
    // 31 cannot be a month, and the parser does not fall back to reading the text month first.
    QTest::newRow("month first is not read as day") << QStringLiteral("13/31/2024") << QVariant();
    QTest::newRow("ISO date") << QStringLiteral("2024-03-05") << QVariant();
    QTest::newRow("time") << QStringLiteral("9:05") << QVariant(QTime(9, 5));
    QTest::newRow("time with seconds") << QStringLiteral("23:59:58") << QVariant(QTime(23, 59, 58));
    // Both English and Spanish words count, and "falso" shows that a small initial is accepted.
    QTest::newRow("True") << QStringLiteral("True") << QVariant(true);
    QTest::newRow("False") << QStringLiteral("False") << QVariant(false);
    QTest::newRow("Verdadero") << QStringLiteral("Verdadero") << QVariant(true);
    QTest::newRow("falso") << QStringLiteral("falso") << QVariant(false);
    QTest::newRow("Sí is not a boolean") << QStringLiteral(u"Sí") << QVariant();
}

// Tries the parsers in turn and keeps the first result, so a text that an earlier one takes never
// reaches the later ones. When all three refuse, got stays invalid, which is what the rows with an
// empty QVariant expect.
void TestCellValues::importDatesTimesAndBooleans() {
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QVariant got;
    if (const auto date = ParseImportDate(text))
        got = *date;
    else if (const auto time = ParseImportTime(text))
        got = *time;
    else if (const auto boolean = ParseImportBoolean(text))
        got = *boolean;
    QCOMPARE(got, expected);
}

void TestCellValues::exportText_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grouping");
    // Four-digit numbers are grouped too, although Spanish usage often leaves them without a
    // point.
    QTest::newRow("thousands below ten thousand")
        << QVariant(1234.5) << 2 << QStringLiteral("1.234,50") << true;
    // Two decimals round the number, .891 to ,89, and in the row above they pad it, .5 to ,50.
    QTest::newRow("millions") << QVariant(1234567.891) << 2 << QStringLiteral("1.234.567,89")
                              << true;
    QTest::newRow("hundreds") << QVariant(999.0) << 2 << QStringLiteral("999,00") << true;
    QTest::newRow("negative thousands")
        << QVariant(-1234.0) << 0 << QStringLiteral("-1.234") << true;
    // Zero decimals does not mean rounding to a whole number: 1234.125 keeps its three decimals,
    // while -1234.0 above shows none.
    QTest::newRow("as many decimals as needed")
        << QVariant(1234.125) << 0 << QStringLiteral("1.234,125") << true;
    // -0.001 rounds to zero at two decimals, and the minus sign must go with it.
    QTest::newRow("negative zero") << QVariant(-0.001) << 2 << QStringLiteral("0,00") << true;
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << 0 << QStringLiteral("05/03/2024")
                          << true;
    QTest::newRow("year with leading zeros")
        << QVariant(QDate(987, 1, 2)) << 0 << QStringLiteral("02/01/0987") << true;
    QTest::newRow("time") << QVariant(QTime(9, 5, 7)) << 0 << QStringLiteral("09:05:07") << true;
    // The import rows accept this same word, so an exported true can be read back.
    QTest::newRow("true") << QVariant(true) << 0 << QStringLiteral("Verdadero") << true;
    QTest::newRow("false") << QVariant(false) << 0 << QStringLiteral("Falso") << true;
    // Grouping off keeps a year from coming out as "2.024".
    QTest::newRow("year without grouping")
        << QVariant(2024.0) << 0 << QStringLiteral("2024") << false;
    QTest::newRow("empty") << QVariant() << 0 << QString() << true;
}

void TestCellValues::exportText() {
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(bool, grouping);
    // Only the two settings under test are filled in; the rest of the column keeps its defaults.
    TableColumn column;
    column.decimals = decimals;
    column.grouping = grouping;
    QCOMPARE(ExportText(value, column), text);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCellValues)
#include "tst_cellvalues.moc"
