// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/pictureicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <optional>
#include <vector>

namespace tarsell {

namespace {

// The format named by a file's suffix: a reader told it reads the file with Qt's own handler
// and loads no image-format plugin to ask each whether it knows the file.
QByteArray formatOf(const QString& file) {
    // "Photo.PNG" gives "png"; without a dot, lastIndexOf returns -1 and the whole name becomes
    // the format.
    return file.mid(file.lastIndexOf(u'.') + 1).toLower().toLatin1();
}

QSize pictureSize(const QString& file) {
    QImageReader reader(file, formatOf(file));
    // Without this the reader could go on to ask other handlers. A file whose content does not
    // match its suffix therefore yields an invalid size.
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

// Each request for an icon goes through bestFor, which reads the headers still unread, and only
// the picture it picks is decoded. Sizes and pixmaps stay cached in the entries for later
// requests.
class PictureFilesEngine : public QIconEngine {
public:
    struct Picture {
        QString file;
        // Read from the file's header, without decoding it, the first time a size is asked:
        // a menu's icons are not looked at before the menu opens.
        std::optional<QSize> size;
        QPixmap pixmap;  // decoded on first use
    };

    explicit PictureFilesEngine(std::vector<Picture> pictures) : pictures_(std::move(pictures)) {}

    // The copy takes along the sizes and pixmaps cached so far.
    QIconEngine* clone() const override { return new PictureFilesEngine(*this); }

    QString key() const override { return QStringLiteral("PictureFilesEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (Picture& picture : pictures_) {
            if (const QSize size = sizeOf(picture); size.isValid()) {
                sizes << size;
            }
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        Picture* picture = bestFor(size);
        // bestFor returns only entries whose size is already filled in. The fit keeps the
        // proportions and never enlarges: a 32x32 picture gives 16x16 when asked for 16x16, but
        // stays 32x32 when asked for 64x64.
        return picture ? picture->size->scaled(size, Qt::KeepAspectRatio).boundedTo(*picture->size)
                       : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The choice is made in device pixels: 16x16 at scale 2 looks for a picture of 32x32.
        Picture* picture = bestFor(size * scale);
        if (picture == nullptr) {
            return {};
        }
        // The full-size picture is kept, so each request scales from the original and not from an
        // earlier reduction. A failed decode leaves it null and is tried again next time.
        if (picture->pixmap.isNull()) {
            QImageReader reader(picture->file, formatOf(picture->file));
            reader.setAutoDetectImageFormat(false);
            picture->pixmap = QPixmap::fromImageReader(&reader);
        }
        QPixmap result = picture->pixmap;
        // Same size as given to bestFor above, so this measures the same picture.
        const QSize wanted = actualSize(size * scale, mode, state);
        if (!result.isNull() && result.size() != wanted && wanted.isValid()) {
            result = result.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Done on the local result after scaling, so the cached pixmap keeps its normal look for
        // other modes. The style takes its colours from the option's palette, hence the
        // application's is passed.
        if (mode != QIcon::Normal && !result.isNull()) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap picture = scaledPixmap(rect.size(), mode, state, scale);
        // Makes the extra pixels count as density: 32 pixels at ratio 2 cover 16 logical units. A
        // picture smaller than the rectangle keeps its own size and is not stretched.
        picture.setDevicePixelRatio(scale);
        const QSize shown = picture.deviceIndependentSize().toSize();
        painter->drawPixmap(
            QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
    }

private:
    static QSize sizeOf(Picture& picture) {
        // An invalid size is stored too, so the header of an unreadable file is read only once.
        if (!picture.size) {
            picture.size = pictureSize(picture.file);
        }
        return *picture.size;
    }

    // The smallest readable picture at least as large as asked, else the largest.
    Picture* bestFor(const QSize& size) {
        Picture* best = nullptr;
        for (Picture& picture : pictures_) {
            const QSize own = sizeOf(picture);
            if (!own.isValid()) {
                continue;
            }
            const bool covers = own.width() >= size.width() && own.height() >= size.height();
            if (best == nullptr) {
                best = &picture;
                continue;
            }
            const bool bestCovers =
                best->size->width() >= size.width() && best->size->height() >= size.height();
            const int area = own.width() * own.height();
            const int bestArea = best->size->width() * best->size->height();
            // With squares of 8, 16 and 32 and 12 asked, 8 is taken first, 16 replaces it because
            // it covers, and 32 loses for its larger area. With 40 asked none covers, so the
            // largest area wins. On equal areas the earlier file stays.
            if (covers ? (!bestCovers || area < bestArea) : (!bestCovers && area > bestArea)) {
                best = &picture;
            }
        }
        return best;
    }

    // bestFor hands out pointers into this vector, so it must not grow or shrink while one is in
    // use.
    std::vector<Picture> pictures_;
};

}  // namespace

QIcon PictureFilesIcon(const QStringList& files) {
    std::vector<PictureFilesEngine::Picture> pictures;
    for (const QString& file : files) {
        // Only existence is checked here; the header waits until a size is needed.
        if (QFileInfo::exists(file)) {
            pictures.push_back({file, std::nullopt, {}});
        }
    }
    // A null icon lets callers test isNull(), which an engine without pictures would not report.
    if (pictures.empty()) {
        return {};
    }
    // The icon takes ownership of the engine.
    return QIcon(new PictureFilesEngine(std::move(pictures)));
}

QIcon PictureIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const {
    const QString folder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    // The direction the style itself goes by: the option's, else the application's.
    const bool rightToLeft =
        (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    // Only the horizontal button has separate right-to-left pictures; the vertical one uses the
    // same set in both directions.
    switch (icon) {
        case SP_ToolBarHorizontalExtensionButton:
            return PictureFilesIcon(
                rightToLeft ? QStringList{folder + QStringLiteral("toolbar-ext-h-rtl-8.png"),
                                          folder + QStringLiteral("toolbar-ext-h-rtl-16.png"),
                                          folder + QStringLiteral("toolbar-ext-h-rtl-32.png")}
                            : QStringList{folder + QStringLiteral("toolbar-ext-h-8.png"),
                                          folder + QStringLiteral("toolbar-ext-h-16.png"),
                                          folder + QStringLiteral("toolbar-ext-h-32.png")});
        case SP_ToolBarVerticalExtensionButton:
            return PictureFilesIcon({folder + QStringLiteral("toolbar-ext-v-5.png"),
                                     folder + QStringLiteral("toolbar-ext-v-10.png"),
                                     folder + QStringLiteral("toolbar-ext-v-20.png")});
        // Every other icon still comes from the base style.
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
    }
}

}  // namespace tarsell
