// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/splashwindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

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

namespace {

// Ends a wait when the window it watches is shown on the display.
class ExposureWait : public QObject {
public:
    ExposureWait(QWindow* window, QEventLoop& loop) : window_(window), loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWindow* window_;
    QEventLoop& loop_;
};

}  // namespace

void SplashWindow::showPainted(int patienceMs) {
    show();
    QWindow* window = windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        ExposureWait wait(window, loop);
        window->installEventFilter(&wait);
        QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        window->removeEventFilter(&wait);
    }
    repaint();
    QCoreApplication::processEvents();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open. Destroying the object sends no close event, so
    // start-up can still remove it.
    event->ignore();
}

void SplashWindow::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // The frame, not just the client area, is centred, and move() also takes the corner of the
    // frame. The available area leaves out task bars and docks.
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
