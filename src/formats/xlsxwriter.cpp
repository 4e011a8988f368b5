// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xlsxwriter.h"

#include "core/cnumericlocale.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "core/writefailure.h"
#include "formats/excelserial.h"

#include <xlsxwriter.h>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdio>

namespace tarsell {

namespace {

// libxlsxwriter's errors in the user's words (its own texts are English).
QString problemOf(lxw_error error) {
    // Codes that call for the same action by the user share a text. The rest keep their number, so
    // that a report of one can still be traced.
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("no hay memoria suficiente");
        case LXW_ERROR_CREATING_XLSX_FILE:
            return QStringLiteral(
                "no se pudo crear el fichero (compruebe que la carpeta existe, que se puede "
                "escribir en ella y que queda espacio)");
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return QStringLiteral(
                "no se pudo usar un fichero temporal (compruebe que queda espacio en la carpeta "
                "temporal del sistema)");
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return QStringLiteral(
                "falló la escritura de su contenido comprimido (compruebe que queda espacio)");
        default:
            return QStringLiteral("la biblioteca libxlsxwriter devolvió el error %1")
                .arg(static_cast<int>(error));
    }
}

// Writes the workbook from top to bottom. The constructor creates it with its header, writeRow
// adds one row per call, and finish closes it and commits the pending file. With constant_memory
// the library keeps only the current row, so a row cannot be returned to once the next has begun.
// Without finish, nothing is committed.
class XlsxTableWriter : public TableWriter {
public:
    XlsxTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                    const QString& title)
        : file_(fileName),
          scratchFolder_(QFile::encodeName(QFileInfo(file_.scratchPath({})).absolutePath())),
          columns_(columns) {
        const CNumericLocale cNumbers;  // column widths are printed here
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        // The rows wait in a temporary file beside the target, on the disk the target goes to,
        // so that running out of space is said of that disk.
        options.tmpdir = scratchFolder_.data();
        workbook_ = workbook_new_opt(file_.nativePath().constData(), &options);
        if (workbook_ == nullptr)
            fail(QStringLiteral("no hay memoria suficiente"));
        sheet_ = workbook_add_worksheet(workbook_, SheetNameFor(title).toUtf8().constData());
        if (sheet_ == nullptr)
            fail(QStringLiteral("no se puede crear la hoja"));

        lxw_format* bold = workbook_add_format(workbook_);
        format_set_bold(bold);
        formats_.reserve(columns_.size());
        // formats_ gets one entry per column, null where the column needs no format, so writeRow
        // can index it by column without a test.
        for (size_t i = 0; i < columns_.size(); ++i) {
            const QString code = SpreadsheetNumberFormat(columns_[i]);
            formats_.push_back(code.isEmpty() ? nullptr : numberFormat(code));
            worksheet_set_column(sheet_, lxw_col_t(i), lxw_col_t(i), widthOf(columns_[i]), nullptr);
            check(worksheet_write_string(sheet_, 0, lxw_col_t(i),
                                         columns_[i].name.toUtf8().constData(), bold));
        }
        // The split lies below the first row and before the first column: only the header stays in
        // view.
        worksheet_freeze_panes(sheet_, 1, 0);
    }

    ~XlsxTableWriter() override {
        // Reached with a workbook when finish was not called or threw before closing it. This
        // frees it without writing it out.
        if (workbook_ != nullptr)
            lxw_workbook_free(workbook_);
    }

    void writeRow(const TableRow& row) override {
        // Rows count from 0 with the header at 0, so row_ + 1 is the row about to be written and
        // the last usable one is LXW_ROW_MAX - 1.
        if (row_ + 1 >= LXW_ROW_MAX) {
            fail(QStringLiteral("Excel admite como mucho %1 filas por hoja")
                     .arg(QLocale(QLocale::Spanish).toString(LXW_ROW_MAX)));
        }
        ++row_;
        const CNumericLocale cNumbers;  // libxlsxwriter prints the previous row's cells here
        // Values beyond the declared columns are dropped, as they have no format; a short row
        // leaves its last cells blank.
        const size_t count = std::min(row.size(), columns_.size());
        for (size_t i = 0; i < count; ++i) {
            const QVariant& value = row[i];
            if (!value.isValid() || value.isNull())
                continue;
            const auto column = lxw_col_t(i);
            switch (value.typeId()) {
                case QMetaType::QString: {
                    const QByteArray text = value.toString().toUtf8();
                    check(worksheet_write_string(sheet_, row_, column, text.constData(), nullptr));
                    break;
                }
                case QMetaType::Bool:
                    check(worksheet_write_boolean(sheet_, row_, column, value.toBool(), nullptr));
                    break;
                case QMetaType::QDate:
                case QMetaType::QTime:
                case QMetaType::QDateTime:
                    // Excel has no date type for cells: a date is a serial number that only its
                    // format shows as a date, so the two must go together.
                    check(worksheet_write_number(sheet_, row_, column, ExcelSerial(value),
                                                 dateFormat(i, value)));
                    break;
                default:
                    // QByteArray is kept out because Qt can convert it to double, which would turn
                    // text bytes into a number.
                    if (value.canConvert<double>() && value.typeId() != QMetaType::QByteArray) {
                        check(worksheet_write_number(sheet_, row_, column, value.toDouble(),
                                                     formats_[i]));
                    } else {
                        const QByteArray text = value.toString().toUtf8();
                        check(worksheet_write_string(sheet_, row_, column, text.constData(),
                                                     nullptr));
                    }
            }
        }
    }

    void finish() override {
        const CNumericLocale cNumbers;  // the last row, the margins, the rest of the workbook
        // The filter covers the header and all the rows, so it has to wait until the last row is
        // known. The test for no columns keeps size() - 1 from wrapping round.
        worksheet_autofilter(sheet_, 0, 0, row_,
                             lxw_col_t(columns_.empty() ? 0 : columns_.size() - 1));
        // libxlsxwriter keeps the rows in a temporary file and never looks at what its writes
        // answer: a full disk would give a sheet cut short in a file said to be written.
        errno = 0;
        if (FILE* rows = sheet_->optimize_tmpfile;
            rows != nullptr && (std::fflush(rows) != 0 || std::ferror(rows) != 0)) {
            // errno was cleared before the flush, so a value here tells the cause. A write that
            // failed earlier leaves only the stream's error flag, and the general text has to do.
            if (errno != 0)
                ThrowWriteFailure(file_.target(), WriteProblem(errno));
            fail(problemOf(LXW_ERROR_CREATING_TMPFILE));
        }
        const lxw_error error = workbook_close(workbook_);
        workbook_ = nullptr;  // closed or not, libxlsxwriter has freed it
        if (error != LXW_NO_ERROR)
            fail(problemOf(error));
        // Commits only after the library has closed the workbook without an error; each failure
        // above throws before reaching this.
        file_.commit();
    }

private:
    // Widths are in characters. Dates have a minimum that fits the date itself: "Fecha" needs 5 +
    // 2 = 7 and gets 11. Other columns take the longer of width and name plus 2, kept between
    // 8.43, Excel's default, and 60: a width of 10 under a 13-character name gives 15.
    static double widthOf(const TableColumn& column) {
        switch (column.type) {
            case CellType::Date:
                return std::max<qsizetype>(11, column.name.size() + 2);
            case CellType::DateTime:
                return std::max<qsizetype>(19, column.name.size() + 2);
            default:
                return std::clamp<double>(std::max<qsizetype>(column.width, column.name.size()) + 2,
                                          8.43, 60);
        }
    }

    // A date or time in a column of another type still shows as one.
    lxw_format* dateFormat(size_t index, const QVariant& value) {
        // The column's own format is used unless its type is Number or Text, whose formats would
        // show the date as a bare serial number.
        if (formats_[index] != nullptr && columns_[index].type != CellType::Number &&
            columns_[index].type != CellType::Text)
            return formats_[index];
        TableColumn kind;
        kind.type = value.typeId() == QMetaType::QDate   ? CellType::Date
                    : value.typeId() == QMetaType::QTime ? CellType::Time
                                                         : CellType::DateTime;
        return numberFormat(SpreadsheetNumberFormat(kind));
    }

    // One format object per number format: libxlsxwriter looks a duplicate up again on every
    // cell written with it, which costs more than writing the cell.
    lxw_format* numberFormat(const QString& code) {
        // The reference points into the hash, where the lookup has just added a null for a new
        // code. Nothing may be inserted into the hash before the assignment below, or the
        // reference could dangle.
        lxw_format*& format = numberFormats_[code];
        if (format == nullptr) {
            format = workbook_add_format(workbook_);
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    }

    void check(lxw_error error) {
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            fail(QStringLiteral("la fila %1 tiene un texto de más de 32 767 caracteres, el "
                                "máximo de una celda de Excel")
                     .arg(row_));
        }
        if (error != LXW_NO_ERROR)
            fail(problemOf(error));
    }

    // Names the target the user asked for, not the pending file being written.
    [[noreturn]] void fail(const QString& why) const {
        throw TarsellError(QStringLiteral("No se puede escribir el fichero %1: %2.")
                               .arg(QFileInfo(file_.target()).fileName(), why));
    }

    // Must stay declared before scratchFolder_, whose initializer calls it.
    PendingFile file_;
    QByteArray scratchFolder_;  // the pending folder, for libxlsxwriter's temporary files
    std::vector<TableColumn> columns_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    // These pointers, like those in numberFormats_, belong to the workbook and are invalid once it
    // is closed or freed.
    std::vector<lxw_format*> formats_;
    QHash<QString, lxw_format*> numberFormats_;
    // The last row started: 0 is the header, so it also equals the number of data rows so far.
    lxw_row_t row_ = 0;
};

}  // namespace

// On return the header has already been written; a failure to create the workbook is thrown from
// here.
std::unique_ptr<TableWriter> CreateXlsxWriter(const QString& fileName,
                                              const std::vector<TableColumn>& columns,
                                              const QString& title) {
    return std::make_unique<XlsxTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
