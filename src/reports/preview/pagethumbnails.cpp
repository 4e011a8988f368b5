// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/preview/pagethumbnails.h"

#include "reports/engine/reportrun.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace tarsell::reports {

namespace {

// Turns report pages into images, either one page at a chosen resolution or small pictures served
// to a list view through a model. data() paints a page the first time its picture is requested,
// keeps the result in a cache and answers from there until the picture is evicted or reload()
// empties the cache. Painting happens inside a const method, which is why the cache and the
// counter are mutable.
constexpr int kKeptPictures = 64;

}  // namespace

QImage PageImage(const ReportRun& run, int page, double dotsPerInch) {
    const QSizeF sheet = run.report().page.sheetSizeMm();
    // A4 (210 x 297 mm) at 96 dpi gives 794 x 1123 pixels. The minimum of 1 avoids a null image,
    // which a painter cannot open.
    QImage image(std::max(1, qRound(sheet.width() * dotsPerInch / 25.4)),
                 std::max(1, qRound(sheet.height() * dotsPerInch / 25.4)), QImage::Format_RGB32);
    // Set before the painter opens, because fonts sized in points take their scale from the
    // image's resolution.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    run.paintPage(page, painter);
    return image;
}

PageThumbnails::PageThumbnails(const ReportRun& run, QObject* parent)
    : QAbstractListModel(parent), run_(run), pictures_(kKeptPictures) {}

void PageThumbnails::reload() {
    beginResetModel();
    pictures_.clear();
    endResetModel();
}

int PageThumbnails::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : run_.pageCount();
}

QSize PageThumbnails::pictureSize() const {
    const QSizeF sheet = run_.report().page.sheetSizeMm();
    return {kWidth, qRound(kWidth * sheet.height() / sheet.width())};
}

QVariant PageThumbnails::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int page = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("Página %1").arg(page + 1);
        case Qt::DecorationRole: {
            // Each picture costs 1 of the cache's 64, so the insert is not refused and object()
            // below finds it. A full cache deletes the least recently used picture.
            if (!pictures_.contains(page)) {
                // Painted twice as large and scaled down: small text stays a grey line
                // instead of breaking into dots.
                const double dpi = 2 * kWidth * 25.4 / run_.report().page.sheetSizeMm().width();
                const QImage large = PageImage(run_, page, dpi);
                pictures_.insert(page, new QImage(large.scaled(pictureSize(), Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation)));
                ++painted_;
            }
            // The same picture when chosen: the list marks the choice around it, untinted.
            const QPixmap picture = QPixmap::fromImage(*pictures_.object(page));
            QIcon icon;
            icon.addPixmap(picture, QIcon::Normal);
            icon.addPixmap(picture, QIcon::Selected);
            return icon;
        }
        case Qt::SizeHintRole:
            return pictureSize() + QSize(16, 28);
        default:
            return {};
    }
}

}  // namespace tarsell::reports
