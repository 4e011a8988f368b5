// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Texts of the spreadsheet tests' fixtures (kept out of the test source, whose raw strings
// would confuse moc).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

#include <zip.h>

// Supplies ready-made spreadsheet parts and the means to pack them: workbook XML, sheet rows and
// cells, a helper that zips named entries into a file, and Python scripts that print what a
// spreadsheet holds. The workbook names its one sheet by rId1, which the relationships text maps
// to worksheets/sheet1.xml, so an archive built from both needs the sheet under that target.
// SheetXml wraps row fragments into such a sheet, and MakeZip writes the finished entries to disk.
inline const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Datos" sheetId="1" r:id="rId1"/></sheets></workbook>)";
inline const QByteArray kWorkbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";

// Puts the rows between the sheet's tags as they stand, with no escaping or checking, so callers
// pass ready XML. This also lets a malformed fragment such as kBrokenRows through unchanged.
inline QByteArray SheetXml(const QByteArray& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// What an independent reader prints for each row: the values separated by "|", dates as
// ISO dates, numbers as Python prints floats.
inline const QString kOpenpyxlDump = QStringLiteral(R"(
import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(ws.title, ws.freeze_panes, ws.auto_filter.ref, sep="|")
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime): v = v.isoformat()
        elif isinstance(v, float): v = repr(v)
        out.append("" if v is None else str(v))
    print("|".join(out))
first = next(ws.iter_rows(max_row=1))
print("bold" if all(c.font.b for c in first) else "plain")
)");

// Prints a "#" line with name and size for each sheet, then its rows, then whether the font of its
// first cell is bold. formatting_info=True is needed for that last step, since xlrd otherwise
// loads no cell formats. Dates are stored as plain numbers, so they are converted with the book's
// own datemode.
inline const QString kXlrdDump = QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    print("#", sheet.name, sheet.nrows, sheet.ncols)
    for r in range(sheet.nrows):
        out = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode).isoformat()
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                v = repr(cell.value)
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                v = str(bool(cell.value))
            else:
                v = str(cell.value)
            out.append(v)
        print("|".join(out))
    xf = book.xf_list[sheet.cell_xf_index(0, 0)]
    print("bold" if book.font_list[xf.font_index].bold else "plain")
)");

// Repeat counts make this short text describe 1 + 3 + 1048000 + 1 = 1048005 rows, and the blank
// block alone would be over 17 thousand million cells if expanded one by one. The last row must
// still land at its true position. Stored and shown values differ on purpose: 150.5 against
// "150,50 €", text:s standing for two spaces, and a time cell with no text at all.
inline const QByteArray kRepeatedOdsContent = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:spreadsheet><table:table table:name="Hoja1">
<table:table-row><table:table-cell office:value-type="string"><text:p>Nombre</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Cuota</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16382"/></table:table-row>
<table:table-row table:number-rows-repeated="3"><table:table-cell office:value-type="string"><text:p>Ana<text:s text:c="2"/>Gil</text:p></table:table-cell><table:table-cell office:value-type="currency" office:value="150.5"><text:p>150,50 €</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16382"/></table:table-row>
<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
<table:table-row><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>VERDADERO</text:p></table:table-cell><table:table-cell office:value-type="time" office:time-value="PT15H10M10S"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>)";

// Positions are partly left out: the cell after B2 has no reference and so is C2, and the row
// without a number follows row 2 and so is row 3. Rows 1 and 4 to 6 are absent, and "Dos" comes in
// two rich-text runs that must be joined.
inline const QByteArray kSparseRows =
    R"(<row r="2"><c r="B2" t="inlineStr"><is><t>Uno</t></is></c><c t="inlineStr"><is><r><t>D</t></r><r><t>os</t></r></is></c></row>
<row><c r="C3" t="b"><v>1</v></c></row><row r="7"><c r="B7"><v>2.5</v></c></row>)";

// The first two rows are well formed and the third never closes its v element, so a reader that
// streams the sheet meets the error only after it has already read good rows.
inline const QByteArray kBrokenRows =
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Nombre</t></is></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>Ana</t></is></c></row><row r="3"><c r="A3"><v>1</c></row>)";

inline const QByteArray kCommaNumberCell = R"(<c r="C5"><v>1,5</v></c>)";

// With t="s" the value is a zero-based index into the shared strings, so 7 needs a table of at
// least eight.
inline const QByteArray kMissingSharedStringCell = R"(<c r="C5" t="s"><v>7</v></c>)";

inline const QByteArray kBadIsoDateCell = R"(<c r="C5" t="d"><v>2021-13-45</v></c>)";

// Ends inside an open row 5: append one of the C5 cells above and "</row>" before passing it to
// SheetXml. The cell then falls under the "Cuota" header in C4.
inline const QByteArray kHeaderAndRowStart =
    R"(<row r="4"><c r="C4" t="inlineStr"><is><t>Cuota</t></is></c></row><row r="5">)";

// A zip made of the given entries, at `path`.
inline void MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // QVERIFY returns from the function it stands in, so this helper has to return void.
    QVERIFY(archive != nullptr);
    for (const auto& [name, data] : entries) {
        // The final 0 tells libzip not to free the buffer, and it does not copy it either. The
        // bytes are read only in zip_close, so they must live until then; binding by reference
        // keeps them in the caller's list.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, 0) >= 0);
    }
    // The archive is really written here, so write errors show up at this call and not when
    // entries are added.
    QCOMPARE(zip_close(archive), 0);
}
