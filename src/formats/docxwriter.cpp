// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/docxwriter.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "formats/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace tarsell {

namespace {

// Writes a table as a Word document, a zip package with one generated part and four fixed ones.
// The constructor starts the document's XML in a scratch file and leaves the body and the table
// open, so that each writeRow() can append a table row without keeping earlier ones. Calling
// finish() closes the XML, saves it, packs it with the fixed parts and commits the package.
// Nothing reaches the target before that last step, and no row can be added after it.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Landscape A4 in twentieths of a point, with 1.27 cm margins.
constexpr int kPageWidth = 16838;
constexpr int kPageHeight = 11906;
constexpr int kMargin = 720;

// The part names here have to match those finish() gives to the zip. A new part of another type
// needs its own entry, or Word will not recognise it.
const QByteArray kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
</Types>)";

const QByteArray kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";

// Belongs to word/document.xml, so its target is relative to the word folder.
const QByteArray kDocumentRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// Small print by default, so that wide tables fit the page.
const QByteArray kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/><w:sz w:val="16"/><w:szCs w:val="16"/><w:lang w:val="es-ES"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
</w:styles>)";

class DocxTableWriter : public TableWriter {
public:
    // Writes all that comes before the first data row: the optional title, the table's properties
    // and the heading row.
    DocxTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                    const QString& title)
        : file_(fileName),
          document_(file_.scratchPath(QStringLiteral("document.xml")), fileName),
          columns_(columns) {
        document_.start();
        xml_.setDevice(&document_);
        xml_.writeStartDocument(QStringLiteral("1.0"), true);
        // Declared before the root element is opened, so that the prefix is defined there once and
        // serves the whole document.
        xml_.writeNamespace(kW, QStringLiteral("w"));
        xml_.writeStartElement(kW, QStringLiteral("document"));
        xml_.writeStartElement(kW, QStringLiteral("body"));
        if (!title.isEmpty()) {
            xml_.writeStartElement(kW, QStringLiteral("p"));
            xml_.writeStartElement(kW, QStringLiteral("pPr"));
            // Twentieths of a point: 200 leaves 10 points between the title and the table.
            writeValueAttribute(QStringLiteral("spacing"), QStringLiteral("after"),
                                QStringLiteral("200"));
            xml_.writeEndElement();
            writeRun(title, true, QStringLiteral("24"));
            xml_.writeEndElement();
        }
        xml_.writeStartElement(kW, QStringLiteral("tbl"));
        writeTableProperties();
        xml_.writeStartElement(kW, QStringLiteral("tr"));
        xml_.writeStartElement(kW, QStringLiteral("trPr"));
        // Marks the row as a heading, which Word repeats at the top of each page the table runs
        // to.
        xml_.writeEmptyElement(kW, QStringLiteral("tblHeader"));
        xml_.writeEndElement();
        for (const TableColumn& column : columns_)
            writeCell(column.name, true, false);
        xml_.writeEndElement();
    }

    void writeRow(const TableRow& row) override {
        xml_.writeStartElement(kW, QStringLiteral("tr"));
        for (size_t i = 0; i < columns_.size(); ++i) {
            // A row shorter than the columns gets empty cells, so that each table row matches the
            // grid.
            const QVariant value = i < row.size() ? row[i] : QVariant();
            writeCell(ExportText(value, columns_[i]), false, columns_[i].type == CellType::Number);
        }
        xml_.writeEndElement();
        // QXmlStreamWriter does not throw when its device fails, it only remembers the error. It
        // is asked once a row, and the failure is handed to document_.
        if (xml_.hasError())
            document_.fail();
    }

    void finish() override {
        xml_.writeEndElement();  // tbl
        // The page setup has to be the last element of the body, so it is written once the table
        // is closed.
        xml_.writeStartElement(kW, QStringLiteral("sectPr"));
        xml_.writeEmptyElement(kW, QStringLiteral("pgSz"));
        xml_.writeAttribute(kW, QStringLiteral("w"), QString::number(kPageWidth));
        xml_.writeAttribute(kW, QStringLiteral("h"), QString::number(kPageHeight));
        xml_.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
        xml_.writeEmptyElement(kW, QStringLiteral("pgMar"));
        for (const char* side : {"top", "right", "bottom", "left"})
            xml_.writeAttribute(kW, QString::fromLatin1(side), QString::number(kMargin));
        xml_.writeEndElement();
        // Closes what is still open, the body and the document.
        xml_.writeEndDocument();
        if (xml_.hasError())
            document_.fail();
        // The XML must be complete on disk before the zip reads it back by name.
        document_.save();
        ZipWriter zip(file_.path(), file_.target());
        zip.add(QStringLiteral("[Content_Types].xml"), kContentTypes);
        zip.add(QStringLiteral("_rels/.rels"), kPackageRelationships);
        zip.add(QStringLiteral("word/_rels/document.xml.rels"), kDocumentRelationships);
        zip.add(QStringLiteral("word/styles.xml"), kStyles);
        zip.addFile(QStringLiteral("word/document.xml"), document_.fileName());
        zip.close();
        // Last of all, with the zip closed, so that an error in any earlier step leaves the target
        // as it was.
        file_.commit();
    }

private:
    // The attribute belongs to the empty element just written, so nothing may be written between
    // the two calls.
    void writeValueAttribute(const QString& element, const QString& attribute,
                             const QString& value) {
        xml_.writeEmptyElement(kW, element);
        xml_.writeAttribute(kW, attribute, value);
    }

    void writeTableProperties() {
        xml_.writeStartElement(kW, QStringLiteral("tblPr"));
        xml_.writeEmptyElement(kW, QStringLiteral("tblW"));
        // In "pct" units 5000 is 100 %, fiftieths of a percent: the table takes the full width
        // between the margins.
        xml_.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("5000"));
        xml_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("pct"));
        xml_.writeStartElement(kW, QStringLiteral("tblBorders"));
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            xml_.writeEmptyElement(kW, QString::fromLatin1(side));
            xml_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
            xml_.writeAttribute(kW, QStringLiteral("sz"), QStringLiteral("4"));
            xml_.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
            xml_.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("808080"));
        }
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeStartElement(kW, QStringLiteral("tblGrid"));
        // The columns share the printable width equally: 16838 less two margins of 720 is 15398,
        // so seven columns get 2199 each. The minimum of 1 avoids dividing by zero when there are
        // no columns.
        const int width = (kPageWidth - 2 * kMargin) / std::max<int>(1, int(columns_.size()));
        for (size_t i = 0; i < columns_.size(); ++i)
            writeValueAttribute(QStringLiteral("gridCol"), QStringLiteral("w"),
                                QString::number(width));
        xml_.writeEndElement();
    }

    // The paragraph is written even for an empty text, because a Word cell without one makes the
    // document invalid.
    void writeCell(const QString& text, bool bold, bool right) {
        xml_.writeStartElement(kW, QStringLiteral("tc"));
        xml_.writeStartElement(kW, QStringLiteral("p"));
        // Paragraph properties have to come before the first run.
        if (right) {
            xml_.writeStartElement(kW, QStringLiteral("pPr"));
            writeValueAttribute(QStringLiteral("jc"), QStringLiteral("val"),
                                QStringLiteral("right"));
            xml_.writeEndElement();
        }
        if (!text.isEmpty())
            writeRun(text, bold, {});
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    // Writes `text` as one run. `size` is in half points, so the title's "24" is 12 points; an
    // empty one keeps the size of the default style.
    void writeRun(const QString& text, bool bold, const QString& size) {
        xml_.writeStartElement(kW, QStringLiteral("r"));
        if (bold || !size.isEmpty()) {
            xml_.writeStartElement(kW, QStringLiteral("rPr"));
            if (bold)
                xml_.writeEmptyElement(kW, QStringLiteral("b"));
            if (!size.isEmpty())
                writeValueAttribute(QStringLiteral("sz"), QStringLiteral("val"), size);
            xml_.writeEndElement();
        }
        // Line breaks and tabs are elements of their own in a run.
        QString pending;
        // Writes the characters gathered so far as one text element. "a\tb" becomes the text "a",
        // a tab element and the text "b"; two tabs in a row leave no empty text between them.
        const auto flush = [&] {
            if (pending.isEmpty())
                return;
            xml_.writeStartElement(kW, QStringLiteral("t"));
            // Without this Word drops the blanks at either end of the text.
            xml_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            xml_.writeCharacters(pending);
            xml_.writeEndElement();
            pending.clear();
        };
        for (const QChar c : text) {
            if (c == u'\n') {
                flush();
                xml_.writeEmptyElement(kW, QStringLiteral("br"));
            } else if (c == u'\t') {
                flush();
                xml_.writeEmptyElement(kW, QStringLiteral("tab"));
            } else if (c.unicode() >= 0x20) {
                // Other control characters are left out, as XML 1.0 does not allow them. The
                // carriage return is one of them, so a "\r\n" gives a single line break.
                pending += c;
            }
        }
        flush();
        xml_.writeEndElement();
    }

    // The order of these members matters: document_ takes its path from file_ when it is built,
    // and xml_ writes to document_. They are destroyed in reverse, so each goes before the one it
    // depends on.
    PendingFile file_;
    CheckedSaveFile document_;  // in the pending folder, removed with it
    QXmlStreamWriter xml_;
    std::vector<TableColumn> columns_;
};

}  // namespace

std::unique_ptr<TableWriter> CreateDocxWriter(const QString& fileName,
                                              const std::vector<TableColumn>& columns,
                                              const QString& title) {
    return std::make_unique<DocxTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
