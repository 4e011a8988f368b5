// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/summary.h"

#include <QByteArray>
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarsell::reports {

// The definition of a report as its file holds it. Lengths are millimetres, positions are
// relative to the top left corner of the band (elements) or of the printable area (bands).

enum class PageSizeId { A4, A5, Letter, Custom };

struct PageSetup {
    PageSizeId size = PageSizeId::A4;
    QSizeF customSizeMm{210, 297};  // portrait width and height, for Custom
    bool landscape = false;
    QMarginsF marginsMm{15, 15, 15, 15};

    // The sheet as printed, orientation applied.
    QSizeF sheetSizeMm() const;
    // The printable area inside the margins, in sheet coordinates.
    QRectF contentRectMm() const;
};

// New kinds go at the end: the file names them by the order of this list.
enum class ElementKind {
    Label,
    Field,
    SystemValue,
    Line,
    Rectangle,
    Image,
    Expression,  // the value of a script expression, formatted like a field
    RichText,    // text with its own fonts and paragraphs (a subset of HTML)
    CheckMark    // a box, ticked when the field's or expression's value is "S" or true
};

// The sides of a text element's frame.
enum class Border { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Borders, Border)

enum class SystemValue { PageNumber, PageCount, PageOfPages, Date, Time };

struct ReportElement {
    ElementKind kind = ElementKind::Label;
    QString name;        // optional; band scripts reach the element by it
    QRectF geometryMm;   // a line runs from the top left to the bottom right corner
    QString text;        // the label's text; the rich text's HTML
    QString field;       // the field a Field or CheckMark element shows
    QString expression;  // Expression (and CheckMark without a field): a script expression
    QString printWhen;   // a script expression; false: the element is not printed
    QString format;      // "#,0.00", "dd/mm/yyyy"...; empty: the value as it comes
    // Fields in group footers and the summary: summarised over the group or the report.
    SummaryKind aggregate = SummaryKind::None;
    SystemValue system = SystemValue::PageNumber;
    QFont font{QStringLiteral("DejaVu Sans"), 9};
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool growWithText = false;  // the element, and its band, grow to show all its text
    Borders borders;            // text elements' frame
    double penWidthMm = 0.2;    // lines, rectangles, borders and check marks
    QByteArray imageData;       // the image file's bytes (PNG, JPEG...), embedded in the report
    QStringList unknownXml;     // child elements this version does not read, kept as written
};

struct ReportBand {
    double heightMm = 0;
    bool canGrow = false;       // taller than heightMm when an element grows with its text
    bool canShrink = false;     // shorter when its lower elements are empty or hidden
    bool keepTogether = false;  // never split across two pages
    bool startNewPage = false;  // always at the top of a page (except the first band)
    QString printWhen;          // a script expression; false: the band is skipped
    QString script;  // run before the band is laid out; may change its elements' properties
    QList<ReportElement> elements;
    QStringList unknownXml;
};

// One level of grouping: the records are grouped by the values of a field, or of a script
// expression when the text is not a field name.
struct ReportGroup {
    QString field;
    bool newPage = false;  // every group but the first starts a new page
    std::optional<ReportBand> header;
    std::optional<ReportBand> footer;
};

// A data set besides the declaration table: a table or a read-only query of the "tarsell"
// database or of another database file.
struct ReportDataSet {
    QString name;      // how the report refers to it
    QString table;     // a whole table; or
    QString sql;       // a query (only ever run read-only)
    QString database;  // empty: the "tarsell" database; else a database file's path
};

struct Report {
    QString title;
    PageSetup page;
    QString dataSet;                      // the data set the detail walks, by name
    QStringList sortFields;               // ascending, after the groups
    QString filter;                       // a script expression; false: the record is left out
    QList<ReportDataSet> dataSets;        // "hacienda" is always there and is not listed
    std::optional<ReportBand> titleBand;  // once, on the first page
    std::optional<ReportBand> pageHeader;
    QList<ReportGroup> groups;  // outermost first
    std::optional<ReportBand> detail;
    std::optional<ReportBand> pageFooter;
    std::optional<ReportBand> summary;  // once, after the last record
    QStringList unknownXml;
    QString fileName;  // the file it was read from, which messages name; not part of the file
};

}  // namespace tarsell::reports

Q_DECLARE_OPERATORS_FOR_FLAGS(tarsell::reports::Borders)
