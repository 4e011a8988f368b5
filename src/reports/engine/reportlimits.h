// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/numeric.h"

#include <QString>
#include <QtGlobal>
#include <chrono>

namespace tarsell::reports {

// How far a report may go before its run ends with a message naming the limit: a report file
// comes from anywhere, so nothing it holds may hang or exhaust the program. The defaults are
// far above what a real report needs; tests set them small.
struct ReportLimits {
    // One expression or band script.
    std::chrono::milliseconds scriptTime{3000};
    // What the report's scripts together may take of the program's memory.
    qint64 scriptMemoryBytes = qint64(512) << 20;
    // One query of a data set, from its start to its last row.
    std::chrono::milliseconds queryTime{60000};
    // What one query may take: the database's own work and the rows read.
    qint64 queryMemoryBytes = qint64(512) << 20;
};

// A size in whole megabytes, as messages write it.
inline QString MegabytesText(qint64 bytes) {
    return QString::number((bytes + (qint64(1) << 19)) >> 20);
}

// A time limit as messages write it ("3 segundos", "0,5 segundos", "1 segundo").
inline QString SecondsText(std::chrono::milliseconds limit) {
    return SecondsInWords(limit.count() / 1000.0);
}

}  // namespace tarsell::reports
