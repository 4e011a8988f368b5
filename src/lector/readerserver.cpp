// SPDX-License-Identifier: GPL-3.0-or-later

#include "lector/readerserver.h"

#include "core/error.h"
#include "formats/dbasefile.h"
#include "formats/isolatedreader.h"
#include "formats/paradoxfile.h"

#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdlib>
#include <new>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarsell {

namespace {

// Rows are sent when this much waits, or when the last send is this long ago: the program waits
// for bytes, and a silence longer than its limit looks like a hang.
constexpr qsizetype kFlushBytes = 32 * 1024;
constexpr qint64 kFlushMs = 100;

// Collects exactly `size` bytes, since one read on a pipe may return fewer. An interrupted read is
// tried again; end of input or any other error gives false, and the bytes got so far are then of
// no use to the caller. Each call asks for 1 MiB at most, so the size fits the unsigned int.
bool readFully(int fd, char* data, qsizetype size) {
    while (size > 0) {
        const auto got =
            ::read(fd, data, static_cast<unsigned int>(std::min<qsizetype>(size, 1 << 20)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

// Counterpart of readFully: goes on after a short write until every byte is out. A write that
// takes nothing counts as failure, or the loop would never end.
bool writeFully(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const auto put =
            ::write(fd, data, static_cast<unsigned int>(std::min<qsizetype>(size, 1 << 20)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

}  // namespace

// Opens the table and sends its description unasked, then answers one request at a time until
// readRequest fails, which is the normal end (0). The inner try covers opening alone: a refusal
// there is sent as an error frame and ends the process with 1. The outer one covers the request
// loop too, so running out of memory at any point ends it with 3.
int ReaderServer::run(const QString& format, const QString& fileName) {
    sinceFlush_.start();
    try {
        try {
            reader_ = OpenLibraryTableReader(format, fileName);
            if (!reader_) {
                sendError(QStringLiteral("No se pueden leer ficheros con el formato «%1»: %2")
                              .arg(format, QFileInfo(fileName).fileName()));
                flush();
                return 1;
            }
            out_.begin(ReaderFrame::Tables);
            const QStringList tables = reader_->tables();
            out_.i32(std::int32_t(tables.size()));
            for (const QString& table : tables)
                out_.text(table);
            out_.end();
            sendTable();
        } catch (const TarsellError& error) {
            sendError(error.message());
            flush();
            return 1;
        }
        // The table list and the first table's description leave before the first read blocks;
        // held back, both sides would wait for each other.
        flush();
        QByteArray request;
        while (readRequest(request)) {
            answer(request);
            flush();
        }
    } catch (const std::bad_alloc&) {
        // Whatever was on its way is dropped: the program takes this frame instead.
        const char frame[] = {1, 0, 0, 0, char(ReaderFrame::NoMemory)};
        // Written past out_, which may hold half a frame. Its first four bytes are the
        // little-endian length 1, counting just the kind byte that follows.
        writeFully(output_, frame, sizeof frame);
        return 3;
    }
    return 0;
}

bool ReaderServer::readRequest(QByteArray& frame) {
    char head[4];
    if (!readFully(input_, head, 4))
        return false;
    const auto length = qFromLittleEndian<std::uint32_t>(head);
    // A frame has at least its kind byte, which answer reads without checking, and at most 65536
    // bytes, so a wrong length can't ask for a huge buffer. Either case ends run's loop like a
    // closed input.
    if (length == 0 || length > (1u << 16))
        return false;
    frame.resize(qsizetype(length));
    return readFully(input_, frame.data(), frame.size());
}

// Byte 0 is the kind and the parser gets the rest. Cases that were answered return; an unknown
// kind or a ReaderProtocolError that gets this far falls through to the refusal at the end, and
// the loop in run goes on.
void ReaderServer::answer(const QByteArray& request) {
    FrameParser parser(request.constData() + 1, request.size() - 1);
    try {
        switch (ReaderFrame(request.at(0))) {
            case ReaderFrame::Rows:
                sendRows(parser.i32());
                return;
            case ReaderFrame::Select:
                try {
                    reader_->selectTable(parser.text());
                    sendTable();
                } catch (const TarsellError& error) {
                    sendError(error.message());
                }
                return;
            case ReaderFrame::Header:
                try {
                    reader_->chooseHeaderRow(parser.i32());
                    sendTable();
                } catch (const TarsellError& error) {
                    sendError(error.message());
                }
                return;
            default:
                break;
        }
    } catch (const ReaderProtocolError&) {
    }
    sendError(QStringLiteral("El lector de tablas recibió una petición no válida."));
}

// Sent after opening and after each change of table or header row, as the columns may differ. The
// casts give null for other formats, whose code page and version go as 0; dBase fills the code
// page alone.
void ReaderServer::sendTable() {
    int codePage = 0;
    int version = 0;
    if (const auto* dbase = dynamic_cast<const DbaseTableReader*>(reader_.get())) {
        codePage = dbase->codePage();
    } else if (const auto* paradox = dynamic_cast<const ParadoxTableReader*>(reader_.get())) {
        codePage = paradox->codePage();
        version = paradox->version();
    }
    out_.begin(ReaderFrame::Table);
    out_.text(reader_->rowLabel());
    out_.i32(reader_->headerRowNumber());
    out_.u8(reader_->canChooseHeaderRow() ? 1 : 0);
    out_.i32(codePage);
    out_.i32(version);
    out_.columns(reader_->columns());
    out_.end();
}

// Sends up to `count` rows and closes the batch with exactly one frame: End, Error or BatchEnd.
// With 3 rows left, a request for 5 gives three Row frames and End; a request for 3 gives three
// and BatchEnd, and End comes with the next request.
void ReaderServer::sendRows(int count) {
    TableRow row;
    for (int i = 0; i < count; ++i) {
        try {
            if (!reader_->readRow(row)) {
                out_.begin(ReaderFrame::End);
                out_.i32(reader_->rowNumber());
                out_.end();
                return;
            }
        } catch (const TarsellError& error) {
            sendError(error.message());
            return;
        }
        out_.begin(ReaderFrame::Row);
        out_.i32(reader_->rowNumber());
        out_.i32(std::int32_t(row.size()));
        for (const QVariant& value : row)
            out_.cell(value);
        out_.end();
        if (out_.bytes().size() >= kFlushBytes || sinceFlush_.elapsed() >= kFlushMs)
            flush();
    }
    out_.begin(ReaderFrame::BatchEnd);
    out_.end();
}

void ReaderServer::sendError(const QString& message) {
    out_.begin(ReaderFrame::Error);
    out_.text(message);
    // Row 0 when opening failed before there was a reader.
    out_.i32(reader_ ? reader_->rowNumber() : 0);
    out_.end();
}

void ReaderServer::flush() {
    if (!out_.bytes().isEmpty() &&
        !writeFully(output_, out_.bytes().constData(), out_.bytes().size()))
        std::exit(0);  // the program went: nothing is left to answer
    out_.bytes().resize(0);
    // The time limit in sendRows counts from here, whoever called for the flush.
    sinceFlush_.restart();
}

}  // namespace tarsell
