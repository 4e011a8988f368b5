#include "reports/engine/reportrun.h"

#include "reports/engine/reportformat.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace tarsell::reports {

namespace {

QString Fold(const QString& name) {
    return name.trimmed().toCaseFolded();
}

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
    return QStringLiteral("un grupo");
}

}  // namespace

const QString ReportRun::kCancelledMessage = QStringLiteral("Informe cancelado.");

ReportRun::ReportRun(const Report& report, const QAbstractItemModel* model)
    : report_(report), model_(model) {}

int ReportRun::column(const QString& field) const {
    return columns_.value(Fold(field), -1);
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
            if (e.kind == ElementKind::Field && model_ &&
                !resolveField(e.field, BandName(report_, &*band), error)) {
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
        if ((model_ && !resolveField(group.field, QStringLiteral("un grupo"), error)) ||
            !checkBand(group.header) || !checkBand(group.footer)) {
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

bool ReportRun::layOut(QString* error) {
    pages_.clear();
    lastRow_ = -1;
    printedAt_ = QDateTime::currentDateTime();
    if (!resolveFields(error)) {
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
    place(report_.titleBand ? &*report_.titleBand : nullptr, -1, -1);
    place(report_.pageHeader ? &*report_.pageHeader : nullptr, -1, -1);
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
                }
                place(definition.header ? &*definition.header : nullptr, first, group);
                break;
            }
            case RowKind::Data:
                lastRow_ = rows_.sourceRow(row);
                place(report_.detail ? &*report_.detail : nullptr, lastRow_, -1);
                break;
            case RowKind::GroupFooter: {
                const ReportGroup& definition = report_.groups[rows_.groups()[group].level];
                place(definition.footer ? &*definition.footer : nullptr,
                      rows_.groupRows(group).back(), group);
                break;
            }
        }
    }
    place(report_.summary ? &*report_.summary : nullptr, lastRow_, -1);
    finishPage();
    return true;
}

bool ReportRun::pageHasBody() const {
    return y_ > bodyTop_;
}

void ReportRun::place(const ReportBand* band, int sourceRow, int group) {
    if (!band) {
        return;
    }
    // A band that does not fit goes to the next page, unless it is alone there already.
    if (y_ + band->heightMm > bodyBottom_ && pageHasBody()) {
        finishPage();
        startPage(sourceRow);
    }
    pages_.back().bands.push_back({band, y_, sourceRow, group});
    y_ += band->heightMm;
}

void ReportRun::startPage(int sourceRow) {
    pages_.emplace_back();
    y_ = 0;
    if (report_.pageHeader) {
        pages_.back().bands.push_back({&*report_.pageHeader, 0, sourceRow, -1});
        y_ = report_.pageHeader->heightMm;
    }
    bodyTop_ = y_;
}

void ReportRun::finishPage() {
    if (report_.pageFooter) {
        pages_.back().bands.push_back({&*report_.pageFooter, bodyBottom_, lastRow_, -1});
    }
}

QString ReportRun::elementText(const ReportElement& e, const PlacedBand& placed,
                               int pageIndex) const {
    switch (e.kind) {
        case ElementKind::Label:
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
                QVariant value = rows_.summarize(c, e.aggregate, placed.group);
                if (!value.isValid() &&
                    (e.aggregate == SummaryKind::Sum || e.aggregate == SummaryKind::Count)) {
                    value = e.aggregate == SummaryKind::Sum ? QVariant(0.0) : QVariant(0LL);
                }
                return FormatValue(value, e.format);
            }
            if (placed.sourceRow < 0) {
                return {};
            }
            return FormatValue(model_->index(placed.sourceRow, c).data(Qt::EditRole), e.format);
        }
        case ElementKind::RichText:
            return e.text;
        case ElementKind::Expression:  // not evaluated yet: prints empty
        case ElementKind::CheckMark:
        case ElementKind::Line:
        case ElementKind::Rectangle:
        case ElementKind::Image:
            return {};
    }
    return {};
}

void ReportRun::paintPage(int index, QPainter& painter) const {
    const double dpi = painter.device()->logicalDpiX();
    const auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    const auto rect = [&](const QRectF& mm) {
        return QRectF(px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height()));
    };
    const QPointF origin = report_.page.contentRectMm().topLeft();
    painter.save();
    for (const PlacedBand& placed : page(index).bands) {
        const QPointF bandOrigin = origin + QPointF(0, placed.topMm);
        for (const ReportElement& e : placed.band->elements) {
            const QRectF box = rect(e.geometryMm.translated(bandOrigin));
            switch (e.kind) {
                case ElementKind::Label:
                case ElementKind::Field:
                case ElementKind::SystemValue:
                case ElementKind::Expression:
                case ElementKind::RichText: {
                    painter.setFont(e.font);
                    painter.setPen(e.color);
                    int flags = static_cast<int>(e.alignment);
                    if (e.wordWrap) {
                        flags |= Qt::TextWordWrap;
                    }
                    painter.drawText(box, flags, elementText(e, placed, index));
                    break;
                }
                case ElementKind::Line:
                    painter.setPen(QPen(e.color, px(e.penWidthMm)));
                    painter.drawLine(box.topLeft(), box.bottomRight());
                    break;
                case ElementKind::CheckMark:
                case ElementKind::Rectangle:
                    painter.setPen(QPen(e.color, px(e.penWidthMm)));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(box);
                    break;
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
        }
    }
    painter.restore();
}

}  // namespace tarsell::reports
