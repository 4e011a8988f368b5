// SPDX-License-Identifier: GPL-3.0-or-later
// The declaration browser of one seat while another seat works on the same PostgreSQL
// register, and the browser when the program moves to another database.

#include "declaration/windows/declarationbrowser.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testserver.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QSqlQuery>
#include <QTest>

using namespace tarsell;
using tarsell::testing::closeNextDialog;
using tarsell::testing::inspectNextDialog;

namespace {

void addRecord(DeclarationStore& store, double code, const QString& childName) {
    DeclarationRecord record;
    record.setNumber(FieldId::Codnin, code);
    record.setText(FieldId::nombren, childName);
    store.insert(record);
}

}  // namespace

class TestSeatsBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { test::DropTestDatabase(); }

    void init() {
        home_ = std::make_unique<testing::TemporaryHome>();
        QVERIFY(home_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
    }
    void cleanup() {
        frame_.reset();
        module_.reset();
        home_.reset();
    }

    // Both seats propose code 1; the one that saves second gets code 2 and is told so.
    void addOnTwoSeatsTakesTheNextFreeCode() {
        if (!test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        module_ = std::make_unique<DataModule>(
            SqlDeclarationStore::openPostgres(test::EmptyTestDatabase()));
        const auto otherSeat = SqlDeclarationStore::openPostgres(test::TestDatabase());
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());

        ScopedMessageResponder answer(MessageButton::Ok);
        inspectNextDialog(
            [&](QDialog&) {
                // While this seat's editor is open, the other seat saves its own new record.
                addRecord(*otherSeat, 1, QStringLiteral("ANA"));
            },
            QDialog::Accepted);
        browser->NuevoExecute();

        QCOMPARE(answer.texts(), QStringList{QStringLiteral(
                                     "Otro puesto ha añadido antes un registro con el código 1; "
                                     "este se ha guardado con el código 2.")});
        QCOMPARE(module_->hacienda().state(), DatasetState::Browse);
        const std::vector<std::int64_t> ids = otherSeat->loadOrder();
        std::vector<DeclarationRecord> stored;
        otherSeat->fetch(ids, stored);
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(stored[0].number(FieldId::Codnin), 1.0);
        QCOMPARE(stored[0].text(FieldId::nombren), QStringLiteral("ANA"));
        QCOMPARE(stored[1].number(FieldId::Codnin), 2.0);
        QVERIFY(stored[1].isNull(FieldId::nombren));
    }

    // A record saved on another seat shows in this seat's grid without anyone refreshing.
    void gridShowsAChangeCommittedOnAnotherSeat() {
        if (!test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        module_ = std::make_unique<DataModule>(
            SqlDeclarationStore::openPostgres(test::EmptyTestDatabase()));
        const auto otherSeat = SqlDeclarationStore::openPostgres(test::TestDatabase());
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        QAbstractItemModel* rows = browser->cxGrid1()->sourceModel();
        QCOMPARE(rows->rowCount(), 0);

        addRecord(*otherSeat, 7, QStringLiteral("LUCÍA"));
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, 5000);
        QCOMPARE(module_->hacienda().number(FieldId::Codnin), 7.0);

        StoreTransaction emptying(*otherSeat);
        otherSeat->removeAll();
        emptying.commit();
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 0, 5000);
    }

    // "Base de datos..." moving to another database: the open browser shows its records at
    // once, and a change made there afterwards reaches it too.
    void openBrowserFollowsTheNewDatabase() {
        const QString otherFolder = home_->filePath(QStringLiteral("otra"));
        {
            const auto other = SqlDeclarationStore::openSqlite(otherFolder);
            addRecord(*other, 5, QStringLiteral("EVA"));
            addRecord(*other, 6, QStringLiteral("LEO"));
        }
        module_ =
            std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(home_->folders().data));
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        QAbstractItemModel* rows = browser->cxGrid1()->sourceModel();
        QCOMPARE(rows->rowCount(), 0);

        module_->switchStore(SqlDeclarationStore::openSqlite(otherFolder));
        QCOMPARE(rows->rowCount(), 2);
        DeclarationDataset& data = module_->hacienda();
        QCOMPARE(data.number(FieldId::Codnin), 5.0);

        closeNextDialog(QDialog::Accepted);
        browser->NuevoExecute();
        QCOMPARE(rows->rowCount(), 3);
        const auto reread = SqlDeclarationStore::openSqlite(otherFolder);
        QCOMPARE(reread->loadOrder().size(), std::size_t(3));
    }

    // A new database that cannot be read leaves the program on the one it had.
    void unreadableDatabaseKeepsThePresentOne() {
        module_ =
            std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(home_->folders().data));
        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 3);
        data.post();
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());

        // A database whose table went missing after it was opened (removed by another tool).
        auto broken = SqlDeclarationStore::openSqlite(home_->filePath(QStringLiteral("rota")));
        QSqlQuery drop(broken->database());
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE aeat2018")));
        drop.finish();

        QVERIFY_THROWS_EXCEPTION(TarsellError, module_->switchStore(std::move(broken)));
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), 1);
        QCOMPARE(data.number(FieldId::Codnin), 3.0);
    }

private:
    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<DataModule> module_;
    std::unique_ptr<testing::BrowserFrame> frame_;
};

QTEST_MAIN(TestSeatsBrowser)
#include "tst_seatsbrowser.moc"
