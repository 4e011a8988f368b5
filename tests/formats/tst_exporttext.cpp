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
    QTest::addColumn<QString>("text");
    QTest::newRow("cuatro cifras") << 1234.5 << 2 << "1.234,50";
    QTest::newRow("millones") << -1234567.891 << 2 << "-1.234.567,89";
    QTest::newRow("tres cifras") << 999.0 << 2 << "999,00";
    QTest::newRow("código o año: sin agrupar") << 2024.0 << 0 << "2024";
    QTest::newRow("sin decimales fijos") << 12345.25 << 0 << "12345,25";
    QTest::newRow("cero negativo") << -0.001 << 2 << "0,00";
    QTest::newRow("pequeño") << 0.5 << 0 << "0,5";
}

// Amounts with "." for thousands and "," for decimals, as every text export shows them;
// columns without decimals (codes, years) are not grouped.
void TestExportText::formatsNumbers() {
    QFETCH(double, number);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ExportText(number, {QString(), CellType::Number, 0, decimals}), text);
}

QTEST_GUILESS_MAIN(TestExportText)
#include "tst_exporttext.moc"
