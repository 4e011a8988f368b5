// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/pdfwriter.h"

#include "core/error.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include "core/checkedsavefile.h"

namespace tarsell {

namespace {

// Rows whose texts decide the columns' widths: enough to be representative, few enough to
// keep long exports quick.
constexpr int kMeasuredRows = 1000;

// Holds the whole table in memory as plain text and draws nothing before finish(), so memory grows
// with the number of rows. finish() then lets draw() cut the columns into bands and the rows into
// pages, with drawRow() painting one line at a time, and saves the file only after the painting
// has ended.
class PdfTableWriter : public TableWriter {
public:
    PdfTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                   const QString& title)
        : file_(fileName), columns_(columns), title_(title) {
        // Checked before start(), so a program without a graphical application fails before the
        // file is started. The cast also gives null when there is no application object at all.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
            fail(
                QStringLiteral("los PDF solo se pueden crear desde la aplicación con "
                               "ventanas"));
        }
        file_.start();
    }

    void writeRow(const TableRow& row) override {
        QStringList texts;
        texts.reserve(qsizetype(columns_.size()));
        // Goes by the columns, not the row: missing cells become empty values and extra ones are
        // dropped. Each stored row therefore has one text per column, which columnWidths() relies
        // on when it indexes without a check. simplified() turns line breaks and runs of spaces
        // into single spaces, since a cell is drawn on one line.
        for (size_t i = 0; i < columns_.size(); ++i)
            texts.append(
                ExportText(i < row.size() ? row[i] : QVariant(), columns_[i]).simplified());
        rows_.push_back(std::move(texts));
    }

    // Pages are laid out only now: "de M" needs the number of rows.
    void finish() override {
        {
            // The inner scope ends the painter and the PDF writer, which writes into file_, before
            // save() is called. The painter is declared second so that it goes first, also when
            // draw() throws.
            QPdfWriter pdf(&file_);
            pdf.setTitle(title_);
            pdf.setCreator(QStringLiteral("Tarsell"));
            pdf.setResolution(300);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                          QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
            QPainter painter;
            if (!painter.begin(&pdf))
                fail(QStringLiteral("no se puede preparar la página"));
            draw(painter, pdf);
            painter.end();
        }
        file_.save();
    }

private:
    void draw(QPainter& painter, QPdfWriter& pdf) {
        // The painter's origin is the corner inside the margins, so only the size of this
        // rectangle is used. At 300 dpi, 273 by 186 mm inside the margins is about 3224 by 2197
        // pixels.
        const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
        const QRectF area(0, 0, page.width(), page.height());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(7.5);
        QFont bold = font;
        bold.setBold(true);
        QFont heading = font;
        heading.setPointSizeF(11);
        heading.setBold(true);
        painter.setFont(font);
        // Measured against the PDF device, so that the widths come in its pixels and not in the
        // screen's.
        const QFontMetricsF metrics(font, &pdf);
        const QFontMetricsF boldMetrics(bold, &pdf);
        const qreal padding = metrics.averageCharWidth() / 2;
        const qreal rowHeight = metrics.height() * 1.35;
        const qreal titleHeight =
            title_.isEmpty() ? 0 : QFontMetricsF(heading, &pdf).height() * 1.6;
        const qreal footerHeight = metrics.height() * 2;

        const std::vector<qreal> widths = columnWidths(metrics, boldMetrics, padding, area.width());
        const std::vector<std::pair<size_t, size_t>> bands = columnBands(widths, area.width());
        // The row subtracted is the header's: if 40.7 row heights fit, 39 data rows do. At least
        // one is kept, because zero would divide by zero below and the rows would never advance.
        const int rowsPerPage =
            std::max(1, int((area.height() - titleHeight - footerHeight) / rowHeight) - 1);
        // Division rounded up: 100 rows at 39 a page give 138 / 39 = 3 pages. An empty table gives
        // 38 / 39 = 0, raised to 1 so that its header is still printed.
        const int rowPages = std::max<int>(1, int((rows_.size() + rowsPerPage - 1) / rowsPerPage));
        const int pages = rowPages * static_cast<int>(bands.size());

        // Columns that do not fit across the page go on the pages after, every row again:
        // a table of many fields stays readable instead of being squeezed.
        int pageNumber = 0;
        for (const auto& band : bands) {
            // Each band starts again at the first row: with 3 row pages and 2 bands, pages 1 to 3
            // show the first columns and 4 to 6 the others.
            size_t next = 0;
            for (int rowPage = 0; rowPage < rowPages; ++rowPage) {
                ++pageNumber;
                // begin() has already opened the first page, so a new one is asked for only from
                // the second on.
                if (pageNumber > 1 && !pdf.newPage())
                    fail(QStringLiteral("no se puede añadir la página %1").arg(pageNumber));
                qreal y = 0;
                if (!title_.isEmpty()) {
                    painter.setFont(heading);
                    painter.drawText(QRectF(0, 0, area.width(), titleHeight),
                                     Qt::AlignLeft | Qt::AlignTop, title_);
                    y = titleHeight;
                }
                // Set before drawRow(), which measures with whatever font the painter has.
                painter.setFont(bold);
                QStringList names;
                for (const TableColumn& column : columns_)
                    names.append(column.name);
                drawRow(painter, names, widths, band, y, rowHeight, padding, true);
                y += rowHeight;
                painter.setFont(font);
                for (int i = 0; i < rowsPerPage && next < rows_.size(); ++i, ++next) {
                    drawRow(painter, rows_[next], widths, band, y, rowHeight, padding, false);
                    y += rowHeight;
                }
                painter.drawText(
                    QRectF(0, area.height() - footerHeight, area.width(), footerHeight),
                    Qt::AlignHCenter | Qt::AlignBottom,
                    QStringLiteral("Página %1 de %2").arg(pageNumber).arg(pages));
            }
        }
    }

    // Runs of consecutive columns that fit across the page, in order.
    static std::vector<std::pair<size_t, size_t>> columnBands(const std::vector<qreal>& widths,
                                                              qreal available) {
        // Each pair is a half-open range of columns. Widths 300, 300, 300 and 200 in 800 give (0,
        // 2) and (2, 4), since the third would reach 900. The test i > begin lets a column wider
        // than the page have a band to itself instead of leaving an empty one before it.
        std::vector<std::pair<size_t, size_t>> bands;
        size_t begin = 0;
        qreal used = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i > begin && used + widths[i] > available) {
                bands.emplace_back(begin, i);
                begin = i;
                used = 0;
            }
            used += widths[i];
        }
        // Closes the last run. Without columns it gives (0, 0), so there is at least one band and
        // the page count is never zero.
        bands.emplace_back(begin, widths.size());
        return bands;
    }

    // Each column as wide as its widest text (header included).
    std::vector<qreal> columnWidths(const QFontMetricsF& metrics, const QFontMetricsF& boldMetrics,
                                    qreal padding, qreal available) const {
        std::vector<qreal> widths(columns_.size(), 0);
        for (size_t i = 0; i < columns_.size(); ++i)
            widths[i] = boldMetrics.horizontalAdvance(columns_[i].name);
        // Later rows are not measured; a longer text there is elided by drawRow().
        const size_t measured = std::min<size_t>(rows_.size(), kMeasuredRows);
        for (size_t r = 0; r < measured; ++r) {
            for (size_t i = 0; i < columns_.size(); ++i)
                widths[i] = std::max(widths[i], metrics.horizontalAdvance(rows_[r][qsizetype(i)]));
        }
        // A column wider than a third of the page (a long text) is cut there: the rest of its
        // text is elided.
        for (qreal& width : widths)
            width = std::min(width + 2 * padding, available / 3);
        return widths;
    }

    // Draws the columns of one band from the left edge, whatever their place in the table; texts
    // holds all the columns and is indexed by the column's own number.
    void drawRow(QPainter& painter, const QStringList& texts, const std::vector<qreal>& widths,
                 std::pair<size_t, size_t> band, qreal y, qreal height, qreal padding,
                 bool header) {
        qreal x = 0;
        const QFontMetricsF metrics(painter.font(), painter.device());
        for (size_t i = band.first; i < band.second; ++i) {
            const QRectF cell(x, y, widths[i], height);
            // Filled before the border and the text, which it would otherwise cover.
            if (header)
                painter.fillRect(cell, QColor(230, 230, 230));
            painter.setPen(QPen(QColor(150, 150, 150), 0));
            painter.drawRect(cell);
            // Back to black after the grey of the border, as the text is drawn with the same pen.
            painter.setPen(Qt::black);
            const QString text = metrics.elidedText(texts.value(qsizetype(i)), Qt::ElideRight,
                                                    widths[i] - 2 * padding);
            // Only data cells of number columns go to the right; their header stays on the left.
            const Qt::Alignment alignment =
                (!header && columns_[i].type == CellType::Number ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), alignment, text);
            x += widths[i];
        }
    }

    // The reason is given without a full stop, which the message adds. Only the file's name is
    // shown, not its folder.
    [[noreturn]] void fail(const QString& why) const {
        throw TarsellError(QStringLiteral("No se puede escribir el fichero %1: %2.")
                               .arg(QFileInfo(file_.fileName()).fileName(), why));
    }

    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
    QString title_;
    std::vector<QStringList> rows_;
};

}  // namespace

// Construction can already throw TarsellError, and it starts the file, so callers should create
// the writer only when they are ready to export.
std::unique_ptr<TableWriter> CreatePdfWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title) {
    return std::make_unique<PdfTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
