// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xlsreader.h"

#include "core/error.h"
#include "formats/sheetreader.h"

#include <freexl.h>
#include <QFile>
#include <QFileInfo>

namespace tarsell {

namespace {

// Workbooks of Excel 2.1 to 4.0 are a bare record stream, not a compound file.
bool IsOldExcel(const QString& fileName) {
    // Works on the raw first bytes without freexl, because the constructor needs the answer before
    // opening the workbook and openError needs it after the open has failed.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes cannot hold a record header (type and length, two bytes
    // each), so it counts as not old Excel.
    const QByteArray start = file.read(4);
    if (start.size() < 4 || start.at(1) == 0 || start.at(0) != 0x09)
        return false;
    const char kind = start.at(1);
    return kind == 0x00 || kind == 0x02 || kind == 0x04;
}

// Tests the eight-byte signature that all compound files share, so a file that passes may still
// hold something other than a workbook; openError has a message for that case. A shorter file, or
// one that cannot be opened, gives false.
bool IsCompoundFile(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) &&
           file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

// An encrypted workbook has a FILEPASS record right after the workbook's BOF record.
bool IsEncrypted(const QString& fileName) {
    // Only picks the wording of an error: the constructor asks after freexl has failed to give a
    // usable workbook.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The search covers the first 4 MiB and does not follow the compound file's directory. A BOF
    // that lies further in gives false, and the user gets the general message instead.
    const QByteArray data = file.read(4 * 1024 * 1024);
    // The record header (type 0x0809, length 16) and the start of its data: version 0x0600 and the
    // workbook globals type 0x0005, all low byte first.
    const QByteArray bof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
    const qsizetype at = data.indexOf(bof);
    // The BOF record takes 20 bytes, 4 of header and 16 of data, so the next record's type is at
    // at + 20. If the data ends before that, mid() returns fewer bytes and the comparison is
    // false.
    return at >= 0 && data.mid(at + 20, 2) == QByteArray("\x2F\x00", 2);
}

// The most rows and columns a BIFF8 sheet has.
constexpr unsigned int kMaxRows = 65536;
// The same type that freexl uses for the column count. It can hold up to 65535, so a damaged sheet
// can exceed this limit and be caught in openSheet.
constexpr unsigned short kMaxColumns = 256;

// Feeds SheetTableReader from one freexl handle. The constructor opens and checks the workbook,
// openSheet selects a sheet and rewinds, and nextRow then walks it. The selected sheet is state
// inside the handle, so rows come from whichever sheet was opened last.
class XlsSheetSource : public SheetSource {
public:
    // The checks run from the most specific message to the most general. Any throw in here skips
    // the destructor, because the object was never fully built, so each path that throws with an
    // open handle must close it first.
    explicit XlsSheetSource(const QString& fileName) : fileName_(fileName) {
        const QString name = QFileInfo(fileName).fileName();
        if (!QFileInfo::exists(fileName))
            throw TarsellError(QStringLiteral("No existe el fichero %1.").arg(name));
        // Old Excel files are let through on purpose, so that a failed open reaches openError,
        // which tells the user how to convert them.
        if (!IsCompoundFile(fileName) && !IsOldExcel(fileName)) {
            throw TarsellError(
                QStringLiteral("El fichero %1 no es un libro de Excel 97-2003 (xls).").arg(name));
        }
        const int result = freexl_open(QFile::encodeName(fileName).constData(), &handle_);
        if (result != FREEXL_OK) {
            // A failed open may still leave a handle behind, which has to be released before
            // throwing.
            if (handle_ != nullptr)
                freexl_close(handle_);
            handle_ = nullptr;
            throw TarsellError(openError(result));
        }
        unsigned int count = 0;
        // freexl opens some workbooks "successfully" without a handle: encrypted ones, and a
        // few it does not understand.
        if (handle_ == nullptr ||
            freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            if (handle_ != nullptr)
                freexl_close(handle_);
            if (IsEncrypted(fileName)) {
                throw TarsellError(QStringLiteral("El fichero %1 está protegido con contraseña: "
                                                  "quite la contraseña en Excel y vuelva a "
                                                  "intentarlo.")
                                       .arg(name));
            }
            throw TarsellError(
                QStringLiteral("El fichero %1 no se puede leer como libro de Excel 97-2003: "
                               "ábralo con Excel o LibreOffice y guárdelo de nuevo, mejor como "
                               "Excel 2007 (xlsx).")
                    .arg(name));
        }
        // A workbook that opened with a working handle can still report itself as password
        // protected. If freexl cannot answer this query, reading goes on.
        unsigned int protection = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
            protection == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(handle_);
            throw TarsellError(
                QStringLiteral("El fichero %1 está protegido con contraseña: quite la contraseña "
                               "en Excel y vuelva a intentarlo.")
                    .arg(name));
        }
        // The position in names_ is the worksheet index that openSheet passes to freexl, so a
        // sheet without a name gets a placeholder, "Hoja1" for the first, instead of being
        // skipped.
        for (unsigned int i = 0; i < count; ++i) {
            const char* sheetName = nullptr;
            freexl_get_worksheet_name(handle_, (unsigned short)i, &sheetName);
            names_.append(sheetName != nullptr ? QString::fromUtf8(sheetName)
                                               : QStringLiteral("Hoja%1").arg(i + 1));
        }
    }

    ~XlsSheetSource() override {
        if (handle_ != nullptr)
            freexl_close(handle_);
    }

    QStringList sheets() const override { return names_; }

    // Must be called before nextRow; until then rows_ is 0 and nextRow reports the end at once. It
    // can be called again, for the same sheet or another, and reading restarts at the first row.
    void openSheet(int index) override {
        if (freexl_select_active_worksheet(handle_, (unsigned short)index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
            throw TarsellError(QStringLiteral("El fichero %1 está dañado: la hoja «%2» no se "
                                              "puede leer.")
                                   .arg(QFileInfo(fileName_).fileName(), names_.value(index)));
        }
        // freexl takes the size from the sheet's DIMENSIONS record: a damaged one may claim
        // millions of rows, each of which would be asked for.
        if (rows_ > kMaxRows || columns_ > kMaxColumns) {
            // The limits themselves are allowed: a sheet with 65536 rows passes and one with 65537
            // is refused.
            throw TarsellError(QStringLiteral("El fichero %1 está dañado: la hoja «%2» dice tener "
                                              "%3 filas y %4 columnas, y un libro de Excel 97-2003 "
                                              "tiene como mucho %5 y %6.")
                                   .arg(QFileInfo(fileName_).fileName(), names_.value(index))
                                   .arg(rows_)
                                   .arg(columns_)
                                   .arg(kMaxRows)
                                   .arg(kMaxColumns));
        }
        // Without columns no row can hold a cell, so this spares nextRow a pass over rows that
        // would all come out empty.
        if (columns_ == 0)
            rows_ = 0;
        sheet_ = index;
        nextRow_ = 0;
    }

    // Skips rows without values but keeps the sheet's own numbering: with data in the first and
    // third rows it returns numbers 1 and 3. Once it returns false, the contents of row mean
    // nothing.
    bool nextRow(SheetRow& row) override {
        while (nextRow_ < rows_) {
            // Advanced before the cells are read, so that moving past an empty row needs no
            // further step. freexl counts rows from 0, while row.number counts from 1 as Excel
            // shows them.
            const unsigned int current = nextRow_++;
            row.cells.clear();
            row.number = int(current) + 1;
            for (unsigned short column = 0; column < columns_; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, current, column, &cell) != FREEXL_OK) {
                    throw TarsellError(
                        QStringLiteral("El fichero %1 está dañado: la hoja «%2» no se puede "
                                       "leer en la fila %3.")
                            .arg(QFileInfo(fileName_).fileName(), names_.value(sheet_))
                            .arg(row.number));
                }
                // Cells without a value are left out and the rest carry their column index, so a
                // gap in the row shows as a missing index and not as an empty entry.
                QVariant value = valueOf(cell);
                if (value.isValid())
                    row.cells.push_back({column, std::move(value)});
            }
            if (!row.cells.empty())
                return true;
        }
        return false;
    }

private:
    // Runs while the constructor is still failing, so it may rely on fileName_ but not on the
    // handle, which is already closed. The old Excel test comes before the switch because its
    // advice is more useful than whatever code freexl returned.
    QString openError(int result) const {
        const QString name = QFileInfo(fileName_).fileName();
        if (IsOldExcel(fileName_)) {
            return QStringLiteral(
                       "El fichero %1 es de una versión de Excel anterior a la 97: "
                       "ábralo con Excel o LibreOffice y guárdelo como Excel 97-2003 "
                       "o Excel 2007.")
                .arg(name);
        }
        switch (result) {
            case FREEXL_FILE_NOT_FOUND:
                return QStringLiteral("No se puede abrir el fichero %1.").arg(name);
            case FREEXL_INVALID_CFBF_HEADER:
            case FREEXL_CFBF_INVALID_SIGNATURE:
                return QStringLiteral("El fichero %1 no es un libro de Excel 97-2003 (xls).")
                    .arg(name);
            case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
                return QStringLiteral("El fichero %1 no contiene ningún libro de Excel.").arg(name);
            case FREEXL_INSUFFICIENT_MEMORY:
                return QStringLiteral("No hay memoria suficiente para leer el fichero %1.")
                    .arg(name);
            default:
                return QStringLiteral(
                           "El fichero %1 está dañado o incompleto y no se puede leer "
                           "como libro de Excel 97-2003.")
                    .arg(name);
        }
    }

    // Turns a freexl cell into the variant the table reader gets. An invalid variant means no
    // value, and nextRow drops it.
    static QVariant valueOf(const FreeXL_CellValue& cell) {
        switch (cell.type) {
            case FREEXL_CELL_INT:
                // Whole numbers become doubles too, so callers see one numeric type however the
                // workbook stored the number.
                return double(cell.value.int_value);
            case FREEXL_CELL_DOUBLE:
                return cell.value.double_value;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: {
                const QString text = QString::fromUtf8(cell.value.text_value);
                // An empty text counts as no value, so a row holding nothing but empty texts is
                // skipped like a blank one.
                return text.isEmpty() ? QVariant() : QVariant(text);
            }
            case FREEXL_CELL_DATE:
                // freexl hands dates and times over as ISO-style text, not as serial numbers, so
                // they are parsed back here.
                return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
            case FREEXL_CELL_DATETIME:
                return QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            case FREEXL_CELL_TIME:
                return QTime::fromString(QString::fromLatin1(cell.value.text_value),
                                         QStringLiteral("HH:mm:ss"));
            default:
                // Covers empty cells and any cell type not listed above.
                return {};
        }
    }

    QString fileName_;
    // Owned by this object. It is null before the open and after a failed one.
    const void* handle_ = nullptr;
    QStringList names_;
    // Kept so that an error in nextRow can name the sheet.
    int sheet_ = -1;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
    // Index from 0 of the next row to ask freexl for.
    unsigned int nextRow_ = 0;
};

}  // namespace

// The source is built first, so a missing, protected or unreadable workbook throws from this call,
// before any table reader exists.
std::unique_ptr<TableReader> OpenXlsReader(const QString& fileName) {
    return std::make_unique<SheetTableReader>(std::make_unique<XlsSheetSource>(fileName), fileName);
}

}  // namespace tarsell
