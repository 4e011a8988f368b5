// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/waitnotice.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tarsell {

// Builds a small modeless window with a busy bar above one line of text. The caller sets the text
// and then calls showNow(), which has to run before the blocking work, as nothing repaints the
// window during it.
WaitNotice::WaitNotice(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dibujo_(new QProgressBar(this)),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("msgaviso"));
    setWindowTitle(QStringLiteral("Espere un momento ..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    dibujo_->setObjectName(QStringLiteral("dibujo"));
    dibujo_->setRange(0, 0);  // an endless busy indication
    dibujo_->setTextVisible(false);
    layout->addWidget(dibujo_);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    setFixedSize(360, 100);
}

void WaitNotice::setText(const QString& text) {
    label_->setText(text);
}

void WaitNotice::showNow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    // Delivers the pending paint events now; clicks and key presses stay queued, so no other
    // command can start from inside this call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tarsell
