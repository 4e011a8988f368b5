/*
 * Drives the browser window of the register through its commands and looks at the results in both
 * the dataset and the grid. Each test gets a temporary home with its own SQLite register and an
 * MDI area that hosts the browser windows. Records are put in through the dataset, the browser is
 * shown over it, and a command such as NuevoExecute() is called directly. Commands that open a
 * dialog or ask a question block, so the answer has to be arranged before the call, with
 * closeNextDialog() or ScopedMessageResponder. A last test covers the certificates browser.
 */
#include "data/datamodule.h"
#include "data/sqlstore.h"
#include "declaration/brwaeat2018.h"
#include "declaration/brwmod233.h"
#include "framework/appfolders.h"
#include "framework/grid/datagrid.h"
#include "framework/grid/gridtableview.h"
#include "framework/messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarsell;

namespace {

// Closes the next modal dialog with the given result once it shows.
void closeNextDialog(int result, int attempts = 200) {
    // The timer fires inside the event loop of the modal dialog, so this must be called before the
    // command that opens it. It looks every 10 ms and, with 200 further attempts, gives up quietly
    // after about two seconds.
    QTimer::singleShot(10, [result, attempts] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->done(result);
        } else if (attempts > 0) {
            closeNextDialog(result, attempts - 1);
        }
    });
}

}  // namespace

class TestBrwmod233 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The folders are set before the store is opened, since its path comes from them, and the host
    // is set last, once the area that takes the browser windows exists.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("tmp_nidora/ini/copia")));
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("app/modelos")));
        AppFolders folders = AppFolders::forApplication(home_->filePath(QStringLiteral("app")));
        // Both the application and the temporary folder lie inside the test's own directory, so
        // nothing is shared between tests.
        folders.temporary = home_->filePath(QStringLiteral("tmp_nidora"));
        SetFolders(folders);
        module_ = std::make_unique<Tdm1>(SqlDeclarationStore::openSqlite(folders.data));
        frame_ = std::make_unique<QMdiArea>();
        frame_->resize(1200, 900);
        frame_->show();
        SetBrowserHost(frame_.get());
    }
    // Takes things down against the order of init(): the host pointer is cleared before its area
    // is destroyed, the windows go before the data they show, and the directory goes when the
    // store is closed.
    void cleanup() {
        SetBrowserHost(nullptr);
        frame_.reset();
        module_.reset();
        home_.reset();
    }

    void addProposesTheNextCodeAndThisYear_data() {
        QTest::addColumn<QList<double>>("existing");
        QTest::addColumn<bool>("sortedByName");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty table") << QList<double>{} << false << 1.0;
        QTest::newRow("after 57") << QList<double>{3, 57, 12} << false << 58.0;
        // The proposal is the highest code plus one. Sorted by name the grid shows ANA 57, MIA 12,
        // ZOE 3, so taking the last visible row would give 4, and taking the last added record
        // would give 13.
        QTest::newRow("after 57, sorted by name") << QList<double>{3, 57, 12} << true << 58.0;
    }
    void addProposesTheNextCodeAndThisYear() {
        QFETCH(QList<double>, existing);
        QFETCH(bool, sortedByName);
        QFETCH(double, expected);
        DeclarationDataset& data = module_->hacienda();
        // One name for each existing code: a data row with more than three codes needs more names
        // here.
        const char* names[] = {"ZOE", "ANA", "MIA"};
        for (int i = 0; i < existing.size(); ++i) {
            data.append();
            data.setNumber(FieldId::Codnin, existing[i]);
            data.setText(FieldId::Nombre, QString::fromLatin1(names[i]));
            data.post();
        }
        auto* browser = static_cast<Tbrwmod233*>(ShowBrowser<Tbrwmod233>());
        if (sortedByName) {
            browser->cxGrid1()->sortByColumn(2, Qt::AscendingOrder);
        }
        // Arranged first because NuevoExecute() does not return until its dialog is closed.
        closeNextDialog(QDialog::Accepted);
        browser->NuevoExecute();
        QCOMPARE(data.state(), DatasetState::Browse);
        QCOMPARE(data.recordCount(), existing.size() + 1);
        data.last();
        QCOMPARE(data.number(FieldId::Codnin), expected);
        QCOMPARE(data.number(FieldId::Ano), double(QDate::currentDate().year()));
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), existing.size() + 1);
    }

    void deleteRemovesOnlyTheFocusedRecord() {
        DeclarationDataset& data = module_->hacienda();
        for (int code = 1; code <= 4; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.post();
        }
        auto* browser = static_cast<Tbrwmod233*>(ShowBrowser<Tbrwmod233>());
        DataGrid* grid = browser->cxGrid1();
        // Rows count from zero, so the cursor goes to code 3, and the grid's focus must follow the
        // dataset.
        data.moveTo(2);
        QCOMPARE(grid->currentSourceRow(), 2);
        QItemSelectionModel* selection = grid->view()->selectionModel();
        for (int row : {0, 1, 2}) {
            // select() changes the selection without moving the current row. Three rows end up
            // marked while code 3 keeps the focus, and that one record alone may go.
            selection->select(grid->view()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Answers the question for as long as the object lives and keeps its text for the check
        // below.
        ScopedMessageResponder answer(MessageButton::Yes);
        browser->EliminarExecute();
        QCOMPARE(answer.texts(),
                 QStringList{QStringLiteral("¿Seguro que quiere borrar el registro?")});
        QList<double> codes;
        for (data.first(); !data.eof(); data.next()) {
            codes << data.number(FieldId::Codnin);
        }
        QCOMPARE(codes, (QList<double>{1, 2, 4}));
    }

    void emptyingAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    // With No, the three records must still be in the dataset and in the grid; with Yes, both must
    // be empty after a single question.
    void emptyingAsksFirst() {
        QFETCH(bool, agree);
        DeclarationDataset& data = module_->hacienda();
        for (int code = 1; code <= 3; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, 2020 + code);
            data.post();
        }
        auto* browser = static_cast<Tbrwmod233*>(ShowBrowser<Tbrwmod233>());
        ScopedMessageResponder answer(agree ? MessageButton::Yes : MessageButton::No);
        browser->VaciarExecute();
        QCOMPARE(answer.requests().size(), 1);
        QCOMPARE(answer.requests().first().text,
                 QStringLiteral("¿ Seguro que quiere eliminar todos los registros?"));
        QCOMPARE(data.recordCount(), agree ? 0 : 3);
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), agree ? 0 : 3);
    }

    void certificatesBrowserShowsEveryRecordReadOnly() {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 1);
        data.setNumber(FieldId::Ene, 10.005);
        data.post();
        Tbrw2007* browser = ShowBrowser<Tbrwaeat2018>();
        QCOMPARE(browser->windowTitle(), QStringLiteral("Certificados de hacienda"));
        QAbstractItemModel* model = browser->cxGrid1()->sourceModel();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Año"));
        QCOMPARE(model->headerData(16, Qt::Horizontal).toString(), QStringLiteral("Total"));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        // The signal is emitted by hand, without a mouse, to show that nothing behind it opens an
        // editor or puts the dataset in edit.
        Q_EMIT browser->cxGrid1()->rowDoubleClicked(0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(data.state(), DatasetState::Browse);
    }

private:
    // Declared so that destruction in reverse order removes the windows, then the data module,
    // then the directory.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<Tdm1> module_;
    std::unique_ptr<QMdiArea> frame_;
};

QTEST_MAIN(TestBrwmod233)
#include "tst_brwmod233.moc"
