// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "declaration/core/entrychecks.h"
#include "register/registercheck.h"

#include <QTest>

using namespace tarsell;
using namespace tarsell::EntryChecks;

namespace {

// Tests the reading of what a person types into a form: amounts, whole numbers within a range, and
// texts. Each check either returns the value or throws a TarsellError, and refusalOf() turns that
// into a message that is empty on success, so tests can compare both outcomes. Accepted and
// refused amounts have separate tables that belong together: the same text may be valid in one
// locale and refused in another. The refusal tests also hold the messages to naming the field.
const QLocale kSpanish(QLocale::Spanish, QLocale::Spain);

// The refusal's message, or an empty text when the call succeeded.
template <typename Call>
QString refusalOf(Call call) {
    // Only TarsellError counts as a refusal; an exception of another type passes through and fails
    // the test.
    try {
        call();
    } catch (const TarsellError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

// Its slots share no state, so they can run in any order; the locale is passed explicitly wherever
// the outcome depends on it.
class TestEntryChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amountsReadAsTheLocaleWritesThem_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale french(QLocale::French, QLocale::France);
        // In Spanish the point groups thousands, so this is 1000 and not 1. The English table row
        // for the same text in the refusals below has the opposite reading.
        QTest::newRow("1.000 is a thousand") << kSpanish << "1.000" << 1000.0;
        QTest::newRow("display format") << kSpanish << "1.500,00" << 1500.0;
        QTest::newRow("1.234") << kSpanish << "1.234" << 1234.0;
        QTest::newRow("10.000") << kSpanish << "10.000" << 10000.0;
        QTest::newRow("decimal comma") << kSpanish << "12,5" << 12.5;
        QTest::newRow("edit format") << kSpanish << "1234,50" << 1234.5;
        QTest::newRow("millions") << kSpanish << "1.234.567,89" << 1234567.89;
        QTest::newRow("negative") << kSpanish << "-1.000,25" << -1000.25;
        QTest::newRow("plus sign, spaces") << kSpanish << " +7 " << 7.0;
        QTest::newRow("no whole digits") << kSpanish << ",5" << 0.5;
        QTest::newRow("trailing comma") << kSpanish << "12," << 12.0;
        QTest::newRow("exponent") << kSpanish << "1e3" << 1000.0;
        // 1.5 × 100 = 150: an exponent is accepted when the mantissa has no grouping.
        QTest::newRow("exponent with decimals") << kSpanish << "1,5E2" << 150.0;
        // The limit itself is still accepted, with either sign; one cent more is refused in the
        // table below.
        QTest::newRow("largest amount") << kSpanish << "999.999.999.999,99" << kMaxAmount;
        QTest::newRow("smallest amount") << kSpanish << "-999.999.999.999,99" << -kMaxAmount;
        QTest::newRow("English grouping") << english << "1,000.50" << 1000.5;
        QTest::newRow("French space grouping") << french << "1 000,5" << 1000.5;
    }
    void amountsReadAsTheLocaleWritesThem() {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        // The second argument is only the field's label for messages and has no influence on the
        // value.
        QCOMPARE(ReadAmount(typed, QStringLiteral("Diciembre"), locale), value);
    }

    // Nothing uncertain is guessed at: each of these is refused with a message naming the
    // field and quoting the text.
    void uncertainAmountsAreRefused_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // A group after a point needs exactly three digits. "1.00" could be meant as 1 or as 100,
        // so it is refused.
        QTest::newRow("short group") << kSpanish << "1.00"
                                     << "no es un número claro";
        QTest::newRow("long group") << kSpanish << "1.2345"
                                    << "no es un número claro";
        // Dropping the point would store 725 where 7.25 was probably meant, an error nobody would
        // notice.
        QTest::newRow("point as decimal mark") << kSpanish << "7.25"
                                               << "no es un número claro";
        QTest::newRow("separators in English order") << kSpanish << "1,500.00"
                                                     << "no es un número claro";
        QTest::newRow("two decimal marks") << kSpanish << "1,2,3"
                                           << "no es un número claro";
        QTest::newRow("group after decimals") << kSpanish << "1,5.000"
                                              << "no es un número claro";
        QTest::newRow("leading group") << kSpanish << ".500"
                                       << "no es un número claro";
        QTest::newRow("trailing group") << kSpanish << "1."
                                        << "no es un número claro";
        // Once a number is grouped, the part before the first point may have at most three digits.
        QTest::newRow("first group too long") << kSpanish << "1000.000"
                                              << "no es un número claro";
        QTest::newRow("sign at the end") << kSpanish << "5-"
                                         << "no es un número claro";
        QTest::newRow("bare exponent") << kSpanish << "1e"
                                       << "no es un número claro";
        // Grouping and an exponent are each accepted alone but not together.
        QTest::newRow("grouped mantissa") << kSpanish << "1.000e2"
                                          << "no es un número claro";
        QTest::newRow("nothing but a sign") << kSpanish << "-"
                                            << "no es un número claro";
        QTest::newRow("three decimals") << kSpanish << "12,345"
                                        << "más de dos decimales";
        // Decimals are counted after the exponent is applied: 1e-3 is 0.001, which has three.
        QTest::newRow("negative exponent") << kSpanish << "1e-3"
                                           << "más de dos decimales";
        // Here the point is the decimal mark. Three decimals are refused even though they are
        // zeros, since the same text is a thousand in Spanish.
        QTest::newRow("English, three decimals") << english << "1.000"
                                                 << "más de dos decimales";
        QTest::newRow("one cent beyond the largest") << kSpanish << "1.000.000.000.000"
                                                     << "demasiado grande";
        // In cents this is 9,007,199,254,741,000, just above 2^53 = 9,007,199,254,740,992, beyond
        // which a double no longer holds every whole number.
        QTest::newRow("beyond exact cents") << kSpanish << "90.071.992.547.410"
                                            << "demasiado grande";
        QTest::newRow("1e17") << kSpanish << "1e17"
                              << "demasiado grande";
        // Too big for a double, yet it must be refused for its size and not as an unclear number.
        QTest::newRow("infinite") << kSpanish << "1e999"
                                  << "demasiado grande";
    }
    void uncertainAmountsAreRefused() {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        const QString message =
            refusalOf([&] { ReadAmount(typed, QStringLiteral("Diciembre"), locale); });
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("«Diciembre»")), qPrintable(message));
        // The message quotes the text without its outer spaces, so the expected quotation is
        // trimmed too.
        QVERIFY2(message.contains(QStringLiteral("«%1»").arg(typed.trimmed())),
                 qPrintable(message));
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("typed");
        // Zero can mark a refusal because the range tested starts at 1000.
        QTest::addColumn<double>("value");  // 0: refused
        QTest::newRow("year") << "2024" << 2024.0;
        QTest::newRow("grouped year") << "2.024" << 2024.0;
        // Decimals are allowed as long as the value is whole; "2024,5" in the next row is not.
        QTest::newRow("decimals that are zero") << "2024,00" << 2024.0;
        QTest::newRow("fraction") << "2024,5" << 0.0;
        QTest::newRow("too small") << "999" << 0.0;
        QTest::newRow("too large") << "10000" << 0.0;
        QTest::newRow("huge") << "1e300" << 0.0;
    }
    void wholeNumbers() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        // A refusal throws before QCOMPARE compares anything. A failed comparison returns from the
        // lambda only, so the lines after it still run.
        const QString message = refusalOf([&] {
            QCOMPARE(ReadWholeNumber(typed, QStringLiteral("Ejercicio"), 1000, 9999, kSpanish),
                     value);
        });
        // Both sides must agree: "2024" gives no message and a value, "2024,5" a message and the
        // marker 0.
        QCOMPARE(message.isEmpty(), value != 0);
        if (value == 0) {
            QVERIFY2(message.contains(QStringLiteral("«Ejercicio»")), qPrintable(message));
        }
    }

    // The bounds are written as Spanish writes numbers: a year plain, a code grouped.
    void rangeRefusalsShowTheBounds() {
        // The highest code comes from the register's own range, and the text typed below is one
        // more than 2.147.483.647.
        const double highestCode = StoredRange(FieldId::Codnin).highest;
        QString message = refusalOf([&] {
            ReadWholeNumber(QStringLiteral("2147483648"), QStringLiteral("Código"), 1, highestCode,
                            kSpanish);
        });
        QVERIFY2(message.contains(QStringLiteral("entre 1 y 2.147.483.647")), qPrintable(message));
        message = refusalOf([] {
            ReadWholeNumber(QStringLiteral("999"), QStringLiteral("Ejercicio"), 1000, 9999,
                            kSpanish);
        });
        QVERIFY2(message.contains(QStringLiteral("entre 1000 y 9999")), qPrintable(message));
    }

    void texts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FieldId>("field");    // nombren goes into the presentation file
        QTest::addColumn<QString>("kept");     // what is stored; empty when refused
        QTest::addColumn<QString>("refusal");  // part of the message when refused
        // An e followed by a combining acute accent, five code units in all; the stored text must
        // hold the single character é and have four.
        const QString decomposed = QStringLiteral("Jose\u0301");
        const QString emoji = QStringLiteral("\U0001F600");
        // Three emoji held together by two zero-width joiners: 3 × 2 + 2 = 8 UTF-16 units that a
        // reader sees as one character. Twenty-five of them take 200 units and still fit, so
        // length is counted in visible characters.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("plain") << "GARCÍA" << FieldId::nombren << "GARCÍA" << QString();
        QTest::newRow("decomposed accent is composed")
            << decomposed << FieldId::nombren << QStringLiteral("José") << QString();
        QTest::newRow("25 emoji fit 25 characters")
            << emoji.repeated(25) << FieldId::nombren << emoji.repeated(25) << QString();
        QTest::newRow("a family emoji is one character")
            << family.repeated(25) << FieldId::nombren << family.repeated(25) << QString();
        QTest::newRow("26 emoji are 26 characters")
            << emoji.repeated(26) << FieldId::nombren << QString() << QStringLiteral("tiene 26");
        // The line break is shown as a visible symbol in the message, which would otherwise be
        // split in two.
        QTest::newRow("line break")
            << "PEREZ\nGARCIA" << FieldId::Nombre << QString() << QStringLiteral("«PEREZ␊GARCIA»");
        QTest::newRow("tab") << "PEREZ\tGARCIA" << FieldId::Nombre << QString()
                             << QStringLiteral("carácter de control");
        // The NUL is added as a QChar, so that it is plainly part of the string and not its end.
        QTest::newRow("NUL") << QStringLiteral("A") + QChar(u'\0') << FieldId::Nombre << QString()
                             << QStringLiteral("carácter de control");
        QTest::newRow("DEL") << "A\x7F" << FieldId::Nombre << QString()
                             << QStringLiteral("carácter de control");
        // The same text is refused for nombren and kept for Nombre in the next row: the semicolon
        // is forbidden only where the field goes into the presentation file.
        QTest::newRow("semicolon in the file")
            << "PEREZ;X" << FieldId::nombren << QString() << QStringLiteral("«;»");
        QTest::newRow("semicolon elsewhere")
            << "PEREZ;X" << FieldId::Nombre << "PEREZ;X" << QString();
    }
    void texts() {
        QFETCH(QString, typed);
        QFETCH(FieldId, field);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        // Assigned inside the lambda only when CheckedText() returns, so it stays empty after a
        // refusal.
        QString stored;
        const QString message = refusalOf(
            [&] { stored = CheckedText(typed, field, QStringLiteral("Nombre del alumno/a")); });
        if (refusal.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(stored, kept);
            return;
        }
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("«Nombre del alumno/a»")), qPrintable(message));
    }

    void longValuesAreCutInMessages() {
        const QString message = refusalOf([] {
            // The x at the end keeps the text from being a number. The quotation must be
            // shortened, or the message would carry all 100,001 characters.
            ReadAmount(QStringLiteral("1").repeated(100000) + u'x', QStringLiteral("Enero"));
        });
        QVERIFY(message.contains(QStringLiteral("…»")));
        QVERIFY(message.size() < 400);
    }
};

QTEST_MAIN(TestEntryChecks)
#include "tst_entrychecks.moc"
