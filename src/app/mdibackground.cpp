// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mdibackground.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

namespace tarsell {

// Paints the area white and centres one picture on it, given either ready-made or as a file name
// that the next paint decodes. Each setter discards what the other left, so the last call wins,
// and both only schedule a repaint.
MdiBackground::MdiBackground(QWidget* parent) : QMdiArea(parent) {
    setObjectName(QStringLiteral("fondo"));
    setBackground(Qt::white);
}

void MdiBackground::setPicture(const QPixmap& picture) {
    pendingFile_.clear();
    picture_ = picture;
    viewport()->update();
}

void MdiBackground::setPictureFile(const QString& file) {
    picture_ = QPixmap();
    pendingFile_ = file;
    viewport()->update();
}

void MdiBackground::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (!pendingFile_.isEmpty()) {
        QImageReader reader(pendingFile_);
        reader.setDecideFormatFromContent(true);
        picture_ = QPixmap::fromImageReader(&reader);
        // Cleared even when decoding failed, so a bad file leaves the area white and is not read
        // again at each paint.
        pendingFile_.clear();
    }
    if (picture_.isNull()) {
        return;
    }
    // Painter coordinates are logical: 800x600 pixels at ratio 2 count as 400x300.
    const QSize size = picture_.deviceIndependentSize().toSize();
    const QPoint topLeft((viewport()->width() - size.width()) / 2,
                         (viewport()->height() - size.height()) / 2);
    painter.drawPixmap(topLeft, picture_);
}

}  // namespace tarsell
