// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/isolatedreader.h"

#include "core/error.h"
#include "core/numeric.h"
#include "formats/accessfile.h"
#include "formats/dbasefile.h"
#include "formats/paradoxfile.h"
#include "formats/readerprotocol.h"
#include "formats/xlsreader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <functional>

namespace tarsell {

namespace {

// Rows asked for at a time; two requests are kept ahead, so the reader reads while the caller
// works on the rows it has.
constexpr int kBatchRows = 256;
// At most 2 × 256 = 512 rows can be on their way. batchesAsked_ counts the requests not yet
// answered, and a BatchEnd, End or Error frame closes one of them.
constexpr int kBatchesAhead = 2;
// What is kept of the reader's error output: its end, to tell a memory failure from a crash.
constexpr qsizetype kErrorOutputKept = 4096;

// The name goes into the message for a failed reader. Access is the case left over, so an unknown
// format would get its library too.
QString libraryOf(const QString& format) {
    if (format == u"xls")
        return QStringLiteral("freexl");
    if (format == u"dbase")
        return QStringLiteral("shapelib");
    if (format == u"paradox")
        return QStringLiteral("pxlib");
    return QStringLiteral("mdbtools");
}

// Written as !(value > 0), the test turns down NaN along with zero and negatives, and the limit of
// 1e9 keeps the result within an int. With scale 1000, "2.5" gives 2500; with scale 1, "0.2"
// rounds to 0 and is raised to 1.
int limitFromEnvironment(const char* name, double scale, int fallback) {
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    if (!ok || !(value > 0) || value * scale > 1e9)
        return fallback;
    return std::max(1, int(std::lround(value * scale)));
}

// The reader process: beside the program (a build or a portable copy, Windows), or in the
// installation's private folder for helper programs.
QString readerProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("tarsell-lector.exe");
#else
    const QString name = QStringLiteral("tarsell-lector");
#endif
    const QString folder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // The first executable found wins, so a build uses the reader beside it rather than an
    // installed one.
    const QStringList candidates{
        folder + u'/' + name,
        folder + QStringLiteral("/" TARSELL_LIBEXEC_FROM_BIN "/") + name,
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    // start() takes the empty path as "not found" and reports it.
    return {};
}

// `fill` must add its values between begin() and end(), so that they belong to the frame; without
// it the frame carries just its kind.
QByteArray request(ReaderFrame kind, const std::function<void(FrameBuilder&)>& fill = {}) {
    FrameBuilder frame;
    frame.begin(kind);
    if (fill)
        fill(frame);
    frame.end();
    return frame.bytes();
}

}  // namespace

ReaderLimits ReaderLimits::fromEnvironment() {
    ReaderLimits limits;
    limits.memoryMb = limitFromEnvironment("TARSELL_LECTOR_MEMORIA", 1, limits.memoryMb);
    limits.cpuSeconds = limitFromEnvironment("TARSELL_LECTOR_CPU", 1, limits.cpuSeconds);
    // The variable is in seconds and the limit in milliseconds: "1.5" gives 1500.
    limits.silenceMs = limitFromEnvironment("TARSELL_LECTOR_ESPERA", 1000, limits.silenceMs);
    return limits;
}

// Names the same formats as OpenLibraryTableReader; a new one has to be added to both, and to
// libraryOf.
bool IsIsolatedFormat(const QString& format) {
    return format == u"xls" || format == u"dbase" || format == u"paradox" || format == u"access";
}

// Opens the file with the library in the calling process, with no reader process in between. An
// unknown format gives null, which the caller must check.
std::unique_ptr<TableReader> OpenLibraryTableReader(const QString& format,
                                                    const QString& fileName) {
    if (format == u"dbase")
        return std::make_unique<DbaseTableReader>(fileName);
    if (format == u"paradox")
        return std::make_unique<ParadoxTableReader>(fileName);
    if (format == u"access")
        return std::make_unique<AccessTableReader>(fileName);
    if (format == u"xls")
        return OpenXlsReader(fileName);
    return nullptr;
}

// Returns once the reader process has described the first table, or throws. Afterwards both sides
// exchange frames over the process's standard input and output: requests to select a table, choose
// a header row or send rows go out, and the answers come back in the order of the requests. The
// code relies on that order to tell late rows of the old table from the answer to a new request.
IsolatedTableReader::IsolatedTableReader(const QString& format, const QString& fileName,
                                         const ReaderLimits& limits)
    : displayName_(QFileInfo(fileName).fileName()), library_(libraryOf(format)), limits_(limits) {
    start(format, fileName);
}

IsolatedTableReader::~IsolatedTableReader() = default;

void IsolatedTableReader::ProcessStopper::operator()(QProcess* process) const {
    // The reader may be in the middle of a batch nobody wants any more, so it is killed rather
    // than asked to leave, and given up to 5 seconds to end before the object goes.
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    delete process;
}

void IsolatedTableReader::start(const QString& format, const QString& fileName) {
    const QString program = readerProgram();
    if (program.isEmpty()) {
        throw TarsellError(QStringLiteral("No se puede leer el fichero %1: falta el lector de "
                                          "tablas tarsell-lector junto al programa. Vuelva a "
                                          "instalar Tarsell.")
                               .arg(displayName_));
    }
    process_.reset(new QProcess);
    process_->setProgram(program);
    // The C library's own alarms ("stack smashing detected") go to the error output, which the
    // program keeps, not to the terminal.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LIBC_FATAL_STDERR_"), QStringLiteral("1"));
    process_->setProcessEnvironment(environment);
    // The file name is an argument of its own, never read by a shell.
    process_->setArguments({QStringLiteral("--memoria"), QString::number(limits_.memoryMb),
                            QStringLiteral("--cpu"), QString::number(limits_.cpuSeconds),
                            QStringLiteral("--"), format, fileName});
    process_->start(QIODevice::ReadWrite);
    if (!process_->waitForStarted(limits_.silenceMs)) {
        throw TarsellError(QStringLiteral("No se puede leer el fichero %1: el lector de tablas "
                                          "tarsell-lector no arranca (%2).")
                               .arg(displayName_, process_->errorString()));
    }
    // The first answer: the tables, then the first table, or why the file cannot be read.
    std::uint8_t kind = nextFrame();
    // A file that cannot be opened may be answered with Error or NoMemory straight away, so the
    // list of tables is optional here.
    if (kind == std::uint8_t(ReaderFrame::Tables)) {
        try {
            // The payload lies inside input_, so it has to be parsed before the next nextFrame().
            FrameParser parser(payload_, payloadSize_);
            const std::uint32_t count = parser.count(4);
            for (std::uint32_t i = 0; i < count; ++i)
                tables_ << parser.text();
        } catch (const ReaderProtocolError&) {
            unreadable(QStringLiteral("el lector respondió con datos no válidos"));
        }
        kind = nextFrame();
    }
    if (kind == std::uint8_t(ReaderFrame::Error))
        throw TarsellError(errorText());
    if (kind == std::uint8_t(ReaderFrame::NoMemory))
        unreadable(QStringLiteral("necesita más de %1 MB de memoria").arg(limits_.memoryMb));
    if (kind != std::uint8_t(ReaderFrame::Table))
        unreadable(QStringLiteral("el lector respondió con datos no válidos"));
    takeTable(payload_, payloadSize_);
    // value(0) gives an empty name when the reader listed no tables.
    table_ = tables_.value(0);
}

// Reads the message from the frame just received, so it must be called before another is fetched.
// unreadable() throws, which is why the catch returns nothing.
QString IsolatedTableReader::errorText() {
    try {
        return FrameParser(payload_, payloadSize_).text();
    } catch (const ReaderProtocolError&) {
        unreadable(QStringLiteral("el lector respondió con datos no válidos"));
    }
}

// A failed write is not reported here: if the reader has ended, the next fill() finds out and
// tells why.
void IsolatedTableReader::send(const QByteArray& frame) {
    process_->write(frame);
    process_->waitForBytesWritten(limits_.silenceMs);
}

void IsolatedTableReader::askRows() {
    send(request(ReaderFrame::Rows, [](FrameBuilder& frame) { frame.i32(kBatchRows); }));
    ++batchesAsked_;
}

void IsolatedTableReader::selectTable(const QString& name) {
    // Choosing the table that is open, as it was opened, changes nothing.
    if (name == table_ && asOpened_)
        return;
    send(request(ReaderFrame::Select, [&name](FrameBuilder& frame) { frame.text(name); }));
    // The name changes after the answer has come, so a refused table leaves the old name in place.
    awaitTable();
    table_ = name;
    asOpened_ = true;
}

void IsolatedTableReader::chooseHeaderRow(int row) {
    // Makes a later selectTable() with the same name go to the reader, which opens the table
    // afresh, instead of returning early.
    asOpened_ = false;
    send(request(ReaderFrame::Header, [row](FrameBuilder& frame) { frame.i32(row); }));
    awaitTable();
}

// Waits for the answer to a Select or Header request. Batches asked ahead by readRow are still in
// the pipe before it, so their rows are thrown away and their ends counted: with two under way,
// two closing frames must pass before the Table frame.
void IsolatedTableReader::awaitTable() {
    for (;;) {
        const std::uint8_t kind = nextFrame();
        switch (ReaderFrame(kind)) {
            case ReaderFrame::Row:
                break;
            case ReaderFrame::BatchEnd:
            case ReaderFrame::End:
                --batchesAsked_;
                break;
            case ReaderFrame::Error:
                // While batches are open an error belongs to one of them and the table it
                // concerned is being left; with none open it is the answer to this request.
                if (batchesAsked_ > 0) {
                    --batchesAsked_;  // a row's error, from before the request
                    break;
                }
                throw TarsellError(errorText());
            case ReaderFrame::Table:
                // A batch still open here would mean that its end arrives later and is counted
                // against the new table.
                if (batchesAsked_ != 0)
                    unreadable(QStringLiteral("el lector respondió con datos no válidos"));
                takeTable(payload_, payloadSize_);
                return;
            case ReaderFrame::NoMemory:
                unreadable(
                    QStringLiteral("necesita más de %1 MB de memoria").arg(limits_.memoryMb));
            default:
                unreadable(QStringLiteral("el lector respondió con datos no válidos"));
        }
    }
}

void IsolatedTableReader::takeTable(const char* payload, qsizetype size) {
    try {
        // The values must be taken in the order in which the reader writes them. If one fails, the
        // members may be half changed, but unreadable() then stops the process and throws.
        FrameParser parser(payload, size);
        rowLabel_ = parser.text();
        headerRow_ = parser.i32();
        canChooseHeaderRow_ = parser.u8() != 0;
        codePage_ = parser.i32();
        version_ = parser.i32();
        columns_ = parser.columns();
    } catch (const ReaderProtocolError&) {
        unreadable(QStringLiteral("el lector respondió con datos no válidos"));
    }
    // Without resetting ended_, a table chosen after reading another to its end would seem to have
    // no rows.
    rowNumber_ = 0;
    ended_ = false;
}

// Gives one row per call and false at the end. An error in a row is thrown but leaves the process
// running and closes its batch, so a further call can go on asking.
bool IsolatedTableReader::readRow(TableRow& row) {
    asOpened_ = false;
    for (;;) {
        // Stands before the requests so that none is sent after the end. If End closed the first
        // of two batches, the second stays counted and awaitTable() takes its answer later.
        if (ended_)
            return false;
        // The first call sends two requests; later ones send one whenever a batch has been closed.
        while (batchesAsked_ < kBatchesAhead)
            askRows();
        const std::uint8_t kind = nextFrame();
        try {
            FrameParser parser(payload_, payloadSize_);
            switch (ReaderFrame(kind)) {
                case ReaderFrame::Row: {
                    rowNumber_ = parser.i32();
                    const std::uint32_t count = parser.count(1);
                    // The caller's row is reused and takes the size sent by the reader, so no
                    // cells of a longer previous row remain.
                    row.resize(count);
                    for (std::uint32_t i = 0; i < count; ++i)
                        row[i] = parser.cell();
                    return true;
                }
                case ReaderFrame::BatchEnd:
                    --batchesAsked_;
                    break;
                case ReaderFrame::End:
                    --batchesAsked_;
                    // At the end the row number comes from the reader as well, not from the last
                    // row delivered.
                    rowNumber_ = parser.i32();
                    ended_ = true;
                    return false;
                case ReaderFrame::Error: {
                    // The batch ends with the error, so it is counted off before throwing;
                    // otherwise readRow would ask for too few and awaitTable would wait for an end
                    // that does not come.
                    --batchesAsked_;
                    const QString message = parser.text();
                    rowNumber_ = parser.i32();
                    throw TarsellError(message);
                }
                case ReaderFrame::NoMemory:
                    unreadable(
                        QStringLiteral("necesita más de %1 MB de memoria").arg(limits_.memoryMb));
                default:
                    throw ReaderProtocolError();
            }
        } catch (const ReaderProtocolError&) {
            unreadable(QStringLiteral("el lector respondió con datos no válidos"));
        }
    }
}

// A frame is a 4-byte little-endian length, a byte for the kind and the payload; the length covers
// kind and payload. A length of 5 means 4 bytes of payload and moves at_ by 9. An incomplete frame
// stays in input_ until fill() has brought the rest.
std::uint8_t IsolatedTableReader::nextFrame() {
    for (;;) {
        const qsizetype available = input_.size() - at_;
        if (available >= 4) {
            const auto length = qFromLittleEndian<std::uint32_t>(input_.constData() + at_);
            // A frame without even a kind is invalid, and the upper bound keeps a wrong length
            // from making input_ grow while waiting for it.
            if (length == 0 || length > kMaxReaderFrame)
                unreadable(QStringLiteral("el lector respondió con datos no válidos"));
            if (available >= 4 + qsizetype(length)) {
                const char* frame = input_.constData() + at_ + 4;
                at_ += 4 + qsizetype(length);
                // This points into input_ and is no copy: it holds until the next fill() changes
                // the buffer.
                payload_ = frame + 1;
                payloadSize_ = qsizetype(length) - 1;
                return std::uint8_t(frame[0]);
            }
        }
        fill();
    }
}

void IsolatedTableReader::fill() {
    // What was taken goes; the frame being read stays whole.
    if (at_ > 0 && (at_ == input_.size() || at_ > (1 << 16))) {
        // Done when all is used up or more than 65536 bytes are, so the remaining bytes are not
        // moved for each small frame.
        input_.remove(0, at_);
        at_ = 0;
    }
    // The limit applies to one wait without data, not to the whole reading; a slow reader that
    // keeps sending is not cut off.
    if (process_->bytesAvailable() == 0 && !process_->waitForReadyRead(limits_.silenceMs)) {
        // The wait also fails when the process has ended. Output it left behind is taken first, so
        // a last frame with an error still reaches the caller; stopped() is called when nothing is
        // left.
        if (process_->state() == QProcess::NotRunning || process_->bytesAvailable() > 0) {
            const QByteArray rest = process_->readAllStandardOutput();
            if (rest.isEmpty())
                stopped();
            input_ += rest;
            return;
        }
        // Still running and silent for the whole limit: the reader is taken to be stuck.
        process_->kill();
        process_->waitForFinished(5000);
        unreadable(QStringLiteral("la lectura no avanzó en %1")
                       .arg(SecondsInWords(limits_.silenceMs / 1000.0)));
    }
    input_ += process_->readAllStandardOutput();
    keepErrorOutput();
}

void IsolatedTableReader::keepErrorOutput() {
    errorOutput_ += process_->readAllStandardError();
    // Cut after each addition, so a reader that floods its error output does not fill the memory
    // of this program.
    if (errorOutput_.size() > kErrorOutputKept)
        errorOutput_ = errorOutput_.right(kErrorOutputKept);
}

void IsolatedTableReader::stopped() {
    // The exit status and the last lines of error output are complete only after the process has
    // ended.
    process_->waitForFinished(5000);
    keepErrorOutput();
    const bool crashed = process_->exitStatus() == QProcess::CrashExit;
    // glib and the C++ library say so on their way out when memory runs out.
    if (errorOutput_.contains("failed to allocate") || errorOutput_.contains("bad_alloc") ||
        errorOutput_.contains("out of memory") || errorOutput_.contains("Cannot allocate memory"))
        unreadable(QStringLiteral("necesita más de %1 MB de memoria").arg(limits_.memoryMb));
#ifdef SIGXCPU
    // After a crash exitCode() holds the number of the signal on Unix; this one means that the
    // processor time ran out. Platforms that do not define it skip the test.
    if (crashed && process_->exitCode() == SIGXCPU) {
        unreadable(QStringLiteral("la lectura pasó de %1 de procesador")
                       .arg(SecondsInWords(limits_.cpuSeconds)));
    }
#endif
    Q_UNUSED(crashed);
    // Also reached when the reader left normally but without the answer that was awaited.
    unreadable(QStringLiteral("la biblioteca %1 falló al leerlo").arg(library_));
}

// Does not return: it stops the process and throws, and callers such as errorText() count on that.
// The reader cannot be used for further rows afterwards.
void IsolatedTableReader::unreadable(const QString& why) {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    throw TarsellError(QStringLiteral("El fichero %1 está dañado o no se puede leer (%2).")
                           .arg(displayName_, why));
}

}  // namespace tarsell
