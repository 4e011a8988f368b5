// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridmodel.h"

#include <QDate>
#include <QStandardItemModel>
#include <QtTest>

// Exercises the grid model as a proxy over a small in-memory table: sorting, grouping, filtering,
// summaries, prefix search and reaction to source edits. Before each test run a fresh source model
// is filled from one fixed table and a new grid is attached to it, so no test sees another's
// changes. Slots ending in _data supply the rows that the slot of the same name fetches and
// checks. Most checks compare the names of the visible data rows with a list worked out by hand
// from that table. The metatype declarations let the custom types travel through QTest data
// columns as QVariant.
Q_DECLARE_METATYPE(tarsell::ColumnFilter)
Q_DECLARE_METATYPE(tarsell::SummaryKind)

using namespace tarsell;

namespace {

// Name (text), Year (number), Amount (number, some blank), Born (date).
struct Person {
    const char* name;
    int year;
    // Without a value the cell gets no data at all, which is how the tests tell a blank from a
    // zero.
    std::optional<double> amount;
    // An invalid date likewise stands for a blank cell.
    QDate born;
};

// The position here is the source row number that the tests use, so Íñigo is 0 and Álvaro is 5.
// Reordering or editing entries changes nearly every expected value below.
const Person kPeople[] = {
    {"Íñigo", 2024, 10.5, QDate(2020, 5, 1)},       {"ana", 2023, 20, QDate(2021, 1, 2)},
    {"Bea", 2024, std::nullopt, QDate(2019, 3, 3)}, {"Ñoño", 2023, 5, QDate()},
    {"Nuria", 2024, 7.25, QDate(2020, 5, 1)},       {"Álvaro", 2022, 100, QDate(2022, 8, 9)},
};

std::unique_ptr<QStandardItemModel> makeSource() {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    // These texts matter beyond display: group captions and summary texts are checked against
    // "Ano" and "Importe".
    model->setHorizontalHeaderLabels({"Nombre", "Ano", "Importe", "Fecha"});
    for (const Person& p : kPeople) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::fromUtf8(p.name));
        auto* year = new QStandardItem;
        // Stored as a number, not as text, so that the column sorts, filters and sums by numeric
        // value.
        year->setData(p.year, Qt::EditRole);
        row << year;
        auto* amount = new QStandardItem;
        if (p.amount) {
            amount->setData(*p.amount, Qt::EditRole);
        }
        row << amount;
        auto* born = new QStandardItem;
        if (p.born.isValid()) {
            born->setData(p.born, Qt::EditRole);
        }
        row << born;
        // The model takes ownership of the items, so nothing here deletes them.
        model->appendRow(row);
    }
    return model;
}

QStringList namesInOrder(const GridModel& grid) {
    QStringList names;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Group and footer rows are skipped. Rows inside a collapsed group are not counted by
        // rowCount(), so their names are missing from the result.
        if (grid.rowKind(row) == GridRowKind::Data) {
            names << grid.index(row, 0).data().toString();
        }
    }
    return names;
}

}  // namespace

class TestGridModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test. The expected texts depend on this locale: decimal commas such as
    // "17,75", day-first dates, and "ñ" sorting as a letter of its own.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    // QTest calls this before every test function and again for each data row, so a test may sort,
    // filter or edit the source without undoing it.
    void init() {
        source_ = makeSource();
        grid_ = std::make_unique<GridModel>();
        grid_->setSourceModel(source_.get());
    }

    void showsSourceRowsInSourceOrder() {
        QCOMPARE(grid_->rowCount(), 6);
        QCOMPARE(grid_->columnCount(), 5);  // four columns and the group indent
        QCOMPARE(namesInOrder(*grid_),
                 QStringList({"Íñigo", "ana", "Bea", "Ñoño", "Nuria", "Álvaro"}));
        QCOMPARE(grid_->sourceRow(3), 3);
    }

    void sorting_data() {
        QTest::addColumn<QList<GridSortKey>>("keys");
        QTest::addColumn<QStringList>("expected");
        // Case and accents do not count; "ñ" comes right after "n".
        QTest::newRow("name ascending")
            << QList<GridSortKey>{{0, Qt::AscendingOrder}}
            << QStringList{"Álvaro", "ana", "Bea", "Íñigo", "Nuria", "Ñoño"};
        QTest::newRow("name descending")
            << QList<GridSortKey>{{0, Qt::DescendingOrder}}
            << QStringList{"Ñoño", "Nuria", "Íñigo", "Bea", "ana", "Álvaro"};
        // Blanks first when ascending.
        QTest::newRow("amount ascending")
            << QList<GridSortKey>{{2, Qt::AscendingOrder}}
            << QStringList{"Bea", "Ñoño", "Nuria", "Íñigo", "ana", "Álvaro"};
        QTest::newRow("year then name descending")
            << QList<GridSortKey>{{1, Qt::AscendingOrder}, {0, Qt::DescendingOrder}}
            << QStringList{"Álvaro", "Ñoño", "ana", "Nuria", "Íñigo", "Bea"};
        // Íñigo and Nuria share 01/05/2020 and keep their source order even when descending, so a
        // descending sort is not simply the ascending list reversed. Ñoño has no date and comes
        // last.
        QTest::newRow("date descending, ties in source order")
            << QList<GridSortKey>{{3, Qt::DescendingOrder}}
            << QStringList{"Álvaro", "ana", "Íñigo", "Nuria", "Bea", "Ñoño"};
    }

    void sorting() {
        QFETCH(QList<GridSortKey>, keys);
        QFETCH(QStringList, expected);
        // The spy must exist before the keys are set, or the single expected signal would be
        // missed.
        QSignalSpy sorted(grid_.get(), &GridModel::sortingChanged);
        grid_->setSortKeys(keys);
        QCOMPARE(namesInOrder(*grid_), expected);
        QCOMPARE(sorted.count(), 1);
        // sortIndex() gives the place of a column in the key list, so the first key is at 0.
        QCOMPARE(grid_->sortIndex(keys.first().column), 0);
        QCOMPARE(grid_->sortOrder(keys.first().column), keys.first().order);
    }

    void sortByColumnReplacesOrAddsKeys() {
        grid_->sortByColumn(1, Qt::AscendingOrder);
        // The true argument adds a second key after the year. The call without it further down
        // drops both keys and leaves only the name.
        grid_->sortByColumn(0, Qt::AscendingOrder, true);
        QCOMPARE(grid_->sortKeys().size(), 2);
        grid_->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(grid_->sortKeys().size(), 1);
        QCOMPARE(grid_->sortOrder(1), std::nullopt);
        grid_->clearSorting();
        QCOMPARE(namesInOrder(*grid_).first(), QStringLiteral("Íñigo"));
    }

    void groupingNestsAndCounts() {
        grid_->setGroupColumns({1});
        // Three groups, collapsed, in ascending year.
        QCOMPARE(grid_->rowCount(), 3);
        QCOMPARE(grid_->rowKind(0), GridRowKind::Group);
        QCOMPARE(grid_->index(0, 0).data(GridModel::GroupValueTextRole).toString(),
                 QStringLiteral("2022"));
        QCOMPARE(grid_->index(2, 0).data(GridModel::GroupCountRole).toInt(), 3);
        QVERIFY(grid_->index(2, 0).data().toString().startsWith(QStringLiteral("Ano : 2024 (3")));

        // Expansion is addressed by visible row. Row 2 is the 2024 group, and opening it adds its
        // three people as rows 3 to 5.
        grid_->setExpanded(2, true);
        QCOMPARE(grid_->rowCount(), 6);
        QCOMPARE(grid_->sourceRow(3), 0);  // source order within the group

        grid_->groupByColumn(3);  // nested: year, then date
        QCOMPARE(grid_->groupColumns(), QList<int>({1, 3}));
        // There are five inner groups: one date under 2022, two under 2023 counting the blank, and
        // two under 2024, where Íñigo and Nuria share a date. With 3 year groups and 6 people that
        // makes 14 rows.
        grid_->expandAll();
        // 2022 > 09/08/2022 > Álvaro; 2023 > blank > Ñoño, 02/01/2021 > ana; 2024 > three dates.
        QCOMPARE(grid_->rowCount(), 3 + 5 + 6);
        QCOMPARE(grid_->groupLevel(1), 1);
        QCOMPARE(grid_->index(4, 0).data(GridModel::GroupValueTextRole).toString(),
                 QStringLiteral("(vacío)"));
        // Rows run 2022, its date, Álvaro, 2023, blank, Ñoño, so source row 3 is at row 5.
        QCOMPARE(grid_->rowOfSourceRow(3), 5);

        grid_->collapseAll();
        QCOMPARE(grid_->rowCount(), 3);
        // A source row hidden in a collapsed group has no visible row and yields -1.
        QCOMPARE(grid_->rowOfSourceRow(5), -1);
        // Revealing opens the groups around the row and returns its new position, here inside the
        // 2022 group at row 0.
        const int row = grid_->revealSourceRow(5);
        QCOMPARE(grid_->sourceRow(row), 5);
        QVERIFY(grid_->isExpanded(0));

        grid_->ungroupColumn(1);
        grid_->ungroupColumn(3);
        QCOMPARE(grid_->rowCount(), 6);
    }

    void manyNestedGroups() {
        // Enough groups for the group list to grow many times while it is built.
        QStandardItemModel big(0, 2);
        // The remainders repeat as a pair only after 37 * 101 = 3737 steps, so 3000 rows give 3000
        // different pairs. Raising the count above 3737 would break the expected number of inner
        // groups.
        for (int i = 0; i < 3000; ++i) {
            auto* a = new QStandardItem;
            a->setData(i % 37, Qt::EditRole);
            auto* b = new QStandardItem;
            b->setData(i % 101, Qt::EditRole);
            big.appendRow({a, b});
        }
        GridModel grid;
        grid.setSourceModel(&big);
        grid.setGroupColumns({0, 1});
        QCOMPARE(grid.rowCount(), 37);
        grid.expandAll();
        int outer = 0;
        int inner = 0;
        int data = 0;
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.rowKind(row) == GridRowKind::Data) {
                ++data;
            } else if (grid.groupLevel(row) == 0) {
                ++outer;
            } else {
                ++inner;
            }
        }
        QCOMPARE(outer, 37);
        QCOMPARE(inner, 3000);  // 37 and 101 are coprime: every pair is its own group
        QCOMPARE(data, 3000);
        // Row 0 is the outer group 0 and row 1 its first inner group. Source row 0 holds the pair
        // 0 and 0, so the smallest inner value is 0.
        QCOMPARE(grid.index(1, 0).data(GridModel::GroupValueTextRole).toString(),
                 QStringLiteral("0"));
    }

    void groupOrderAndFooters() {
        grid_->groupByColumn(1);
        grid_->setGroupOrder(1, Qt::DescendingOrder);
        QCOMPARE(grid_->index(0, 0).data(GridModel::GroupValueTextRole).toString(),
                 QStringLiteral("2024"));
        grid_->setGroupFootersVisible(true);
        grid_->setGroupSummary(2, SummaryKind::Sum);
        grid_->setExpanded(0, true);
        // Row 0 is the 2024 group and rows 1 to 3 its people, so the footer follows at row 4. Its
        // sum is 10.5 + 7.25 = 17.75, with Bea's blank adding nothing.
        QCOMPARE(grid_->rowKind(4), GridRowKind::GroupFooter);
        QCOMPARE(grid_->groupFooterValue(4, 2).toDouble(), 17.75);
        QVERIFY(grid_->index(0, 0)
                    .data(GridModel::GroupSummaryTextRole)
                    .toString()
                    .contains(QStringLiteral("Importe Suma: 17,75")));
    }

    void filters_data() {
        QTest::addColumn<ColumnFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        // Builds one condition. The text is separate from the typed value and is filled in only by
        // the case that searches within displayed text.
        const auto cond = [](FilterOperator op, QVariant value, QString text = {}) {
            return FilterCondition{op, value, text};
        };
        // The true flag joins the conditions with OR: a year passes if it equals either value.
        // With false, as in the range case, all conditions must hold.
        QTest::newRow("values") << ColumnFilter{1,
                                                true,
                                                {cond(FilterOperator::Equal, 2023.0),
                                                 cond(FilterOperator::Equal, 2022.0)}}
                                << QStringList{"ana", "Ñoño", "Álvaro"};
        QTest::newRow("blanks") << ColumnFilter{2, false, {cond(FilterOperator::Blank, {})}}
                                << QStringList{"Bea"};
        QTest::newRow("non blanks") << ColumnFilter{3, false, {cond(FilterOperator::NonBlank, {})}}
                                    << QStringList{"Íñigo", "ana", "Bea", "Nuria", "Álvaro"};
        QTest::newRow("begins with, accents ignored")
            << ColumnFilter{0, false, {cond(FilterOperator::BeginsWith, QStringLiteral("a"))}}
            << QStringList{"ana", "Álvaro"};
        // The bounds sit on real amounts to pin down the edges: Ñoño's 5 fails "greater than 5",
        // while ana's 20 passes "at most 20". Bea's blank does not match.
        QTest::newRow("range with AND") << ColumnFilter{2,
                                                        false,
                                                        {cond(FilterOperator::Greater, 5.0),
                                                         cond(FilterOperator::LessEqual, 20.0)}}
                                        << QStringList{"Íñigo", "ana", "Nuria"};
        // The typed text is read with the Spanish decimal comma, so "10,5" equals the stored 10.5.
        QTest::newRow("text typed for a number column")
            << ColumnFilter{2, false, {cond(FilterOperator::Equal, QStringLiteral("10,5"))}}
            << QStringList{"Íñigo"};
        // Matches against the displayed form, where 7.25 contains "25".
        QTest::newRow("contains on a number's text")
            << ColumnFilter{2,
                            false,
                            {cond(FilterOperator::Contains, QString(), QStringLiteral("25"))}}
            << QStringList{"Nuria"};
        QTest::newRow("date after")
            << ColumnFilter{3, false, {cond(FilterOperator::Greater, QDate(2020, 12, 31))}}
            << QStringList{"ana", "Álvaro"};
    }

    void filters() {
        QFETCH(ColumnFilter, filter);
        QFETCH(QStringList, expected);
        QSignalSpy changed(grid_.get(), &GridModel::filterChanged);
        grid_->setColumnFilter(filter);
        QCOMPARE(namesInOrder(*grid_), expected);
        QCOMPARE(changed.count(), 1);
        // Switching the filter off keeps its conditions: all six rows return, and switching it on
        // again gives the same result without setting the filter anew.
        grid_->setFilterActive(false);
        QCOMPARE(grid_->rowCount(), 6);
        grid_->setFilterActive(true);
        QCOMPARE(namesInOrder(*grid_), expected);
    }

    void distinctValuesAreSortedAndTyped() {
        const auto values = grid_->distinctValues(1);
        QCOMPARE(values.size(), std::size_t(3));
        QCOMPARE(values[0].text, QStringLiteral("2022"));
        QCOMPARE(values[2].value.toDouble(), 2024.0);
        // Six people but five values, as Bea has no amount and the other amounts all differ.
        QCOMPARE(grid_->distinctValues(2).size(), std::size_t(5));  // blank left out
    }

    void footerSummaries_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<SummaryKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum") << 2 << SummaryKind::Sum << QStringLiteral("Suma: 142,75");
        QTest::newRow("min") << 2 << SummaryKind::Min << QStringLiteral("Mín: 5,00");
        // Text is compared with the sorting rules of the locale, so Ñoño comes after Nuria and is
        // the largest name.
        QTest::newRow("max text") << 0 << SummaryKind::Max << QStringLiteral("Máx: Ñoño");
        QTest::newRow("count skips blanks")
            << 2 << SummaryKind::Count << QStringLiteral("Cuenta: 5");
        // The blank is left out of the divisor as well: 142.75 / 5 = 28.55.
        QTest::newRow("average") << 2 << SummaryKind::Average << QStringLiteral("Promedio: 28,55");
        QTest::newRow("min date") << 3 << SummaryKind::Min << QStringLiteral("Mín: 03/03/2019");
        QTest::newRow("sum of text") << 0 << SummaryKind::Sum << QString();
    }

    void footerSummaries() {
        QFETCH(int, column);
        QFETCH(SummaryKind, kind);
        QFETCH(QString, text);
        grid_->setFooterSummary(column, kind);
        QCOMPARE(grid_->footerText(column), text);
    }

    void footerFollowsTheFilter() {
        grid_->setFooterSummary(2, SummaryKind::Sum);
        // Only the 2024 rows remain, so the total drops from 142.75 to 10.5 + 7.25.
        grid_->setColumnFilter({1, false, {{FilterOperator::Equal, 2024.0, {}}}});
        QCOMPARE(grid_->footerValue(2).toDouble(), 17.75);
    }

    // The arguments are column, typed text and the row to start from; the result is a visible row,
    // or -1 when nothing matches. Case and accents are ignored.
    void findPrefix() {
        QCOMPARE(grid_->findPrefix(0, QStringLiteral("AL"), 0), 5);
        QCOMPARE(grid_->findPrefix(0, QStringLiteral("ñ"), 0), 3);
        // The start row itself is examined, so Nuria at row 4 is found at once.
        QCOMPARE(grid_->findPrefix(0, QStringLiteral("n"), 4), 4);
        // Here a typed "n" also matches "ñ", unlike in sorting, so "in" finds Íñigo. The search
        // starts below him and reaches row 0 only by going on from the top.
        QCOMPARE(grid_->findPrefix(0, QStringLiteral("in"), 1), 0);  // wraps round
        QCOMPARE(grid_->findPrefix(0, QStringLiteral("x"), 0), -1);
        QCOMPARE(grid_->findPrefix(1, QStringLiteral("2022"), 0), 5);
    }

    void sourceChangesAreFollowed() {
        grid_->sortByColumn(0, Qt::AscendingOrder);
        // Edits ana through the source alone; the grid must notice and move the row to its new
        // sorted place without a further call.
        source_->item(1, 0)->setText(QStringLiteral("Zoe"));
        QCOMPARE(namesInOrder(*grid_).last(), QStringLiteral("Zoe"));
        source_->removeRow(0);
        QCOMPARE(grid_->rowCount(), 5);
        // This row has just a name, so its other cells are blank.
        source_->appendRow(new QStandardItem(QStringLiteral("Aaron")));
        QCOMPARE(namesInOrder(*grid_).first(), QStringLiteral("Aaron"));
    }

    void batchRecomputesOnce() {
        QSignalSpy reset(grid_.get(), &QAbstractItemModel::modelReset);
        {
            // Groups several changes for as long as the object lives. The inner braces end its
            // life before the reset count is checked.
            GridModel::Batch batch(*grid_);
            grid_->sortByColumn(0, Qt::AscendingOrder);
            grid_->groupByColumn(1);
            grid_->setColumnFilter({2, false, {{FilterOperator::NonBlank, {}, {}}}});
        }
        QCOMPARE(reset.count(), 1);
        // The filter removes only Bea, and 2024 still has Íñigo and Nuria, so all three collapsed
        // year groups stay.
        QCOMPARE(grid_->rowCount(), 3);
    }

private:
    std::unique_ptr<QStandardItemModel> source_;
    // Declared after the source so that it is destroyed first, while the model it reads from still
    // exists.
    std::unique_ptr<GridModel> grid_;
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// below it.
QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
