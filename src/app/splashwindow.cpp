// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/splashwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QScreen>
#include <QVBoxLayout>

// The picture is drawn at build time into a resource of this static library.
static void initSplashResources() {
    Q_INIT_RESOURCE(carga);
}

namespace tarsell {

namespace {

// The picture is drawn at one and at twice the pixel density.
qreal pictureRatio(qreal screenRatio) {
    return screenRatio > 1 ? 2.0 : 1.0;
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Image1_(new QLabel(this)) {
    setObjectName(QStringLiteral("fcarga"));
    setWindowTitle(QStringLiteral("Cargando..."));
    setFixedSize(kClientWidth, kClientHeight);

    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1_);
    Image1_->setPixmap(picture(devicePixelRatioF()));
    centreOnScreen();
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The screen is known now; show the picture drawn for its pixel density.
    if (Image1_->pixmap().devicePixelRatio() != pictureRatio(devicePixelRatioF())) {
        Image1_->setPixmap(picture(devicePixelRatioF()));
    }
    FormShow();
}

void SplashWindow::FormShow() {}

void SplashWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void SplashWindow::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

QPixmap SplashWindow::picture(qreal devicePixelRatio) {
    initSplashResources();
    const qreal ratio = pictureRatio(devicePixelRatio);
    const QSize size = QSize(kClientWidth, kClientHeight) * ratio;
    // The pixels as drawn when the program was built, stored as they lie in memory. The picture
    // fills the window and is opaque: as an image without alpha it is shown as it is, with no
    // pass over its pixels looking for transparency.
    const QResource pixels(ratio > 1 ? QStringLiteral(":/images/carga/carga@2x.argb")
                                     : QStringLiteral(":/images/carga/carga.argb"));
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(size.width()) * size.height() * 4) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(
        QImage(pixels.data(), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace tarsell
