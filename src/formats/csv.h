// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <span>
#include <vector>

class QIODevice;

namespace tarsell {

// Streaming RFC 4180 reader (comma separator unless told another, UTF-8 with or without BOM,
// or Windows-1252 when told so). Records end with CR LF, LF or a lone CR; quoted fields may
// hold separators, quotes (doubled) and line breaks.
// Blank lines between records are records with one empty field; blank lines at the end of
// the input are ignored. Malformed input throws TarsellError naming the physical line, and so
// does a record beyond the bounds below (a file that is not a table must not eat the memory).
class CsvReader {
public:
    static constexpr qsizetype kMaxValueBytes = 1 << 20;    // one value: 1 MiB
    static constexpr qsizetype kMaxRecordBytes = 16 << 20;  // one record: 16 MiB
    static constexpr qsizetype kMaxFields = 10000;          // values in one record

    enum class Encoding { Utf8, Windows1252 };

    // `device` must be open for reading and outlive the reader.
    explicit CsvReader(QIODevice& device, char separator = ',', Encoding encoding = Encoding::Utf8);

    // Replaces `fields` with the next record; returns false at the end of the input.
    bool readRecord(QStringList& fields);

    // The values of one record as UTF-8 bytes (Windows-1252 input converted), kept in one
    // buffer that the next read reuses: no heap object per value.
    class Bytes {
    public:
        qsizetype size() const { return static_cast<qsizetype>(ends_.size()); }
        QByteArrayView operator[](qsizetype i) const {
            const qsizetype start = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
            return QByteArrayView(bytes_.constData() + start,
                                  ends_[static_cast<std::size_t>(i)] - start);
        }
        void clear() {
            bytes_.resize(0);
            ends_.clear();
        }
        void append(QByteArrayView value) {
            const qsizetype start = bytes_.size();
            bytes_.resize(start + value.size());
            std::copy_n(value.data(), value.size(), bytes_.data() + start);
            ends_.push_back(bytes_.size());
        }

    private:
        QByteArray bytes_;
        std::vector<qsizetype> ends_;
    };
    // The same as readRecord(QStringList&), the values left as bytes.
    bool readRecord(Bytes& fields);

    // 1-based physical line on which the last returned record started.
    int lineNumber() const { return recordLine_; }

private:
    static constexpr int kEnd = -1;

    int peek();
    void advance() { ++pos_; }
    bool refill();
    void skipBom();
    void consumeLineEnd();
    template <typename Fields>
    bool readFields(Fields& fields);
    template <typename Fields>
    bool readLeadingBlankLines(Fields& fields);
    // Appends one value to a record of either kind, checked as decodeField() checks it.
    void appendValue(QStringList& fields, QByteArrayView bytes, int fieldLine) const;
    void appendValue(Bytes& fields, QByteArrayView bytes, int fieldLine) const;
    template <typename IsStop>
    int appendUntil(IsStop isStop);
    void readQuotedField(int fieldLine);
    void checkBounds(qsizetype appended);
    QString decodeField(QByteArrayView bytes, int fieldLine) const;
    // Consumes an unquoted field that ends inside the buffer, left there as `bytes` (valid
    // until the next read); false, consuming nothing, when it runs past the buffer.
    template <typename IsStop>
    bool fieldInBuffer(IsStop isStop, QByteArrayView& bytes, int& stop);

    QIODevice& device_;
    char separator_;
    Encoding encoding_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool bomChecked_ = false;
    int currentLine_ = 1;
    int recordLine_ = 0;
    int pendingBlankLines_ = 0;
    qsizetype recordBytes_ = 0;
    QByteArray field_;
};

// Writes RFC 4180 records as UTF-8 without BOM, ended by CR LF. Fields are quoted only when
// they need it: a comma, quote, CR or LF inside, a leading/trailing space, or a leading U+FEFF
// (unquoted at the start of the file it would read back as a byte order mark).
class CsvWriter {
public:
    // `device` must be open for writing and outlive the writer.
    explicit CsvWriter(QIODevice& device);

    void writeRecord(const QStringList& fields);
    void writeRecord(std::span<const QString> fields);

private:
    void appendField(QStringView field);
    void appendUtf8(QStringView text);

    QIODevice& device_;
    QByteArray record_;
};

}  // namespace tarsell
