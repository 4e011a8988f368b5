// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace tarsell {

// The white client area `fondo` of the main window with the background picture centred on it.
class MdiBackground : public QMdiArea {
    Q_OBJECT

public:
    explicit MdiBackground(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace tarsell
