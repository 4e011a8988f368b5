// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "register/sqlstore.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportrun.h"
#include "reports/preview/pagethumbnails.h"
#include "reports/preview/reportpreview.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// Three pages come from the five records of init(), not from the report itself: each record fills
// a 100 mm detail band, two bands fit on a page, and the fifth record starts page 3. Other record
// counts give other lengths, such as 60 pages for 120 records.
Report ThreePageListing() {
    Report report;
    report.title = QStringLiteral("Listado");
    ReportBand detail;
    detail.heightMm = 100;
    ReportElement field;
    field.kind = ElementKind::Field;
    // Must match the column header set in init() and FillNames(), and the column alias of the SQL
    // query in cancellingStopsTheReportsQuery().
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

// clear() drops the headers along with the rows, so the column name is set again before the rows
// are added. The model owns the appended items.
void FillNames(QStandardItemModel& model, int count) {
    model.clear();
    model.setHorizontalHeaderLabels({"ncompleton"});
    for (int i = 1; i <= count; ++i) {
        model.appendRow(new QStandardItem(QStringLiteral("Niño %1").arg(i)));
    }
}

// The columns from the first to the last one with ink, over the whole page.
std::pair<int, int> InkColumns(const QImage& page) {
    // The limits start crossed over, so the first dark pixel sets both of them and a page without
    // ink gives {width, -1}.
    int first = page.width();
    int last = -1;
    for (int y = 0; y < page.height(); ++y) {
        // The cast reads four bytes per pixel, so it holds only for 32-bit image formats.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            // The threshold leaves out the pale pixels that antialiasing puts around the letters,
            // which would otherwise widen the result.
            if (qGray(line[x]) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// Qt also lists hidden top-level widgets, so an existing window counts only if it is visible.
bool AnyWindowVisible() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget* w) { return w->isVisible(); });
}

}  // namespace

// QtTest runs the private slots as tests, and a slot ending in "_data" fills the table of rows for
// the slot of the same name. The tests reach the controls through their object names ("pagina",
// "hoja", "miniaturas"), so renaming one in the preview breaks the test that looks for it.
class TestReportPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so a test that refills the model with 120 or 2000
    // names does not change the page count of the next one.
    void init() {
        model_.clear();
        model_.setHorizontalHeaderLabels({"ncompleton"});
        for (const char* name : {"Ana", "Eva", "Pau", "Luis", "Marta"}) {
            model_.appendRow(new QStandardItem(QString::fromUtf8(name)));
        }
    }

    // "Exportar a PDF" proposes the documents folder, or the application's export folder on a
    // desktop without one, or the home folder.
    void proposedPdfFolder_data() {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<QString>("proposed");  // under the temporary home
        // Both folders exist in this row, which checks that the documents folder is preferred to
        // the export folder.
        QTest::newRow("documents folder") << true << true << "home/Documents";
        QTest::newRow("no documents folder") << false << true << "app/exportar";
        QTest::newRow("neither") << false << false << "home";
    }
    void proposedPdfFolder() {
        QFETCH(bool, documents);
        QFETCH(bool, exports);
        QFETCH(QString, proposed);
        QTemporaryDir dir;
        // The empty configuration folder keeps the machine's own settings out of the test: on
        // Linux, QStandardPaths reads user-dirs.dirs from there, and that file could send the
        // documents folder elsewhere.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home/.config")));
        if (documents)
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home/Documents")));
        if (exports)
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("app/exportar")));
        // The environment and the folders belong to the whole process. They are restored before
        // the result is compared, because a failing QCOMPARE returns at once and would leave the
        // later tests pointing at a deleted temporary folder.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home/.config")).toLocal8Bit());
        const AppFolders saved = Folders();
        SetFolders(AppFolders::forApplication(dir.filePath(QStringLiteral("app/"))));
        const QString folder = ProposedPdfFolder();
        SetFolders(saved);
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        // The expected path is relative to the temporary folder, so "app/exportar" stands for the
        // export folder made above. cleanPath() removes differences such as a final slash.
        QCOMPARE(QDir::cleanPath(folder), dir.filePath(proposed));
    }

    void opensMaximisedAndNotModal() {
        QTemporaryDir dir;
        const QString path = dir.filePath("C003 - Tarsell.QR2");
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(ThreePageListing(), path));
        // The QPointer becomes null when the window is destroyed, which lets the test watch the
        // deletion without touching a dangling pointer.
        QPointer<ReportPreview> preview = PreviewReportFile(path, &model_);
        QVERIFY(preview);
        QVERIFY(preview->isWindow());
        // The window state is a set of flags, so the bit is tested on its own; the window may be
        // active as well.
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QVERIFY(!preview->isModal());
        QCOMPARE(preview->windowTitle(), QStringLiteral("Vista previa - Listado"));
        QVERIFY(preview->close());
        // The deletion can wait for the event loop, so the check is retried while events are
        // handled.
        QTRY_VERIFY(preview.isNull());  // it deletes itself
    }

    void navigatesPages() {
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY_THROWS_NO_EXCEPTION(preview.layOut());
        auto* pageBox = preview.findChild<QSpinBox*>("pagina");
        QVERIFY(pageBox);
        QCOMPARE(pageBox->maximum(), 3);  // 5 records of 100 mm: 2 per A4 page
        // showPage() and currentPage() count from 0 and the page box from 1: page 2 here is 3 in
        // the box, and 1 in the box is page 0.
        preview.showPage(2);
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(pageBox->value(), 3);
        preview.showPage(7);  // past the end: the last page
        QCOMPARE(preview.currentPage(), 2);
        pageBox->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
    }

    // A title centred in a frame it just fills, as the certificates' titles are: the PDF shows
    // it whole, so must the preview at the small sizes of "Página entera".
    void titleThatFillsItsFrameIsShownWhole_data() {
        QTest::addColumn<double>("dotsPerInch");
        // The resolutions are those at which a whole A4 sheet, 297 mm high, fits the screen
        // height: about 725 pixels at 62 dots per inch and about 935 at 80.
        QTest::newRow("página entera a 1366x768") << 62.0;
        QTest::newRow("página entera a 1600x1000") << 80.0;
        QTest::newRow("100 %") << 96.0;
    }

    // The page is drawn twice, at 600 dots per inch as the reference and at the size under test.
    // If the title is cut or shifted at the small size, its first or last inked column moves away
    // from the scaled reference.
    void titleThatFillsItsFrameIsShownWhole() {
        QFETCH(double, dotsPerInch);
        ReportElement title;
        title.kind = ElementKind::Label;
        title.text = QStringLiteral(
            "CERTIFICADO DE GASTOS DE GUARDERÍA O CENTRO DE EDUCACIÓN "
            "INFANTIL");
        title.font.setPointSize(11);
        title.font.setBold(true);
        title.alignment = Qt::AlignCenter;
        // Only the resolution of this image matters: it makes the font metrics measure as on a 600
        // dots per inch device, and nothing is drawn on it.
        QImage measure(8, 8, QImage::Format_RGB32);
        measure.setDotsPerMeterX(qRound(600 / 0.0254));
        measure.setDotsPerMeterY(qRound(600 / 0.0254));
        // Converts the width from 600ths of an inch to millimetres and adds 0.4 mm. A title 2400
        // dots wide gets a frame of 101.6 + 0.4 = 102 mm. The spare 0.4 mm is about one pixel at
        // 62 dots per inch, so letters only slightly too wide at that size overflow the frame.
        const double widthMm =
            QFontMetricsF(title.font, &measure).horizontalAdvance(title.text) * 25.4 / 600 + 0.4;
        title.geometryMm = {10, 1, widthMm, 7};
        Report report;
        ReportBand detail;
        detail.heightMm = 10;
        detail.elements << title;
        report.detail = detail;
        // One empty record is enough to print the detail band once, and a label takes no data from
        // it.
        QStandardItemModel one(1, 1);
        ReportRun run(report, &one);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());

        const auto [fineFirst, fineLast] = InkColumns(PageImage(run, 0, 600));
        const auto [first, last] = InkColumns(PageImage(run, 0, dotsPerInch));
        // Column 3000 of the reference should fall at 3000 * 62 / 600 = 310 in the smallest image.
        // Two pixels of difference are allowed at each end for rounding and antialiasing.
        const double scale = dotsPerInch / 600;
        QVERIFY2(qAbs(first - fineFirst * scale) <= 2 && qAbs(last - fineLast * scale) <= 2,
                 qPrintable(QStringLiteral("%1..%2 en lugar de %3..%4")
                                .arg(first)
                                .arg(last)
                                .arg(fineFirst * scale)
                                .arg(fineLast * scale)));
    }

    void zoomSizesTheSheet() {
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY_THROWS_NO_EXCEPTION(preview.layOut());
        auto* sheet = preview.findChild<QLabel*>("hoja");
        preview.setZoom(100);
        const int width100 = sheet->width();
        // The sheet at 100 % has its real width on the screen: 210 mm at 96 dots per inch is
        // 793.7, so 794 pixels.
        QCOMPARE(width100, qRound(210 * preview.logicalDpiX() / 25.4));
        preview.setZoom(200);
        // Each zoom rounds on its own: at 96 dots per inch the double width is 1587.4, so 1587
        // pixels and not 2 * 794 = 1588.
        QVERIFY(qAbs(sheet->width() - 2 * width100) <= 1);
        QCOMPARE(preview.findChild<QComboBox*>("zoom")->currentText(), QStringLiteral("200 %"));
    }

    void unreadableFileShowsNothing_data() {
        QTest::addColumn<QByteArray>("content");
        // Empty content means that the file is not created at all, so this row tries a missing
        // path and not an empty file.
        QTest::newRow("no existe") << QByteArray();
        QTest::newRow("dañado") << QByteArray("<tarsell-report version=\"1\"><title>");
    }
    void unreadableFileShowsNothing() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("informe.QR2");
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

    void keysTurnThePages_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("AvPág") << QKeyCombination(Qt::Key_PageDown) << 0 << 1;
        // Pages count from 0, so 2 is the last of the three and the key must leave it there.
        QTest::newRow("AvPág en la última") << QKeyCombination(Qt::Key_PageDown) << 2 << 2;
        QTest::newRow("RePág") << QKeyCombination(Qt::Key_PageUp) << 2 << 1;
        QTest::newRow("Fin") << QKeyCombination(Qt::Key_End) << 0 << 2;
        QTest::newRow("Inicio") << QKeyCombination(Qt::Key_Home) << 2 << 0;
        QTest::newRow("Ctrl+Fin") << QKeyCombination(Qt::ControlModifier, Qt::Key_End) << 0 << 2;
    }
    void keysTurnThePages() {
        QFETCH(QKeyCombination, key);
        QFETCH(int, from);
        QFETCH(int, expected);
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY_THROWS_NO_EXCEPTION(preview.layOut());
        preview.show();
        preview.activateWindow();
        // Qt matches a window's shortcuts only while the window is active, so the key has to wait
        // for the activation.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        preview.showPage(from);
        // The focus goes to the page area because a spin box handles the page keys itself, to step
        // its value.
        preview.findChild<QWidget*>("paginas")->setFocus();
        QTest::keyClick(&preview, key.key(), key.keyboardModifiers());
        QCOMPARE(preview.currentPage(), expected);
    }

    void printIsControlP() {
        ReportPreview preview(ThreePageListing(), &model_);
        auto* print = preview.findChild<QAction*>("imprimir");
        QVERIFY(print);
        // Looks for Ctrl+P among the shortcuts, so the action may have others too.
        QVERIFY(print->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_P)));
        QVERIFY(preview.findChild<QAction*>("exportarPdf"));
    }

    // The chosen name gets ".pdf" when the user leaves it out; the file is whole.
    void exportsThePagesToTheChosenPdf() {
        QTemporaryDir dir;
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY_THROWS_NO_EXCEPTION(preview.layOut());
        QString caption;
        // exportPdf() does not return until its modal dialog is closed, so the answer has to come
        // from a timer that fires inside the dialog's event loop. It repeats every 20 ms until the
        // dialog is the active modal window.
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped before answering, so that a later tick does not answer the dialog again.
                answer.stop();
                caption = dialog->windowTitle();
                // Typed, as a user does: selectFile() races with the dialog's own loading of
                // the folder it proposes and sometimes loses the name.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(dir.filePath("salida"));
                // accept() is protected in QFileDialog but public in QDialog; being virtual, the
                // call through the base class still runs the file dialog's version.
                static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
            }
        });
        answer.start(20);
        preview.exportPdf();
        QCOMPARE(caption, QStringLiteral("Exportar a PDF"));
        QFile pdf(dir.filePath("salida.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray content = pdf.readAll();
        QVERIFY(content.startsWith("%PDF-"));
        // One page object per page (the page list is /Pages).
        const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        // Latin-1 turns each byte into one character, so the binary parts of the PDF do not
        // disturb the search.
        QCOMPARE(QString::fromLatin1(content).count(page), 3);
        // The folder holds nothing else: neither a "salida" without extension nor a leftover
        // working file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"salida.pdf"});
    }

    // The side list paints the pages it shows, not every page of a long report.
    void thumbnailsArePaintedWhenSeen() {
        FillNames(model_, 120);  // 60 pages
        ReportPreview preview(ThreePageListing(), &model_);
        QVERIFY_THROWS_NO_EXCEPTION(preview.layOut());
        preview.resize(1000, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCoreApplication::processEvents();
        const PageThumbnails& thumbnails = preview.thumbnails();
        QCOMPARE(thumbnails.rowCount(), 60);
        // Without this check the upper limit below would also pass if no thumbnail had been
        // painted.
        QVERIFY(thumbnails.paintedCount() > 0);
        QVERIFY2(thumbnails.paintedCount() < 15,
                 qPrintable(QString::number(thumbnails.paintedCount())));

        // Choosing a small page shows that page.
        auto* list = preview.findChild<QListView*>("miniaturas");
        // The list and the preview follow each other: choosing row 41 moves the preview, and
        // showPage(3) moves the selection in the list.
        list->setCurrentIndex(thumbnails.index(41));
        QCOMPARE(preview.currentPage(), 41);
        preview.showPage(3);
        QCOMPARE(list->currentIndex().row(), 3);
    }

    // "Cancelar" in the progress window while a long report is laid out: no preview and no
    // message.
    void cancellingTheLayoutShowsNothing() {
        // 2000 records make about 1000 pages, which gives the layout enough work to be
        // interrupted.
        FillNames(model_, 2000);
        QTemporaryDir dir;
        const QString path = dir.filePath("C003 - Tarsell.QR2");
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(ThreePageListing(), path));
        bool cancelled = false;
        // The timer fires the first time events are handled, which happens inside
        // PreviewReportFile(). It does not ask whether the progress window is visible, since
        // QProgressDialog waits a while before showing itself.
        QTimer::singleShot(0, [&cancelled] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<QProgressDialog*>(w)) {
                    QCOMPARE(progress->labelText(),
                             QStringLiteral("Preparando las páginas del informe..."));
                    progress->cancel();
                    cancelled = true;
                }
            }
        });
        QVERIFY(!PreviewReportFile(path, &model_));
        // Shows that the null result came with a cancelled progress window and not from some other
        // failure.
        QVERIFY(cancelled);
        QCoreApplication::processEvents();
        QVERIFY(!AnyWindowVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "Cancelar" in the progress window while the report's own query still runs: the query
    // stops, and there is no preview and no message.
    void cancellingStopsTheReportsQuery() {
        QTemporaryDir dir;
        const auto store = SqlDeclarationStore::openSqlite(dir.path());
        Report report = ThreePageListing();
        report.dataSet = "datos";
        report.dataSets.append({"datos",
                                {},
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                "n) SELECT count(*) AS ncompleton FROM n",
                                {}});
        const QString path = dir.filePath("sin fin.QR2");
        QVERIFY_THROWS_NO_EXCEPTION(SaveReport(report, path));
        DatabaseDataSource data(*store, store->database(), QDate(2026, 1, 15));
        ReportLimits limits;
        // If cancelling did not work, the query would still end after 30 seconds and the test
        // would fail instead of hanging.
        limits.queryTime = std::chrono::seconds(30);
        QString label;
        QString message;
        QTimer poll;
        poll.setInterval(20);
        // Unlike a single shot, this keeps looking until the progress window is on the screen,
        // because the test presses its real button with the mouse.
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    message = box->text();  // the query ended some other way
                    box->close();
                }
                auto* progress = qobject_cast<QProgressDialog*>(w);
                // The label also serves as a flag: once it has been read, later ticks do not press
                // the button again.
                if (progress && progress->isVisible() && label.isEmpty()) {
                    label = progress->labelText();
                    const auto buttons = progress->findChildren<QPushButton*>();
                    for (QPushButton* button : buttons) {
                        if (button->text() == QStringLiteral("Cancelar")) {
                            QTest::mouseClick(button, Qt::LeftButton);
                        }
                    }
                }
            }
        });
        poll.start();
        QVERIFY(!PreviewReportFile(path, data, limits));
        poll.stop();
        // The label tells the two stages apart: the cancellation came while the data were being
        // read, before the pages were prepared.
        QCOMPARE(label, QStringLiteral("Leyendo los datos del informe..."));
        // A message box seen by the timer would have left its text here.
        QCOMPARE(message, QString());
        QCoreApplication::processEvents();
        QVERIFY(!AnyWindowVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    // The previews receive a pointer to this model, which as a member outlives those that the
    // tests create as local variables.
    QStandardItemModel model_;
};

// Creates the QApplication that widgets need. The .moc file is included because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
