// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/recordgrid.h"

#include <QStandardItemModel>
#include <QTest>

using namespace tarsell;

// Checks how the grid's selected column and its current cell follow each other. Setting the column
// moves the current cell within its row, and moving the current cell changes the column. The
// models are local and declared before the grid, so they outlive it.
class TestRecordGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutModelThereAreNoFields() {
        RecordGrid grid;
        QCOMPARE(grid.fieldCount(), 0);
        QCOMPARE(grid.selectedColumn(), 0);
        // With no fields there is no column 3 to select, so the answer stays 0.
        grid.setSelectedColumn(3);
        QCOMPARE(grid.selectedColumn(), 0);
    }

    void selectedColumnStaysInTheCurrentRow() {
        QStandardItemModel model(3, 4);
        RecordGrid grid;
        grid.setModel(&model);
        QCOMPARE(grid.fieldCount(), 4);

        grid.setSelectedColumn(2);  // no current row yet: the first one
        QCOMPARE(grid.currentIndex(), model.index(0, 2));

        grid.setCurrentIndex(model.index(2, 1));  // as a click does
        QCOMPARE(grid.selectedColumn(), 1);
        grid.setSelectedColumn(3);
        QCOMPARE(grid.currentIndex(), model.index(2, 3));
    }

    void selectedColumnIsClampedToTheFields_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("selected");
        // Three fields have indexes 0 to 2, so 9 comes down to 2 and -1 goes up to 0.
        QTest::newRow("past the last") << 9 << 2;
        QTest::newRow("negative") << -1 << 0;
    }
    void selectedColumnIsClampedToTheFields() {
        QFETCH(int, asked);
        QFETCH(int, selected);
        QStandardItemModel model(1, 3);
        RecordGrid grid;
        grid.setModel(&model);
        grid.setSelectedColumn(asked);
        QCOMPARE(grid.selectedColumn(), selected);
    }

    void emptyGridKeepsItsSelectedColumn() {
        QStandardItemModel model(0, 3);
        RecordGrid grid;
        grid.setModel(&model);
        grid.setSelectedColumn(2);
        // With no row there is no cell to carry the column, so the grid has to remember it by
        // itself.
        QCOMPARE(grid.selectedColumn(), 2);
        QVERIFY(!grid.currentIndex().isValid());
    }
};

QTEST_MAIN(TestRecordGrid)
#include "tst_recordgrid.moc"
