#include "reports/engine/reportrun.h"

#include "reports/engine/reportdata.h"
#include "reports/engine/reportformat.h"
#include "reports/engine/reportscript.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace tarsell::reports {

// An element as one placement of its band shows it, after print-when and the band's script.
struct ElementInstance {
    bool visible = true;
    QString text;
    QColor color;
    QRectF geometryMm;
};

struct BandInstance {
    bool printed = true;
    double heightMm = 0;
    std::vector<ElementInstance> elements;
};

// What scripts read: the fields of the record in context and the aggregates of its group.
class ReportRun::Data : public ScriptData {
public:
    explicit Data(const ReportRun& run) : run_(run) {}
    bool hasField(const QString& name) const override { return run_.column(name) >= 0; }
    QVariant fieldValue(const QString& name) const override {
        return run_.fieldValue(run_.column(name), run_.contextRow_);
    }
    std::optional<QVariant> aggregate(SummaryKind kind, const QString& field) const override {
        const int c = run_.column(field);
        if (c < 0) {
            return std::nullopt;
        }
        QVariant value = run_.rows_.summarize(c, kind, run_.contextGroup_);
        if (!value.isValid() && (kind == SummaryKind::Sum || kind == SummaryKind::Count)) {
            value = kind == SummaryKind::Sum ? QVariant(0.0) : QVariant(0LL);
        }
        return value;
    }

private:
    const ReportRun& run_;
};

namespace {

constexpr double kMeasureDpi = 600;  // as the PDF is written

QString Fold(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Text is measured on a device of the PDF's resolution, so lines break where they will print.
QPaintDevice& MeasureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

double ToMeasurePx(double mm) {
    return mm * kMeasureDpi / 25.4;
}

double FromMeasurePx(double px) {
    return px * 25.4 / kMeasureDpi;
}

bool IsText(ElementKind kind) {
    return kind == ElementKind::Label || kind == ElementKind::Field ||
           kind == ElementKind::SystemValue || kind == ElementKind::Expression ||
           kind == ElementKind::RichText;
}

void PrepareDocument(QTextDocument& document, const ReportElement& e, const QString& html) {
    document.documentLayout()->setPaintDevice(&MeasureDevice());
    document.setDocumentMargin(0);
    document.setDefaultFont(e.font);
    document.setHtml(html);
    document.setTextWidth(ToMeasurePx(e.geometryMm.width()));
}

// The height the text needs at the element's width.
double TextHeightMm(const ReportElement& e, const QString& text) {
    if (e.kind == ElementKind::RichText) {
        QTextDocument document;
        PrepareDocument(document, e, text);
        return FromMeasurePx(document.size().height());
    }
    const QFontMetricsF metrics(e.font, &MeasureDevice());
    const QRectF room(0, 0, ToMeasurePx(e.geometryMm.width()), 1e7);
    return FromMeasurePx(
        metrics
            .boundingRect(room, Qt::TextWordWrap | int(e.alignment & Qt::AlignHorizontal_Mask),
                          text)
            .height());
}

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

ReportRun::ReportRun(const Report& report, const QAbstractItemModel* model)
    : report_(report), given_(model), model_(model), data_(std::make_unique<Data>(*this)) {}

ReportRun::ReportRun(const Report& report, ReportDataSource& data)
    : report_(report),
      given_(nullptr),
      dataSource_(&data),
      model_(nullptr),
      data_(std::make_unique<Data>(*this)) {}

ReportRun::~ReportRun() = default;

void ReportRun::setScriptTimeLimit(std::chrono::milliseconds limit) {
    scriptLimit_ = limit;
    if (script_) {
        script_->setTimeLimit(limit);
    }
}

ReportScript& ReportRun::script() const {
    if (!script_) {
        script_ = std::make_unique<ReportScript>(*data_);
        script_->setTimeLimit(scriptLimit_);
    }
    return *script_;
}

int ReportRun::column(const QString& field) const {
    return columns_.value(Fold(field), -1);
}

QVariant ReportRun::fieldValue(int column, int sourceRow) const {
    if (!model_ || column < 0 || sourceRow < 0) {
        return {};
    }
    return model_->index(sourceRow, column).data(Qt::EditRole);
}

QString ReportRun::failure(const ReportBand& band, const ReportElement* element,
                           const QString& cause) const {
    QString where = BandName(report_, &band);
    if (element) {
        where += QStringLiteral(", ") + ElementName(*element);
    }
    return QStringLiteral("El informe «%1» no puede imprimirse: en %2: %3.")
        .arg(report_.title, where, cause);
}

bool ReportRun::resolveField(const QString& field, const QString& where, QString* error) {
    if (column(field) >= 0) {
        return true;
    }
    if (error) {
        *error = QStringLiteral(
                     "El informe «%1» no puede imprimirse: %2 usa el campo «%3», que "
                     "no existe en los datos.")
                     .arg(report_.title, where, field);
    }
    return false;
}

bool ReportRun::resolveFields(QString* error) {
    columns_.clear();
    if (model_) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            columns_.insert(Fold(model_->headerData(c, Qt::Horizontal).toString()), c);
        }
    }
    const auto checkBand = [&](const std::optional<ReportBand>& band) {
        if (!band) {
            return true;
        }
        for (const ReportElement& e : band->elements) {
            const bool readsField = e.kind == ElementKind::Field ||
                                    (e.kind == ElementKind::CheckMark && !e.field.isEmpty());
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

bool ReportRun::openData(QString* error) {
    arranged_.reset();
    if (!dataSource_) {
        model_ = given_;
        return true;
    }
    opened_.reset();
    model_ = nullptr;
    QString cause;
    opened_ = dataSource_->open(report_.dataSet, report_, &cause);
    if (!opened_) {
        if (error) {
            *error = QStringLiteral("El informe «%1» no puede imprimirse: %2.")
                         .arg(report_.title, cause);
        }
        return false;
    }
    model_ = opened_.get();
    return true;
}

// The report's filter and the groups by expression are computed here, once per record; the
// bands then read the rows through a model that shows only the passing rows and the groups'
// values as extra columns.
bool ReportRun::arrangeRows(QString* error) {
    QList<int> expressionGroups;
    for (int g = 0; g < report_.groups.size(); ++g) {
        if (column(report_.groups[g].field) < 0) {
            expressionGroups << g;
        }
    }
    if (!model_ || (report_.filter.trimmed().isEmpty() && expressionGroups.isEmpty())) {
        return true;
    }
    const auto fail = [&](const QString& where, const QString& cause) {
        if (error) {
            *error = QStringLiteral("El informe «%1» no puede imprimirse: en %2: %3.")
                         .arg(report_.title, where, cause);
        }
        return false;
    };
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
            contextRow_ = passing ? (*passing)[static_cast<std::size_t>(row)] : row;
            QVariant value;
            QString cause;
            if (!script().evaluate(expression, &value, &cause)) {
                return fail(QStringLiteral("el grupo «%1»").arg(expression), cause);
            }
            values.push_back(value);
        }
        arranged->addColumn(expression, std::move(values));
    }
    arranged_ = std::move(arranged);
    model_ = arranged_.get();
    for (int c = 0; c < model_->columnCount(); ++c) {
        columns_.insert(Fold(model_->headerData(c, Qt::Horizontal).toString()), c);
    }
    return true;
}

bool ReportRun::layOut(QString* error) {
    pages_.clear();
    lastRow_ = -1;
    contextRow_ = -1;
    contextGroup_ = -1;
    printedAt_ = QDateTime::currentDateTime();
    if (!openData(error)) {
        return false;
    }
    script_.reset();  // made when a script first runs: many reports have none
    if (!resolveFields(error) || !arrangeRows(error)) {
        return false;
    }
    rows_.setSource(model_);
    RowArrangement& arrangement = rows_.arrangement();
    arrangement = RowArrangement{};
    for (const ReportGroup& group : report_.groups) {
        arrangement.groupColumns.append(column(group.field));
    }
    for (const QString& field : report_.sortFields) {
        if (!arrangement.groupColumns.contains(column(field))) {
            arrangement.sortKeys.append({column(field), Qt::AscendingOrder});
        }
    }
    arrangement.groupFooters = true;
    rows_.compute();
    rows_.expandAll();

    const double footer = report_.pageFooter ? report_.pageFooter->heightMm : 0;
    bodyBottom_ = report_.page.contentRectMm().height() - footer;
    pages_.emplace_back();
    y_ = 0;
    const auto fail = [&] {
        pages_.clear();
        return false;
    };
    if (!placeChecked(report_.titleBand ? &*report_.titleBand : nullptr, -1, -1, error) ||
        !placeChecked(report_.pageHeader ? &*report_.pageHeader : nullptr, -1, -1, error)) {
        return fail();
    }
    bodyTop_ = y_;

    constexpr int kProgressEvery = 256;
    for (int row = 0; row < rows_.rowCount(); ++row) {
        if (progress_ && row % kProgressEvery == 0 && !progress_(row, rows_.rowCount())) {
            pages_.clear();
            if (error) {
                *error = kCancelledMessage;
            }
            return false;
        }
        const int group = rows_.groupOfRow(row);
        switch (rows_.rowKind(row)) {
            case RowKind::Group: {
                const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
                const int first = rows_.groupRows(group).front();
                if (definition.newPage && pageHasBody()) {
                    finishPage();
                    startPage(first);
                } else if (definition.header && definition.header->keepTogether && pageHasBody()) {
                    double height = 0;
                    if (!groupFits(group, &height, error)) {
                        return fail();
                    }
                    const double freshRoom =
                        bodyBottom_ - (report_.pageHeader ? report_.pageHeader->heightMm : 0);
                    if (y_ + height > bodyBottom_ && height <= freshRoom) {
                        finishPage();
                        startPage(first);
                    }
                }
                if (!placeChecked(definition.header ? &*definition.header : nullptr, first, group,
                                  error)) {
                    return fail();
                }
                break;
            }
            case RowKind::Data:
                lastRow_ = rows_.sourceRow(row);
                if (!placeChecked(report_.detail ? &*report_.detail : nullptr, lastRow_, -1,
                                  error)) {
                    return fail();
                }
                break;
            case RowKind::GroupFooter: {
                const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
                if (!placeChecked(definition.footer ? &*definition.footer : nullptr,
                                  rows_.groupRows(group).back(), group, error)) {
                    return fail();
                }
                break;
            }
        }
    }
    if (!placeChecked(report_.summary ? &*report_.summary : nullptr, lastRow_, -1, error)) {
        return fail();
    }
    finishPage();
    return true;
}

// The height of a whole group as it would print: its header, its records and its footer.
bool ReportRun::groupFits(int group, double* height, QString* error) {
    const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
    const std::span<const int> rows = rows_.groupRows(group);
    BandInstance instance;
    *height = 0;
    const auto add = [&](const std::optional<ReportBand>& band, int row, int g) {
        if (!band) {
            return true;
        }
        if (!instantiate(*band, row, g, static_cast<int>(pages_.size()) - 1, instance, error)) {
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
    return y_ > bodyTop_;
}

bool ReportRun::placeChecked(const ReportBand* band, int sourceRow, int group, QString* error) {
    if (!band) {
        return true;
    }
    BandInstance instance;
    if (!instantiate(*band, sourceRow, group, static_cast<int>(pages_.size()) - 1, instance,
                     error)) {
        return false;
    }
    if (!instance.printed) {
        return true;
    }
    // A band that does not fit goes to the next page, unless it is alone there already.
    if ((band->startNewPage || y_ + instance.heightMm > bodyBottom_) && pageHasBody()) {
        finishPage();
        startPage(sourceRow);
    }
    pages_.back().bands.push_back({band, y_, sourceRow, group, instance.heightMm});
    y_ += instance.heightMm;
    return true;
}

void ReportRun::startPage(int sourceRow) {
    pages_.emplace_back();
    y_ = 0;
    if (report_.pageHeader) {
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
}

QString ReportRun::plainText(const ReportElement& e, int sourceRow, int group, int pageIndex,
                             QString* error) const {
    switch (e.kind) {
        case ElementKind::Label:
        case ElementKind::RichText:
            return e.text;
        case ElementKind::SystemValue:
            switch (e.system) {
                case SystemValue::PageNumber:
                    return QString::number(pageIndex + 1);
                case SystemValue::PageCount:
                    return QString::number(pageCount());
                case SystemValue::PageOfPages:
                    return QStringLiteral("Página %1 de %2").arg(pageIndex + 1).arg(pageCount());
                case SystemValue::Date:
                    return FormatValue(printedAt_.date(), e.format);
                case SystemValue::Time:
                    return FormatValue(printedAt_.time().toString(
                                           e.format.isEmpty() ? QStringLiteral("HH:mm") : e.format),
                                       QString());
            }
            return {};
        case ElementKind::Field: {
            const int c = column(e.field);
            if (!model_ || c < 0) {
                return {};
            }
            if (e.aggregate != SummaryKind::None) {
                QVariant value = rows_.summarize(c, e.aggregate, group);
                if (!value.isValid() &&
                    (e.aggregate == SummaryKind::Sum || e.aggregate == SummaryKind::Count)) {
                    value = e.aggregate == SummaryKind::Sum ? QVariant(0.0) : QVariant(0LL);
                }
                return FormatValue(value, e.format);
            }
            return FormatValue(fieldValue(c, sourceRow), e.format);
        }
        case ElementKind::Expression:
        case ElementKind::CheckMark: {
            QVariant value;
            if (e.kind == ElementKind::CheckMark && !e.field.isEmpty()) {
                value = fieldValue(column(e.field), sourceRow);
            } else if (!e.expression.trimmed().isEmpty()) {
                contextRow_ = sourceRow;
                contextGroup_ = group;
                if (!script().evaluate(e.expression, &value, error)) {
                    return {};
                }
            }
            if (e.kind == ElementKind::CheckMark) {
                return ReportScript::Truthy(value) ? QStringLiteral("S") : QString();
            }
            return FormatValue(value, e.format);
        }
        case ElementKind::Line:
        case ElementKind::Rectangle:
        case ElementKind::Image:
            return {};
    }
    return {};
}

// One placement of a band: whether it prints, its elements' texts, visibility and colours after
// print-when and the band's script, their places after growing text, and the band's height.
bool ReportRun::instantiate(const ReportBand& band, int sourceRow, int group, int pageIndex,
                            BandInstance& out, QString* error) const {
    out.printed = true;
    out.heightMm = band.heightMm;
    out.elements.assign(static_cast<std::size_t>(band.elements.size()), {});
    contextRow_ = sourceRow;
    contextGroup_ = group;
    QString cause;
    const auto fail = [&](const ReportElement* element) {
        if (error) {
            *error = failure(band, element, cause);
        }
        return false;
    };
    if (!band.printWhen.trimmed().isEmpty()) {
        if (!script().condition(band.printWhen, &out.printed, &cause)) {
            return fail(nullptr);
        }
        if (!out.printed) {
            return true;
        }
    }
    QHash<QString, ElementState> states;
    if (!band.script.trimmed().isEmpty()) {
        for (const ReportElement& e : band.elements) {
            if (!e.name.isEmpty()) {
                ElementState state;
                if (e.kind == ElementKind::Label) {
                    state.text = e.text;
                }
                states.insert(e.name, state);
            }
        }
        const QHash<QString, ElementState> before = states;
        if (!script().runBandScript(band.script, states, &cause)) {
            return fail(nullptr);
        }
        contextRow_ = sourceRow;
        contextGroup_ = group;
        // Only what the script changed overrides the element.
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->text == before.value(it.key()).text) {
                it->text.reset();
            }
        }
    }
    bool grows = false;
    for (qsizetype i = 0; i < band.elements.size(); ++i) {
        const ReportElement& e = band.elements[i];
        ElementInstance& instance = out.elements[static_cast<std::size_t>(i)];
        instance.geometryMm = e.geometryMm;
        instance.color = e.color;
        if (!e.printWhen.trimmed().isEmpty()) {
            contextRow_ = sourceRow;
            contextGroup_ = group;
            if (!script().condition(e.printWhen, &instance.visible, &cause)) {
                return fail(&e);
            }
        }
        const auto state = states.constFind(e.name);
        if (!e.name.isEmpty() && state != states.constEnd()) {
            instance.visible = instance.visible && state->visible;
            if (state->color.isValid()) {
                instance.color = state->color;
            }
            if (state->text) {
                instance.text = *state->text;
                grows = grows || (e.growWithText && instance.visible);
                continue;
            }
        }
        if (!instance.visible) {
            continue;
        }
        cause.clear();
        instance.text = plainText(e, sourceRow, group, pageIndex, &cause);
        if (!cause.isEmpty()) {
            return fail(&e);
        }
        grows = grows || (e.growWithText && IsText(e.kind));
    }
    if (grows) {
        // A growing element pushes down the elements that start below it.
        std::vector<double> growth(out.elements.size(), 0);
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
            const ReportElement& e = band.elements[static_cast<qsizetype>(i)];
            const ElementInstance& instance = out.elements[i];
            if (e.growWithText && IsText(e.kind) && instance.visible) {
                growth[i] = std::max(0.0, TextHeightMm(e, instance.text) - e.geometryMm.height());
            }
        }
        for (std::size_t j = 0; j < out.elements.size(); ++j) {
            const QRectF& own = band.elements[static_cast<qsizetype>(j)].geometryMm;
            double shift = 0;
            for (std::size_t i = 0; i < out.elements.size(); ++i) {
                const QRectF& other = band.elements[static_cast<qsizetype>(i)].geometryMm;
                if (growth[i] > 0 && i != j && other.bottom() <= own.top() + 0.01) {
                    shift = std::max(shift, growth[i]);
                }
            }
            out.elements[j].geometryMm.translate(0, shift);
            out.elements[j].geometryMm.setHeight(own.height() + growth[j]);
        }
        if (band.canGrow) {
            for (const ElementInstance& instance : out.elements) {
                if (instance.visible) {
                    out.heightMm = std::max(out.heightMm, instance.geometryMm.bottom());
                }
            }
        }
    }
    if (band.canShrink) {
        double bottom = 0;
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
            const ElementKind kind = band.elements[static_cast<qsizetype>(i)].kind;
            const ElementInstance& instance = out.elements[i];
            const bool empty = (IsText(kind) || kind == ElementKind::CheckMark)
                                   ? instance.text.isEmpty() && kind != ElementKind::CheckMark
                                   : false;
            if (instance.visible && !empty) {
                bottom = std::max(bottom, instance.geometryMm.bottom());
            }
        }
        out.heightMm = std::min(out.heightMm, bottom);
    }
    return true;
}

QString ReportRun::elementText(const ReportElement& e, const PlacedBand& placed,
                               int pageIndex) const {
    const QList<ReportElement>& elements = placed.band->elements;
    const auto index = std::find_if(elements.begin(), elements.end(),
                                    [&](const ReportElement& other) { return &other == &e; }) -
                       elements.begin();
    if (index < elements.size()) {
        BandInstance instance;
        if (!instantiate(*placed.band, placed.sourceRow, placed.group, pageIndex, instance,
                         nullptr) ||
            !instance.printed) {
            return {};
        }
        const ElementInstance& shown = instance.elements[static_cast<std::size_t>(index)];
        return shown.visible ? shown.text : QString();
    }
    return plainText(e, placed.sourceRow, placed.group, pageIndex, nullptr);
}

void ReportRun::paintPage(int index, QPainter& painter) const {
    const double dpi = painter.device()->logicalDpiX();
    const auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    const auto rect = [&](const QRectF& mm) {
        return QRectF(px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height()));
    };
    const QPointF origin = report_.page.contentRectMm().topLeft();
    painter.save();
    BandInstance instance;
    for (const PlacedBand& placed : page(index).bands) {
        if (!instantiate(*placed.band, placed.sourceRow, placed.group, index, instance, nullptr) ||
            !instance.printed) {
            continue;
        }
        const QPointF bandOrigin = origin + QPointF(0, placed.topMm);
        for (qsizetype i = 0; i < placed.band->elements.size(); ++i) {
            const ReportElement& e = placed.band->elements[i];
            const ElementInstance& shown = instance.elements[static_cast<std::size_t>(i)];
            if (!shown.visible) {
                continue;
            }
            const QRectF box = rect(shown.geometryMm.translated(bandOrigin));
            const QPen pen(shown.color, std::max(px(e.penWidthMm), 0.5));
            switch (e.kind) {
                case ElementKind::Label:
                case ElementKind::Field:
                case ElementKind::SystemValue:
                case ElementKind::Expression: {
                    painter.setFont(e.font);
                    painter.setPen(shown.color);
                    int flags = static_cast<int>(e.alignment);
                    if (e.wordWrap || e.growWithText) {
                        flags |= Qt::TextWordWrap;
                    }
                    painter.drawText(box, flags, shown.text);
                    break;
                }
                case ElementKind::RichText: {
                    QTextDocument document;
                    PrepareDocument(document, e, shown.text);
                    QAbstractTextDocumentLayout::PaintContext context;
                    context.palette.setColor(QPalette::Text, shown.color);
                    const double scale = dpi / kMeasureDpi;
                    context.clip = QRectF(0, 0, box.width() / scale, box.height() / scale);
                    painter.save();
                    painter.translate(box.topLeft());
                    painter.scale(scale, scale);
                    painter.setClipRect(context.clip);
                    document.documentLayout()->draw(&painter, context);
                    painter.restore();
                    break;
                }
                case ElementKind::Line:
                    painter.setPen(pen);
                    painter.drawLine(box.topLeft(), box.bottomRight());
                    break;
                case ElementKind::Rectangle:
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    break;
                case ElementKind::CheckMark: {
                    // A square box at the element's left, ticked with two strokes.
                    const double side = std::min(box.width(), box.height());
                    const QRectF square(box.left(), box.center().y() - side / 2, side, side);
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(square);
                    if (!shown.text.isEmpty()) {
                        QPen tick = pen;
                        tick.setWidthF(pen.widthF() * 1.5);
                        painter.setPen(tick);
                        const QPointF points[] = {
                            {square.left() + side * 0.2, square.top() + side * 0.55},
                            {square.left() + side * 0.42, square.top() + side * 0.78},
                            {square.left() + side * 0.82, square.top() + side * 0.22}};
                        painter.drawPolyline(points, 3);
                    }
                    break;
                }
                case ElementKind::Image: {
                    const QImage image = QImage::fromData(e.imageData);
                    if (!image.isNull()) {
                        const QSizeF fitted =
                            QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                        painter.drawImage(QRectF(box.topLeft(), fitted), image);
                    }
                    break;
                }
            }
            if (e.borders && IsText(e.kind)) {
                painter.setPen(pen);
                if (e.borders & Border::Left) {
                    painter.drawLine(box.topLeft(), box.bottomLeft());
                }
                if (e.borders & Border::Top) {
                    painter.drawLine(box.topLeft(), box.topRight());
                }
                if (e.borders & Border::Right) {
                    painter.drawLine(box.topRight(), box.bottomRight());
                }
                if (e.borders & Border::Bottom) {
                    painter.drawLine(box.bottomLeft(), box.bottomRight());
                }
            }
        }
    }
    painter.restore();
}

}  // namespace tarsell::reports
