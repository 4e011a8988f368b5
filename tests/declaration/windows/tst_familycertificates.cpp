// SPDX-License-Identifier: GPL-3.0-or-later
// The certificates browser's commands for single families: the certificate of the selected
// rows, and one PDF per family saved into a folder, all or nothing.

#include "core/appfolders.h"
#include "core/faultpoint.h"
#include "declaration/windows/certificatesbrowser.h"
#include "previewfixtures.h"
#include "register/centredata.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "reportfixtures.h"
#include "reports/preview/reportpreview.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/browser/taskpanegroup.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarsell;
using testing::OpenPreviews;

namespace {

// The shipped report that init() copies into the register's reports folder under this same name.
const QString kDetailed = QStringLiteral("C001 - Certificado AEAT DETALLADO.QR2");
// Indexed by code - 1. Each name is the code, a dash, and the first name and surname that init()
// gives the record.
const QStringList kNames = {"1 - Niño Uno.pdf", "2 - Niño Dos.pdf", "3 - Niño Tres.pdf",
                            "4 - Niño Cuatro.pdf"};

// Every entry of a folder, hidden ones included: what a user could find there.
QStringList Entries(const QString& folder) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    // Sorted with QStringList's own comparison, the same one the tests use on their expected
    // lists; QDir's order may differ from it.
    entries.sort();
    return entries;
}

// A file that cannot be opened gives a marker instead of nothing, so a missing file is not taken
// for an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<falta>");
}

}  // namespace

// Each test starts with four families, an empty output folder and a shown certificates browser
// whose folder question is answered without a dialog. Tests trigger a command by name and then
// look at three things: the messages the responder collected, the previews left open, and the
// whole contents of the folder. Comparing all entries, and not just the expected ones, is what
// reveals leftovers of an unfinished save.
class TestFamilyCertificates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
        DeclarationDataset& data = register_->hacienda();
        const QStringList names = {"Uno", "Dos", "Tres", "Cuatro"};
        for (int code = 1; code <= 4; ++code) {
            data.append();
            data.setNumber(FieldId::Codnin, code);
            data.setNumber(FieldId::Ano, 2025);
            data.setText(FieldId::nombren, QStringLiteral("Niño"));
            data.setText(FieldId::apell1, names.at(code - 1));
            data.setNumber(FieldId::Ene, 100 * code);
            data.setText(FieldId::Ene1, QStringLiteral("S"));
            data.post();
        }
        // QFile::copy does not create folders, so the target has to exist first.
        QVERIFY(QDir().mkpath(Folders().reports));
        QVERIFY(QFile::copy(QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + kDetailed,
                            Folders().reports + u'/' + kDetailed));
        out_ = std::make_unique<QTemporaryDir>();
        QVERIFY(out_->isValid());
        browser_ = qobject_cast<CertificatesBrowser*>(ShowBrowser<CertificatesBrowser>());
        QVERIFY(browser_);
        // Stands in for the folder dialog, which would otherwise wait for a user. The lambda reads
        // out_ when it is called.
        browser_->setFolderChooser([this](QWidget*, const QString&) { return out_->path(); });
    }
    void cleanup() {
        // The fault handler is global. It is cleared here, and not at the end of the test that
        // sets it, so that a failed check, which returns early, cannot leave it active for the
        // next test.
        SetFaultHandler({});
        // Previews left open would be counted by the next test, which expects exactly one.
        for (reports::ReportPreview* preview : OpenPreviews()) {
            delete preview;
        }
        frame_.reset();
        register_.reset();
    }

    void commandsBesideThePrintCommands() {
        QStringList captions;
        // Direct children are listed in the order they were added to the browser, so neighbouring
        // positions mean neighbouring commands.
        for (QAction* action : browser_->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
            captions << action->text();
        }
        // A missing caption gives -1, so the first command is checked to exist before the others
        // are counted from it.
        const auto at = [&](const char* caption) { return captions.indexOf(caption); };
        QVERIFY(at("Imprimir certificado resumido") >= 0);
        QCOMPARE(at("Certificado de las familias seleccionadas"),
                 at("Imprimir certificado resumido") + 1);
        QCOMPARE(at("Guardar un PDF por familia..."), at("Imprimir certificado resumido") + 2);
        // The side panel is wide enough to read every option whole.
        QApplication::processEvents();
        for (const QPushButton* item : browser_->mopciones()->findChildren<QPushButton*>()) {
            QVERIFY2(item->isVisible() && item->width() >= item->sizeHint().width(),
                     qPrintable(item->text()));
            // The button's rectangle is moved into the panel's coordinates before asking whether
            // it fits inside.
            QVERIFY(browser_->Panel1()->rect().contains(
                QRect(item->mapTo(browser_->Panel1(), QPoint(0, 0)), item->size())));
        }
    }

    // Only the families of the selected rows, in the table's order, read without moving the
    // shared cursor.
    void certificateOfTheSelectedFamilies() {
        register_->hacienda().moveTo(2);
        // Rows 3 and 1 hold codes 4 and 2. They are selected in reverse so that the order of the
        // pages shows whether the table's order or the selection's was followed.
        select({3, 1});
        QCOMPARE(browser_->cxGrid1()->selectedSourceRows().size(), 2);
        trigger("seleccionadas");
        const QList<reports::ReportPreview*> previews = OpenPreviews();
        QCOMPARE(previews.size(), 1);
        // One page for each selected family.
        QCOMPARE(previews.front()->pageCount(), 2);
        const QString text =
            testing::PreviewLines(*previews.front(), out_->filePath("sel.pdf")).join(u'\n');
        QVERIFY2(text.contains("Niño Dos") && text.contains("Niño Cuatro"), qPrintable(text));
        QVERIFY2(!text.contains("Niño Uno") && !text.contains("Niño Tres"), qPrintable(text));
        QVERIFY(text.indexOf("Niño Dos") < text.indexOf("Niño Cuatro"));
        // The cursor was put on 2 beforehand, outside the selection, so reading the selected rows
        // through it would show here.
        QCOMPARE(register_->hacienda().recNo(), 2);
    }

    void nothingSelectedIsSaid() {
        // The grid may start with a row selected, so the empty selection is made explicitly.
        browser_->cxGrid1()->view()->selectionModel()->clearSelection();
        ScopedMessageResponder answers;
        trigger("seleccionadas");
        QCOMPARE(answers.texts(), QStringList{"Seleccione en la tabla las familias cuyo "
                                              "certificado quiere imprimir."});
        QVERIFY(OpenPreviews().isEmpty());
    }

    // One PDF per family, named as tarsell-cli names them, beside what the folder held.
    void onePdfPerFamily() {
        writeFile("otro.txt", "de antes");
        // What the folder holds while the user reads that the certificates are saved: nothing
        // of the writing is left in it by then.
        QStringList whileSaid;
        QStringList texts;
        // The responder runs while the message is up, which is the only moment to see what the
        // folder holds before the command returns.
        ScopedMessageResponder answers([&](const MessageRequest& request) {
            texts << request.text;
            whileSaid = Entries(out_->path());
            return MessageButton::Ok;
        });
        trigger("pdfporfamilia");
        QCOMPARE(texts, QStringList{QStringLiteral("Guardados 4 certificados en %1.")
                                        .arg(QDir::toNativeSeparators(out_->path()))});
        QStringList expected = kNames;
        expected << "otro.txt";
        expected.sort();
        // The folder is compared twice, at the message and after the command, so a temporary entry
        // removed late would be noticed.
        QCOMPARE(whileSaid, expected);
        QCOMPARE(Entries(out_->path()), expected);
        const QString three = testing::PdfText(out_->filePath("3 - Niño Tres.pdf"));
        // Family 3 is looked for together with its neighbours 2 and 4, so a file holding several
        // families, or the wrong one, fails.
        QVERIFY2(three.contains("Niño Tres"), qPrintable(three));
        QVERIFY(!three.contains("Niño Dos") && !three.contains("Niño Cuatro"));
        QCOMPARE(Contents(out_->filePath("otro.txt")), QByteArray("de antes"));
    }

    // The family's certificate, previewed or saved, names the centre from its data.
    void theCentreIsOnEachFamilysCertificate() {
        // The centre data lives in the same database as the records, and only the SQL store gives
        // access to it, hence the cast.
        auto& store = static_cast<SqlDeclarationStore&>(register_->module().store());
        CentreData centre;
        centre.name = QStringLiteral("ESCUELA INFANTIL EL TRÉBOL");
        centre.authorisationCode = QStringLiteral("28061234");
        // Saved before either command is triggered, so both have it to read.
        CentreStore(store.database(), store.location()).save(centre);
        ScopedMessageResponder answers;
        trigger("pdfporfamilia");
        const QString saved = testing::PdfText(out_->filePath("2 - Niño Dos.pdf"));
        QVERIFY2(saved.contains("ESCUELA INFANTIL EL TRÉBOL") && saved.contains("28061234"),
                 qPrintable(saved));
        // Row 0 is code 1, while the saved file checked above is that of code 2.
        select({0});
        trigger("seleccionadas");
        const QList<reports::ReportPreview*> previews = OpenPreviews();
        QCOMPARE(previews.size(), 1);
        const QString previewed =
            testing::PreviewLines(*previews.front(), out_->filePath("sel.pdf")).join(u'\n');
        QVERIFY2(previewed.contains("ESCUELA INFANTIL EL TRÉBOL"), qPrintable(previewed));
    }

    void cancelLeavesNothing() {
        writeFile("otro.txt", "de antes");
        // With an interval of 0 the timer fires whenever events are processed, which includes the
        // time the command spends updating its progress dialog.
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, [this] {
            auto* progress = browser_->window()->findChild<QProgressDialog*>("progresopdf");
            // The dialog is missing until saving begins. Waiting for a value of at least 1 cancels
            // part-way, when there is already work to undo.
            if (progress && progress->value() >= 1) {
                QCOMPARE(progress->labelText().startsWith("Guardados "), true);
                progress->cancel();
            }
        });
        canceller.start(0);
        ScopedMessageResponder answers;
        trigger("pdfporfamilia");
        QCOMPARE(answers.texts(), QStringList{"Cancelado: no se ha guardado ningún certificado."});
        // The earlier file must survive, and no certificate or temporary entry may remain.
        QCOMPARE(Entries(out_->path()), QStringList{"otro.txt"});
    }

    // A certificate that cannot be written, or a file that cannot be moved in, part-way:
    // the folder is left as it was, the file it would have replaced included.
    void failureMidwayLeavesNothing_data() {
        QTest::addColumn<QString>("point");
        QTest::newRow("al escribir") << "record-pdf-error";
        QTest::newRow("al colocar") << "move-files-error";
    }
    void failureMidwayLeavesNothing() {
        QFETCH(QString, point);
        // A file with the first certificate's name makes the command ask before replacing, and
        // lets the test check that the old contents come back.
        writeFile(kNames.at(0), "el de antes");
        // The fault strikes when the count at the chosen point is 3, part-way through the four
        // files. `point` is captured by value because the handler stays installed until cleanup(),
        // after this function's locals are gone.
        SetFaultHandler([point](std::string_view at, std::int64_t count) {
            // A string_view need not end in a null character, so its length is passed along.
            return QLatin1String(at.data(), qsizetype(at.size())) == point && count == 3;
        });
        // Yes answers the replacement question, without which the command would stop before
        // reaching the fault.
        ScopedMessageResponder answers(MessageButton::Yes);
        trigger("pdfporfamilia");
        QCOMPARE(answers.requests().size(), 2);  // the question, then the error
        QVERIFY2(answers.texts().last().endsWith(" No se ha guardado ningún certificado."),
                 qPrintable(answers.texts().last()));
        QCOMPARE(Entries(out_->path()), QStringList{kNames.at(0)});
        QCOMPARE(Contents(out_->filePath(kNames.at(0))), QByteArray("el de antes"));
    }

    // Files with the names of the certificates are replaced only when the user says so.
    void existingFilesNeedAYes_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Sí") << true;
    }
    void existingFilesNeedAYes() {
        QFETCH(bool, yes);
        // Two of the four names are taken, codes 2 and 4, and the question has to list just those
        // two.
        writeFile(kNames.at(1), "viejo");
        writeFile(kNames.at(3), "viejo");
        ScopedMessageResponder answers(yes ? MessageButton::Yes : MessageButton::No);
        trigger("pdfporfamilia");
        const MessageRequest& question = answers.requests().front();
        QCOMPARE(question.text,
                 QStringLiteral("En la carpeta %1 ya hay 2 ficheros con los nombres de los "
                                "certificados: 2 - Niño Dos.pdf, 4 - Niño Cuatro.pdf. "
                                "¿Reemplazarlos?")
                     .arg(QDir::toNativeSeparators(out_->path())));
        QCOMPARE(question.defaultButton, MessageButton::No);
        if (!yes) {
            // After a No the question is the only message, and the two old files are all the
            // folder holds.
            QCOMPARE(answers.requests().size(), 1);
            QCOMPARE(Entries(out_->path()), (QStringList{kNames.at(1), kNames.at(3)}));
            QCOMPARE(Contents(out_->filePath(kNames.at(1))), QByteArray("viejo"));
            return;
        }
        QStringList expected = kNames;
        expected.sort();
        // The two old files are replaced and the other two added, so there are four entries and no
        // copies kept aside.
        QCOMPARE(Entries(out_->path()), expected);
        QVERIFY(testing::PdfText(out_->filePath(kNames.at(1))).contains("Niño Dos"));
    }

private:
    // Rows are those of the view, as shown, counted from 0. Clearing first drops whatever was
    // selected, and the Select flag then adds each row to the ones before it, so {3, 1} leaves
    // both selected.
    void select(const QList<int>& rows) {
        QItemSelectionModel* selection = browser_->cxGrid1()->view()->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(browser_->cxGrid1()->view()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The command runs to its end inside trigger(), so callers set up responders, timers and fault
    // handlers beforehand. If the action is missing, the failure is recorded and the calling test
    // carries on.
    void trigger(const char* action) {
        auto* command = browser_->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY(command);
        command->trigger();
    }
    // An existing file is overwritten. The contents are flushed when the QFile goes out of scope,
    // before the command is triggered.
    void writeFile(const QString& name, const QByteArray& contents) {
        QFile file(out_->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<testing::BrowserFrame> frame_;
    std::unique_ptr<QTemporaryDir> out_;
    // Not owned here; init() sets it again for each test.
    CertificatesBrowser* browser_ = nullptr;
};

QTEST_MAIN(TestFamilyCertificates)
#include "tst_familycertificates.moc"
