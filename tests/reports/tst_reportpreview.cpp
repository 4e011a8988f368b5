/*
 * Checks the report preview window from outside, through its public calls and the controls found
 * by object name. Some tests save a small report to a temporary folder and open it with
 * PreviewReportFile(); others build the preview directly and call layOut() before they look at
 * pages or sizes. They all read the same model of names, refilled by init() before each test. With
 * its five records, the sample report takes three pages, and the page numbers expected below
 * depend on that.
 */
#include "reports/engine/reportfile.h"
#include "reports/preview/reportpreview.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// The field name must be the model's column header, or the band would not find its data. The 100
// mm height is what sets two records per page.
Report ThreePageListing() {
    Report report;
    report.title = QStringLiteral("Listado");
    ReportBand detail;
    detail.heightMm = 100;
    ReportElement field;
    field.kind = ElementKind::Field;
    field.field = "ncompleton";
    field.geometryMm = {0, 0, 80, 6};
    detail.elements << field;
    report.detail = detail;
    ReportBand footer;
    footer.heightMm = 6;
    ReportElement pages;
    pages.kind = ElementKind::SystemValue;
    pages.system = SystemValue::PageOfPages;
    pages.geometryMm = {0, 0, 80, 6};
    footer.elements << pages;
    report.pageFooter = footer;
    return report;
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // clear() also removes the header, so it is set again each time.
    void init() {
        model_.clear();
        model_.setHorizontalHeaderLabels({"ncompleton"});
        for (const char* name : {"Ana", "Eva", "Pau", "Luis", "Marta"}) {
            model_.appendRow(new QStandardItem(QString::fromUtf8(name)));
        }
    }

    void opensMaximisedAndNotModal() {
        QTemporaryDir dir;
        const QString path = dir.filePath("C003 - Tarsell.QR2");
        QVERIFY(SaveReport(ThreePageListing(), path));
        // PreviewReportFile() returns a window that outlives the call, so the QPointer is there to
        // notice when closing has destroyed it.
        QPointer<ReportPreview> preview = PreviewReportFile(path, &model_);
        QVERIFY(preview);
        QVERIFY(preview->isWindow());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QVERIFY(!preview->isModal());
        QCOMPARE(preview->windowTitle(), QStringLiteral("Vista previa - Listado"));
        QVERIFY(preview->close());
        QTRY_VERIFY(preview.isNull());  // it deletes itself
    }

    void navigatesPages() {
        ReportPreview preview(ThreePageListing(), &model_);
        // The layout reports success through its result, and the page box is read only after it.
        QVERIFY(preview.layOut(nullptr));
        auto* pageBox = preview.findChild<QSpinBox*>("pagina");
        QVERIFY(pageBox);
        QCOMPARE(pageBox->maximum(), 3);  // 5 records of 100 mm: 2 per A4 page
        preview.showPage(2);
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(pageBox->value(), 3);
        preview.showPage(7);  // past the end: the last page
        QCOMPARE(preview.currentPage(), 2);
        // The box counts from 1, so its value 1 is page 0 of the preview.
        pageBox->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
    }

    void zoomSizesTheSheet() {
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY(preview.layOut(nullptr));
        auto* sheet = preview.findChild<QLabel*>("hoja");
        preview.setZoom(100);
        const int width100 = sheet->width();
        // 210 mm is the width of an A4 sheet; at 96 dots per inch it gives 794 pixels.
        QCOMPARE(width100, qRound(210 * preview.logicalDpiX() / 25.4));
        preview.setZoom(200);
        // One pixel of difference is allowed because both widths are rounded separately.
        QVERIFY(qAbs(sheet->width() - 2 * width100) <= 1);
        QCOMPARE(preview.findChild<QComboBox*>("zoom")->currentText(), QStringLiteral("200 %"));
    }

    void unreadableFileShowsNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no existe") << QByteArray();
        QTest::newRow("dañado") << QByteArray("<tarsell-report version=\"1\"><title>");
    }
    void unreadableFileShowsNothing() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("informe.QR2");
        // The row with empty content leaves the file uncreated, to try a path that does not exist.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!PreviewReportFile(path, &model_));
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

private:
    QStandardItemModel model_;
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
