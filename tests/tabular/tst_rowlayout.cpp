// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabular/rowlayout.h"

#include <QStandardItemModel>
#include <QTest>

using namespace tarsell;

namespace {

// Year, name, amount: the shape a report of the register groups and sums.
std::unique_ptr<QStandardItemModel> register2Years() {
    struct Row {
        double year;
        const char* name;
        double amount;
    };
    // Source rows 0 to 5, in an order that matches no sort below. The even rows are 2024 (10.5 +
    // 30 + 0 = 40.5) and the odd ones 2023 (20 + 5 - 2.5 = 22.5), 63 in all.
    const Row rows[] = {{2024, "LUIS", 10.5}, {2023, "ANA", 20}, {2024, "ÁLVARO", 30},
                        {2023, "ZOE", 5},     {2024, "ÑETE", 0}, {2023, "BEA", -2.5}};
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    for (const Row& r : rows) {
        QList<QStandardItem*> items;
        auto* year = new QStandardItem(QString::number(r.year));
        // QStandardItem keeps one value for display and edit, so this replaces the text with the
        // number and years compare as numbers.
        year->setData(r.year, Qt::EditRole);
        auto* name = new QStandardItem(QString::fromUtf8(r.name));
        auto* amount = new QStandardItem();
        amount->setData(r.amount, Qt::EditRole);
        items << year << name << amount;
        // The model takes ownership of the three items here.
        model->appendRow(items);
    }
    return model;
}

QList<int> sourceRowsOnShow(const RowLayout& layout) {
    QList<int> rows;
    for (int row = 0; row < layout.rowCount(); ++row) {
        rows << layout.sourceRow(row);
    }
    return rows;
}

}  // namespace

Q_DECLARE_METATYPE(RowArrangement)

class TestRowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each expected list holds source row numbers in the order they should show, so a filtered row
    // is simply absent.
    void arrangesRows_data() {
        QTest::addColumn<RowArrangement>("arrangement");
        QTest::addColumn<QList<int>>("expected");
        RowArrangement none;
        QTest::newRow("as stored") << none << QList<int>{0, 1, 2, 3, 4, 5};
        RowArrangement byName;
        byName.sortKeys = {{1, Qt::AscendingOrder}};
        // Accents ignored, "Ñ" right after "N".
        QTest::newRow("by name, as people read") << byName << QList<int>{2, 1, 5, 0, 4, 3};
        RowArrangement byAmountDown;
        // The amounts run 30, 20, 10.5, 5, 0, -2.5.
        byAmountDown.sortKeys = {{2, Qt::DescendingOrder}};
        QTest::newRow("by amount, down") << byAmountDown << QList<int>{2, 1, 0, 3, 4, 5};
        RowArrangement filtered;
        // The comparison is strict: source row 3 holds exactly 5 and stays out, leaving ÁLVARO,
        // ANA and LUIS.
        filtered.filter.setColumnFilter({2, false, {{FilterOperator::Greater, 5.0, {}}}});
        filtered.sortKeys = {{1, Qt::AscendingOrder}};
        QTest::newRow("amount over 5, by name") << filtered << QList<int>{2, 1, 0};
        RowArrangement inactive = filtered;
        // The condition is still stored but must have no effect, so the result equals the plain
        // sort by name.
        inactive.filterActive = false;
        QTest::newRow("filter switched off") << inactive << QList<int>{2, 1, 5, 0, 4, 3};
    }
    void arrangesRows() {
        QFETCH(RowArrangement, arrangement);
        QFETCH(QList<int>, expected);
        auto model = register2Years();
        RowLayout layout;
        layout.setSource(model.get());
        // The arrangement is changed in place through the reference; the row order is read only
        // after compute().
        layout.arrangement() = arrangement;
        layout.compute();
        QCOMPARE(sourceRowsOnShow(layout), expected);
        // Runs one past both ends. Source rows -1 and 6 do not exist and, like filtered rows, must
        // answer -1, which is also what indexOf gives for a value not in the list.
        for (int source = -1; source <= model->rowCount(); ++source) {
            QCOMPARE(layout.orderedPosition(source), int(expected.indexOf(source)));
        }
        QCOMPARE(QList<int>(layout.orderedRows().begin(), layout.orderedRows().end()), expected);
    }

    void groupsCarryTheirRowsAndSummaries() {
        auto model = register2Years();
        RowLayout layout;
        layout.setSource(model.get());
        layout.arrangement().groupColumns = {0};
        // The group order concerns the years and the sort key the rows inside each year; they are
        // set separately.
        layout.arrangement().groupOrders = {{0, Qt::DescendingOrder}};
        layout.arrangement().sortKeys = {{1, Qt::AscendingOrder}};
        layout.arrangement().groupFooters = true;
        layout.compute();

        // Closed groups: one row each, newest year first.
        QCOMPARE(layout.rowCount(), 2);
        QCOMPARE(layout.rowKind(0), RowKind::Group);
        QCOMPARE(layout.groups().size(), std::size_t(2));
        // A closed group still knows its rows: 2024 holds ÁLVARO, LUIS and ÑETE, sorted by name.
        QCOMPARE(QList<int>(layout.groupRows(0).begin(), layout.groupRows(0).end()),
                 (QList<int>{2, 0, 4}));
        // The arguments are column, kind and group; group 0 is 2024 and group 1 is 2023.
        QCOMPARE(layout.summarize(2, SummaryKind::Sum, 0).toDouble(), 40.5);
        QCOMPARE(layout.summarize(2, SummaryKind::Sum, 1).toDouble(), 22.5);
        QCOMPARE(layout.summarize(2, SummaryKind::Count, 1).toLongLong(), 3);
        QCOMPARE(layout.summarize(2, SummaryKind::Min, 1).toDouble(), -2.5);
        // Max works on text too: ZOE is the last name of 2023.
        QCOMPARE(layout.summarize(1, SummaryKind::Max, 1).toString(), QStringLiteral("ZOE"));
        // With no group given, the summary covers all six rows: 63 / 6 = 10.5.
        QCOMPARE(layout.summarize(2, SummaryKind::Average).toDouble(), 63.0 / 6);

        // Opening the first group shows its rows and its footer below it.
        QCOMPARE(layout.rowsBelowWhenExpanded(0), 4);
        layout.setExpanded(0, true);
        // Now 0 is the 2024 group, 1 to 3 its rows, 4 its footer and 5 the closed 2023 group.
        QCOMPARE(layout.rowCount(), 6);
        QCOMPARE(layout.sourceRow(1), 2);
        QCOMPARE(layout.rowKind(4), RowKind::GroupFooter);
        // ZOE (source row 3) lies in the closed 2023 group, so it has no row of its own and the
        // nearest thing on show is the group's row, 5.
        QCOMPARE(layout.rowOfSourceRow(3), -1);
        QCOMPARE(layout.visibleRowContaining(3), 5);

        // Opened groups stay open when the rows are arranged again.
        layout.compute();
        QCOMPARE(layout.rowCount(), 6);
        // Revealing opens 2023 at row 5; ANA, BEA and ZOE follow at 6, 7 and 8.
        QCOMPARE(layout.revealSourceRow(3), 8);
    }

    // Menu text and label differ for each kind but the average, so mixing up the two functions
    // would show.
    void summaryKindsKeepTheirNames_data() {
        QTest::addColumn<SummaryKind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("label");
        QTest::newRow("sum") << SummaryKind::Sum << "sum"
                             << "Sumar"
                             << "Suma";
        QTest::newRow("min") << SummaryKind::Min << "min"
                             << "Mínimo"
                             << "Mín";
        QTest::newRow("max") << SummaryKind::Max << "max"
                             << "Máximo"
                             << "Máx";
        QTest::newRow("count") << SummaryKind::Count << "count"
                               << "Contar"
                               << "Cuenta";
        QTest::newRow("average") << SummaryKind::Average << "average"
                                 << "Promedio"
                                 << "Promedio";
    }
    void summaryKindsKeepTheirNames() {
        // View files store the key: it must read back as the same kind.
        QFETCH(SummaryKind, kind);
        QFETCH(QString, key);
        QFETCH(QString, menu);
        QFETCH(QString, label);
        QCOMPARE(SummaryKindKey(kind), key);
        // The upper-case key checks that reading ignores case.
        QCOMPARE(SummaryKindFromKey(key.toUpper()), kind);
        QCOMPARE(SummaryKindMenuText(kind), menu);
        QCOMPARE(SummaryKindLabel(kind), label);
    }
};

QTEST_MAIN(TestRowLayout)
#include "tst_rowlayout.moc"
