// SPDX-License-Identifier: GPL-3.0-or-later
// Every report reads the centre's data as the data set `centro`: its fields in any band, in
// scripts, whichever way the report is run.

#include "register/centredata.h"
#include "register/sqlstore.h"
#include "reportfixtures.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"
#include "throwsmessage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;
using tarsell::testing::Band;
using tarsell::testing::PdfText;

namespace {

// Checks that a report can print the centre's data next to the declaration records, whichever way
// it is run. init() stores one record in a new SQLite database; a test saves centre data beside
// it, builds a report from the small element helpers, lays it out and reads the result from the
// placed bands, from a PDF or from painted pixels. The centre data is saved before the run is laid
// out. Where nothing is saved the fields are expected empty, while a set name nobody provides ends
// the layout with an error.
ReportElement Field(const QString& field, double y) {
    ReportElement e;
    e.kind = ElementKind::Field;
    e.field = field;
    e.geometryMm = {0, y, 170, 6};
    return e;
}

ReportElement Expression(const QString& expression, double y) {
    ReportElement e;
    e.kind = ElementKind::Expression;
    e.expression = expression;
    e.geometryMm = {0, y, 170, 6};
    return e;
}

// A title with the centre's name and NIF, and one line per record with the child's name and
// the centre's authorisation.
Report CentreReport() {
    Report report;
    report.title = QStringLiteral("Con el centro");
    report.dataSet = QStringLiteral("hacienda");
    // The centre is reached in three ways: as the field of an element, as a property inside a
    // script, and, in the detail, by name through campo().
    report.titleBand = Band(14, {Field(QStringLiteral("centro.nombre"), 0),
                                 Expression(QStringLiteral("\"NIF \" + centro.nif"), 7)});
    report.detail =
        Band(7, {Expression(QStringLiteral("ncompleton + \" / \" + campo(\"centro.codauto\") + "
                                           "\" / \" + centro.tipoautorizacion"),
                            0)});
    return report;
}

// No logo is set here; the test that prints one adds it. The kind Other is what the detail prints
// as "Otra autorización".
CentreData Centre() {
    CentreData data;
    data.name = QStringLiteral("ESCUELA INFANTIL EL TRÉBOL");
    data.taxId = QStringLiteral("B12345674");
    data.authorisationCode = QStringLiteral("28099999");
    data.authorisationKind = AuthorisationKind::Other;
    return data;
}

}  // namespace

class TestCentreDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        store_ = SqlDeclarationStore::openSqlite(dir_->path());
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, 1);
        record.setNumber(FieldId::Ano, 2025);
        record.setText(FieldId::nombren, QStringLiteral("Lucía"));
        record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2023, 3, 14)));
        store_->insert(record);
    }
    void cleanup() {
        // The store closes its file before the folder that holds it is deleted.
        store_.reset();
        dir_.reset();
    }

    void everyBandPrintsTheCentre() {
        // The PDF's text is read back with an external program, so without pdftotext there is
        // nothing to compare and the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        CentreStore(store_->database(), store_->location()).save(Centre());
        const Report report = CentreReport();
        // The fixed date keeps the outcome from depending on the day the test runs.
        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        const QString pdf = dir_->filePath(QStringLiteral("centro.pdf"));
        QVERIFY_THROWS_NO_EXCEPTION(WriteReportPdf(run, pdf));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("ESCUELA INFANTIL EL TRÉBOL")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("NIF B12345674")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Lucía / 28099999 / Otra autorización")),
                 qPrintable(text));
    }

    // A window's run over its model and a run over a given model with a source for the
    // centre read the same row.
    void everyWayOfRunningReadsIt() {
        CentreStore(store_->database(), store_->location()).save(Centre());
        const Report report = CentreReport();
        const HaciendaModel records(*store_, QDate(2026, 1, 15));
        ModelDataSource window(records, [this] { return store_->database(); });
        ReportRun overWindow(report, window);
        ReportRun overModel(report, &records);
        // The run over a bare model has no source that could open `centro`, so it borrows the
        // window's; the records still come from the model.
        overModel.setOneRowSource(window);
        for (ReportRun* run : {&overWindow, &overModel}) {
            QVERIFY_THROWS_NO_EXCEPTION(run->layOut());
            const PlacedBand& title = run->page(0).bands.front();
            QCOMPARE(run->elementText(report.titleBand->elements[0], title, 0),
                     QStringLiteral("ESCUELA INFANTIL EL TRÉBOL"));
        }
    }

    // Nothing saved yet: every item is empty and prints nothing, no placeholder.
    void emptyItemsPrintNothing() {
        Report report = CentreReport();
        // The fixed "NIF " of the shared report would print even with no NIF, so the element is
        // replaced by the bare field.
        report.titleBand->elements[1] = Expression(QStringLiteral("centro.nif"), 7);
        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        const PlacedBand& title = run.page(0).bands.front();
        QCOMPARE(run.elementText(report.titleBand->elements[0], title, 0), QString());
        QCOMPARE(run.elementText(report.titleBand->elements[1], title, 0), QString());
    }

    // A field of a data set nobody provides is still an unknown field.
    void anUnknownSetIsAnError() {
        // The title's first element now names a set the source does not know; the message has to
        // quote the whole name, set and field, so that the author of the report can find it.
        Report report = CentreReport();
        report.titleBand->elements[0] = Field(QStringLiteral("colegio.nombre"), 0);
        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_MESSAGE(run.layOut(), QStringLiteral("«colegio.nombre»"));
    }

    // The months the deduction counts, as the year check counts them: born 14/03/2023, in
    // 2026 only January to August (the year of the third birthday, before the second cycle).
    void theDeductibleMonthsAreTheYearChecks_data() {
        // One letter per month from January, S where the month counts. In the year of birth
        // January and February are N and March, the month of birth, is already S.
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("months");
        QTest::newRow("año de nacimiento") << 2023 << "NNSSSSSSSSSS";
        QTest::newRow("año siguiente") << 2024 << "SSSSSSSSSSSS";
        QTest::newRow("año del tercer cumpleaños") << 2026 << "SSSSSSSSNNNN";
        QTest::newRow("después") << 2027 << "NNNNNNNNNNNN";
    }
    void theDeductibleMonthsAreTheYearChecks() {
        QFETCH(int, year);
        QFETCH(QString, months);
        Report report;
        report.title = QStringLiteral("Meses");
        // Starting from an empty text lets the twelve months be added in the same way, each with
        // its own plus sign, and makes the sum a concatenation.
        QString expression = QStringLiteral("\"\"");
        for (int month = 1; month <= 12; ++month) {
            expression += QStringLiteral(" + (mesdeducible(fecnac, %1, %2) ? \"S\" : \"N\")")
                              .arg(year)
                              .arg(month);
        }
        report.detail = Band(7, {Expression(expression, 0)});
        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        const PlacedBand& detail = run.page(0).bands.front();
        QCOMPARE(run.elementText(report.detail->elements[0], detail, 0), months);
    }

    // An image element bound to the logo prints it; a picture too large to be a logo (its
    // header says 60000 × 60000) prints nothing, and the run still ends.
    void theLogoPrintsThroughAnImageField_data() {
        QTest::addColumn<bool>("hostile");
        QTest::newRow("logotipo") << false;
        QTest::newRow("imagen enorme") << true;
    }
    void theLogoPrintsThroughAnImageField() {
        QFETCH(bool, hostile);
        CentreData centre = Centre();
        if (hostile) {
            QFile huge(QStringLiteral(TARSELL_TEST_DATA "/pictures/enorme.png"));
            QVERIFY(huge.open(QIODevice::ReadOnly));
            centre.logoPng = huge.readAll();
        } else {
            // Twice as wide as high, like the 40 × 20 mm element, so the picture fills it when
            // scaled in proportion.
            QImage red(40, 20, QImage::Format_RGB32);
            red.fill(Qt::red);
            // The buffer writes straight into centre.logoPng, so nothing has to be copied
            // afterwards.
            QBuffer png(&centre.logoPng);
            png.open(QIODevice::WriteOnly);
            QVERIFY(red.save(&png, "PNG"));
        }
        CentreStore(store_->database(), store_->location()).save(centre);
        Report report;
        report.title = QStringLiteral("Logotipo");
        ReportElement logo;
        logo.kind = ElementKind::Image;
        logo.field = QStringLiteral("centro.logo");
        logo.geometryMm = {0, 0, 40, 20};
        report.titleBand = Band(20, {logo});
        // The field is kept in the file.
        const QString file = dir_->filePath(QStringLiteral("logo.QR2"));
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(report, file));
        const std::optional<Report> loaded = LoadReport(file);
        QCOMPARE(loaded->titleBand->elements.first().field, QStringLiteral("centro.logo"));

        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        // Runs the reloaded report, so a field lost in the file would show up as a missing logo.
        ReportRun run(*loaded, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
        page.fill(Qt::white);
        {
            // The painter has to be finished before the pixels are read, hence the block.
            QPainter painter(&page);
            run.paintPage(0, painter);
        }
        // Turns millimetres within the margins into pixels, with 15 mm of margin and 96 dots per
        // inch: (20, 10) becomes (35 × 96 / 25.4, 25 × 96 / 25.4), that is pixel (132, 94).
        const auto pixel = [&](double xMm, double yMm) {
            return page.pixelColor(qRound((15 + xMm) * 96 / 25.4), qRound((15 + yMm) * 96 / 25.4));
        };
        // The middle of the 40 × 20 mm logo: red when it printed, and the white the page was
        // filled with when the huge picture was left out.
        QCOMPARE(pixel(20, 10), hostile ? QColor(Qt::white) : QColor(Qt::red));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SqlDeclarationStore> store_;
};

// Painting and measuring text need a GUI application, which this macro creates.
QTEST_MAIN(TestCentreDataSet)
#include "tst_centredataset.moc"
