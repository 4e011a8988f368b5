// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tarsell {

// Writes a compound file (the OLE2 container of Office 97-2003 documents, 512-byte sectors)
// holding one stream, `streamName`, with `data`. Returns false when the device fails.
bool WriteCompoundFile(QIODevice& device, const QString& streamName, QByteArray data);

}  // namespace tarsell
