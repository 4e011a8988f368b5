// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/paintedicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <memory>

namespace tarsell {

namespace {

// Wraps a drawing function in a QIconEngine, so that a QIcon runs it only when a picture is
// needed. Painting goes through pixmap, which draws once for each side and mode and then answers
// from a cache. The function works on a square of this many units, and pixmap scales that to the
// real size.
constexpr int kDesignSize = 64;

class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(std::function<void(QPainter&)> draw)
        : draw_(std::make_shared<std::function<void(QPainter&)>>(std::move(draw))) {}

    QIconEngine* clone() const override { return new PaintedIconEngine(*this); }

    QString key() const override { return QStringLiteral("PaintedIconEngine"); }

    // The sizes toolbars, menus and window lists ask for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : {16, 24, 32, 48, 64, 128}) {
            sizes << QSize(side, side);
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The icon stays square: a request for 32 by 20 gives 20 by 20.
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize square = actualSize(size, mode, state);
        if (square.isEmpty()) {
            return {};
        }
        // The mode takes the low eight bits and the side those above: side 32 in Normal mode (0)
        // gives 8192. The state is left out because the drawing does not depend on it.
        const quint64 key = (quint64(square.width()) << 8) | quint64(mode);
        if (const auto found = drawn_.constFind(key); found != drawn_.constEnd()) {
            return *found;
        }
        QPixmap picture(square);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // For 16 pixels the factor is 0.25, so the drawing's far edge at 64 lands on 16.
        painter.scale(square.width() / double(kDesignSize), square.height() / double(kDesignSize));
        (*draw_)(painter);
        // Painting has to end before the style reads the pixmap.
        painter.end();
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        drawn_.insert(key, picture);
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Drawn in device pixels to stay sharp: a side of 24 at ratio 2 asks for 48 pixels, shown
        // again as 24.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap picture = pixmap(rect.size() * scale, mode, state);
        // This changes a local copy; the cached pixmap keeps its own ratio.
        picture.setDevicePixelRatio(scale);
        const QSize shown = picture.deviceIndependentSize().toSize();
        painter->drawPixmap(
            QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
    }

private:
    std::shared_ptr<std::function<void(QPainter&)>> draw_;
    QHash<quint64, QPixmap> drawn_;  // by side and mode
};

}  // namespace

QIcon PaintedIcon(std::function<void(QPainter&)> draw) {
    return QIcon(new PaintedIconEngine(std::move(draw)));
}

}  // namespace tarsell
