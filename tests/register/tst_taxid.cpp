// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/taxid.h"

#include <QTest>

using namespace tarsell;

// Table-driven checks of NormalizeTaxId(), which turns typed text into a fixed form, and of
// IsValidTaxId(), which judges that form. The validity rows pass through both, so their texts can
// carry separators or lack leading zeros, while shortTextsAreRejected() leaves out the first step.
// The last test covers the two digit helpers alone.
class TestTaxId : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalize_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        // Without separators it is 1234567L, eight characters; one zero in front makes nine.
        QTest::newRow("dni with dots and dash") << "1.234.567-l"
                                                << "01234567L";
        QTest::newRow("nie with separators") << "x-123.456/7l"
                                             << "X1234567L";
        // The zeros go after the leading letter: X, then 123 padded to seven digits, then L.
        QTest::newRow("short nie padded") << "x123l"
                                          << "X0000123L";
        QTest::newRow("cif with blanks") << "b 123 4567 4"
                                         << "B12345674";
        QTest::newRow("two letters kept") << "es12345678z"
                                          << "ES12345678Z";
        QTest::newRow("two letters padded") << "ab"
                                            << "AB000000000";
        QTest::newRow("lower case letter") << "12345678z"
                                           << "12345678Z";
        QTest::newRow("eight digits padded") << "12345678"
                                             << "012345678";
        QTest::newRow("long dni not cut") << "123456789Z"
                                          << "123456789Z";
        // With a letter in front the text is cut to nine characters, while the ten of the row
        // above, which starts with a digit, are left alone.
        QTest::newRow("letter then digits cut at nine") << "X12345678999"
                                                        << "X12345678";
        QTest::newRow("only separators") << " -./"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("single digit") << "7"
                                      << "000000007";
        QTest::newRow("single letter") << "x"
                                       << "X000000000";
        // The ñ is not put in upper case, but the zero still goes behind it as behind other
        // letters.
        QTest::newRow("non-ascii letter kept") << "ñ1234567"
                                               << "ñ01234567";
    }
    void normalize() {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(NormalizeTaxId(typed), normalised);
    }

    void validity_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        // 12345678 divided by 23 leaves 14, and the DNI letter for 14 is Z.
        QTest::newRow("dni") << "12345678z" << true;
        QTest::newRow("dni wrong letter") << "12345678A" << false;
        QTest::newRow("eight digits, no letter") << "12345678" << false;
        QTest::newRow("seven digits and letter") << "1234567L" << true;
        QTest::newRow("nie X") << "X1234567L" << true;
        QTest::newRow("nie with separators") << "x-123.4567-l" << true;
        QTest::newRow("nie Y wrong letter") << "Y1234567L" << false;
        // Y counts as a leading 1: 11234567 leaves 10 when divided by 23, which gives X, where
        // X1234567 gives L.
        QTest::newRow("nie Y right letter") << "Y1234567X" << true;
        QTest::newRow("nie Z") << "Z1234567R" << true;
        QTest::newRow("two leading letters") << "ES12345678Z" << true;
        // Becomes AB000000000, which ends in no control letter and is still accepted.
        QTest::newRow("two letters only") << "AB" << true;
        // From 1234567 the control comes to 4: 2 + 4 + 6 = 12, the doubled others give 2 + 6 + 1 +
        // 5 = 14, and 26 lacks 4 to reach 30.
        QTest::newRow("cif digit control") << "B12345674" << true;
        QTest::newRow("cif wrong digit") << "B12345675" << false;
        // The same control value 4 is written as D when the first letter is P.
        QTest::newRow("cif letter control") << "P1234567D" << true;
        QTest::newRow("cif letter expected") << "P12345674" << false;
        QTest::newRow("cif digit expected, letter given") << "B1234567D" << false;
        QTest::newRow("entity N with letter") << "N1234567D" << false;
        QTest::newRow("first letter T") << "T12345674" << false;
        QTest::newRow("first letter I") << "I12345674" << false;
        QTest::newRow("first letter O") << "O12345674" << false;
        QTest::newRow("ten characters, ninth a digit") << "123456789Z" << false;
        QTest::newRow("letter among dni digits") << "1234A678Z" << false;
        QTest::newRow("letter among nie digits") << "X12A4567L" << false;
        QTest::newRow("letter among cif digits") << "B12A45674" << false;
        // K, L and M: seven digits and the DNI letter of those seven.
        QTest::newRow("K child") << "K1234567L" << true;
        QTest::newRow("L abroad") << "L1234567L" << true;
        QTest::newRow("M foreigner") << "M0000000T" << true;
        QTest::newRow("K wrong letter") << "K1234567A" << false;
        QTest::newRow("K digit control refused") << "K12345674" << false;
        QTest::newRow("K letter among digits") << "K12B4567L" << false;
        QTest::newRow("K with separators") << "k-1234567-l" << true;
    }
    void validity() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QCOMPARE(IsValidTaxId(NormalizeTaxId(typed)), valid);
    }

    void shortTextsAreRejected() {
        // Accepted in the table above after padding to 01234567L; unpadded, its eight characters
        // are refused.
        QVERIFY(!IsValidTaxId(u"1234567L"));
        QVERIFY(!IsValidTaxId(u""));
    }

    void digitHelpers() {
        // True for an empty text, so a caller that needs at least one digit has to check for that
        // apart.
        QVERIFY(IsAllDigits(u""));
        QVERIFY(IsAllDigits(u"0123"));
        QVERIFY(!IsAllDigits(u"01a3"));
        QVERIFY(!ContainsDigit(u""));
        QVERIFY(ContainsDigit(u"ab3"));
        QVERIFY(!ContainsDigit(u"abc"));
    }
};

QTEST_GUILESS_MAIN(TestTaxId)
#include "tst_taxid.moc"
