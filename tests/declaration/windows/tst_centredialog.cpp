// SPDX-License-Identifier: GPL-3.0-or-later
// "Datos del centro": entered once, checked before saving; a picture from anywhere is refused
// rather than trusted; the presentation dialog takes its three items from it on request.

#include "declaration/windows/centredialog.h"
#include "declaration/windows/optionaldateedit.h"
#include "declaration/windows/presentationdialog.h"
#include "declaration/windows/presentationpreviewpanel.h"
#include "declaration/windows/yearcheckdialog.h"
#include "register/centredata.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testsupport.h"
#include "widgets/base/messages.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// The trailing slash lets the tests append a bare file name.
const QString kPictures = QStringLiteral(TARSELL_TEST_DATA "/pictures/");

// Gives a store on the register's own database, so a test and the dialog it opens see the same
// data. The cast is unchecked: it holds only while the module's store is a SqlDeclarationStore.
CentreStore StoreOf(DataModule& module) {
    auto& sql = static_cast<SqlDeclarationStore&>(module.store());
    return CentreStore(sql.database(), sql.location());
}

// Answers every message box with OK and keeps its text.
class MessageLog {
public:
    // The responder captures this, so the log has to stay at the same address and be declared
    // before the dialog whose messages it answers.
    MessageLog() {
        Messages::setResponder([this](const MessageRequest& request) {
            texts << request.text;
            return MessageButton::Ok;
        });
    }
    // Removes the responder, which would otherwise write into a destroyed object at the next
    // message.
    ~MessageLog() { Messages::setResponder(nullptr); }
    QStringList texts;
};

}  // namespace

// Runs the dialogs against a temporary register made anew for each test and data row. Saved data
// is read back through a new CentreStore rather than from the dialog, so a value that stayed in a
// field without reaching the database is noticed. PresentationDialog and YearCheckDialog are given
// no store, yet they work on this same register.
class TestCentreDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
    }
    void cleanup() { register_.reset(); }

    void showsWhatIsStoredAndSavesWhatIsTyped() {
        CentreData stored;
        stored.name = QStringLiteral("EL TRÉBOL");
        stored.authorisationCode = QStringLiteral("28000001");
        stored.community = QStringLiteral("13");
        stored.authorisationKind = AuthorisationKind::Other;
        stored.signer = QStringLiteral("María Pérez");
        stored.signerRole = QStringLiteral("Directora");
        // Saved without a tax id, an end date or a logo. The first has to be typed below, and the
        // missing date must show as an empty editor.
        StoreOf(register_->module()).save(stored);

        CentreDialog dialog(StoreOf(register_->module()));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Datos del centro"));
        QCOMPARE(dialog.nombre()->text(), QStringLiteral("EL TRÉBOL"));
        QCOMPARE(dialog.ccaa()->currentText(), QStringLiteral("13 Madrid, Comunidad de."));
        QCOMPARE(dialog.tipo()->currentText(), QStringLiteral("Otra autorización"));
        QVERIFY(dialog.ffa()->isEmpty());

        // Typed untidily on purpose: the hyphen is dropped and letters are raised, so b-12345674
        // is saved as B12345674 and 28abc as 28ABC.
        dialog.nif()->setText(QStringLiteral("b-12345674"));
        dialog.codauto()->setText(QStringLiteral("28abc"));
        dialog.ffa()->setDate(QDate(2031, 8, 31));
        // The first item of the list stands for AuthorisationKind::Education, as the saved data
        // shows further down.
        dialog.tipo()->setCurrentIndex(0);
        QVERIFY(dialog.setLogoFromFile(kPictures + QStringLiteral("ancho.png")));
        dialog.aceptar()->click();
        // The dialog is never shown or executed; the click runs the whole check and save before it
        // returns, so the result can be read straight away.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const CentreData saved = StoreOf(register_->module()).load();
        QCOMPARE(saved.name, QStringLiteral("EL TRÉBOL"));
        QCOMPARE(saved.taxId, QStringLiteral("B12345674"));
        QCOMPARE(saved.authorisationCode, QStringLiteral("28ABC"));
        QCOMPARE(saved.authorisationEnd, QDate(2031, 8, 31));
        QCOMPARE(saved.authorisationKind, AuthorisationKind::Education);
        QCOMPARE(saved.community, QStringLiteral("13"));
        // What the user did not touch is saved as it was.
        QCOMPARE(saved.signer, QStringLiteral("María Pérez"));
        QCOMPARE(saved.signerRole, QStringLiteral("Directora"));
        // The logo kept small, as PNG.
        QImage logo;
        QVERIFY(logo.loadFromData(saved.logoPng, "PNG"));
        // The picture is scaled in proportion: its longer side becomes kLogoSide, and the height
        // stays a quarter of the width.
        QCOMPARE(logo.size(), QSize(kLogoSide, kLogoSide / 4));
    }

    // The number differs from the accepted B12345674 only in its last character, so its form is
    // right and only the control digit can give it away.
    void aWrongNifKeepsTheDialogOpenAndSavesNothing() {
        MessageLog messages;
        CentreDialog dialog(StoreOf(register_->module()));
        dialog.show();
        // Visibility and keyboard focus are checked below, and both need the window to be really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.nombre()->setText(QStringLiteral("EL TRÉBOL"));
        dialog.nif()->setText(QStringLiteral("B12345670"));
        dialog.aceptar()->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages.texts,
                 QStringList{QStringLiteral("El NIF del centro «B12345670» no es válido.")});
        QCOMPARE(QApplication::focusWidget(), dialog.nif());
        // The name was valid but must not be stored either: one wrong field holds back the whole
        // save, and the register still gives an empty CentreData.
        QCOMPARE(StoreOf(register_->module()).load(), CentreData{});
    }

    void cancellingWhatWasTypedAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("Sí") << true;
        QTest::newRow("No") << false;
    }
    void cancellingWhatWasTypedAsksFirst() {
        QFETCH(bool, agree);
        QStringList asked;
        // Answers Yes or No according to the row. MessageLog cannot serve here because it answers
        // OK to everything.
        Messages::setResponder([&](const MessageRequest& request) {
            asked << request.text;
            return agree ? MessageButton::Yes : MessageButton::No;
        });
        CentreDialog dialog(StoreOf(register_->module()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.cancelar()->click();  // nothing typed: it closes without a question
        QVERIFY(!dialog.isVisible());
        QVERIFY(asked.isEmpty());
        // The same dialog is shown a second time, now with a typed name, so this cancel has
        // something to lose and must ask.
        dialog.show();
        dialog.nombre()->setText(QStringLiteral("EL TRÉBOL"));
        dialog.cancelar()->click();
        // The lambda refers to local variables, so it is taken away as soon as the last click has
        // been answered.
        Messages::setResponder(nullptr);
        QCOMPARE(asked, QStringList{QStringLiteral("¿ Cancelar edición ?")});
        // Yes closes the dialog and No keeps it open with the typed text; in neither case does
        // anything reach the store.
        QCOMPARE(dialog.isVisible(), !agree);
        QCOMPARE(StoreOf(register_->module()).load(), CentreData{});
    }

    // A picture comes from anywhere: what cannot be a logo is refused with the file's name,
    // before it is decoded whole.
    void hostilePicturesAreRefused_data() {
        // The cause is only a fragment of the expected message, since the full text also carries
        // the path of the file.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no es una imagen") << "texto.png"
                                          << "no es una imagen que se pueda leer";
        // 60000 × 60000 is 3.6 thousand million pixels, about 14 GB at four bytes each, so
        // decoding it just to find its size is out of the question.
        QTest::newRow("dimensiones enormes") << "enorme.png"
                                             << "demasiado grande (60000 × 60000";
        QTest::newRow("cortada") << "cortado.png"
                                 << "dañada";
        QTest::newRow("fichero enorme") << "grande.png"
                                        << "ocupa más de 8 MB";
        // This file is never created in the test, so opening it is what fails.
        QTest::newRow("no existe") << "falta.png"
                                   << "no se puede abrir";
    }
    void hostilePicturesAreRefused() {
        QFETCH(QString, file);
        QFETCH(QString, cause);
        // The files are gathered in one folder, so each row builds its path the same way: two are
        // copied from the test data and two are made here.
        QTemporaryDir dir;
        QFile::copy(kPictures + QStringLiteral("enorme.png"), dir.filePath("enorme.png"));
        QFile::copy(kPictures + QStringLiteral("cortado.png"), dir.filePath("cortado.png"));
        // Plain text under a .png name: the extension must not be enough to pass.
        QFile text(dir.filePath("texto.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no soy una imagen\n");
        text.close();
        QFile big(dir.filePath("grande.png"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing extends the
        // file without any content having to be written.
        QVERIFY(big.resize(kLogoFileBytes + 1));
        big.close();

        MessageLog messages;
        CentreDialog dialog(StoreOf(register_->module()));
        QVERIFY(!dialog.setLogoFromFile(dir.filePath(file)));
        QCOMPARE(messages.texts.size(), 1);
        // The message shows the path as the platform writes it, with backslashes on Windows, so
        // the expected text is converted too.
        QVERIFY2(messages.texts.first().startsWith(
                     QStringLiteral("No se puede usar «%1» como "
                                    "logotipo: ")
                         .arg(QDir::toNativeSeparators(dir.filePath(file)))),
                 qPrintable(messages.texts.first()));
        QVERIFY2(messages.texts.first().contains(cause), qPrintable(messages.texts.first()));
        // The refusal leaves the dialog's data without a logo, not with half of one.
        QCOMPARE(dialog.data().logoPng, QByteArray());
    }

    // The presentation dialog opens as always, with the three items empty; the button takes
    // them from the centre's data.
    void thePresentationDialogFillsItsItemsOnRequest() {
        CentreData centre;
        centre.authorisationCode = QStringLiteral("28000001");
        centre.authorisationEnd = QDate(2030, 6, 30);
        centre.community = QStringLiteral("09");
        StoreOf(register_->module()).save(centre);

        // The centre's data is already stored at this point, so the empty items prove that the
        // dialog does not fill them by itself.
        PresentationDialog dialog;
        QVERIFY(dialog.codauto()->text().isEmpty());
        QVERIFY(dialog.ffa()->isEmpty());
        QCOMPARE(dialog.ccaa()->currentIndex(), -1);
        dialog.centreButton()->click();
        QCOMPARE(dialog.codauto()->text(), QStringLiteral("28000001"));
        QCOMPARE(dialog.ffa()->date(), QDate(2030, 6, 30));
        QCOMPARE(dialog.ccaa()->currentText(), QStringLiteral("09 Cataluña."));
    }

    // The presentation dialog's preview counts what the check window shows, the centre's
    // warnings too.
    void thePreviewCountsTheCentresWarnings() {
        PresentationDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ano()->setText(QStringLiteral("2026"));
        PresentationPreviewPanel* panel = dialog.previewPanel();
        // The preview is worked out after the typing, not during it. QTRY_VERIFY keeps events
        // running until it is ready or the wait runs out.
        QTRY_VERIFY(!panel->pending());
        // The register is empty, so the two warnings are the centre's missing name and missing
        // NIF, the same two that the year check lists.
        QVERIFY2(panel->checkLabel()->text().startsWith(
                     QStringLiteral("La comprobación de 2026 encuentra 2 avisos.")),
                 qPrintable(panel->checkLabel()->text()));
    }

    void withoutThoseItemsTheButtonSaysWhereToEnterThem() {
        MessageLog messages;
        PresentationDialog dialog;
        // Typed beforehand to show that the button leaves the user's text alone when the centre
        // has nothing to offer.
        dialog.codauto()->setText(QStringLiteral("TECLEADO"));
        dialog.centreButton()->click();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().contains(QStringLiteral("«Datos del centro...»")));
        QCOMPARE(dialog.codauto()->text(), QStringLiteral("TECLEADO"));
    }

    // The year check's warning about the centre opens "Datos del centro"; what is saved
    // there clears the warning.
    void theYearCheckOpensTheCentresData() {
        YearCheckDialog window(2024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.model().rowCount(), 2);  // no name, no NIF
        QString opened;
        // Set up before the double-click, because the dialog opens and closes inside that call and
        // the test gets no turn in between.
        testing::inspectNextDialog(
            [&](QDialog& dialog) {
                opened = dialog.objectName();
                auto& centre = static_cast<CentreDialog&>(dialog);
                centre.nombre()->setText(QStringLiteral("EL TRÉBOL"));
                centre.nif()->setText(QStringLiteral("B12345674"));
            },
            QDialog::Accepted);
        QTableView* view = window.problemView();
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the view.
        const QRect cell = view->visualRect(window.model().index(0, ProblemListModel::Message));
        // Qt's item views accept a double-click only on the cell that was pressed before it; the
        // plain click makes sure of that.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(opened, QStringLiteral("dlgcentro"));
        // Name and NIF were entered in one visit, so both warnings go although only the first was
        // opened. The window checks again by itself once the dialog is accepted.
        QCOMPARE(window.model().rowCount(), 0);
    }

private:
    std::unique_ptr<testing::TemporaryRegister> register_;
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestCentreDialog)
#include "tst_centredialog.moc"
