// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/textfile.h"
#include "formats/decimalvote.h"

#include "core/error.h"
#include "formats/windows1252.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringDecoder>

namespace tarsell {

namespace {

// 1 MiB. Bytes beyond it have no say in the choice of encoding or separator.
constexpr qint64 kSampleBytes = 1 << 20;

QString columnCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 columna") : QStringLiteral("%1 columnas").arg(count);
}

// Whether the bytes are UTF-8; a sequence cut by the end of the sample is not an error.
bool looksUtf8(const QByteArray& sample) {
    // Plain ASCII and an empty sample also count as UTF-8. Windows-1252 text with accents normally
    // fails: in "año" the byte F1 announces a longer sequence, but the "o" after it cannot
    // continue one.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(sample);  // decodes only when converted
    return !decoder.hasError();
}

// Separators outside quotes on each of the sample's first two lines.
char detectSeparator(const QByteArray& sample) {
    // The first index is the line, the second the separator in the order of the array below.
    // Working on bytes is possible before the encoding is known, since these characters have the
    // same single byte in both encodings.
    int counts[2][3] = {};
    const char separators[3] = {'\t', ';', ','};
    bool quoted = false;
    int line = 0;
    for (const char c : sample) {
        if (c == '"') {
            // A doubled quote inside a quoted cell flips the state twice and so changes nothing.
            // Line breaks inside quotes do not end the line.
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            // Stopping at the second line end also keeps the index within counts, which has two
            // lines.
            if (++line == 2)
                break;
        } else if (!quoted) {
            for (int s = 0; s < 3; ++s) {
                if (c == separators[s])
                    ++counts[line][s];
            }
        }
    }
    // A first line without any separator above one with some is a title over the header.
    const int header = counts[0][0] + counts[0][1] + counts[0][2] == 0 &&
                               counts[1][0] + counts[1][1] + counts[1][2] > 0
                           ? 1
                           : 0;
    int best = 2;  // comma when nothing tells
    for (int s = 0; s < 3; ++s) {
        // Only a higher count wins, so a tie with the comma keeps the comma, and a tie between tab
        // and semicolon keeps the tab. For "Ventas" above "Código;Nombre;Precio" the second line
        // is used, and the semicolon wins by 2 to 0.
        if (counts[header][s] > counts[header][best])
            best = s;
    }
    return separators[best];
}

// A UTF-16 text, its byte order mark already read, as the UTF-8 bytes the CSV reader takes.
class Utf16AsUtf8 : public QIODevice {
public:
    Utf16AsUtf8(QIODevice& source, QStringConverter::Encoding encoding)
        : source_(source), decoder_(encoding) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        constexpr qint64 kChunk = 64 * 1024;
        while (pending_.size() - taken_ < maxSize && !sourceDone_) {
            const QByteArray raw = source_.read(kChunk);
            if (raw.isEmpty()) {
                sourceDone_ = true;
                break;
            }
            pending_.remove(0, taken_);
            taken_ = 0;
            pending_ += QString(decoder_.decode(raw)).toUtf8();
            if (decoder_.hasError()) {
                setErrorString(QStringLiteral("el texto no es UTF-16 válido"));
                return -1;
            }
        }
        const qint64 count = std::min(maxSize, pending_.size() - taken_);
        std::copy_n(pending_.constData() + taken_, count, data);
        taken_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    QStringDecoder decoder_;
    QByteArray pending_;  // decoded, from taken_ on not read yet
    qint64 taken_ = 0;
    bool sourceDone_ = false;
};

// The decimal separator of the sample's numbers: "," when every number with decimals has a
// comma ("1182,00", "1.182,00") and none a point, "." the other way round; nothing when none
// has decimals or both kinds are there. "1.182" tells nothing (a thousand and more, or a bit
// above one).
std::optional<QChar> detectDecimal(const QByteArray& sample, char separator,
                                   CsvReader::Encoding encoding) {
    constexpr int kRecords = 2000;
    QBuffer buffer;
    buffer.setData(sample);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, separator, encoding);
    DecimalSeparatorVote vote;
    QStringList cells;
    try {
        for (int record = 0; record < kRecords && reader.readRecord(cells); ++record) {
            for (const QString& cell : cells)
                vote.add(cell);
        }
    } catch (const TarsellError&) {
        // The sample ends inside a record, or the file is bad: what was read tells.
    }
    return vote.result();
}

}  // namespace

TextTableReader::TextTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()), file_(std::make_unique<QFile>(fileName)) {
    if (!file_->open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, file_->errorString()));
    }
    start(*file_);
}

// The device must already be open. There is no file name here, so displayName_ stays empty and
// messages go out without a prefix.
TextTableReader::TextTableReader(QIODevice& device) {
    start(device);
}

void TextTableReader::fail(const QString& message) const {
    if (displayName_.isEmpty())
        throw TarsellError(message);
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, message));
}

void TextTableReader::start(QIODevice& device) {
    plainDevice_ = qobject_cast<QFileDevice*>(&device) || qobject_cast<QBuffer*>(&device);
    QIODevice* input = &device;
    // UTF-16 is read only with its byte order mark: without one it cannot be told from bytes.
    const QByteArray mark = device.peek(2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
        device.read(2);
        utf16_ = std::make_unique<Utf16AsUtf8>(device, mark.startsWith('\xFF')
                                                           ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        input = utf16_.get();
    }
    const QByteArray sample = input->peek(kSampleBytes);
    // Text that is not UTF-8 is read as Windows-1252, and fails where it is not that either.
    encoding_ = looksUtf8(sample) ? CsvReader::Encoding::Utf8 : CsvReader::Encoding::Windows1252;
    separator_ = detectSeparator(sample);
    decimal_ = detectDecimal(sample, separator_, encoding_);
    reader_ = std::make_unique<CsvReader>(*input, separator_, encoding_);
    try {
        QStringList header;
        if (!reader_->readRecord(header)) {
            fail(
                QStringLiteral("El fichero está vacío: falta la línea de cabecera con los "
                               "nombres de los campos."));
        }
        // A lone value above a line of several is a title, not the header.
        if (header.size() == 1 && reader_->readRecord(cells_)) {
            if (cells_.size() > 1) {
                header = cells_;
                headerLine_ = reader_->lineNumber();
            } else {
                pendingRow_ = true;
            }
        }
        for (const QString& name : header) {
            columns_.push_back({name, CellType::Text, 0, 0});
        }
    } catch (const TarsellError& error) {
        if (!displayName_.isEmpty() && !error.message().startsWith(displayName_))
            fail(error.message());
        throw;
    }
}

// An empty name is accepted and does nothing: it does not go back to the first row.
void TextTableReader::selectTable(const QString& name) {
    if (!name.isEmpty())
        fail(QStringLiteral("un fichero de texto no tiene tablas con nombre («%1»).").arg(name));
}

bool TextTableReader::readRow(TableRow& row) {
    try {
        // The record read ahead by start() is already in cells_, so it is used once before reading
        // goes on.
        if (pendingRow_) {
            pendingRow_ = false;
        } else if (!reader_->readRecord(cells_)) {
            return false;
        }
    } catch (const TarsellError& error) {
        if (displayName_.isEmpty())
            throw;
        fail(error.message());
    }
    // Both missing and extra cells are errors; rows are not padded or cut, since a wrong separator
    // or a stray quote would then shift values unnoticed.
    if (cells_.size() != static_cast<qsizetype>(columns_.size())) {
        fail(QStringLiteral("Línea %1: tiene %2 y la cabecera %3.")
                 .arg(reader_->lineNumber())
                 .arg(columnCount(cells_.size()))
                 .arg(columns_.size()));
    }
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        QString& cell = cells_[static_cast<qsizetype>(i)];
        // An empty cell becomes an invalid QVariant, the mark for no value. The text is moved out
        // of cells_, which the next record fills again.
        row[i] = cell.isEmpty() ? QVariant() : QVariant(std::move(cell));
    }
    return true;
}

TextTableWriter::TextTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                                 const QString& title)
    : file_(fileName), columns_(columns) {
    file_.start();
    if (!title.isEmpty())
        appendLine({title});
    QStringList names;
    for (const TableColumn& column : columns_)
        names << column.name;
    appendLine(names);
}

void TextTableWriter::writeRow(const TableRow& row) {
    QStringList cells;
    cells.reserve(static_cast<qsizetype>(columns_.size()));
    // Missing values at the end of a short row become empty cells, and values beyond the columns
    // are ignored.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        cells << ExportText(i < row.size() ? row[i] : QVariant(), columns_[i]);
    appendLine(cells);
}

void TextTableWriter::appendLine(const QStringList& cells) {
    ++rowNumber_;
    line_.resize(0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString& cell = cells[i];
        if (const int bad = Windows1252::firstUnencodable(cell); bad >= 0) {
            throw TarsellError(
                QStringLiteral("Línea %1, columna «%2»: el carácter «%3» no se puede escribir en "
                               "un fichero de texto de Windows (Windows-1252).")
                    .arg(rowNumber_)
                    .arg(i < static_cast<qsizetype>(columns_.size()) ? columns_[i].name : QString())
                    .arg(cell.mid(bad, cell[bad].isHighSurrogate() ? 2 : 1)));
        }
        if (i > 0)
            line_ += '\t';
        const bool quote = cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') ||
                           cell.contains(u'"');
        if (quote) {
            line_ += '"';
            QString doubled = cell;
            doubled.replace(u'"', QStringLiteral("\"\""));
            Windows1252::append(doubled, line_);
            line_ += '"';
        } else {
            Windows1252::append(cell, line_);
        }
    }
    line_ += "\r\n";
    file_.writeAll(line_);
}

void TextTableWriter::finish() {
    file_.save();
}

}  // namespace tarsell
