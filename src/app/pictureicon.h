// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tarsell {

// An icon drawn from picture files, one per size, decoded only when a size is asked for and
// then only the file that fits it best: an icon offered at six sizes costs one small picture
// where a button shows it. Qt's own file icons decode every file when they are made.
QIcon PictureFilesIcon(const QStringList& files);

}  // namespace tarsell
