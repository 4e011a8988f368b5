// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/fields.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// Checks the report templates shipped with the program by running them over a register of three
// sample children. FillRegister builds that table in model_, which is emptied and refilled before
// each test row, so a test may alter it freely. The tests load a template, lay it out with
// ReportRun over the table where needed, and compare titles, page counts and leftover XML; two go
// on to write a PDF and search the text that pdftotext extracts. A run is laid out before its
// pages are counted or written.
const QString kDetailed = QStringLiteral("C001 - Certificado AEAT DETALLADO.QR2");
const QString kSummary = QStringLiteral("C002 - Certificado AEAT RESUMIDO.QR2");
const QString kListing = QStringLiteral("C003 - Tarsell.QR2");

// The macro has to expand to a string literal, since it is joined to the slash at compile time;
// the folder is therefore fixed when the test is built.
QString ShippedReport(const QString& name) {
    return QStringLiteral(TARSELL_SHIPPED_REPORTS "/") + name;
}

// One child of the fixture, with its amounts and how the reports print them.
struct Child {
    double code;
    const char* name;
    const char* motherNif;
    double january;  // the other months pay 100
    double paid;     // isatisfecho
    double subsidy;
    // The expected texts are literals, not formatted from the numbers above, so an error in number
    // formatting cannot also creep into the expectation.
    const char* januaryText;
    const char* totalText;  // the twelve months
    const char* paidText;
    const char* subsidyText;
};

// Each total is January plus eleven months of 100: 1234.5 + 1100 prints as 2.334,50. Changing an
// amount means changing its text here and the sums the listing test expects, such as 2334.50 +
// 1410.25 + 1199.99 = 4944.74.
const Child kChildren[] = {
    {1, "LUCÍA GARCÍA PÉREZ", "12345678Z", 1234.5, 2345.6, 0, "1.234,50", "2.334,50", "2.345,60",
     "0,00"},
    {2, "PAU MARTÍ SOLER", "X1234567L", 310.25, 1480.75, 120, "310,25", "1.410,25", "1.480,75",
     "120,00"},
    {3, "ÁLVARO NÚÑEZ GIL", "00000000T", 99.99, 12011.11, 1500.5, "99,99", "1.199,99", "12.011,11",
     "1.500,50"},
};

// The declaration table as reports read it: every field, under its name, typed values.
void FillRegister(QStandardItemModel& model, int copies = 1) {
    QStringList names;
    for (const FieldDef& field : Fields()) {
        names << QString::fromUtf16(field.name);
    }
    // Columns follow the order of Fields(), while cells are addressed by the numeric value of
    // FieldId, so the two orders must agree or values land under the wrong header.
    model.setColumnCount(static_cast<int>(names.size()));
    model.setHorizontalHeaderLabels(names);
    const auto set = [&](int row, FieldId id, const QVariant& value) {
        model.setData(model.index(row, static_cast<int>(id)), value, Qt::EditRole);
    };
    // Each copy appends the three children again with codes ten higher, so codes stay distinct:
    // copy 0 gives 1, 2, 3 and copy 20 gives 201, 202, 203.
    for (int copy = 0; copy < copies; ++copy) {
        for (const Child& child : kChildren) {
            const int row = model.rowCount();
            // The row has to exist before set is called: index() gives an invalid index for a
            // missing row, and setData would then store nothing.
            model.insertRow(row);
            set(row, FieldId::Codnin, child.code + copy * 10);
            set(row, FieldId::Ano, 2025.0);
            set(row, FieldId::ncompleton, QString::fromUtf8(child.name));
            set(row, FieldId::nifn, QStringLiteral("Y0000000Z"));
            set(row, FieldId::fecnac, QDate(2023, 3, 14));
            set(row, FieldId::ncompletom, QStringLiteral("MADRE DE %1").arg(child.code));
            set(row, FieldId::Nifm, QString::fromLatin1(child.motherNif));
            set(row, FieldId::ncompletop, QStringLiteral("PADRE DE %1").arg(child.code));
            set(row, FieldId::Nifp, QStringLiteral("87654321X"));
            // Summed from the very amounts stored, so the total agrees with the months. Insc and
            // Mens likewise add up to isatisfecho: 150 + 2195.6 = 2345.6 for the first child.
            double total = 0;
            for (std::size_t m = 0; m < 12; ++m) {
                const double amount = m == 0 ? child.january : 100.0;
                set(row, MonthAmountFields()[m], amount);
                set(row, MonthFlagFields()[m], m < 6 ? QStringLiteral("S") : QStringLiteral("N"));
                total += amount;
            }
            set(row, FieldId::total, total);
            set(row, FieldId::Insc, 150.0);
            set(row, FieldId::Mens, child.paid - 150.0);
            set(row, FieldId::isatisfecho, child.paid);
            set(row, FieldId::Subv, child.subsidy);
        }
    }
}

// With -layout, words that share a printed line stay on one line, and the final dash sends the
// text to stdout. pdftotext ends each page with a form feed, on which a caller can split.
QString PdfText(const QString& path) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class TestShippedReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // change made in one does not reach the next.
    void init() {
        model_.clear();
        FillRegister(model_);
    }

    void layOutOverTheRegister_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        // One page per child; two certificates per page; the listing runs on.
        QTest::newRow("detallado") << kDetailed << "Certificado AEAT detallado" << false << 1 << 3;
        // Three children at two per page need two pages; in the next row, two copies make six
        // children and fill three.
        QTest::newRow("resumido") << kSummary << "Certificado AEAT resumido" << false << 1 << 2;
        QTest::newRow("resumido, par")
            << kSummary << "Certificado AEAT resumido" << false << 2 << 3;
        QTest::newRow("listado") << kListing << "Listado de declaraciones del Modelo 233" << true
                                 << 1 << 1;
        // 21 copies make 63 records, enough to carry the listing past its first page.
        QTest::newRow("listado largo")
            << kListing << "Listado de declaraciones del Modelo 233" << true << 21 << 3;
    }
    void layOutOverTheRegister() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(bool, landscape);
        QFETCH(int, copies);
        QFETCH(int, pages);
        // init has already put in one copy and FillRegister appends, so the model is emptied
        // first; otherwise the page counts would include three extra records.
        model_.clear();
        FillRegister(model_, copies);
        QCOMPARE(ReadReportTitle(ShippedReport(file)), title);
        QString error;
        const std::optional<Report> report = LoadReport(ShippedReport(file), &error);
        QVERIFY2(report, qPrintable(error));
        QCOMPARE(report->page.landscape, landscape);
        QCOMPARE(report->dataSet, QStringLiteral("hacienda"));
        ReportRun run(*report, &model_);
        QVERIFY2(run.layOut(&error), qPrintable(error));
        QCOMPARE(run.pageCount(), pages);
    }

    void areReadWhole_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("detallado") << kDetailed;
        QTest::newRow("resumido") << kSummary;
        QTest::newRow("listado") << kListing;
    }
    // Every element of a shipped report is one this version reads and prints.
    void areReadWhole() {
        QFETCH(QString, file);
        const std::optional<Report> report = LoadReport(ShippedReport(file));
        QVERIFY(report);
        QVERIFY(report->unknownXml.isEmpty());
        for (const auto* band : {&report->titleBand, &report->pageHeader, &report->detail,
                                 &report->pageFooter, &report->summary}) {
            // Bands are optional: one the template lacks passes, one it has must have no unknown
            // XML left.
            QVERIFY(!*band || (*band)->unknownXml.isEmpty());
        }
    }

    // Each family reads its own amounts, written the Spanish way.
    void certificatesAndListingPrintEveryAmount_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("detallado") << kDetailed;
        QTest::newRow("listado") << kListing;
    }
    void certificatesAndListingPrintEveryAmount() {
        QFETCH(QString, file);
        // Without the tool the extracted text would be empty, and the checks would fail for a
        // reason that has nothing to do with the reports.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
        }
        const std::optional<Report> report = LoadReport(ShippedReport(file));
        QVERIFY(report);
        ReportRun run(*report, &model_);
        QVERIFY(run.layOut());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("informe.pdf"));
        QString error;
        QVERIFY2(WriteReportPdf(run, pdf, &error), qPrintable(error));
        const QString text = PdfText(pdf);
        // The form feed after the last page leaves an empty piece, dropped here so that pieces and
        // pages match in number.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), run.pageCount());
        const bool listing = file == kListing;
        for (std::size_t i = 0; i < std::size(kChildren); ++i) {
            // Certificates come out in row order, so page i must hold child i; looking only there
            // catches amounts mixed up between children.
            const Child& child = kChildren[i];
            // The detailed certificate: this child's own page.
            const QString& where = listing ? text : pages.at(static_cast<qsizetype>(i));
            QVERIFY2(where.contains(QString::fromUtf8(child.name)), qPrintable(where));
            QVERIFY(where.contains(QString::fromLatin1(child.motherNif)));
            for (const char* amount : {child.paidText, child.subsidyText, child.totalText}) {
                QVERIFY2(where.contains(QString::fromLatin1(amount)), amount);
            }
            if (!listing) {
                QVERIFY(where.contains(QString::fromLatin1(child.januaryText)));
                QVERIFY(where.contains(QStringLiteral("14/03/2023")));
                QVERIFY(where.contains(QStringLiteral("2025")));
            }
        }
        if (listing) {
            QVERIFY(text.contains(QStringLiteral("Página 1 de 1")));
            // The totals at the end: months, paid, subsidies.
            for (const char* sum : {"4.944,74", "15.837,46", "1.620,50"}) {
                QVERIFY2(text.contains(QString::fromLatin1(sum)), sum);
            }
        }
    }

    // The listing counts the records, also those an earlier import left without a code.
    void theListingCountsEveryRecord() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
        }
        // Two of the three rows lose their code, so counting codes would give 1 where counting
        // records gives 3.
        for (int row = 0; row < 2; ++row)
            model_.setData(model_.index(row, static_cast<int>(FieldId::Codnin)), QVariant(),
                           Qt::EditRole);
        const std::optional<Report> report = LoadReport(ShippedReport(kListing));
        QVERIFY(report);
        ReportRun run(*report, &model_);
        QVERIFY(run.layOut());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
        QString error;
        QVERIFY2(WriteReportPdf(run, pdf, &error), qPrintable(error));
        const QString text = PdfText(pdf);
        // The number may stand any run of blanks away from its label, as -layout reproduces the
        // printed gap.
        static const QRegularExpression count(QStringLiteral(R"(Registros:\s+(\d+))"));
        const QRegularExpressionMatch match = count.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1), QStringLiteral("3"));
    }

private:
    // ReportRun is given its address, so it has to outlive the runs, which are local to each test.
    QStandardItemModel model_;
};

QTEST_MAIN(TestShippedReports)
#include "tst_shippedreports.moc"
