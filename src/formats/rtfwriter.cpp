// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/rtfwriter.h"

#include "core/error.h"

#include <QFileInfo>
#include "core/checkedsavefile.h"

namespace tarsell {

namespace {

// Landscape A4 in twentieths of a point, with 1.27 cm margins.
constexpr int kPageWidth = 16838;
constexpr int kPageHeight = 11906;
constexpr int kMargin = 720;

// The constructor writes the document head and the header row, writeRow() adds one table row per
// call, and finish() closes the document and saves it. The opening brace written by the
// constructor stays open until finish(), so output that has not been finished is not a complete
// RTF document.
class RtfTableWriter : public TableWriter {
public:
    RtfTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                   const QString& title)
        : file_(fileName), columns_(columns) {
        file_.start();
        write(
            QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                              "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"));
        write(QStringLiteral("\\paperw%1\\paperh%2\\landscape\\margl%3\\margr%3\\margt%3"
                             "\\margb%3\\fs16\n")
                  .arg(kPageWidth)
                  .arg(kPageHeight)
                  .arg(kMargin)
                  .toLatin1());
        if (!title.isEmpty())
            write("{\\pard\\sa200\\b\\fs24 " + RtfEscape(title) + "\\par}\n");
        rowStart_ = rowDefinition();
        // An RTF row restates its whole layout, so the same definition is put in front of the
        // header and of each data row; building it once keeps the edges aligned.
        QByteArray header = "\\trowd\\trhdr" + rowStart_;
        for (const TableColumn& column : columns_)
            header += "\\pard\\intbl\\b " + RtfEscape(column.name) + "\\b0\\cell";
        write(header + "\\row\n");
    }

    void writeRow(const TableRow& row) override {
        QByteArray line = "\\trowd" + rowStart_;
        for (size_t i = 0; i < columns_.size(); ++i) {
            // A row shorter than the column list is filled up with empty cells and surplus values
            // are dropped, so the number of \cell marks matches the \cellx edges of the
            // definition.
            const QVariant value = i < row.size() ? row[i] : QVariant();
            // The space at the end ends the control word and is not printed. Without it, a cell
            // starting with letters or digits would be read as part of \intbl or \qr.
            line += columns_[i].type == CellType::Number ? "\\pard\\intbl\\qr " : "\\pard\\intbl ";
            line += RtfEscape(ExportText(value, columns_[i])) + "\\cell";
        }
        write(line + "\\row\n");
    }

    void finish() override {
        // \pard leaves the table before the last paragraph, and the brace closes the group opened
        // by {\rtf1.
        write("\\pard\\par}\n");
        file_.save();
    }

private:
    // Cell borders and right edges, the same for every row; columns share the page width.
    QByteArray rowDefinition() const {
        QByteArray definition = "\\trgaph60\\trleft0";
        const int usable = kPageWidth - 2 * kMargin;
        const int count = std::max<int>(1, int(columns_.size()));
        for (int i = 0; i < int(columns_.size()); ++i) {
            // \cellx takes the right edge measured from the row's start, not a width. With three
            // columns the usable width is 16838 - 1440 = 15398 and the edges are 5132, 10265 and
            // 15398. Multiplying before dividing puts the last edge exactly on the margin and
            // spreads the rounding.
            definition +=
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                QByteArray::number(usable * (i + 1) / count);
        }
        return definition + "\n";
    }

    void write(const QByteArray& data) { file_.writeAll(data); }

    [[noreturn]] void fail(const QString& why) const {
        throw TarsellError(QStringLiteral("No se puede escribir el fichero %1: %2")
                               .arg(QFileInfo(file_.fileName()).fileName(), why));
    }

    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
    QByteArray rowStart_;
};

}  // namespace

QByteArray RtfEscape(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters are dropped. A carriage return is among them, so a Windows
            // line end gives one \line and not two.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // \u takes a signed 16-bit number; surrogate pairs go as two escapes.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

std::unique_ptr<TableWriter> CreateRtfWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title) {
    return std::make_unique<RtfTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
