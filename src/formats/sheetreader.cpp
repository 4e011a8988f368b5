#include "formats/sheetreader.h"

#include "data/error.h"
#include "formats/excelserial.h"

#include <QFileInfo>
#include <algorithm>

namespace tarsell {

namespace {

// How many leading rows may sit above the header (titles, notes), and how many rows below it
// decide the columns' types.
constexpr int kHeaderSearchRows = 10;
constexpr int kTypeSampleRows = 200;

std::optional<CellType> TypeOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return CellType::Text;
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return CellType::Number;
        case QMetaType::QDate:
            return CellType::Date;
        case QMetaType::QTime:
            return CellType::Time;
        case QMetaType::QDateTime:
            return CellType::DateTime;
        case QMetaType::Bool:
            return CellType::Boolean;
        default:
            return std::nullopt;
    }
}

CellType Combine(CellType a, CellType b) {
    if (a == b)
        return a;
    const auto dated = [](CellType t) { return t == CellType::Date || t == CellType::DateTime; };
    if (dated(a) && dated(b))
        return CellType::DateTime;
    return CellType::Text;
}

QString HeaderName(const QVariant& value) {
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return ExportText(value, {}).trimmed();
}

}  // namespace

SheetTableReader::SheetTableReader(std::unique_ptr<SheetSource> source, const QString& fileName)
    : source_(std::move(source)), fileName_(fileName) {
    const QStringList names = source_->sheets();
    if (!names.isEmpty())
        selectTable(names.first());
}

QStringList SheetTableReader::tables() const {
    return source_->sheets();
}

void SheetTableReader::selectTable(const QString& name) {
    const qsizetype index = source_->sheets().indexOf(name);
    if (index < 0) {
        throw TarsellError(QStringLiteral("El fichero %1 no tiene ninguna hoja llamada «%2».")
                               .arg(QFileInfo(fileName_).fileName(), name));
    }
    ahead_.clear();
    columns_.clear();
    sourceDone_ = false;
    rowNumber_ = 0;
    source_->openSheet(int(index));
    findHeader();
    guessTypes();
}

bool SheetTableReader::nextSourceRow(SheetRow& row) {
    if (sourceDone_)
        return false;
    if (!source_->nextRow(row)) {
        sourceDone_ = true;
        return false;
    }
    return true;
}

void SheetTableReader::findHeader() {
    for (int i = 0; i < kHeaderSearchRows; ++i) {
        SheetRow row;
        if (!nextSourceRow(row))
            break;
        ahead_.push_back(std::move(row));
    }
    if (ahead_.empty())
        return;
    // The first of the fullest rows: a title above the names has fewer cells than they do.
    const auto header = std::max_element(
        ahead_.begin(), ahead_.end(),
        [](const SheetRow& a, const SheetRow& b) { return a.cells.size() < b.cells.size(); });
    const SheetRow names = *header;
    ahead_.erase(ahead_.begin(), header + 1);

    firstColumn_ = names.cells.front().column;
    const int lastColumn = names.cells.back().column;
    columns_.resize(size_t(lastColumn - firstColumn_ + 1));
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].name = QStringLiteral("Columna %1").arg(ColumnLetters(firstColumn_ + int(i)));
    for (const SheetCell& cell : names.cells) {
        const QString name = HeaderName(cell.value);
        if (!name.isEmpty())
            columns_[size_t(cell.column - firstColumn_)].name = name;
    }
    rowNumber_ = names.number;
}

void SheetTableReader::guessTypes() {
    while (int(ahead_.size()) < kTypeSampleRows) {
        SheetRow row;
        if (!nextSourceRow(row))
            break;
        ahead_.push_back(std::move(row));
    }
    std::vector<std::optional<CellType>> seen(columns_.size());
    for (const SheetRow& row : ahead_) {
        for (const SheetCell& cell : row.cells) {
            const int index = cell.column - firstColumn_;
            if (index < 0 || index >= int(columns_.size()))
                continue;
            const std::optional<CellType> type = TypeOf(cell.value);
            if (!type)
                continue;
            auto& known = seen[size_t(index)];
            known = known ? Combine(*known, *type) : *type;
        }
    }
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].type = seen[i].value_or(CellType::Text);
}

std::vector<TableColumn> SheetTableReader::columns() const {
    return columns_;
}

bool SheetTableReader::readRow(TableRow& row) {
    if (columns_.empty())
        return false;
    SheetRow source;
    if (!ahead_.empty()) {
        source = std::move(ahead_.front());
        ahead_.pop_front();
    } else if (!nextSourceRow(source)) {
        return false;
    }
    row.assign(columns_.size(), QVariant());
    for (SheetCell& cell : source.cells) {
        const int index = cell.column - firstColumn_;
        if (index >= 0 && index < int(columns_.size()))
            row[size_t(index)] = std::move(cell.value);
    }
    rowNumber_ = source.number;
    return true;
}

int SheetTableReader::rowNumber() const {
    return rowNumber_;
}

}  // namespace tarsell
