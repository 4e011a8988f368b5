// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "register/centredata.h"
#include "register/fields.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

const QString kDetailed = QStringLiteral("C001 - Certificado AEAT DETALLADO.QR2");
const QString kSummary = QStringLiteral("C002 - Certificado AEAT RESUMIDO.QR2");
const QString kListing = QStringLiteral("C003 - Tarsell.QR2");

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
    const char* januaryText;
    const char* totalText;  // the twelve months
    const char* paidText;
    const char* subsidyText;
};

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
    model.setColumnCount(static_cast<int>(names.size()));
    model.setHorizontalHeaderLabels(names);
    const auto set = [&](int row, FieldId id, const QVariant& value) {
        model.setData(model.index(row, static_cast<int>(id)), value, Qt::EditRole);
    };
    for (int copy = 0; copy < copies; ++copy) {
        for (const Child& child : kChildren) {
            const int row = model.rowCount();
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

// The centre's data as an installation gives it to every run.
class CentreSource : public ReportDataSource {
public:
    CentreData data;

    using ReportDataSource::open;
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report&,
                                             const DataRequest&) override {
        if (name != kCentreDataSet) {
            throw TarsellError(QStringLiteral("no existe el conjunto de datos «%1»").arg(name));
        }
        return std::make_unique<ValueTableModel>(CentreColumns(), CentreRow(data));
    }
    QStringList oneRowDataSets() const override { return {kCentreDataSet}; }
};

CentreData FullCentre() {
    CentreData centre;
    centre.name = QStringLiteral("ESCUELA INFANTIL EL TRÉBOL");
    centre.taxId = QStringLiteral("B12345674");
    centre.address = QStringLiteral("Calle Mayor, 1");
    centre.postcode = QStringLiteral("28013");
    centre.locality = QStringLiteral("Madrid");
    centre.authorisationCode = QStringLiteral("28061234");
    centre.authorisationKind = AuthorisationKind::Education;
    centre.signer = QStringLiteral("María Pérez Núñez");
    centre.signerRole = QStringLiteral("Directora");
    QImage logo(60, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QBuffer png(&centre.logoPng);
    png.open(QIODevice::WriteOnly);
    logo.save(&png, "PNG");
    return centre;
}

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
    void init() {
        model_.clear();
        FillRegister(model_);
        centre_.data = FullCentre();
    }

    void layOutOverTheRegister_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        // One page per child; two certificates per page; the listing runs on.
        QTest::newRow("detallado") << kDetailed << "Certificado AEAT detallado" << false << 1 << 3;
        QTest::newRow("resumido") << kSummary << "Certificado AEAT resumido" << false << 1 << 2;
        QTest::newRow("resumido, par")
            << kSummary << "Certificado AEAT resumido" << false << 2 << 3;
        QTest::newRow("listado") << kListing << "Listado de declaraciones del Modelo 233" << true
                                 << 1 << 1;
        QTest::newRow("listado largo")
            << kListing << "Listado de declaraciones del Modelo 233" << true << 21 << 3;
    }
    void layOutOverTheRegister() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(bool, landscape);
        QFETCH(int, copies);
        QFETCH(int, pages);
        model_.clear();
        FillRegister(model_, copies);
        QCOMPARE(ReadReportTitle(ShippedReport(file)), title);
        const Report report = LoadReport(ShippedReport(file));
        QCOMPARE(report.page.landscape, landscape);
        QCOMPARE(report.dataSet, QStringLiteral("hacienda"));
        ReportRun run(report, &model_);
        run.setOneRowSource(centre_);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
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
        const Report report = LoadReport(ShippedReport(file));
        QVERIFY(report.unknownXml.isEmpty());
        for (const auto* band : {&report.titleBand, &report.pageHeader, &report.detail,
                                 &report.pageFooter, &report.summary}) {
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
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
        }
        Printed printed;
        const QString error = print(file, printed);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString& text = printed.text;
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), printed.run->pageCount());
        const bool listing = file == kListing;
        for (std::size_t i = 0; i < std::size(kChildren); ++i) {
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
        for (int row = 0; row < 2; ++row)
            model_.setData(model_.index(row, static_cast<int>(FieldId::Codnin)), QVariant(),
                           Qt::EditRole);
        Printed printed;
        const QString error = print(kListing, printed);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString& text = printed.text;
        static const QRegularExpression count(QStringLiteral(R"(Registros:\s+(\d+))"));
        const QRegularExpressionMatch match = count.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1), QStringLiteral("3"));
    }

    // The centre's data where the placeholders were; an item left empty prints nothing.
    void theCentreIsPrinted_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("expected");
        // With the logo, the year moves under it; both ways it prints.
        const QStringList header = {"ESCUELA INFANTIL EL TRÉBOL", "NIF: B12345674", "2025",
                                    "Código de autorización: 28061234",
                                    "Autorización: Administración educativa"};
        const QStringList signature = {"Fdo.: María Pérez Núñez", "Directora"};
        const QStringList address = {"Calle Mayor, 1 - 28013 Madrid"};
        QTest::newRow("detallado") << kDetailed << true << header + address + signature;
        QTest::newRow("resumido") << kSummary << true << header + address + signature;
        QTest::newRow("listado") << kListing << true << header;
        for (const QString& file : {kDetailed, kSummary, kListing}) {
            QTest::newRow(qPrintable(file + QStringLiteral(", sin datos del centro")))
                << file << false << QStringList{};
        }
    }
    void theCentreIsPrinted() {
        QFETCH(QString, file);
        QFETCH(bool, filled);
        QFETCH(QStringList, expected);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
        }
        if (!filled) {
            centre_.data = CentreData{};
        }
        Printed printed;
        const QString error = print(file, printed);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString& text = printed.text;
        for (const QString& line : expected) {
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" en:\n") + text));
        }
        // No placeholder, and no caption left without its item.
        for (const char* absent :
             {"NOMBRE DEL CENTRO", "B00000000", "FIRMANTE", "Director/a", "00000000 "}) {
            QVERIFY2(!text.contains(QLatin1String(absent)), absent);
        }
        if (!filled) {
            for (const char* absent : {"NIF:", "Fdo.:", "Código de autorización", "Teléfono"}) {
                QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
            }
        }
    }

    // The parties as the agency names them, and the months that count for the deduction as
    // the year check counts them: born 10/05/2022, in 2025 (the year of the third birthday)
    // January to August.
    void theFamilyReadsWhatItNeeds_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("detallado") << kDetailed;
        QTest::newRow("resumido") << kSummary;
    }
    void theFamilyReadsWhatItNeeds() {
        QFETCH(QString, file);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
        }
        model_.setData(model_.index(1, static_cast<int>(FieldId::fecnac)), QDate(2022, 5, 10),
                       Qt::EditRole);
        Printed printed;
        const QString error = print(file, printed);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString text = printed.text.simplified();
        for (const char* party :
             {"Madre o persona con la", "guarda y custodia", "Otro progenitor"}) {
            QVERIFY2(text.contains(QLatin1String(party)), party);
        }
        if (file == kSummary) {
            QVERIFY2(text.contains(QStringLiteral(
                         "enero, febrero, marzo, abril, mayo, junio, julio, agosto")),
                     qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("todos los meses del año")));
            return;
        }
        // The detailed certificate ticks a box per month that counts: the second child's page.
        QString ticks;
        for (const PlacedBand& placed : printed.run->page(1).bands) {
            for (const ReportElement& e : placed.band->elements) {
                if (e.kind == ElementKind::CheckMark) {
                    ticks += printed.run->elementText(e, placed, 1).isEmpty() ? u'N' : u'S';
                }
            }
        }
        QCOMPARE(ticks, QStringLiteral("SSSSSSSSNNNN"));
    }

private:
    // A shipped report laid out over the fixture with the centre's data, and its PDF's text.
    struct Printed {
        std::optional<Report> report;
        std::unique_ptr<ReportRun> run;
        QString text;
    };
    // Empty when it printed; otherwise why not.
    QString print(const QString& file, Printed& printed) {
        try {
            printed.report = LoadReport(ShippedReport(file));
            printed.run = std::make_unique<ReportRun>(*printed.report, &model_);
            printed.run->setOneRowSource(centre_);
            printed.run->layOut();
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("informe.pdf"));
            WriteReportPdf(*printed.run, pdf);
            printed.text = PdfText(pdf);
        } catch (const TarsellError& failure) {
            return failure.message();
        }
        return {};
    }

    QStandardItemModel model_;
    CentreSource centre_;
};

QTEST_MAIN(TestShippedReports)
#include "tst_shippedreports.moc"
