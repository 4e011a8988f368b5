// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/tablefile.h"

#include <QTest>

using namespace tarsell;

class TestExportText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsNumbers_data();
    void formatsNumbers();
};

void TestExportText::formatsNumbers_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<QString>("text");
    QTest::newRow("cuatro cifras") << 1234.5 << 2 << true << "1.234,50";
    QTest::newRow("millones") << -1234567.891 << 2 << true << "-1.234.567,89";
    QTest::newRow("tres cifras") << 999.0 << 2 << true << "999,00";
    QTest::newRow("código o año: sin agrupar") << 2024.0 << 0 << false << "2024";
    // Zero decimals does not round to an integer: 12345.25 keeps both its decimals, and 0.5 below
    // keeps its one.
    QTest::newRow("sin decimales fijos") << 12345.25 << 0 << true << "12.345,25";
    // Rounding to 2 decimals leaves zero, and the minus sign has to go with it.
    QTest::newRow("cero negativo") << -0.001 << 2 << true << "0,00";
    QTest::newRow("pequeño") << 0.5 << 0 << true << "0,5";
}

// Amounts with "." for thousands and "," for decimals, as every text export shows them;
// columns that do not group (codes, years) are left as they are.
void TestExportText::formatsNumbers() {
    QFETCH(double, number);
    QFETCH(int, decimals);
    QFETCH(bool, grouping);
    QFETCH(QString, text);
    TableColumn column{QString(), CellType::Number, 0, decimals};
    column.grouping = grouping;
    QCOMPARE(ExportText(number, column), text);
}

QTEST_GUILESS_MAIN(TestExportText)
#include "tst_exporttext.moc"
