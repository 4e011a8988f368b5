// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/textwidths.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

using namespace tarsell;

// A text the grid draws whole must fit its cell as the painter shapes it: surelyFits() may say
// "not sure" too often, never "fits" wrongly.
class TestTextWidths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void surelyFitsNeverOverstates_data() {
        QTest::addColumn<QFont>("font");
        QFont plain = QApplication::font();
        QFont bold = plain;
        bold.setBold(true);
        QFont large = plain;
        large.setPointSizeF(plain.pointSizeF() * 1.7);
        QFont noHinting = plain;
        noHinting.setHintingPreference(QFont::PreferNoHinting);
        QTest::newRow("the grid's font") << plain;
        QTest::newRow("bold") << bold;
        QTest::newRow("large") << large;
        QTest::newRow("fractional advances") << noHinting;
    }
    void surelyFitsNeverOverstates() {
        QFETCH(QFont, font);
        // Kerning pairs, ligatures, accents, digits and the names the register holds.
        const QStringList texts = {QStringLiteral("MARCOS NAVARRO FERNANDEZ"),
                                   QStringLiteral("AVATAR WAVE TYPO Yo"),
                                   QStringLiteral("office fifty flight"),
                                   QStringLiteral("Tío Yáñez Ñúñez Lluïsa"),
                                   QStringLiteral("1.234.567,89"),
                                   QStringLiteral("49127605L"),
                                   QStringLiteral("ALEJANDRO Y BEATRIZ GOMEZ"),
                                   QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                                   QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
                                   QStringLiteral("")};
        TextWidths widths(font);
        const QFontMetrics metrics(font);
        for (const QString& text : texts) {
            const int shaped = metrics.horizontalAdvance(text);
            for (int width = 0; width <= shaped + 40; ++width) {
                if (widths.surelyFits(text, width)) {
                    QVERIFY2(shaped <= width, qPrintable(QStringLiteral("«%1» at %2: %3 pixels")
                                                             .arg(text)
                                                             .arg(width)
                                                             .arg(shaped)));
                }
            }
            // With a little room to spare the text is taken as fitting: the measure is of use.
            QVERIFY(widths.surelyFits(text, shaped + static_cast<int>(text.size()) + 10));
        }
    }

    void combiningCharactersAreMeasuredByShaping() {
        TextWidths widths(QApplication::font());
        const QString decomposed = QStringLiteral("Jose\u0301");  // é as e and an accent
        QVERIFY(!widths.surelyFits(decomposed, 1000));
        QVERIFY(widths.surelyFits(QStringLiteral("José"), 1000));
    }
};

QTEST_MAIN(TestTextWidths)
#include "tst_textwidths.moc"
