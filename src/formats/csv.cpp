// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/csv.h"

#include "core/error.h"
#include "core/writefailure.h"
#include "formats/windows1252.h"

#include <QDir>
#include <QFileDevice>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>

namespace tarsell {

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;

bool isLineBreak(int c) {
    return c == '\n' || c == '\r';
}

// Lambdas rather than functions so that the scanning loop inlines them.

constexpr auto endsQuotedRun = [](char c) { return c == '"' || c == '\n' || c == '\r'; };

bool isAscii(QByteArrayView bytes) {
    unsigned char seen = 0;  // no early exit: lets the compiler vectorize the loop
    for (const char c : bytes) {
        seen |= static_cast<unsigned char>(c);
    }
    return seen < 0x80;
}

// Physical line breaks in `bytes`: LF, CR LF and a lone CR each count once.
int countLineBreaks(QByteArrayView bytes) {
    int breaks = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

// Offset of the first byte at which `bytes` stops being valid UTF-8. Only used to name the
// line of an error, so feeding one byte at a time is fine.
qsizetype firstInvalidUtf8Offset(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        decoder.decode(bytes.sliced(i, 1));
        if (decoder.hasError()) {
            return i;
        }
    }
    return bytes.size();  // a truncated sequence at the end of the field
}

[[noreturn]] void fail(int line, const QString& problem) {
    throw TarsellError(QStringLiteral("Línea %1: %2").arg(line).arg(problem));
}

// A write that failed, naming the file where the device is one. A file fails to take bytes
// when its disk is full or failing: the cause is the system's error of that write, said as
// every writer says it; other devices say their own.
[[noreturn]] void failWriting(const QIODevice& device, int systemError) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    const QString reason =
        file || device.errorString().isEmpty() || device.errorString() == u"Unknown error"
            ? WriteProblem(systemError)
            : device.errorString();
    if (!file || file->fileName().isEmpty())
        throw TarsellError(QStringLiteral("No se pudo escribir el fichero: %1.").arg(reason));
    throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                           .arg(QDir::toNativeSeparators(file->fileName()), reason));
}

bool needsQuoting(QStringView field) {
    if (field.isEmpty()) {
        return false;
    }
    if (field.front() == u' ' || field.back() == u' ' || field.front() == QChar::ByteOrderMark) {
        return true;
    }
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

}  // namespace

CsvReader::CsvReader(QIODevice& device, char separator, Encoding encoding)
    : device_(device), separator_(separator), encoding_(encoding) {}

// Appends bytes to field_ up to the first stop byte, which is returned (not consumed).
template <typename IsStop>
int CsvReader::appendUntil(IsStop isStop) {
    for (;;) {
        if (pos_ == buffer_.size() && !refill()) {
            return kEnd;
        }
        const char* const begin = buffer_.constData() + pos_;
        const char* const end = buffer_.constData() + buffer_.size();
        const char* p = begin;
        while (p != end && !isStop(*p)) {
            ++p;
        }
        field_.append(begin, p - begin);
        pos_ += p - begin;
        checkBounds(p - begin);
        if (p != end) {
            return static_cast<unsigned char>(*p);
        }
    }
}

bool CsvReader::readRecord(QStringList& fields) {
    fields.clear();
    if (!bomChecked_) {
        skipBom();
    }
    if (pendingBlankLines_ > 0 || isLineBreak(peek())) {
        return readLeadingBlankLines(fields);
    }
    if (peek() == kEnd) {
        return false;
    }
    recordLine_ = currentLine_;
    recordBytes_ = 0;
    const char separator = separator_;
    const auto endsUnquotedField = [separator](char c) {
        return c == separator || c == '\n' || c == '\r' || c == '"';
    };
    for (;;) {
        if (fields.size() == kMaxFields) {
            fail(currentLine_, QStringLiteral("tiene más de %1 valores; el fichero no parece una "
                                              "tabla")
                                   .arg(kMaxFields));
        }
        field_.resize(0);  // keeps the capacity, unlike clear()
        const int fieldLine = currentLine_;
        int next = peek();
        if (next == '"') {
            advance();
            readQuotedField(fieldLine);
            next = peek();
            if (next != separator && next != kEnd && !isLineBreak(next)) {
                fail(currentLine_, QStringLiteral("texto después de las comillas de cierre"));
            }
            fields.append(decodeField(field_, fieldLine));
        } else {
            // Most fields lie inside the buffer and are decoded from there without a copy.
            QByteArrayView bytes;
            if (!fieldInBuffer(endsUnquotedField, bytes, next)) {
                next = appendUntil(endsUnquotedField);
                bytes = field_;
            }
            if (next == '"') {
                fail(currentLine_, QStringLiteral("comillas dentro de un campo sin comillas"));
            }
            fields.append(decodeField(bytes, fieldLine));
        }
        if (next != separator) {
            consumeLineEnd();
            return true;
        }
        advance();
    }
}

template <typename IsStop>
bool CsvReader::fieldInBuffer(IsStop isStop, QByteArrayView& bytes, int& stop) {
    const char* const begin = buffer_.constData() + pos_;
    const char* const end = buffer_.constData() + buffer_.size();
    const char* p = begin;
    while (p != end && !isStop(*p)) {
        ++p;
    }
    if (p == end) {
        return false;
    }
    bytes = QByteArrayView(begin, p - begin);
    pos_ += bytes.size();
    checkBounds(bytes.size());
    stop = static_cast<unsigned char>(*p);
    return true;
}

// Blank lines are only records when data follows them, so they are counted first and handed
// out one by one once a real record is known to come.
bool CsvReader::readLeadingBlankLines(QStringList& fields) {
    if (pendingBlankLines_ == 0) {
        const int firstBlankLine = currentLine_;
        while (isLineBreak(peek())) {
            consumeLineEnd();
            ++pendingBlankLines_;
        }
        if (peek() == kEnd) {
            pendingBlankLines_ = 0;
            return false;
        }
        recordLine_ = firstBlankLine - 1;
    }
    --pendingBlankLines_;
    ++recordLine_;
    fields.append(QString());
    return true;
}

// Reads after the opening quote up to and including the closing quote.
void CsvReader::readQuotedField(int fieldLine) {
    for (;;) {
        const int c = appendUntil(endsQuotedRun);
        if (c == kEnd) {
            fail(fieldLine, QStringLiteral("comillas sin cerrar"));
        }
        advance();
        if (c == '"') {
            if (peek() != '"') {
                return;
            }
            advance();
            field_.append('"');
            checkBounds(1);
        } else {
            field_.append(char(c));
            checkBounds(1);
            if (c == '\n' || peek() != '\n') {
                ++currentLine_;
            }
        }
    }
}

void CsvReader::checkBounds(qsizetype appended) {
    recordBytes_ += appended;
    if (field_.size() > kMaxValueBytes) {
        fail(currentLine_, QStringLiteral("un valor ocupa más de 1 MiB; el fichero no parece una "
                                          "tabla de datos"));
    }
    if (recordBytes_ > kMaxRecordBytes) {
        fail(currentLine_, QStringLiteral("el registro ocupa más de 16 MiB; el fichero no parece "
                                          "una tabla de datos"));
    }
}

void CsvReader::consumeLineEnd() {
    const int c = peek();
    if (!isLineBreak(c)) {
        return;  // end of input
    }
    advance();
    if (c == '\r' && peek() == '\n') {
        advance();
    }
    ++currentLine_;
}

int CsvReader::peek() {
    if (pos_ == buffer_.size() && !refill()) {
        return kEnd;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

bool CsvReader::refill() {
    buffer_.resize(kChunkSize);
    const qint64 read = device_.read(buffer_.data(), kChunkSize);
    if (read < 0) {
        throw TarsellError(
            QStringLiteral("No se pudo leer el fichero: %1").arg(device_.errorString()));
    }
    buffer_.resize(read);
    pos_ = 0;
    return read > 0;
}

void CsvReader::skipBom() {
    bomChecked_ = true;
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    // Pipes may deliver short reads: gather the three bytes a BOM needs before looking.
    while (buffer_.size() < 3) {
        const QByteArray more = device_.read(3 - buffer_.size());
        if (more.isEmpty()) {
            break;
        }
        buffer_.append(more);
    }
    if (buffer_.startsWith(kBom)) {
        pos_ = 3;
    }
}

QString CsvReader::decodeField(QByteArrayView bytes, int fieldLine) const {
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    if (encoding_ == Encoding::Windows1252) {
        if (const qsizetype undefined = Windows1252::firstUndefined(bytes); undefined >= 0) {
            fail(fieldLine + countLineBreaks(bytes.first(undefined)),
                 QStringLiteral("el texto no es UTF-8 ni Windows-1252 válido (byte 0x%1)")
                     .arg(QString::number(static_cast<unsigned char>(bytes[undefined]), 16)
                              .toUpper()));
        }
        return Windows1252::decode(bytes);
    }
    // Stateless: a sequence cut at the end of the field is an error, not a pending state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        const qsizetype offset = firstInvalidUtf8Offset(bytes);
        fail(fieldLine + countLineBreaks(bytes.first(offset)),
             QStringLiteral("el texto no es UTF-8 válido"));
    }
    return text;
}

CsvWriter::CsvWriter(QIODevice& device) : device_(device) {}

void CsvWriter::writeRecord(const QStringList& fields) {
    writeRecord(std::span<const QString>(fields.constData(), fields.size()));
}

void CsvWriter::writeRecord(std::span<const QString> fields) {
    record_.resize(0);  // keeps the capacity, unlike clear()
    if (fields.size() == 1 && fields.front().isEmpty()) {
        // An empty line would read back as a blank line, which is dropped at the end of a file.
        record_.append("\"\"");
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            record_.append(',');
        }
        appendField(fields[i]);
    }
    record_.append("\r\n");
    errno = 0;
    if (device_.write(record_) != record_.size()) {
        failWriting(device_, errno);
    }
}

void CsvWriter::appendField(QStringView field) {
    if (!needsQuoting(field)) {
        appendUtf8(field);
        return;
    }
    record_.append('"');
    qsizetype from = 0;
    for (qsizetype quote = field.indexOf(u'"'); quote != -1; quote = field.indexOf(u'"', from)) {
        appendUtf8(field.sliced(from, quote + 1 - from));
        record_.append('"');  // doubles the quote just written
        from = quote + 1;
    }
    appendUtf8(field.sliced(from));
    record_.append('"');
}

// Encodes straight into record_ to avoid one temporary QByteArray per field.
void CsvWriter::appendUtf8(QStringView text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype start = record_.size();
    record_.resize(start + encoder.requiredSpace(text.size()));
    char* const end = encoder.appendToBuffer(record_.data() + start, text);
    record_.resize(end - record_.constData());
}

}  // namespace tarsell
