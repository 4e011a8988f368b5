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
    // The picture in a file of any format Qt reads (told by its content, not its name),
    // decoded when the area is first painted, so the window shows without waiting for it.
    void setPictureFile(const QString& file);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QString pendingFile_;  // not decoded yet
};

}  // namespace tarsell
