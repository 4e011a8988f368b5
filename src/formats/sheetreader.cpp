// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/sheetreader.h"

#include "core/error.h"
#include "formats/excelserial.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <optional>

namespace tarsell {

namespace {

// How many leading rows may sit above the header (titles, notes), and how many rows below it
// decide the columns' types.
constexpr int kHeaderSearchRows = 10;
constexpr int kTypeSampleRows = 200;

// An empty result means the value says nothing about its column's type, as with an invalid
// QVariant; guessTypes() passes over it.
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

// Merges two kinds seen in one column. Dates mixed with date-times become DateTime, and any other
// mixture becomes Text. Text combined with anything stays Text, so the order of the rows does not
// change the outcome.
CellType Combine(CellType a, CellType b) {
    if (a == b)
        return a;
    const auto dated = [](CellType t) { return t == CellType::Date || t == CellType::DateTime; };
    if (dated(a) && dated(b))
        return CellType::DateTime;
    return CellType::Text;
}

// The first and last column a row has a value in; a damaged file may give its cells in any
// order.
std::pair<int, int> ColumnSpan(const SheetRow& row) {
    // The row must have at least one cell: with none, both iterators would be the end and could
    // not be read.
    const auto [first, last] = std::minmax_element(
        row.cells.begin(), row.cells.end(),
        [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
    return {first->column, last->column};
}

QString HeaderName(const QVariant& value) {
    // Fifteen significant digits hide the binary rounding of a double: a heading stored as 2024.0
    // reads "2024", and 0.1 + 0.2 reads "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return ExportText(value, {}).trimmed();
}

}  // namespace

SheetTableReader::SheetTableReader(std::unique_ptr<SheetSource> source, const QString& fileName)
    : source_(std::move(source)), fileName_(fileName) {
    // The first sheet is selected at once, so columns() and readRow() work without a call to
    // selectTable(). With no sheets there are no columns and readRow() returns false.
    const QStringList names = source_->sheets();
    if (!names.isEmpty())
        selectTable(names.first());
}

QStringList SheetTableReader::tables() const {
    return source_->sheets();
}

void SheetTableReader::selectTable(const QString& name) {
    const qsizetype index = source_->sheets().indexOf(name);
    // Checked before any state changes, so an unknown name leaves the current sheet and its
    // reading position as they were.
    if (index < 0) {
        throw TarsellError(QStringLiteral("El fichero %1 no tiene ninguna hoja llamada «%2».")
                               .arg(QFileInfo(fileName_).fileName(), name));
    }
    sheet_ = int(index);
    // The order matters: restartSheet() rewinds the source, findHeader() sets the columns and
    // leaves the rows below the header in ahead_, and guessTypes() needs both.
    restartSheet();
    findHeader();
    guessTypes();
}

void SheetTableReader::restartSheet() {
    ahead_.clear();
    columns_.clear();
    sourceDone_ = false;
    rowNumber_ = 0;
    headerRow_ = 0;
    source_->openSheet(sheet_);
}

// Remembers the end of the sheet, so the source is not asked again once it has returned false.
// Sampling may reach the end long before readRow() has handed out the queued rows.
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
    // A copy, because the erase below destroys the row the iterator points to. If the first rows
    // have 1, 4 and 4 cells, the second is the header: it and the title leave the queue, and the
    // third stays as the first data row.
    const SheetRow names = *header;
    ahead_.erase(ahead_.begin(), header + 1);
    const auto [first, last] = ColumnSpan(names);
    nameColumns(&names, first, last);
    headerRow_ = names.number;
    rowNumber_ = names.number;
}

// Starts the sheet again with the header at the row number the user gave. Rows above it are
// discarded. If that row is blank the source does not return it, so the columns get their default
// names and headerRow_ becomes 0.
void SheetTableReader::chooseHeaderRow(int row) {
    restartSheet();
    std::optional<SheetRow> names;
    // Stops at the first row numbered `row` or higher. When row 3 is asked for and the source goes
    // from 2 to 4, row 4 is already data and must be queued, or it would be lost.
    for (SheetRow source; nextSourceRow(source); source = SheetRow{}) {
        if (source.number < row)
            continue;
        if (source.number == row)
            names = std::move(source);
        else
            ahead_.push_back(std::move(source));
        break;
    }
    // The user's row may be shorter than the data below it: no column of the data is lost.
    sampleRows();
    // Starting values that any cell replaces; `last` still at -1 afterwards means no cell was
    // found and the table keeps no columns. A header over columns 1 to 3 with sampled data over 0
    // to 4 gives first = 0 and last = 4, hence five columns.
    int first = std::numeric_limits<int>::max();
    int last = -1;
    const auto widen = [&](const SheetRow& r) {
        if (!r.cells.empty()) {
            const auto [from, to] = ColumnSpan(r);
            first = std::min(first, from);
            last = std::max(last, to);
        }
    };
    if (names)
        widen(*names);
    for (const SheetRow& r : ahead_)
        widen(r);
    if (last >= 0)
        nameColumns(names ? &*names : nullptr, first, last);
    headerRow_ = names ? names->number : 0;
    rowNumber_ = headerRow_;
    // The sampling inside guessTypes() reads nothing more here: the queue is already full or the
    // source has ended.
    guessTypes();
}

// `names` may be null, which leaves the default names. Otherwise its cells must all lie between
// `first` and `last`, since they index columns_ unchecked; both callers derive the range from a
// span that includes them.
void SheetTableReader::nameColumns(const SheetRow* names, int first, int last) {
    firstColumn_ = first;
    columns_.assign(size_t(last - first + 1), TableColumn{});
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].name = QStringLiteral("Columna %1").arg(ColumnLetters(firstColumn_ + int(i)));
    if (!names)
        return;
    for (const SheetCell& cell : names->cells) {
        const QString name = HeaderName(cell.value);
        if (!name.isEmpty())
            columns_[size_t(cell.column - firstColumn_)].name = name;
    }
}

// Tops up the queue to the sample size, counting rows already in it. Rows are added at the back,
// so they keep the order of the sheet.
void SheetTableReader::sampleRows() {
    while (int(ahead_.size()) < kTypeSampleRows) {
        SheetRow row;
        if (!nextSourceRow(row))
            break;
        ahead_.push_back(std::move(row));
    }
}

void SheetTableReader::guessTypes() {
    sampleRows();
    // One entry per column, empty until a value with a known type turns up. A column without any
    // in the sample ends as Text.
    std::vector<std::optional<CellType>> seen(columns_.size());
    for (const SheetRow& row : ahead_) {
        for (const SheetCell& cell : row.cells) {
            const int index = cell.column - firstColumn_;
            // Cells outside the header's span belong to no column; readRow() leaves them out in
            // the same way.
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
    // Rows read ahead for the header and the types come out first, and the source continues where
    // sampling stopped, so no data row is skipped or repeated.
    if (!ahead_.empty()) {
        source = std::move(ahead_.front());
        ahead_.pop_front();
    } else if (!nextSourceRow(source)) {
        return false;
    }
    // Clears what the caller's row held before, so columns without a cell come out as invalid
    // values.
    row.assign(columns_.size(), QVariant());
    for (SheetCell& cell : source.cells) {
        const int index = cell.column - firstColumn_;
        if (index >= 0 && index < int(columns_.size()))
            row[size_t(index)] = std::move(cell.value);
    }
    // The sheet's own number, not a count: it jumps where the sheet has blank rows.
    rowNumber_ = source.number;
    return true;
}

int SheetTableReader::rowNumber() const {
    return rowNumber_;
}

int SheetTableReader::headerRowNumber() const {
    return headerRow_;
}

}  // namespace tarsell
