// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mdibackground.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarsell {

MdiBackground::MdiBackground(QWidget* parent) : QMdiArea(parent) {
    setObjectName(QStringLiteral("fondo"));
    setBackground(Qt::white);
}

void MdiBackground::setPicture(const QPixmap& picture) {
    picture_ = picture;
    viewport()->update();
}

void MdiBackground::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (picture_.isNull()) {
        return;
    }
    const QSize size = picture_.deviceIndependentSize().toSize();
    const QPoint topLeft((viewport()->width() - size.width()) / 2,
                         (viewport()->height() - size.height()) / 2);
    painter.drawPixmap(topLeft, picture_);
}

}  // namespace tarsell
