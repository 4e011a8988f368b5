// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/error.h"
#include "reports/engine/reportlimits.h"
#include "reports/engine/reportmodel.h"
#include "reports/engine/shapedtext.h"
#include "tabular/rowlayout.h"

#include <QDateTime>
#include <QHash>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAbstractItemModel;
class QImage;
class QPaintDevice;
class QPainter;

namespace tarsell::reports {

class ReportDataSource;
class ReportScript;
class RowSubsetModel;
struct BandInstance;

// A run the user stopped (the progress callback said so, a query was cancelled): nothing is
// wrong with the report, so a window says nothing. Its message is ReportRun::kCancelledMessage.
class ReportCancelled : public TarsellError {
public:
    ReportCancelled();
};

// A band placed on a page: which record and which group its fields read.
struct PlacedBand {
    const ReportBand* band = nullptr;
    double topMm = 0;     // from the top of the printable area
    int sourceRow = -1;   // the model row its plain fields show; -1: none
    int group = -1;       // the group its aggregates cover; -1: the whole report
    double heightMm = 0;  // as laid out: grown with its text or shrunk
};

struct LaidOutPage {
    std::vector<PlacedBand> bands;
};

// One run of a report over the rows of a model: lays out every page first (so that "Página N
// de M" knows M), then paints any page on demand. The rows are grouped, sorted and summed by
// the tabular core; the model is only read.
class ReportRun {
public:
    // Neither the report nor the model is owned; both must outlive the run. Without a model
    // the report prints as one with no records.
    ReportRun(const Report& report, const QAbstractItemModel* model);
    // The detail walks the data set the report names ("hacienda" when it names none), opened
    // from `data` when laid out. The source must outlive the run.
    ReportRun(const Report& report, ReportDataSource& data);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // How long one expression or band script may run before the run ends with an error.
    void setScriptTimeLimit(std::chrono::milliseconds limit);
    // Every limit of the run: scripts' time and memory, the data set query's time and memory.
    void setLimits(const ReportLimits& limits);
    // Over a given model: where the data sets of one row ("centro") come from. A run over a
    // data source reads them from that source. The source must outlive the run.
    void setOneRowSource(ReportDataSource& source) { oneRowSource_ = &source; }

    // Called now and then while laying out with the records done and the total (both 0 while
    // the data set is read); returning false cancels the run (layOut then throws
    // ReportCancelled).
    using Progress = std::function<bool(int done, int total)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    static const QString kCancelledMessage;

    // Places the bands on pages. Throws TarsellError with a Spanish message naming the element
    // and the cause (an unknown field, for instance) when the report cannot run, or
    // ReportCancelled; no page is kept then.
    void layOut();

    // Lays the pages out in order and hands each to `sink` as soon as it is complete (its
    // index from 0 and its bands), keeping none of them, so that a report of any length is
    // printed in the memory of one page. A report that shows the page count is laid out twice,
    // the first time only to count the pages. A sink returning false takes no more pages: the
    // run stops and answers false. Errors are thrown as layOut throws them.
    using PageSink = std::function<bool(int index, const LaidOutPage& page)>;
    bool layOutEach(const PageSink& sink);
    // Whether any element prints the page count ("Página N de M" among them).
    bool showsPageCount() const;

    const Report& report() const { return report_; }
    // The pages laid out (while laying out each page in turn: the pages counted before).
    int pageCount() const {
        return pageTotal_ >= 0 ? pageTotal_ : emitted_ + static_cast<int>(pages_.size());
    }
    const LaidOutPage& page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    // The date and time the report prints, fixed when laid out.
    QDateTime printedAt() const { return printedAt_; }

    // Paints a page (from 0) on a painter whose device is one sheet of the report's size.
    void paintPage(int index, QPainter& painter) const { paintPage(page(index), index, painter); }
    // The same for a page handed to a PageSink.
    void paintPage(const LaidOutPage& page, int index, QPainter& painter) const;

    // The text an element shows when placed like this on that page.
    QString elementText(const ReportElement& element, const PlacedBand& placed,
                        int pageIndex) const;

private:
    class Data;
    friend class Data;

    ReportScript& script() const;
    void openData();
    void openOneRowSets();
    // The value of a field of a data set of one row ("centro.nombre"), if it is one.
    std::optional<QVariant> oneRowValue(const QString& field) const;
    bool arrangeRows(QString* error);
    bool instantiate(const ReportBand& band, int sourceRow, int group, int pageIndex,
                     BandInstance& out, QString* error) const;
    bool groupFits(int group, double* height, QString* error);
    bool placeChecked(const ReportBand* band, int sourceRow, int group, QString* error);
    QString cannotPrint() const;
    QString failure(const ReportBand& band, const ReportElement* element,
                    const QString& cause) const;
    QVariant fieldValue(int column, int sourceRow) const;
    // The picture an image element shows: its own, or the one its field holds for that row.
    QImage elementImage(const ReportElement& element, int sourceRow) const;
    QString plainText(const ReportElement& element, int sourceRow, int group, int pageIndex,
                      QString* error) const;
    bool resolveFields(QString* error);
    bool resolveField(const QString& field, const QString& where, QString* error);
    int column(const QString& field) const;
    void layOutPages();
    const ShapedText* shapedLabel(const ReportElement& e, const QString& text, const QSizeF& box,
                                  int flags, QPainter& painter) const;
    int currentPage() const { return emitted_ + static_cast<int>(pages_.size()) - 1; }
    void startPage(int sourceRow);
    void finishPage();
    bool pageHasBody() const;

    const Report& report_;
    const QAbstractItemModel* given_;         // the caller's model, if any
    ReportDataSource* dataSource_ = nullptr;  // or where the data set comes from
    ReportDataSource* oneRowSource_ = nullptr;
    QHash<QString, QVariant> oneRowValues_;  // folded "centro.nombre" -> value
    QHash<QString, QVariant> oneRowSets_;    // folded "centro" -> its row as a map, for scripts
    std::unique_ptr<QAbstractItemModel> opened_;
    std::unique_ptr<RowSubsetModel> arranged_;  // after the filter, with computed groups
    const QAbstractItemModel* model_;           // what the bands read
    std::unique_ptr<Data> data_;
    mutable std::unique_ptr<ReportScript> script_;
    ReportLimits limits_;
    // What scripts read while a band is laid out or painted.
    mutable int contextRow_ = -1;
    mutable int contextGroup_ = -1;
    RowLayout rows_;
    QHash<QString, int> columns_;     // folded field name -> model column
    std::vector<LaidOutPage> pages_;  // laying out each page in turn: the page being laid out
    const PageSink* sink_ = nullptr;  // where finished pages go, when they are not kept
    bool sinkStopped_ = false;
    int emitted_ = 0;     // pages handed to the sink
    int pageTotal_ = -1;  // the pages counted before, when laid out twice
    QDateTime printedAt_;
    Progress progress_;
    // Labels laid out once for every page painted at the PDF's resolution (none: drawn as text).
    mutable std::unordered_map<const ReportElement*, std::optional<ShapedText>> shapedLabels_;
    struct ShapedFor {
        const QPaintDevice* device = nullptr;
        int dpi = 0;
    };
    mutable ShapedFor shapedFor_;  // the device the labels were shaped for

    // Layout state.
    double y_ = 0;
    double bodyTop_ = 0;  // below the page header
    double bodyBottom_ = 0;
    int lastRow_ = -1;
};

}  // namespace tarsell::reports
