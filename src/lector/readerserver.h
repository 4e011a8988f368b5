// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/readerprotocol.h"
#include "formats/tablefile.h"

#include <QElapsedTimer>
#include <memory>

namespace tarsell {

// The reader process's side of the frames in formats/readerprotocol.h: opens one table file with
// the program's own reader of its format and answers the program's requests on standard input
// and output until the program closes its end or goes.
class ReaderServer {
public:
    ReaderServer(int input, int output) : input_(input), output_(output) {}

    // The process's exit status.
    int run(const QString& format, const QString& fileName);

private:
    bool readRequest(QByteArray& frame);
    void answer(const QByteArray& request);
    void sendTable();
    void sendRows(int count);
    void sendError(const QString& message);
    void flush();

    int input_;
    int output_;
    std::unique_ptr<TableReader> reader_;
    FrameBuilder out_;
    QElapsedTimer sinceFlush_;
};

}  // namespace tarsell
