// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/declarationmodel.h"
#include "register/datamodule.h"
#include "register/dataset.h"
#include "register/sqlstore.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

// Each test runs on three stored records seen through a DeclarationTableModel. The first checks
// the model alone: texts for display, typed values for editing. The second binds a grid to the
// same data source and moves, sorts and edits, checking that the grid and the dataset stay on one
// record.
class TestGridDeclaration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts use Spanish separators, as in 1.234,50, so the result must not depend on
    // the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    void init() {
        QVERIFY(dir_.isValid());
        // dir_ is shared by all the tests, so the database left by the previous one is deleted
        // before the store is opened on the same path.
        QDir(dir_.path()).removeRecursively();
        auto store = SqlDeclarationStore::openSqlite(dir_.path());
        const char* names[] = {"LUCAS PEREZ", "ALMA RUIZ", "NORA GIL"};
        for (int i = 0; i < 3; ++i) {
            DeclarationRecord r;
            r.setNumber(FieldId::Codnin, i + 1);
            r.setNumber(FieldId::Ano, 2024);
            r.setText(FieldId::Nombre, QString::fromLatin1(names[i]));
            r.setNumber(FieldId::Mens, 1234.5 * (i + 1));
            // Only the first record gets this date, so the others show how an empty one reads.
            if (i == 0) {
                r.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2022, 3, 4)));
            }
            store->insert(r);
        }
        dm_ = std::make_unique<DataModule>(std::move(store));
        model_ = std::make_unique<DeclarationTableModel>(dm_->dshacienda());
    }

    // The model was built on the data module's source, so it has to go first.
    void cleanup() {
        model_.reset();
        dm_.reset();
    }

    void columnsAreTheDatasetFields() {
        QCOMPARE(model_->rowCount(), 3);
        QCOMPARE(model_->columnCount(), kFieldCount);
        QCOMPARE(model_->headerData(model_->columnOf(FieldId::apell1p), Qt::Horizontal).toString(),
                 QStringLiteral("1apellp"));
        const QModelIndex mens = model_->index(0, model_->columnOf(FieldId::Mens));
        QCOMPARE(mens.data().toString(), QStringLiteral("1.234,50"));
        QCOMPARE(mens.data(Qt::EditRole), QVariant(1234.5));
        QVERIFY(Qt::Alignment(mens.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
        const int fecnac = model_->columnOf(FieldId::fecnac);
        QCOMPARE(model_->index(0, fecnac).data().toString(), QStringLiteral("04/03/2022"));
        QCOMPARE(model_->index(0, fecnac).data(Qt::EditRole), QVariant(QDate(2022, 3, 4)));
        QVERIFY(!model_->index(1, fecnac).data(Qt::EditRole).isValid());  // empty
        // A number that was never set reads as 0.0, unlike the unset date above, which gives an
        // invalid value.
        QCOMPARE(model_->index(2, model_->columnOf(FieldId::total)).data(Qt::EditRole),
                 QVariant(0.0));
    }

    void gridAndDatasetShareTheCurrentRecord() {
        DeclarationDataset& hacienda = dm_->hacienda();
        DataGrid grid;
        grid.setSourceModel(model_.get(), model_->columnOf(FieldId::Codnin));
        BindCurrentRecord(grid, dm_->dshacienda());
        grid.show();
        // Key presses need a window that is really on the screen, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        hacienda.moveTo(2);
        QCOMPARE(grid.currentSourceRow(), 2);
        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_Up);
        QCOMPARE(hacienda.recNo(), 1);

        // Sorted by name, the grid's order is its own; the record stays the same.
        grid.sortByColumn(model_->columnOf(FieldId::Nombre), Qt::AscendingOrder);
        // Record 1 is ALMA RUIZ. By name the order is ALMA, LUCAS, NORA, so her source row stays 1
        // while her shown row becomes 0.
        QCOMPARE(grid.currentSourceRow(), 1);
        QCOMPARE(grid.focusedRow(), 0);  // ALMA RUIZ first
        QCOMPARE(hacienda.recNo(), 1);

        // An edit shows in the row at once, and after posting the grid follows the record.
        hacienda.edit();
        hacienda.setText(FieldId::Nombre, QStringLiteral("ZOE RUIZ"));
        QCOMPARE(grid.gridModel()
                     ->index(grid.focusedRow(), model_->columnOf(FieldId::Nombre))
                     .data()
                     .toString(),
                 QStringLiteral("ZOE RUIZ"));
        // Posting puts the new name in its place: LUCAS, NORA, ZOE, so the shown row goes from 0
        // to 2.
        hacienda.post();
        QCOMPARE(grid.currentSourceRow(), hacienda.recNo());
        QCOMPARE(grid.focusedRow(), 2);  // now last by name
    }

private:
    // Declared first and so destroyed last, after the model and the module that use the database
    // in it.
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
    std::unique_ptr<DeclarationTableModel> model_;
};

QTEST_MAIN(TestGridDeclaration)
#include "tst_griddeclaration.moc"
