// SPDX-License-Identifier: GPL-3.0-or-later
// The xlsx reader on any bytes: it reads the sheets or fails with a TarsellError; it never
// crashes, hangs or grows without bound, whatever sizes, counts and references the file holds.
// An input that is not a zip is a sheet, then its shared texts, styles and workbook, each
// after two zero bytes.

#include "formats/xlsxreader.h"
#include "fuzzinput.h"

using namespace tarsell;

namespace {

const QByteArray kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/>"
    "</sheets></workbook>";
const QByteArray kRelationships =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";
const QByteArray kStrings = "<sst><si><t>Nombre</t></si><si><r><t>Ana</t></r></si></sst>";
const QByteArray kStyles =
    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>"
    "</styleSheet>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ZipInputFile(data, size, QStringLiteral("entrada.xlsx"),
                                            {{"xl/worksheets/sheet1.xml", {}},
                                             {"xl/sharedStrings.xml", kStrings},
                                             {"xl/styles.xml", kStyles},
                                             {"xl/workbook.xml", kWorkbook},
                                             {"xl/_rels/workbook.xml.rels", kRelationships}});
    try {
        const auto reader = OpenXlsxReader(path);
        fuzz::ReadEverything(*reader);
    } catch (const TarsellError&) {
    }
    return 0;
}
