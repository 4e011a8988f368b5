// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportrun.h"

#include "reports/engine/bandinstance.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportscript.h"

#include <QAbstractItemModel>
#include <algorithm>

namespace tarsell::reports {

namespace {

// Turns a report and its rows into pages of placed bands. layOut and layOutEach both go through
// layOutPages, which opens the data, resolves field names to columns, applies the filter and the
// computed groups, has rows_ arrange the records, and then walks the arranged rows placing bands
// from the top down. That order matters, because each step works on the columns and model left by
// the one before. Scripts see the same state through Data, which reads the run's context row and
// group. Names are matched trimmed and case-folded throughout.
QString Fold(const QString& name) {
    return name.trimmed().toCaseFolded();
}

}  // namespace

// What scripts read: the fields of the record in context and the aggregates of its group.
class ReportRun::Data : public ScriptData {
public:
    explicit Data(const ReportRun& run) : run_(run) {}
    // Accepts a name from the same three places fieldValue reads: model columns, dotted fields of
    // one-row sets, and the bare names of those sets.
    bool hasField(const QString& name) const override {
        return run_.column(name) >= 0 || run_.oneRowValue(name) ||
               run_.oneRowSets_.contains(Fold(name));
    }
    QVariant fieldValue(const QString& name) const override {
        // A model column wins over a one-row value with the same folded name. With no record in
        // context (row -1) the column still matches but its value is invalid.
        if (const int c = run_.column(name); c >= 0) {
            return run_.fieldValue(c, run_.contextRow_);
        }
        if (const std::optional<QVariant> value = run_.oneRowValue(name)) {
            return *value;
        }
        // A bare set name yields the whole row as a map. A name found nowhere gives an invalid
        // QVariant.
        return run_.oneRowSets_.value(Fold(name));
    }
    std::optional<QVariant> aggregate(SummaryKind kind, const QString& field) const override {
        const int c = run_.column(field);
        if (c < 0) {
            return run_.oneRowValue(field);  // the same in every record
        }
        QVariant value = run_.rows_.summarize(c, kind, run_.contextGroup_);
        // A sum or count without a result becomes 0.0 or 0, so scripts can calculate with it. The
        // other kinds stay invalid, since zero would be a wrong answer for them.
        if (!value.isValid() && (kind == SummaryKind::Sum || kind == SummaryKind::Count)) {
            value = kind == SummaryKind::Sum ? QVariant(0.0) : QVariant(0LL);
        }
        return value;
    }

private:
    const ReportRun& run_;
};

namespace {

// Names an element for error messages: by its own name if it has one, else by what it shows. An
// unnamed field element on "total" becomes "el campo «total»".
QString ElementName(const ReportElement& e) {
    if (!e.name.isEmpty()) {
        return QStringLiteral("el elemento «%1»").arg(e.name);
    }
    switch (e.kind) {
        case ElementKind::Expression:
            return QStringLiteral("la expresión «%1»").arg(e.expression);
        case ElementKind::Field:
            return QStringLiteral("el campo «%1»").arg(e.field);
        case ElementKind::CheckMark:
            return e.field.isEmpty() ? QStringLiteral("la casilla «%1»").arg(e.expression)
                                     : QStringLiteral("la casilla del campo «%1»").arg(e.field);
        case ElementKind::Label:
            return QStringLiteral("el texto «%1»").arg(e.text);
        default:
            return QStringLiteral("un elemento");
    }
}

}  // namespace

namespace {

// Bands are matched by address, not by content, so the pointer must lead into this same report. A
// copy of a band would end up as "un grupo".
QString BandName(const Report& report, const ReportBand* band) {
    if (report.titleBand && band == &*report.titleBand) {
        return QStringLiteral("el título del informe");
    }
    if (report.pageHeader && band == &*report.pageHeader) {
        return QStringLiteral("la cabecera de página");
    }
    if (report.detail && band == &*report.detail) {
        return QStringLiteral("el detalle");
    }
    if (report.pageFooter && band == &*report.pageFooter) {
        return QStringLiteral("el pie de página");
    }
    if (report.summary && band == &*report.summary) {
        return QStringLiteral("el resumen del informe");
    }
    for (const ReportGroup& group : report.groups) {
        if (group.header && band == &*group.header) {
            return QStringLiteral("la cabecera del grupo «%1»").arg(group.field);
        }
        if (group.footer && band == &*group.footer) {
            return QStringLiteral("el pie del grupo «%1»").arg(group.field);
        }
    }
    return QStringLiteral("un grupo");
}

}  // namespace

const QString ReportRun::kCancelledMessage = QStringLiteral("Informe cancelado.");

ReportCancelled::ReportCancelled() : TarsellError(ReportRun::kCancelledMessage) {}

// Data receives a reference to a run that is still being constructed; this works because its
// constructor only stores the reference.
ReportRun::ReportRun(const Report& report, const QAbstractItemModel* model)
    : report_(report), given_(model), model_(model), data_(std::make_unique<Data>(*this)) {}

ReportRun::ReportRun(const Report& report, ReportDataSource& data)
    : report_(report),
      given_(nullptr),
      dataSource_(&data),
      model_(nullptr),
      data_(std::make_unique<Data>(*this)) {}

// Defined here because the header only forward-declares types held by unique_ptr members, and
// deleting them needs the complete types.
ReportRun::~ReportRun() = default;

// Changes one limit on a copy and passes through setLimits, so the other limits stay and an
// existing engine hears of it.
void ReportRun::setScriptTimeLimit(std::chrono::milliseconds limit) {
    ReportLimits limits = limits_;
    limits.scriptTime = limit;
    setLimits(limits);
}

void ReportRun::setLimits(const ReportLimits& limits) {
    limits_ = limits;
    // An engine that exists is updated at once; one made later gets limits_ in script().
    if (script_) {
        script_->setLimits(limits);
    }
}

// Makes the engine on first use, with the limits set before any script can run. It is const, and
// script_ mutable, so const methods can run scripts too.
ReportScript& ReportRun::script() const {
    if (!script_) {
        script_ = std::make_unique<ReportScript>(*data_);
        script_->setLimits(limits_);
    }
    return *script_;
}

// Gives -1 for a name that is no column. " Total " and "total" find the same one.
int ReportRun::column(const QString& field) const {
    return columns_.value(Fold(field), -1);
}

// Reads the edit role, the underlying value rather than its display text. No model, no column or
// no row gives an invalid QVariant, so callers may pass -1 freely.
QVariant ReportRun::fieldValue(int column, int sourceRow) const {
    if (!model_ || column < 0 || sourceRow < 0) {
        return {};
    }
    return model_->index(sourceRow, column).data(Qt::EditRole);
}

QString ReportRun::cannotPrint() const {
    return report_.fileName.isEmpty()
               ? QStringLiteral("El informe «%1» no puede imprimirse").arg(report_.title)
               : QStringLiteral("El informe «%1» (%2) no puede imprimirse")
                     .arg(report_.title, report_.fileName);
}

QString ReportRun::failure(const ReportBand& band, const ReportElement* element,
                           const QString& cause) const {
    QString where = BandName(report_, &band);
    if (element) {
        where += QStringLiteral(", ") + ElementName(*element);
    }
    // All three texts go into a single arg call, so a "%1" inside a title or a cause is not
    // mistaken for a placeholder.
    return QStringLiteral("%1: en %2: %3.").arg(cannotPrint(), where, cause);
}

// nullopt means there is no such field. A field that exists but is empty comes back as a contained
// null value, and callers rely on the difference.
std::optional<QVariant> ReportRun::oneRowValue(const QString& field) const {
    const auto found = oneRowValues_.constFind(Fold(field));
    if (found == oneRowValues_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void ReportRun::openOneRowSets() {
    oneRowValues_.clear();
    oneRowSets_.clear();
    // The source that supplies the detail takes precedence; oneRowSource_ serves only runs over a
    // given model.
    ReportDataSource* source = dataSource_ ? dataSource_ : oneRowSource_;
    if (!source) {
        return;
    }
    for (const QString& name : source->oneRowDataSets()) {
        std::unique_ptr<QAbstractItemModel> set;
        try {
            set = source->open(name, report_);
        } catch (const ReportCancelled&) {
            // ReportCancelled is itself a TarsellError, so it must be caught first; otherwise a
            // cancelled query would be reworded as a report failure. openData keeps the same
            // order.
            throw;
        } catch (const TarsellError& failure) {
            throw TarsellError(QStringLiteral("%1: %2.").arg(cannotPrint(), failure.message()));
        }
        QVariantMap row;
        for (int c = 0; c < set->columnCount(); ++c) {
            const QString header = set->headerData(c, Qt::Horizontal).toString();
            // Only the first record counts. A set without records still registers every header
            // with a null text, so its fields resolve and print empty instead of being reported as
            // unknown.
            const QVariant value =
                set->rowCount() > 0 ? set->index(0, c).data(Qt::EditRole) : QVariant(QString());
            row.insert(header, value);
            // Set "Centro" with header "Nombre" is stored under "centro.nombre". The map for
            // scripts keeps the header as written, so only the dotted form is folded.
            oneRowValues_.insert(Fold(name + u'.' + header), value);
        }
        oneRowSets_.insert(Fold(name), row);
    }
}

bool ReportRun::resolveField(const QString& field, const QString& where, QString* error) {
    if (column(field) >= 0 || oneRowValue(field)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("%1: %2 usa el campo «%3», que no existe en los datos.")
                     .arg(cannotPrint(), where, field);
    }
    return false;
}

bool ReportRun::resolveFields(QString* error) {
    columns_.clear();
    if (model_) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            // When two headers fold to the same name, the later column replaces the earlier one.
            columns_.insert(Fold(model_->headerData(c, Qt::Horizontal).toString()), c);
        }
    }
    const auto checkBand = [&](const std::optional<ReportBand>& band) {
        if (!band) {
            return true;
        }
        for (const ReportElement& e : band->elements) {
            // A field element always needs its field. Check marks and images need one only if they
            // name it, as a check mark may use an expression and an image may carry its own
            // picture.
            const bool readsField =
                e.kind == ElementKind::Field ||
                ((e.kind == ElementKind::CheckMark || e.kind == ElementKind::Image) &&
                 !e.field.isEmpty());
            // Without a model nothing is checked, so the report can print as one with no records
            // instead of failing on its first field.
            if (readsField && model_ && !resolveField(e.field, BandName(report_, &*band), error)) {
                return false;
            }
        }
        return true;
    };
    if (!checkBand(report_.titleBand) || !checkBand(report_.pageHeader) ||
        !checkBand(report_.detail) || !checkBand(report_.pageFooter) ||
        !checkBand(report_.summary)) {
        return false;
    }
    for (const ReportGroup& group : report_.groups) {
        // A group that is not a field name groups by the value of a script expression.
        if (!checkBand(group.header) || !checkBand(group.footer)) {
            return false;
        }
    }
    for (const QString& field : report_.sortFields) {
        if (model_ && !resolveField(field, QStringLiteral("el orden"), error)) {
            return false;
        }
    }
    return true;
}

void ReportRun::openData() {
    // Dropped before the model it was built over is replaced.
    arranged_.reset();
    openOneRowSets();
    if (!dataSource_) {
        // Needed on a second pass too, because arrangeRows may have left model_ pointing at the
        // arranged model just released.
        model_ = given_;
        return;
    }
    opened_.reset();
    // Cleared before the query so that, if open throws, model_ does not point at the model just
    // deleted.
    model_ = nullptr;
    // A long query shows the progress as busy, and cancelling it there stops the query.
    DataRequest request;
    request.limits = limits_;
    request.keepGoing = [this] { return !progress_ || progress_(0, 0); };
    try {
        opened_ = dataSource_->open(report_.dataSet, report_, request);
    } catch (const ReportCancelled&) {
        throw;
    } catch (const TarsellError& failure) {
        throw TarsellError(QStringLiteral("%1: %2.").arg(cannotPrint(), failure.message()));
    }
    model_ = opened_.get();
}

// The report's filter and the groups by expression are computed here, once per record; the
// bands then read the rows through a model that shows only the passing rows and the groups'
// values as extra columns.
bool ReportRun::arrangeRows(QString* error) {
    QList<int> expressionGroups;
    for (int g = 0; g < report_.groups.size(); ++g) {
        // A group whose field matches no column is taken as an expression, so this must run after
        // resolveFields has filled columns_.
        if (column(report_.groups[g].field) < 0) {
            expressionGroups << g;
        }
    }
    // With nothing to filter or compute, the bands read the model directly and no subset is built.
    if (!model_ || (report_.filter.trimmed().isEmpty() && expressionGroups.isEmpty())) {
        return true;
    }
    const auto fail = [&](const QString& where, const QString& cause) {
        if (error) {
            *error = QStringLiteral("%1: en %2: %3.").arg(cannotPrint(), where, cause);
        }
        return false;
    };
    // nullopt means there is no filter and every row passes; an empty vector means the filter let
    // none through.
    std::optional<std::vector<int>> passing;
    if (!report_.filter.trimmed().isEmpty()) {
        passing.emplace();
        contextGroup_ = -1;
        for (int row = 0; row < model_->rowCount(); ++row) {
            contextRow_ = row;
            bool keep = false;
            QString cause;
            if (!script().condition(report_.filter, &keep, &cause)) {
                return fail(QStringLiteral("el filtro «%1»").arg(report_.filter), cause);
            }
            if (keep) {
                passing->push_back(row);
            }
        }
    }
    auto arranged = std::make_unique<RowSubsetModel>(*model_, passing);
    for (int g : expressionGroups) {
        const QString& expression = report_.groups[g].field;
        std::vector<QVariant> values;
        values.reserve(static_cast<std::size_t>(arranged->rowCount()));
        for (int row = 0; row < arranged->rowCount(); ++row) {
            // Scripts still read the unfiltered model here, so the subset row is translated back.
            // If rows 2, 5 and 7 passed, subset row 1 evaluates record 5.
            contextRow_ = passing ? (*passing)[static_cast<std::size_t>(row)] : row;
            QVariant value;
            QString cause;
            if (!script().evaluate(expression, &value, &cause)) {
                return fail(QStringLiteral("el grupo «%1»").arg(expression), cause);
            }
            values.push_back(value);
        }
        // The column is named after the expression itself, which is how column(group.field) finds
        // it when layOutPages sets up the grouping.
        arranged->addColumn(expression, std::move(values));
    }
    // Switched only after the last script has run, since the context rows above index the old
    // model. From here on, row numbers refer to the arranged model.
    arranged_ = std::move(arranged);
    model_ = arranged_.get();
    for (int c = 0; c < model_->columnCount(); ++c) {
        columns_.insert(Fold(model_->headerData(c, Qt::Horizontal).toString()), c);
    }
    return true;
}

void ReportRun::layOut() {
    // Without a sink the finished pages stay in pages_, and a total of -1 makes pageCount count
    // them there.
    sink_ = nullptr;
    pageTotal_ = -1;
    layOutPages();
}

bool ReportRun::showsPageCount() const {
    const auto shows = [](const std::optional<ReportBand>& band) {
        return band && std::any_of(band->elements.begin(), band->elements.end(),
                                   [](const ReportElement& e) {
                                       return e.kind == ElementKind::SystemValue &&
                                              (e.system == SystemValue::PageCount ||
                                               e.system == SystemValue::PageOfPages);
                                   });
    };
    return shows(report_.titleBand) || shows(report_.pageHeader) || shows(report_.detail) ||
           shows(report_.pageFooter) || shows(report_.summary) ||
           std::any_of(report_.groups.begin(), report_.groups.end(),
                       [&](const ReportGroup& g) { return shows(g.header) || shows(g.footer); });
}

bool ReportRun::layOutEach(const PageSink& sink) {
    // Whatever ends the run, the sink is never called again.
    struct SinkReset {
        // Refers to the member itself, so sink_ is cleared on a normal return and on a throw
        // alike. It would otherwise keep pointing at a function that may be gone.
        const PageSink*& sink;
        ~SinkReset() { sink = nullptr; }
    } reset{sink_};
    pageTotal_ = -1;
    if (showsPageCount()) {
        // The first time through only counts the pages.
        const PageSink count = [](int, const LaidOutPage&) { return true; };
        sink_ = &count;
        layOutPages();
        // Saved now because the next pass sets emitted_ back to 0. If 12 pages were counted,
        // pageCount answers 12 on every page of the second pass.
        pageTotal_ = emitted_;
    }
    // The counting sink has gone out of scope, so the pointer must be replaced before pages are
    // laid out again.
    sink_ = &sink;
    layOutPages();
    pages_.clear();
    return !sinkStopped_;
}

void ReportRun::layOutPages() {
    // Starts from nothing each time, because layOutEach may run this twice and a run may be laid
    // out again.
    pages_.clear();
    emitted_ = 0;
    sinkStopped_ = false;
    lastRow_ = -1;
    contextRow_ = -1;
    contextGroup_ = -1;
    printedAt_ = QDateTime::currentDateTime();
    openData();
    script_.reset();  // made when a script first runs: many reports have none
    QString error;    // what the step that fails says; the run ends with it
    if (!resolveFields(&error) || !arrangeRows(&error)) {
        throw TarsellError(error);
    }
    rows_.setSource(model_);
    RowArrangement& arrangement = rows_.arrangement();
    arrangement = RowArrangement{};
    // One column per group, in the report's order, so that a group's level can index
    // report_.groups below.
    for (const ReportGroup& group : report_.groups) {
        arrangement.groupColumns.append(column(group.field));
    }
    for (const QString& field : report_.sortFields) {
        // Records in a group already share that group's value, so sorting by it again would change
        // nothing.
        if (!arrangement.groupColumns.contains(column(field))) {
            arrangement.sortKeys.append({column(field), Qt::AscendingOrder});
        }
    }
    arrangement.groupFooters = true;
    rows_.compute();
    rows_.expandAll();

    const double footer = report_.pageFooter ? report_.pageFooter->heightMm : 0;
    // The footer's height is set aside on every page. With 277 mm of content and a 12 mm footer,
    // the body ends at 265 mm.
    bodyBottom_ = report_.page.contentRectMm().height() - footer;
    pages_.emplace_back();
    y_ = 0;
    const auto fail = [&] {
        // Pages placed so far are dropped, so a failed run leaves no partial result behind.
        pages_.clear();
        throw TarsellError(error);
    };
    // The first page is built by hand because the title goes above the page header. Later pages
    // come from startPage and get the header alone.
    if (!placeChecked(report_.titleBand ? &*report_.titleBand : nullptr, -1, -1, &error) ||
        !placeChecked(report_.pageHeader ? &*report_.pageHeader : nullptr, -1, -1, &error)) {
        return fail();
    }
    bodyTop_ = y_;

    constexpr int kProgressEvery = 256;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        if (sinkStopped_) {
            pages_.clear();
            return;  // the sink takes no more pages
        }
        // Asked at rows 0, 256, 512 and so on. The numbers count arranged rows, so group headers
        // and footers are included.
        if (progress_ && row % kProgressEvery == 0 && !progress_(row, rows_.rowCount())) {
            pages_.clear();
            throw ReportCancelled();
        }
        const int group = rows_.groupOfRow(row);
        switch (rows_.rowKind(row)) {
            case RowKind::Group: {
                const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
                // The group header reads the first record of its group, and the footer the last.
                const int first = rows_.groupRows(group).front();
                // Breaks only when something is already below the page header, so the first group
                // does not leave an empty page.
                if (definition.newPage && pageHasBody()) {
                    finishPage();
                    startPage(first);
                } else if (definition.header && definition.header->keepTogether && pageHasBody()) {
                    double height = 0;
                    if (!groupFits(group, &height, &error)) {
                        return fail();
                    }
                    const double freshRoom =
                        bodyBottom_ - (report_.pageHeader ? report_.pageHeader->heightMm : 0);
                    // Moves the group only if a fresh page can hold it. With the body ending at
                    // 265 mm and a 20 mm header, a fresh page has 245 mm: at 200 mm, an 80 mm
                    // group would reach 280 and moves, while a 300 mm one starts where it is.
                    if (y_ + height > bodyBottom_ && height <= freshRoom) {
                        finishPage();
                        startPage(first);
                    }
                }
                if (!placeChecked(definition.header ? &*definition.header : nullptr, first, group,
                                  &error)) {
                    return fail();
                }
                break;
            }
            case RowKind::Data:
                // Remembered for the page footer and the summary, which read the last record
                // reached. It stays -1 when there are no records.
                lastRow_ = rows_.sourceRow(row);
                if (!placeChecked(report_.detail ? &*report_.detail : nullptr, lastRow_, -1,
                                  &error)) {
                    return fail();
                }
                break;
            case RowKind::GroupFooter: {
                const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
                if (!placeChecked(definition.footer ? &*definition.footer : nullptr,
                                  rows_.groupRows(group).back(), group, &error)) {
                    return fail();
                }
                break;
            }
        }
    }
    if (!placeChecked(report_.summary ? &*report_.summary : nullptr, lastRow_, -1, &error)) {
        return fail();
    }
    // Closes the page still open, so even a report without records yields one.
    finishPage();
}

// The height of a whole group as it would print: its header, its records and its footer.
bool ReportRun::groupFits(int group, double* height, QString* error) {
    // False means a band could not be worked out, not that the group does not fit; the caller
    // compares the height itself.
    const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
    const std::span<const int> rows = rows_.groupRows(group);
    BandInstance instance;
    *height = 0;
    const auto add = [&](const std::optional<ReportBand>& band, int row, int g) {
        if (!band) {
            return true;
        }
        // Uses the same calculation as placeChecked, so the measured heights include bands that
        // grow, shrink or do not print.
        if (!instantiate(*band, row, g, currentPage(), instance, error)) {
            return false;
        }
        *height += instance.printed ? instance.heightMm : 0;
        return true;
    };
    if (!add(definition.header, rows.front(), group)) {
        return false;
    }
    for (int row : rows) {
        if (!add(report_.detail, row, -1)) {
            return false;
        }
    }
    return add(definition.footer, rows.back(), group);
}

bool ReportRun::pageHasBody() const {
    // A page holding just its header, or bands of no height, does not count as having a body. This
    // keeps page breaks from producing blank pages.
    return y_ > bodyTop_;
}

// Returns false only when the band fails to instantiate. A missing band, or one that decides not
// to print, succeeds and takes no space.
bool ReportRun::placeChecked(const ReportBand* band, int sourceRow, int group, QString* error) {
    if (!band) {
        return true;
    }
    BandInstance instance;
    if (!instantiate(*band, sourceRow, group, currentPage(), instance, error)) {
        return false;
    }
    if (!instance.printed) {
        return true;
    }
    // A band that does not fit goes to the next page, unless it is alone there already.
    if ((band->startNewPage || y_ + instance.heightMm > bodyBottom_) && pageHasBody()) {
        // At 250 mm with the body ending at 265, a 20 mm band comes here. The room is not tested
        // again afterwards, so a band taller than a page is placed at the top of the new one
        // anyway.
        finishPage();
        startPage(sourceRow);
    }
    // Must follow the possible page break, which changes both y_ and the last page. The band is
    // kept as a pointer into the report.
    pages_.back().bands.push_back({band, y_, sourceRow, group, instance.heightMm});
    y_ += instance.heightMm;
    return true;
}

void ReportRun::startPage(int sourceRow) {
    pages_.emplace_back();
    y_ = 0;
    if (report_.pageHeader) {
        // The header is placed directly at its design height, without placeChecked, which could
        // itself start a page. It reads the record that opens the page.
        pages_.back().bands.push_back(
            {&*report_.pageHeader, 0, sourceRow, -1, report_.pageHeader->heightMm});
        y_ = report_.pageHeader->heightMm;
    }
    bodyTop_ = y_;
}

void ReportRun::finishPage() {
    if (report_.pageFooter) {
        pages_.back().bands.push_back(
            {&*report_.pageFooter, bodyBottom_, lastRow_, -1, report_.pageFooter->heightMm});
    }
    if (sink_) {
        // Handed over and dropped: only the page being laid out is kept.
        const int index = currentPage();
        // Once the sink has refused a page, the short circuit keeps it from being called again,
        // even by the final finishPage. The index was taken before emitted_ grows: with 3 pages
        // handed over and one open, it is 3.
        sinkStopped_ = sinkStopped_ || !(*sink_)(index, pages_.back());
        ++emitted_;
        // pages_ is now empty, so startPage must run before another band is placed, because the
        // placing code uses pages_.back().
        pages_.clear();
    }
}

}  // namespace tarsell::reports
