#pragma once

#include "tabular/summary.h"

#include <QByteArray>
#include <QColor>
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

enum class ElementKind { Label, Field, SystemValue, Line, Rectangle, Image };

enum class SystemValue { PageNumber, PageCount, PageOfPages, Date, Time };

struct ReportElement {
    ElementKind kind = ElementKind::Label;
    QRectF geometryMm;  // a line runs from the top left to the bottom right corner
    QString text;       // the label's text
    QString field;      // the field a Field element shows
    QString format;     // "#,0.00", "dd/mm/yyyy"...; empty: the value as it comes
    // Fields in group footers and the summary: summarised over the group or the report.
    SummaryKind aggregate = SummaryKind::None;
    SystemValue system = SystemValue::PageNumber;
    QFont font{QStringLiteral("DejaVu Sans"), 9};
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    double penWidthMm = 0.2;  // lines and rectangles
    QByteArray imageData;     // the image file's bytes (PNG, JPEG...), embedded in the report
    QStringList unknownXml;   // child elements this version does not read, kept as written
};

struct ReportBand {
    double heightMm = 0;
    QList<ReportElement> elements;
    QStringList unknownXml;
};

// One level of grouping: the records are grouped by the values of a field.
struct ReportGroup {
    QString field;
    bool newPage = false;  // every group but the first starts a new page
    std::optional<ReportBand> header;
    std::optional<ReportBand> footer;
};

struct Report {
    QString title;
    PageSetup page;
    QString dataSet;                      // the data set the detail walks, by name
    QStringList sortFields;               // ascending, after the groups
    std::optional<ReportBand> titleBand;  // once, on the first page
    std::optional<ReportBand> pageHeader;
    QList<ReportGroup> groups;  // outermost first
    std::optional<ReportBand> detail;
    std::optional<ReportBand> pageFooter;
    std::optional<ReportBand> summary;  // once, after the last record
    QStringList unknownXml;
};

}  // namespace tarsell::reports
