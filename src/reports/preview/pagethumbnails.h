// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QImage>

namespace tarsell::reports {

class ReportRun;

// A page of a laid-out run painted on an image at the given resolution (fonts in points scale
// with it), on white.
QImage PageImage(const ReportRun& run, int page, double dotsPerInch);

// The pages of a run as small pictures for a side list. A page is painted only when a view
// asks for it (the pages scrolled into sight), and the last ones painted are kept.
class PageThumbnails : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int kWidth = 110;  // pixels

    PageThumbnails(const ReportRun& run, QObject* parent = nullptr);

    // The run has been laid out again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The size every picture has.
    QSize pictureSize() const;
    // How many pages have been painted so far.
    int paintedCount() const { return painted_; }

private:
    const ReportRun& run_;
    mutable QCache<int, QImage> pictures_;
    mutable int painted_ = 0;
};

}  // namespace tarsell::reports
