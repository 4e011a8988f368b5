// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the year from the windows, and the windows over an archived year: its title says
// so, and nothing in them changes a record.

#include "core/appfolders.h"
#include "declaration/core/yeararchive.h"
#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/nextyearcommand.h"
#include "declaration/windows/yearcheckdialog.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "register/storelocation.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace tarsell;
using namespace Qt::StringLiterals;

// Closes the year 2026 from the declaration browser and then looks at the archive it leaves
// through the same windows. Every test starts with three children in a temporary register, of whom
// two pass to 2027 and one is retired. The archive tests first close the year with every question
// answered Yes, then switch the data module to the archived store opened read-only, and check that
// titles, actions and commands follow the switch.
class TestNextYearWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        register_ = std::make_unique<testing::TemporaryRegister>();
        QVERIFY(register_->isValid());
        frame_ = std::make_unique<testing::BrowserFrame>();
        DeclarationDataset& data = register_->hacienda();
        // The birth dates decide who goes on: ANA and EVA pass to 2027 and LUIS is retired. EVA
        // turns three on 31 August 2027, whereas LUIS did so in 2025.
        const struct {
            double code;
            const char* name;
            QDate born;
        } children[] = {{1, "ANA", QDate(2025, 2, 1)},
                        {2, "LUIS", QDate(2022, 5, 1)},
                        {3, "EVA", QDate(2024, 8, 31)}};
        for (const auto& child : children) {
            data.append();
            data.setNumber(FieldId::Codnin, child.code);
            data.setNumber(FieldId::Ano, 2026);
            data.setText(FieldId::nombren, QString::fromLatin1(child.name));
            data.setDate(FieldId::fecnac, child.born);
            // Given a value so that yesStartsTheNextYear can see the fee emptied for the new year.
            data.setNumber(FieldId::Mens, 200);
            data.post();
        }
    }
    void cleanup() {
        // The frame and its windows use the register, so they are taken down first.
        frame_.reset();
        register_.reset();
    }

    void noKeepsEverything() {
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        ScopedMessageResponder answer(MessageButton::No);

        browser->findChild<QAction*>(u"ejerciciosiguiente"_s)->trigger();

        // The question counts before anything is done: 3 records archived, of which 2 pass and 1
        // is retired.
        QCOMPARE(answer.texts(),
                 QStringList{u"Se archivará el ejercicio 2026 (3 registros). Pasan al ejercicio "
                             u"2027 2 alumnos; se retiran 1.\n\n¿Preparar el ejercicio 2027?"_s});
        QCOMPARE(answer.requests().first().caption, u"Atención"_s);
        QCOMPARE(answer.requests().first().defaultButton, MessageButton::No);
        QCOMPARE(register_->hacienda().recordCount(), 3);
        // After a No not even the folder that holds the archives may have been created.
        QVERIFY(!QFileInfo::exists(ArchiveRoot(register_->folders().application)));
    }

    void yesStartsTheNextYear() {
        auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
        ScopedMessageResponder answer(MessageButton::Yes);

        browser->prepareNextYear();

        const QString folder = ArchiveFolder(register_->folders().application, 2026);
        // Two messages: the question answered with Yes, then the report, which names the archive's
        // folder in the platform's own notation.
        QCOMPARE(answer.texts().size(), 2);
        QCOMPARE(answer.texts().last(),
                 u"Ejercicio 2026 archivado en %1 (3 registros). Pasan al ejercicio 2027 2 "
                 u"alumnos; se retiran 1."_s.arg(QDir::toNativeSeparators(folder)));
        DeclarationDataset& data = register_->hacienda();
        QCOMPARE(browser->cxGrid1()->sourceModel()->rowCount(), 2);
        QStringList names;
        // The children who pass keep their records, now with the year 2027 and no fee. LUIS, code
        // 2, is gone.
        for (data.first(); !data.eof(); data.next()) {
            QCOMPARE(data.number(FieldId::Ano), 2027.0);
            QVERIFY(data.isNull(FieldId::Mens));
            names << data.text(FieldId::nombren);
        }
        QCOMPARE(names, (QStringList{u"ANA"_s, u"EVA"_s}));
    }

    void archivedYearIsReadOnly() {
        {
            // The year has to be closed first for an archive to exist. The block ends this
            // responder before the one that must record nothing is made.
            ScopedMessageResponder answer(MessageButton::Yes);
            auto* browser = static_cast<DeclarationBrowser*>(ShowBrowser<DeclarationBrowser>());
            browser->prepareNextYear();
        }
        // Both windows are opened before the switch, so their titles and actions have to change
        // while they are already showing.
        auto* declarations = ShowBrowser<DeclarationBrowser>();
        auto* certificates = ShowBrowser<CertificatesBrowser>();
        const QString folder = ArchiveFolder(register_->folders().application, 2026);
        register_->module().switchStore(
            OpenStore(StoreLocation::sqliteFolder(folder), SqlDeclarationStore::Access::ReadOnly));

        QCOMPARE(declarations->windowTitle(), u"Modelo 233 — ejercicio archivado 2026"_s);
        QCOMPARE(certificates->windowTitle(),
                 u"Certificados de hacienda — ejercicio archivado 2026"_s);
        for (const char* name :
             {"Nuevo", "Modificar", "Eliminar", "importar", "Vaciar", "ejerciciosiguiente"}) {
            // The action's name is passed as the message, so a failure tells which one of the loop
            // was still enabled.
            QVERIFY2(!declarations->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(),
                     name);
        }
        QVERIFY(declarations->findChild<QAction*>(u"imprimir"_s)->isEnabled());
        QVERIFY(declarations->findChild<QAction*>(u"Exportar"_s)->isEnabled());
        // Three records, LUIS included: the windows now read the archive, as the register was left
        // with two.
        QCOMPARE(register_->hacienda().recordCount(), 3);
        // The keys and the double click reach the commands without their actions.
        ScopedMessageResponder answer(MessageButton::Yes);
        auto* browser = static_cast<DeclarationBrowser*>(declarations);
        // The responder would agree to any question, so an empty list of texts shows that the
        // commands stop before asking. The Browse state shows that no new record was left half
        // entered.
        browser->NuevoExecute();
        browser->VaciarExecute();
        browser->EliminarExecute();
        QCOMPARE(answer.texts(), QStringList());
        QCOMPARE(register_->hacienda().recordCount(), 3);
        QCOMPARE(register_->hacienda().state(), DatasetState::Browse);

        // Back to the register: the windows are as always.
        register_->module().switchStore(SqlDeclarationStore::openSqlite(register_->folders().data));
        QCOMPARE(declarations->windowTitle(), u"Modelo 233"_s);
        QVERIFY(declarations->findChild<QAction*>(u"Nuevo"_s)->isEnabled());
        // The two children of 2027 again: nothing done over the archive reached the register.
        QCOMPARE(register_->hacienda().recordCount(), 2);
    }

    // The year check reads an archive like any table, but offers none of its corrections.
    void archivedYearIsCheckedNotCorrected() {
        DeclarationDataset& data = register_->hacienda();
        data.append();  // a record without a code, which the check offers to number
        data.setNumber(FieldId::Ano, 2026);
        data.setDate(FieldId::fecnac, QDate(2025, 3, 1));
        data.post();
        {
            // Over the open register the numbering is offered. Without this check, the disabled
            // button further down could just mean that there was nothing to number.
            YearCheckDialog check(2026);
            QVERIFY(check.findChild<QPushButton*>(u"bnumerar"_s)->isEnabled());
        }
        {
            ScopedMessageResponder answer(MessageButton::Yes);
            // Called without a parent window; the Yes covers the question, and the archive now
            // holds the record without a code too.
            PrepareNextYearFromWindow(nullptr);
        }
        register_->module().switchStore(OpenStore(
            StoreLocation::sqliteFolder(ArchiveFolder(register_->folders().application, 2026)),
            SqlDeclarationStore::Access::ReadOnly));

        YearCheckDialog check(2026);

        // Printing only reads, so it stays available, while the two buttons that would write to
        // the records are disabled.
        QVERIFY(check.findChild<QPushButton*>(u"bimprimir"_s)->isEnabled());
        QVERIFY(!check.findChild<QPushButton*>(u"bnumerar"_s)->isEnabled());
        QVERIFY(!check.findChild<QPushButton*>(u"bcorregir"_s)->isEnabled());
    }

private:
    // Declared first so that it outlives the frame, matching the order in cleanup.
    std::unique_ptr<testing::TemporaryRegister> register_;
    std::unique_ptr<testing::BrowserFrame> frame_;
};

QTEST_MAIN(TestNextYearWindows)
#include "tst_nextyearwindows.moc"
