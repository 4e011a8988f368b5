// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportfile.h"

#include "core/checkedsavefile.h"
#include "core/error.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tarsell::reports {

namespace {

// Turns a Report into UTF-8 XML and back. Reader walks the tokens once, each helper starting on
// its element's start tag and leaving the stream on the matching end tag, so that the enclosing
// loop finds the next sibling. Writer mirrors it, leaving out most values that are empty or off,
// which Reader then fills with defaults. Elements Reader does not know at the root, in a band or
// in an element are kept as XML text and written back after the known content, so that a load and
// save does not lose them. Damage found on the way just ends the loops, and Reader throws once at
// the end. Loading, saving and the quick title lookup sit on top of these two.
const QString kRoot = QStringLiteral("tarsell-report");

// Names as the file writes them, in the enums' order.
const QStringList kPageSizes{"A4", "A5", "Letter", "custom"};
// Reader casts a tag's position here to ElementKind and Writer indexes the list with the enum's
// value, so a new kind needs its tag at the same position: "field" is at 1, so it stands for the
// kind whose value is 1.
const QStringList kElementTags{"label", "field",      "system",    "line", "rect",
                               "image", "expression", "rich-text", "check"};
const QStringList kSystemValues{"page", "page-count", "page-of-pages", "date", "time"};

// Ten significant digits with no trailing zeros, and a dot as decimal separator whatever the
// locale: 210.0 becomes "210", and 0.1 + 0.2 becomes "0.3". ReadNumber parses the same form.
QString Number(double value) {
    return QString::number(value, 'g', 10);
}

// A missing attribute reads as empty text, which does not convert, so it gives the fallback just
// as malformed text such as "12mm" does. No error is raised for either.
double ReadNumber(const QXmlStreamAttributes& attributes, const char* name, double fallback) {
    bool ok = false;
    const double value = attributes.value(QLatin1String(name)).toDouble(&ok);
    return ok ? value : fallback;
}

// Just the exact text "true" counts; "1", "TRUE" and a missing attribute are false. Writer relies
// on this when it leaves out flags that are off.
bool ReadBool(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.value(QLatin1String(name)) == QLatin1String("true");
}

const std::pair<Border, const char*> kBorderNames[] = {{Border::Left, "left"},
                                                       {Border::Top, "top"},
                                                       {Border::Right, "right"},
                                                       {Border::Bottom, "bottom"}};

// The words follow the order of kBorderNames, not the order in which the flags were set: Bottom
// and Left together give "left bottom".
QString BordersText(Borders borders) {
    QStringList parts;
    for (const auto& [border, name] : kBorderNames) {
        if (borders & border) {
            parts << QLatin1String(name);
        }
    }
    return parts.join(' ');
}

// The words may come in any order and be repeated, since they are OR-ed together. Unknown words
// are ignored, and empty text gives no borders.
Borders ParseBorders(QStringView text) {
    Borders borders;
    for (QStringView part : text.split(u' ', Qt::SkipEmptyParts)) {
        for (const auto& [border, name] : kBorderNames) {
            if (part == QLatin1String(name)) {
                borders |= border;
            }
        }
    }
    return borders;
}

// The current element and everything inside it, written back as XML text.
QString CaptureElement(QXmlStreamReader& reader) {
    // The reader must already stand on the element's start tag. The depth goes up on a start and
    // down on an end, so it returns to 0 at the matching end tag: for <a><b/></a> it runs 1, 2, 1,
    // 0. The reader is left on that end tag, where the callers' loops expect it.
    QString xml;
    QXmlStreamWriter writer(&xml);
    int depth = 0;
    while (!reader.hasError()) {
        if (reader.isStartElement()) {
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
        }
        // Written before the depth is tested, so that the closing tag is part of the captured
        // text.
        writer.writeCurrentToken(reader);
        if (depth == 0 || reader.atEnd()) {
            return xml;
        }
        reader.readNext();
    }
    return xml;  // the caller reports the damage
}

// Each captured text is parsed again and its tokens copied into the element the writer has open,
// so this must run before that element is closed.
void WriteCaptured(QXmlStreamWriter& writer, const QStringList& captured) {
    for (const QString& xml : captured) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            // The document's start and end tokens are left out on purpose: copying them would put
            // an XML declaration in the middle of the file and close the elements the writer still
            // has open.
            if (reader.isStartElement() || reader.isEndElement() || reader.isCharacters() ||
                reader.isComment() || reader.isCDATA() || reader.isProcessingInstruction()) {
                writer.writeCurrentToken(reader);
            }
        }
    }
}

// Gives two words, the horizontal one first. Whatever is not centre, right or justify is written
// as "left", and whatever is not top or bottom as "middle", the same defaults ParseAlignment
// starts from.
QString AlignmentText(Qt::Alignment alignment) {
    QStringList parts;
    if (alignment & Qt::AlignHCenter) {
        parts << "center";
    } else if (alignment & Qt::AlignRight) {
        parts << "right";
    } else if (alignment & Qt::AlignJustify) {
        parts << "justify";
    } else {
        parts << "left";
    }
    if (alignment & Qt::AlignTop) {
        parts << "top";
    } else if (alignment & Qt::AlignBottom) {
        parts << "bottom";
    } else {
        parts << "middle";
    }
    return parts.join(' ');
}

// The order of the words does not matter, because "center" is horizontal only and the vertical
// centre is "middle". "left" and "middle" need no branch, being the starting values, so empty text
// gives left and vertically centred. With two words for one direction the last wins: "center
// right" is right.
Qt::Alignment ParseAlignment(QStringView text) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    Qt::Alignment vertical = Qt::AlignVCenter;
    for (QStringView part : text.split(u' ', Qt::SkipEmptyParts)) {
        if (part == u"center") {
            horizontal = Qt::AlignHCenter;
        } else if (part == u"right") {
            horizontal = Qt::AlignRight;
        } else if (part == u"justify") {
            horizontal = Qt::AlignJustify;
        } else if (part == u"top") {
            vertical = Qt::AlignTop;
        } else if (part == u"bottom") {
            vertical = Qt::AlignBottom;
        }
    }
    return horizontal | vertical;
}

// Parses one document; the stream moves forward only, so an instance serves for a single read().
class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml_(xml) {}

    Report read() {
        Report report;
        // The format is UTF-8; other declared encodings (UTF-7...) are not decoded faithfully.
        if (xml_.readNext() == QXmlStreamReader::StartDocument) {
            // A file that declares no encoding gives empty text here and is accepted, and the case
            // of the name is ignored, so "utf-8" passes while "ISO-8859-1" is refused.
            const QString encoding = xml_.documentEncoding().toString();
            if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
                throw TarsellError(QStringLiteral("El informe no está escrito en UTF-8 (su "
                                                  "cabecera dice «%1»).")
                                       .arg(encoding));
            }
        }
        // The stream moves on only when it is not yet on a start tag, otherwise the root would be
        // skipped. Empty input, or input broken before its root, also ends here and is reported as
        // not being a report.
        if (!(xml_.isStartElement() || xml_.readNextStartElement()) || xml_.name() != kRoot) {
            throw TarsellError(QStringLiteral("El fichero no es un informe de Tarsell."));
        }
        bool ok = false;
        // There is no upper limit: a file with a higher version is read too, with its unknown
        // elements carried along. The number is not kept in the Report; Writer puts its own
        // kReportFormatVersion.
        const int version = xml_.attributes().value("version").toInt(&ok);
        if (!ok || version < 1) {
            throw TarsellError(QStringLiteral("El informe no indica la versión de su formato."));
        }
        // Each branch has to consume its child up to the end tag, or the next call would step into
        // the child's content or end the loop early. A repeated title, page or data replaces what
        // the earlier one set, while datasets and groups add up in file order.
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == u"title") {
                report.title = xml_.readElementText();
            } else if (name == u"page") {
                readPage(report.page);
            } else if (name == u"data") {
                readData(report);
            } else if (name == u"dataset") {
                readDataSet(report);
            } else if (name == u"band") {
                readTopBand(report);
            } else if (name == u"group") {
                report.groups.append(readGroup());
            } else {
                report.unknownXml.append(CaptureElement(xml_));
            }
        }
        // readNextStartElement() returns false both at the root's end tag and on malformed XML,
        // and the helpers simply stop on an error. This check tells the two apart, so a
        // half-filled report is not returned.
        if (xml_.hasError()) {
            throw TarsellError(QStringLiteral("El informe está dañado (línea %1): %2")
                                   .arg(xml_.lineNumber())
                                   .arg(xml_.errorString()));
        }
        return report;
    }

private:
    // An unknown size, or one in another case such as "a4", falls back to A4. Width and height are
    // read whatever the size, but Writer stores them for a custom page only, so for other sizes
    // they come back as 210 by 297.
    void readPage(PageSetup& page) {
        const auto a = xml_.attributes();
        const int size = kPageSizes.indexOf(a.value("size").toString());
        page.size = size < 0 ? PageSizeId::A4 : static_cast<PageSizeId>(size);
        page.customSizeMm = {ReadNumber(a, "width", 210), ReadNumber(a, "height", 297)};
        page.landscape = a.value("orientation") == u"landscape";
        page.marginsMm = {ReadNumber(a, "margin-left", 15), ReadNumber(a, "margin-top", 15),
                          ReadNumber(a, "margin-right", 15), ReadNumber(a, "margin-bottom", 15)};
        xml_.skipCurrentElement();
    }

    void readData(Report& report) {
        const auto a = xml_.attributes();
        report.dataSet = a.value("source").toString();
        // The names are split at commas and then trimmed, so "fecha, nombre" gives "fecha" and
        // "nombre".
        report.sortFields = a.value("sort").toString().split(',', Qt::SkipEmptyParts);
        for (QString& field : report.sortFields) {
            field = field.trimmed();
        }
        report.filter = a.value("filter").toString();
        xml_.skipCurrentElement();
    }

    void readDataSet(Report& report) {
        const auto a = xml_.attributes();
        ReportDataSet dataSet;
        dataSet.name = a.value("name").toString();
        dataSet.table = a.value("table").toString();
        dataSet.database = a.value("database").toString();
        // Child elements are passed over instead of raising an error, as readElementText() would
        // do by default. Trimming removes the line breaks and indentation around a query typed by
        // hand.
        dataSet.sql = xml_.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        report.dataSets.append(dataSet);
    }

    void readTopBand(Report& report) {
        const QString type = xml_.attributes().value("type").toString();
        // Points to the member of the report that the band's type selects. It stays null for an
        // unknown type, and the band is then captured whole; that has to happen before anything
        // else is read, while the stream is still on its start tag. A second band of the same type
        // replaces the first.
        std::optional<ReportBand>* slot = nullptr;
        if (type == u"title") {
            slot = &report.titleBand;
        } else if (type == u"page-header") {
            slot = &report.pageHeader;
        } else if (type == u"detail") {
            slot = &report.detail;
        } else if (type == u"page-footer") {
            slot = &report.pageFooter;
        } else if (type == u"summary") {
            slot = &report.summary;
        }
        if (!slot) {
            report.unknownXml.append(CaptureElement(xml_));
            return;
        }
        *slot = readBand();
    }

    ReportGroup readGroup() {
        ReportGroup group;
        group.field = xml_.attributes().value("field").toString();
        group.newPage = ReadBool(xml_.attributes(), "new-page");
        // Only header and footer bands are taken from a group; other children are skipped, not
        // captured. A band that is absent leaves its optional unset.
        while (xml_.readNextStartElement()) {
            const auto type = xml_.attributes().value("type");
            if (xml_.name() == u"band" && type == u"header") {
                group.header = readBand();
            } else if (xml_.name() == u"band" && type == u"footer") {
                group.footer = readBand();
            } else {
                xml_.skipCurrentElement();
            }
        }
        return group;
    }

    ReportBand readBand() {
        ReportBand band;
        const auto a = xml_.attributes();
        band.heightMm = ReadNumber(a, "height", 0);
        band.canGrow = ReadBool(a, "can-grow");
        band.canShrink = ReadBool(a, "can-shrink");
        band.keepTogether = ReadBool(a, "keep-together");
        band.startNewPage = ReadBool(a, "new-page");
        band.printWhen = a.value("print-when").toString();
        while (xml_.readNextStartElement()) {
            // The tag's position gives the element's kind, or -1 when the tag is not an element.
            // "script" is not in the list either, so it is tested before the negative case, which
            // would otherwise capture it as unknown. Elements are appended in file order, and
            // Writer keeps that order.
            const int kind = kElementTags.indexOf(xml_.name().toString());
            if (xml_.name() == u"script") {
                band.script = xml_.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (kind < 0) {
                band.unknownXml.append(CaptureElement(xml_));
            } else {
                band.elements.append(readElement(static_cast<ElementKind>(kind)));
            }
        }
        return band;
    }

    // Attributes are read whatever the kind, since Writer decides which ones each kind stores. A
    // missing font or pen attribute keeps the value a new ReportElement starts with.
    ReportElement readElement(ElementKind kind) {
        ReportElement e;
        e.kind = kind;
        const auto a = xml_.attributes();
        e.geometryMm = {ReadNumber(a, "x", 0), ReadNumber(a, "y", 0), ReadNumber(a, "width", 0),
                        ReadNumber(a, "height", 0)};
        // The attribute names do not match the members: "id" holds the element's name, while
        // "name" holds the data field it shows. writeElement() makes the same exchange.
        e.name = a.value("id").toString();
        e.field = a.value("name").toString();
        e.expression = a.value("expression").toString();
        e.printWhen = a.value("print-when").toString();
        e.format = a.value("format").toString();
        e.aggregate = SummaryKindFromKey(a.value("aggregate").toString());
        const int system = kSystemValues.indexOf(a.value("value").toString());
        e.system = system < 0 ? SystemValue::PageNumber : static_cast<SystemValue>(system);
        if (a.hasAttribute("font-family")) {
            e.font.setFamily(a.value("font-family").toString());
        }
        e.font.setPointSizeF(ReadNumber(a, "font-size", e.font.pointSizeF()));
        e.font.setBold(ReadBool(a, "bold"));
        e.font.setItalic(ReadBool(a, "italic"));
        if (a.hasAttribute("color")) {
            e.color = QColor(a.value("color").toString());
        }
        e.alignment = ParseAlignment(a.value("align"));
        e.wordWrap = ReadBool(a, "wrap");
        e.growWithText = ReadBool(a, "grow");
        e.borders = ParseBorders(a.value("borders"));
        e.penWidthMm = ReadNumber(a, "pen-width", e.penWidthMm);
        // The element's text (labels, base64 images) and any children a newer version wrote.
        QString text;
        // Collects text and unknown children in one pass. CaptureElement() consumes a child up to
        // its own end tag, so an end tag seen here belongs to this element. For
        // <label>a<x/>b</label> the text becomes "ab" and <x/> is captured apart; saving writes
        // the text first and <x/> after it.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isCharacters() && !xml_.isWhitespace()) {
                // Whitespace alone is the indentation around children a newer version wrote.
                text += xml_.text();
            } else if (xml_.isStartElement()) {
                e.unknownXml.append(CaptureElement(xml_));
            } else if (xml_.isEndElement()) {
                break;
            }
        }
        // Decoding skips characters outside the base64 alphabet, so line breaks inside the image's
        // text do no harm. For kinds other than image, label and rich text, the collected text is
        // dropped.
        if (kind == ElementKind::Image) {
            e.imageData = QByteArray::fromBase64(text.toLatin1());
        } else if (kind == ElementKind::Label || kind == ElementKind::RichText) {
            e.text = text;
        }
        return e;
    }

    QXmlStreamReader xml_;
};

// Writes one report to the byte array, which the caller owns and must keep alive meanwhile. The
// indentation that auto-formatting adds between elements is whitespace that Reader passes over.
class Writer {
public:
    explicit Writer(QByteArray* out) : xml_(out) { xml_.setAutoFormatting(true); }

    void write(const Report& report) {
        xml_.writeStartDocument();
        xml_.writeStartElement(kRoot);
        xml_.writeAttribute("version", QString::number(kReportFormatVersion));
        // Written first because ReadReportTitle() stops at the first title it meets and would
        // otherwise have to parse through the rest of the file. The order of the bands below does
        // not matter to Reader, which goes by their type.
        xml_.writeTextElement("title", report.title);
        writePage(report.page);
        xml_.writeStartElement("data");
        xml_.writeAttribute("source", report.dataSet);
        if (!report.sortFields.isEmpty()) {
            xml_.writeAttribute("sort", report.sortFields.join(','));
        }
        if (!report.filter.isEmpty()) {
            xml_.writeAttribute("filter", report.filter);
        }
        xml_.writeEndElement();
        for (const ReportDataSet& dataSet : report.dataSets) {
            xml_.writeStartElement("dataset");
            xml_.writeAttribute("name", dataSet.name);
            if (!dataSet.table.isEmpty()) {
                xml_.writeAttribute("table", dataSet.table);
            }
            if (!dataSet.database.isEmpty()) {
                xml_.writeAttribute("database", dataSet.database);
            }
            xml_.writeCharacters(dataSet.sql);
            xml_.writeEndElement();
        }
        writeBand("title", report.titleBand);
        writeBand("page-header", report.pageHeader);
        for (const ReportGroup& group : report.groups) {
            xml_.writeStartElement("group");
            xml_.writeAttribute("field", group.field);
            if (group.newPage) {
                xml_.writeAttribute("new-page", "true");
            }
            writeBand("header", group.header);
            writeBand("footer", group.footer);
            xml_.writeEndElement();
        }
        writeBand("detail", report.detail);
        writeBand("page-footer", report.pageFooter);
        writeBand("summary", report.summary);
        // Must come before the root is closed, so that the captured elements are again children of
        // the root and the next load finds them.
        WriteCaptured(xml_, report.unknownXml);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    void writePage(const PageSetup& page) {
        xml_.writeStartElement("page");
        xml_.writeAttribute("size", kPageSizes.at(static_cast<int>(page.size)));
        if (page.size == PageSizeId::Custom) {
            xml_.writeAttribute("width", Number(page.customSizeMm.width()));
            xml_.writeAttribute("height", Number(page.customSizeMm.height()));
        }
        xml_.writeAttribute("orientation", page.landscape ? "landscape" : "portrait");
        xml_.writeAttribute("margin-left", Number(page.marginsMm.left()));
        xml_.writeAttribute("margin-top", Number(page.marginsMm.top()));
        xml_.writeAttribute("margin-right", Number(page.marginsMm.right()));
        xml_.writeAttribute("margin-bottom", Number(page.marginsMm.bottom()));
        xml_.writeEndElement();
    }

    // An unset band writes nothing and so is read back as unset, whereas a band without elements
    // is still written with its height and comes back as present. The type is "header" or "footer"
    // inside a group, and one of the names readTopBand() knows at the top level.
    void writeBand(const char* type, const std::optional<ReportBand>& band) {
        if (!band) {
            return;
        }
        xml_.writeStartElement("band");
        xml_.writeAttribute("type", QLatin1String(type));
        xml_.writeAttribute("height", Number(band->heightMm));
        const std::pair<bool, const char*> flags[] = {{band->canGrow, "can-grow"},
                                                      {band->canShrink, "can-shrink"},
                                                      {band->keepTogether, "keep-together"},
                                                      {band->startNewPage, "new-page"}};
        // Flags that are off are left out, which ReadBool() reads as false.
        for (const auto& [set, name] : flags) {
            if (set) {
                xml_.writeAttribute(QLatin1String(name), "true");
            }
        }
        if (!band->printWhen.isEmpty()) {
            xml_.writeAttribute("print-when", band->printWhen);
        }
        if (!band->script.isEmpty()) {
            xml_.writeTextElement("script", band->script);
        }
        for (const ReportElement& element : band->elements) {
            writeElement(element);
        }
        WriteCaptured(xml_, band->unknownXml);
        xml_.writeEndElement();
    }

    // QXmlStreamWriter accepts attributes only while the start tag is open, so all of them have to
    // be written before the text and the captured children at the end.
    void writeElement(const ReportElement& e) {
        xml_.writeStartElement(kElementTags.at(static_cast<int>(e.kind)));
        xml_.writeAttribute("x", Number(e.geometryMm.x()));
        xml_.writeAttribute("y", Number(e.geometryMm.y()));
        xml_.writeAttribute("width", Number(e.geometryMm.width()));
        xml_.writeAttribute("height", Number(e.geometryMm.height()));
        if (!e.name.isEmpty()) {
            xml_.writeAttribute("id", e.name);
        }
        // The kinds that carry a font, alignment, wrapping and borders. Line, rectangle, check
        // mark and image are left out.
        const bool textual = e.kind == ElementKind::Label || e.kind == ElementKind::Field ||
                             e.kind == ElementKind::SystemValue ||
                             e.kind == ElementKind::Expression || e.kind == ElementKind::RichText;
        if (e.kind == ElementKind::Field || e.kind == ElementKind::CheckMark ||
            e.kind == ElementKind::Image) {
            if (!e.field.isEmpty()) {
                xml_.writeAttribute("name", e.field);
            }
        }
        if (e.kind == ElementKind::Field && e.aggregate != SummaryKind::None) {
            xml_.writeAttribute("aggregate", SummaryKindKey(e.aggregate));
        }
        if (!e.expression.isEmpty()) {
            xml_.writeAttribute("expression", e.expression);
        }
        if (!e.printWhen.isEmpty()) {
            xml_.writeAttribute("print-when", e.printWhen);
        }
        if (e.kind == ElementKind::SystemValue) {
            xml_.writeAttribute("value", kSystemValues.at(static_cast<int>(e.system)));
        }
        if (!e.format.isEmpty()) {
            xml_.writeAttribute("format", e.format);
        }
        if (textual) {
            xml_.writeAttribute("font-family", e.font.family());
            xml_.writeAttribute("font-size", Number(e.font.pointSizeF()));
            if (e.font.bold()) {
                xml_.writeAttribute("bold", "true");
            }
            if (e.font.italic()) {
                xml_.writeAttribute("italic", "true");
            }
            xml_.writeAttribute("align", AlignmentText(e.alignment));
            if (e.wordWrap) {
                xml_.writeAttribute("wrap", "true");
            }
            if (e.growWithText) {
                xml_.writeAttribute("grow", "true");
            }
            // For textual kinds the pen width is stored along with the borders. Without borders it
            // is omitted, and reading gives the default width of a new element.
            if (e.borders) {
                xml_.writeAttribute("borders", BordersText(e.borders));
                xml_.writeAttribute("pen-width", Number(e.penWidthMm));
            }
        } else if (e.kind != ElementKind::Image) {
            xml_.writeAttribute("pen-width", Number(e.penWidthMm));
        }
        if (e.color != Qt::black) {
            xml_.writeAttribute("color", e.color.name());
        }
        if (e.kind == ElementKind::Label || e.kind == ElementKind::RichText) {
            xml_.writeCharacters(e.text);
        } else if (e.kind == ElementKind::Image) {
            xml_.writeCharacters(QString::fromLatin1(e.imageData.toBase64()));
        }
        WriteCaptured(xml_, e.unknownXml);
        xml_.writeEndElement();
    }

    QXmlStreamWriter xml_;
};

}  // namespace

// Throws TarsellError when the input is not a report, names another encoding, lacks a valid
// version or is damaged. The report's fileName is not set here, as the bytes carry no path.
Report ParseReport(const QByteArray& xml) {
    return Reader(xml).read();
}

Report LoadReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TarsellError(
            QStringLiteral("No se puede abrir el informe %1: %2").arg(path, file.errorString()));
    }
    Report report = ParseReport(file.readAll());
    // Just the last part of the path, without directories: "/informes/lista.xml" gives
    // "lista.xml". It is set after parsing because it does not come from the XML.
    report.fileName = QFileInfo(path).fileName();
    return report;
}

// Works in memory alone, so its result can be passed straight to ParseReport(). The report's
// fileName is not part of the output.
QByteArray SerializeReport(const Report& report) {
    QByteArray out;
    Writer(&out).write(report);
    return out;
}

// Nothing is returned, so a failure can reach the caller only as an exception. The report is
// serialised whole and handed over in one piece, and save() has to come last, after the content.
void SaveReport(const Report& report, const QString& path) {
    CheckedSaveFile file(path);
    file.start();
    file.writeAll(SerializeReport(report));
    file.save();
}

// Unlike LoadReport(), it answers with an empty string instead of throwing when the file cannot be
// opened, has another root element or has no title. It checks neither version nor encoding, so a
// title here does not mean that LoadReport() will accept the file.
QString ReadReportTitle(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The title is the root's first child: the reader stops there, whatever the file's size.
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != kRoot) {
        return {};
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == u"title") {
            const QString title = xml.readElementText();
            // A title cut off or broken in the middle may have given part of its text already; the
            // error check turns that into an empty title.
            return xml.hasError() ? QString() : title;
        }
        // Steps over a whole child that comes before the title, so that a title element nested
        // inside it is not taken for the report's.
        xml.skipCurrentElement();
    }
    return {};
}

}  // namespace tarsell::reports
