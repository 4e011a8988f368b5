// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tarsell {

// An icon drawn from picture files, one per size, whose sizes are read and pictures decoded
// only when a size is asked for, and then only the file that fits it best: an icon offered at
// six sizes costs one small picture where a button shows it, and nothing in a menu not yet
// opened. Qt's own file icons decode every file when they are made.
QIcon PictureFilesIcon(const QStringList& files);

// The application's style with the menu bar's extension button drawn from Qt's own pictures
// through PictureFilesIcon: the style's own icon probes every image-format plugin (and loads
// them with their libraries) to read a PNG file, while the first window is being made.
class PictureIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace tarsell
