// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/certificatesbrowser.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testsupport.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

using namespace tarsell;

// Shows the certificates browser over three records and checks its columns, its starting record,
// that it cannot be edited, and its selection. The tests look at the grid and at the dataset
// beneath it, since the browser and register_ share one table.
class TestCertificatesBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
        DeclarationDataset& data = register_->hacienda();
        // Gives codes 1 to 3, with names NIÑO 1 to NIÑO 3 and 100, 200 and 300 in Ene. Tests below
        // rely on the count of three and on code 1 being first.
        for (int code = 1; code <= 3; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, 2023);
            data.setText(FieldId::Nombre, QStringLiteral("NIÑO %1").arg(code));
            data.setNumber(FieldId::Ene, 100 * code);
            data.post();
        }
    }
    void cleanup() {
        // The frame goes before the register, so no window is left showing a table that has been
        // closed.
        frame_.reset();
        register_.reset();
    }

    void showsEveryColumnInItsOrderWithItsCaption() {
        auto* browser = ShowBrowser<CertificatesBrowser>();
        QVERIFY(browser);
        QCOMPARE(browser->windowTitle(), QStringLiteral("Certificados de hacienda"));
        DataGrid* grid = browser->cxGrid1();
        QStringList captions;
        for (int column = 0; column < grid->columnCount(); ++column) {
            captions << grid->columnCaption(column);
        }
        // The whole list is compared, so a column that is added, lost, renamed or moved fails the
        // test. It comes to 4 + 12 + 1 + 13 + 12 + 18 = 60 captions.
        QStringList expected = {QStringLiteral("Año"), QStringLiteral("Código"),
                                QStringLiteral("Nombre"), QStringLiteral("Nif")};
        for (const char* month :
             {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}) {
            expected << QString::fromLatin1(month);
        }
        expected << QStringLiteral("Total");
        for (const char* name : {"Fijos", "Vari", "Come", "Subv", "Tg", "Mens", "Segu", "Insc",
                                 "Mate", "B1", "B2", "B3", "B4"}) {
            expected << QString::fromLatin1(name);
        }
        for (const char* month : {"Ene1", "Feb1", "Mar1", "Abr1", "May1", "Jun1", "Jul1", "Ago1",
                                  "Sep1", "Oct1", "Nov1", "Dic1"}) {
            expected << QString::fromLatin1(month);
        }
        for (const char* name :
             {"Nifm", "Nifp", "nombrem", "1apellp", "2apellp", "nombrep", "1apell", "2apell",
              "nombren", "nifn", "1apellm", "2apellm", "fecnac", "edad", "isatisfecho",
              "ncompleton", "ncompletop", "ncompletom"}) {
            expected << QString::fromLatin1(name);
        }
        QCOMPARE(captions, expected);
    }

    void showingMovesTheTableToItsFirstRecord() {
        DeclarationDataset& data = register_->hacienda();
        // Starting from the last record, code 3, means that the 1 below can only come from showing
        // the browser.
        data.last();
        ShowBrowser<CertificatesBrowser>();
        QCOMPARE(data.number(FieldId::Codnin), 1.0);
    }

    void gridIsReadOnlyAndDoubleClickOpensNothing() {
        auto* browser = ShowBrowser<CertificatesBrowser>();
        DataGrid* grid = browser->cxGrid1();
        GridTableView* view = grid->view();
        QAbstractItemModel* rows = view->model();
        const int name = grid->columnByName(QStringLiteral("Nombre"));
        QVERIFY(name >= 0);
        // Falls back to column 0 if the grid gives Nombre no visual position, so that there is a
        // cell to click.
        const QModelIndex cell = rows->index(0, grid->visualIndex(name) >= 0 ? name : 0);
        QVERIFY(!(rows->flags(cell) & Qt::ItemIsEditable));
        // The flags only advise the view; a direct setData() call ignores them, so the model
        // itself has to refuse the change.
        QVERIFY(!rows->setData(cell, QStringLiteral("OTRO"), Qt::EditRole));

        const QRect rect = view->visualRect(cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Lets anything the double-click has queued run first, or a window opened a moment later
        // would escape the check.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(register_->hacienda().text(FieldId::Nombre).isEmpty(), false);
        QCOMPARE(register_->hacienda().recordCount(), 3);
    }

    void severalRowsCanBeSelected() {
        auto* browser = ShowBrowser<CertificatesBrowser>();
        DataGrid* grid = browser->cxGrid1();
        QItemSelectionModel* selection = grid->view()->selectionModel();
        // Rows 0 and 2 are not neighbours, so this needs true multiple selection and not just a
        // range.
        for (int row : {0, 2}) {
            selection->select(grid->view()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The Rows flag widens each single cell to its row, and the result counts rows, not cells:
        // 2.
        QCOMPARE(grid->selectedSourceRows().size(), 2);
    }

private:
    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<testing::BrowserFrame> frame_;
};

QTEST_MAIN(TestCertificatesBrowser)
#include "tst_certificatesbrowser.moc"
