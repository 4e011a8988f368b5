// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/dataset.h"

#include "core/error.h"
#include "core/numeric.h"
#include "register/registercheck.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tarsell {

namespace {

// Keeps one cursor over the declaration table: row positions come from order_, row contents from
// cache_, and a record being edited or appended lives in buffer_ until post() hands it to the
// store. Moves settle a pending edit first, so a plain move can write to the store and can throw.
// After a write or a refresh the order is read again and the current row is found anew by id or
// position, because indexes may have shifted. Field setters pass requireEditing() and end in
// afterFieldChange(), which keeps derived fields and modified_ in step with the buffer.
const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");

// Numbers as text use the user's decimal mark without grouping: money with two decimals
// (the edit format), other numbers as short as they are exact.
QString numberText(double value, bool money) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 reads 0.3.
    return money ? locale.toString(value, 'f', 2) : locale.toString(value, 'g', 15);
}

double parseNumber(FieldId id, const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    // The user's locale goes first, so where the dot groups thousands "12.345" is twelve thousand
    // odd; text it rejects, such as "12.5", is then tried with the dot as decimal mark.
    if (!ok) {
        value = QLocale::c().toDouble(trimmed, &ok);
    }
    // The conversion accepts words such as "inf" and "nan", so a successful parse still needs the
    // finite check.
    if (!ok || !std::isfinite(value)) {
        throw TarsellError(QStringLiteral("«%1» no es un valor numérico válido para el campo "
                                          "«%2».")
                               .arg(ValueForMessage(text), FieldCaption(id)));
    }
    return value;
}

QDate parseDate(FieldId id, const QString& text) {
    // Day and month may have one or two digits, so 5/3/2021 and 05/03/2021 are the same day;
    // 31/2/2021 gives an invalid date and is refused.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) {
        throw TarsellError(QStringLiteral("«%1» no es una fecha válida para el campo «%2» "
                                          "(dd/mm/aaaa).")
                               .arg(ValueForMessage(text), FieldCaption(id)));
    }
    return date;
}

}  // namespace

DeclarationDataset::DeclarationDataset(QObject* parent)
    : QObject(parent), today_([] { return QDate::currentDate(); }) {
    // Reading the order again found another table than views were told: they start over.
    order_.onRecounted = [this] {
        // Queued, so views reset from the event loop and not from inside the read of the order
        // that raised the callback, which they could otherwise re-enter.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT rowsReset(); }, Qt::QueuedConnection);
    };
}

DeclarationDataset::~DeclarationDataset() = default;

void DeclarationDataset::open(DeclarationStore& store) {
    // Closing drops a pending edit without posting it; a caller that wants it stored must post
    // before opening another store.
    close();
    store_ = &store;
    try {
        OrderLoad load = store.startLoadingOrder(RowCache::kPageSize, RowCache::kScreenful);
        cache_.setStore(&store);
        // The head records are taken out before the rest of the load moves into order_. With the
        // first page already cached, first() can show a row while the order is still being read.
        cache_.adoptFirstPage(std::move(load.headRecords));
        order_.start(store, std::move(load));
    } catch (...) {
        // Back to null, so isOpen() is false and requireOpen() refuses later work after a failed
        // open.
        store_ = nullptr;
        throw;
    }
    first();
    Q_EMIT rowsReset();
}

void DeclarationDataset::close() {
    store_ = nullptr;
    order_.clear();
    cache_.setStore(nullptr);
    clearCache();
    buffer_.reset();
    modified_ = false;
    current_ = -1;
    eof_ = bof_ = true;
    setState(DatasetState::Browse);
}

DeclarationStore& DeclarationDataset::store() const {
    requireOpen();
    return *store_;
}

void DeclarationDataset::setTodayProvider(std::function<QDate()> today) {
    today_ = std::move(today);
    // Cached records carry ages counted up to the former day, so they are dropped; the buffer
    // holds unsaved input and is recalculated in place instead.
    clearCache();
    if (buffer_) {
        buffer_->derived = haciendaCalcFields(*buffer_, today_());
    }
    Q_EMIT currentChanged();
}

int DeclarationDataset::recNo() const {
    return state_ == DatasetState::Insert ? -1 : current_;
}

void DeclarationDataset::requireOpen() const {
    if (!store_) {
        throw TarsellError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

void DeclarationDataset::resumeOrderReading() {
    order_.resumeReading();
}

// The pages go together with the order, since the same index may now stand for another record.
// Callers must set current_ again afterwards.
void DeclarationDataset::reloadOrder() {
    order_.load(*store_);
    clearCache();
}

int DeclarationDataset::recordCount() const {
    return order_.count();
}

void DeclarationDataset::clearCache() {
    cache_.clear();
}

int DeclarationDataset::indexOf(std::int64_t autoId) const {
    // The ids lie in Codnin order, not in id order, so only a linear search finds one.
    const std::vector<std::int64_t>& ids = order_.whole();
    const auto found = std::find(ids.begin(), ids.end(), autoId);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

const DeclarationRecord& DeclarationDataset::emptyRecord() const {
    static const DeclarationRecord empty;
    return empty;
}

std::vector<std::int64_t> DeclarationDataset::recordIds(const std::vector<int>& rows) const {
    const std::vector<std::int64_t>& counters = order_.whole();
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (int row : rows) {
        // The result can be shorter than the input, so positions need not match: rows 2, 9 and 0
        // of a five-row table give two ids, those of rows 2 and 0.
        if (row >= 0 && static_cast<std::size_t>(row) < counters.size()) {
            ids.push_back(counters[static_cast<std::size_t>(row)]);
        }
    }
    return ids;
}

const DeclarationRecord& DeclarationDataset::recordAt(int index) const {
    // The first page is served while the rest of the order is still being read.
    if (index < 0 || index >= recordCount()) {
        return emptyRecord();
    }
    return cache_.at(index);
}

void DeclarationDataset::prefetch(std::span<const int> rows) const {
    std::vector<int> wanted;
    for (int row : rows) {
        if (row >= 0 && row < recordCount()) {
            wanted.push_back(row);
        }
        if (wanted.size() == RowCache::kMaxRows / 2) {
            break;  // more than a screen holds: the rest is read when shown
        }
    }
    cache_.read(wanted);
}

const DeclarationRecord& DeclarationDataset::current() const {
    // While a record is edited or appended, readers see the unsaved values. Otherwise an index of
    // -1 falls through to the shared empty record.
    if (buffer_) {
        return *buffer_;
    }
    return recordAt(current_);
}

void DeclarationDataset::setCurrent(int index) {
    current_ = index;
    Q_EMIT currentChanged();
}

void DeclarationDataset::setState(DatasetState state) {
    if (state_ != state) {
        state_ = state;
        Q_EMIT stateChanged(state);
    }
}

void DeclarationDataset::first() {
    checkBrowseMode();
    setCurrent(isEmpty() ? -1 : 0);
    bof_ = true;
    eof_ = isEmpty();
}

void DeclarationDataset::next() {
    checkBrowseMode();
    bof_ = false;
    if (current_ + 1 < recordCount()) {
        setCurrent(current_ + 1);
        eof_ = false;
    } else {
        // The end is reached only by a step beyond the last row, and the row stays current. With
        // three rows, first() and two next() calls stand on row 2 with eof_ false; the third
        // next() sets it, so a loop until eof() visits the last row too.
        eof_ = true;
    }
}

void DeclarationDataset::last() {
    checkBrowseMode();
    // An empty table gives 0 - 1 = -1, the value for no current row.
    setCurrent(recordCount() - 1);
    eof_ = true;
    bof_ = isEmpty();
}

void DeclarationDataset::moveTo(int index) {
    checkBrowseMode();
    if (isEmpty()) {
        first();
        return;
    }
    // Clamped only after the pending edit is settled, because a post can change the count. Index
    // 12 in a table of ten rows lands on 9.
    setCurrent(std::clamp(index, 0, recordCount() - 1));
    bof_ = eof_ = false;
}

bool DeclarationDataset::locate(std::int64_t autoId) {
    const int index = indexOf(autoId);
    if (index < 0) {
        return false;
    }
    moveTo(index);
    return true;
}

void DeclarationDataset::checkBrowseMode() {
    if (state_ == DatasetState::Browse) {
        return;
    }
    if (modified_) {
        // When the post fails its error passes through, the dataset stays in edit or insert and
        // the caller's move does not happen.
        post();
    } else {
        cancel();
    }
}

void DeclarationDataset::append() {
    requireOpen();
    checkBrowseMode();
    // Taken after checkBrowseMode(), which may have moved the row. current_ itself keeps its value
    // during an append; recNo() hides it by answering -1.
    bufferReturnIndex_ = current_;
    DeclarationRecord fresh;
    fresh.derived = haciendaCalcFields(fresh, today_());
    buffer_ = std::move(fresh);
    // A code chosen for an earlier record must not allow this one to be renumbered.
    assignedCode_.reset();
    modified_ = false;
    eof_ = true;
    bof_ = false;
    setState(DatasetState::Insert);
    Q_EMIT currentChanged();
}

void DeclarationDataset::assignCode(double code) {
    setNumber(FieldId::Codnin, code);
    // In an edit the code is set like any other value but not remembered, so it is never replaced
    // on saving.
    if (state_ == DatasetState::Insert) {
        assignedCode_ = code;
    }
}

std::int64_t DeclarationDataset::insertBuffer() {
    constexpr int kAttempts = 5;  // each retry follows a seat that won a race for a code
    // The first choice is kept apart because assignedCode_ follows each retry. If 41 was assigned
    // and another seat saved 41 first, nextFreeCode() may answer 42; the insert is repeated with
    // 42 and codeReassigned(41, 42) is emitted.
    const std::optional<double> assigned = assignedCode_;
    for (int attempt = 1;; ++attempt) {
        try {
            const std::int64_t id = store_->insert(*buffer_);
            const double saved = buffer_->number(FieldId::Codnin);
            if (assigned && saved != *assigned) {
                Q_EMIT codeReassigned(*assigned, saved);
            }
            return id;
        } catch (const TarsellError&) {
            // Only a code the program chose, still untouched by the user, may change.
            if (!assignedCode_ || buffer_->isNull(FieldId::Codnin) ||
                buffer_->number(FieldId::Codnin) != *assignedCode_ || attempt == kAttempts) {
                throw;
            }
            const double next = static_cast<double>(store_->nextFreeCode());
            if (next <= *assignedCode_) {
                throw;  // the code is still free: the failure has another cause
            }
            buffer_->setNumber(FieldId::Codnin, next);
            assignedCode_ = next;
        }
    }
}

void DeclarationDataset::edit() {
    requireOpen();
    // A second edit() during an edit or append keeps the buffer and its changes.
    if (state_ != DatasetState::Browse) {
        return;
    }
    if (current_ < 0) {
        throw TarsellError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    const DeclarationRecord& record = recordAt(current_);
    if (record.autoId == 0) {
        throw TarsellError(
            QStringLiteral("El registro ya no existe: otro programa lo ha borrado. "
                           "Actualice la lista."));
    }
    // A copy, because the reference from recordAt() lasts only until another page is read. It also
    // carries the version that update() compares with the stored one.
    buffer_ = record;
    bufferReturnIndex_ = current_;
    modified_ = false;
    setState(DatasetState::Edit);
}

void DeclarationDataset::post() {
    if (state_ == DatasetState::Browse) {
        throw TarsellError(kNotEditing);
    }
    requireOpen();
    // The buffer stays as it is until the store has taken it, so a failed post loses nothing.
    std::int64_t id = buffer_->autoId;
    if (state_ == DatasetState::Insert) {
        id = insertBuffer();
    } else {
        try {
            store_->update(*buffer_);
        } catch (const StaleRecordError& error) {
            // The user compares and saves again: the next post writes over the version the
            // other seat left, which is the one they have now been shown.
            if (error.currentVersion()) {
                buffer_->version = *error.currentVersion();
            }
            // Later reads of this row must fetch what the other seat wrote, not the page read
            // before it.
            clearCache();
            throw;
        }
    }
    buffer_.reset();
    modified_ = false;
    reloadOrder();
    // Looked up by id, since a changed Codnin moves the record to another place in the order.
    current_ = indexOf(id);
    eof_ = bof_ = false;
    // Views hear of the new rows before anything else, so no later notice names a row they
    // do not know yet.
    state_ = DatasetState::Browse;
    // The state was assigned directly because setState() would have sent stateChanged() ahead of
    // this signal.
    Q_EMIT rowsReset();
    Q_EMIT stateChanged(state_);
    Q_EMIT currentChanged();
}

void DeclarationDataset::cancel() {
    if (state_ == DatasetState::Browse) {
        return;
    }
    const bool inserting = state_ == DatasetState::Insert;
    buffer_.reset();
    modified_ = false;
    current_ = bufferReturnIndex_;
    // append() had set eof_, so both flags are worked out again; edit() leaves them alone and
    // needs no repair.
    if (inserting) {
        eof_ = isEmpty();
        bof_ = isEmpty();
    }
    setState(DatasetState::Browse);
    Q_EMIT currentChanged();
}

void DeclarationDataset::deleteRecord() {
    requireOpen();
    if (state_ == DatasetState::Insert) {
        // A record being appended is not in the store yet, so deleting it only discards the
        // buffer.
        cancel();
        return;
    }
    if (current_ < 0) {
        throw TarsellError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    const int index = current_;
    const DeclarationRecord& asRead = recordAt(index);
    try {
        // The version read goes along, so a row another seat has changed since is not deleted but
        // reported as stale.
        store_->removeIfUnchanged(order_.whole()[static_cast<std::size_t>(index)], asRead.version);
    } catch (const StaleRecordError&) {
        // Show what the other seat left before the user decides again.
        clearCache();
        Q_EMIT currentChanged();
        throw;
    }
    // Reached only once the store has deleted the row; a failure before this leaves an edit in
    // progress untouched.
    buffer_.reset();
    modified_ = false;
    setState(DatasetState::Browse);
    reloadOrder();
    // The same index now holds the following row. Deleting row 4 of five leaves four rows, so
    // min(4, 3) selects the new last one.
    current_ = isEmpty() ? -1 : std::min(index, recordCount() - 1);
    eof_ = bof_ = isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

void DeclarationDataset::refresh() {
    requireOpen();
    if (state_ != DatasetState::Browse) {
        throw TarsellError(QStringLiteral("Cannot refresh a record that is being edited"));
    }
    // The id is noted before the reload, as the index may mean another record afterwards; 0 stands
    // for no current row.
    const std::int64_t currentId = current_ >= 0 && current_ < recordCount()
                                       ? order_.whole()[static_cast<std::size_t>(current_)]
                                       : 0;
    const int oldIndex = current_;
    reloadOrder();
    const int index = indexOf(currentId);
    if (index >= 0) {
        current_ = index;
    } else {
        // The record is gone, so the nearest position is kept. An old index of -1 becomes 0 when a
        // formerly empty table has gained rows.
        current_ = isEmpty() ? -1 : std::clamp(oldIndex, 0, recordCount() - 1);
    }
    eof_ = bof_ = isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

FieldId DeclarationDataset::fieldByName(QStringView name) {
    const auto id = FindField(name);
    if (!id) {
        throw TarsellError(QStringLiteral("Field '%1' not found").arg(name));
    }
    return *id;
}

bool DeclarationDataset::isNull(FieldId id) const {
    const FieldDef& f = Field(id);
    if (!f.calculated) {
        return current().isNull(id);
    }
    // A calculated number is never null, as it always has a result; a calculated text counts as
    // null when it is empty.
    return f.type == FieldType::Text ? text(id).isEmpty() : false;
}

double DeclarationDataset::number(FieldId id) const {
    const DeclarationRecord& record = current();
    // Calculated fields have no slot in the record, so they must be answered before the stored
    // value is asked for.
    if (const auto derived = DerivedNumber(record, id)) {
        return *derived;
    }
    const FieldType type = Field(id).type;
    if (type != FieldType::Number && type != FieldType::Counter) {
        throw TarsellError(QStringLiteral("Field '%1' is not a number").arg(FieldName(id)));
    }
    return record.number(id);
}

QDate DeclarationDataset::date(FieldId id) const {
    if (Field(id).type != FieldType::Date) {
        throw TarsellError(QStringLiteral("Field '%1' is not a date").arg(FieldName(id)));
    }
    const DateValue value = current().dateValue(id);
    if (value.isEmpty()) {
        return DayZero();
    }
    // A stored value that is no real date throws here, while fieldText() shows the same value as
    // an empty text.
    if (!value.isValid()) {
        throw TarsellError(
            QStringLiteral("El campo «%1» no contiene una fecha válida.").arg(FieldName(id)));
    }
    return value.date();
}

QString DeclarationDataset::text(FieldId id) const {
    return fieldText(current(), id);
}

QString DeclarationDataset::fieldText(const DeclarationRecord& record, FieldId id) {
    if (const auto derived = DerivedNumber(record, id)) {
        // The age is a whole number; the other derived numbers are amounts and get two decimals.
        return id == FieldId::edad ? QString::number(*derived) : numberText(*derived, true);
    }
    if (auto derived = DerivedText(record, id)) {
        return *std::move(derived);
    }
    const FieldDef& f = Field(id);
    switch (f.type) {
        case FieldType::Text:
            return record.text(id);
        case FieldType::Counter:
            return record.autoId == 0 ? QString() : QString::number(record.autoId);
        case FieldType::Number:
            return record.isNull(id) ? QString() : numberText(record.number(id), f.money);
        case FieldType::Date: {
            const DateValue value = record.dateValue(id);
            return value.isValid() ? value.date().toString(QStringLiteral("dd/MM/yyyy"))
                                   : QString();
        }
    }
    return {};
}

void DeclarationDataset::requireEditing(FieldId id) const {
    // Edit and insert both fill buffer_, so once this check has passed the setters can use it
    // without testing it.
    if (state_ == DatasetState::Browse) {
        throw TarsellError(kNotEditing);
    }
    if (!IsWritable(id)) {
        throw TarsellError(QStringLiteral("Field '%1' cannot be modified").arg(FieldName(id)));
    }
}

void DeclarationDataset::afterFieldChange(FieldId id) {
    // Recalculated before the signal, so a view that reacts to Insc already reads the new
    // isatisfecho. The signal names only the field that was set, and modified_ turns true even if
    // the value is the same as before.
    buffer_->derived = haciendaCalcFields(*buffer_, today_());
    modified_ = true;
    Q_EMIT fieldChanged(id);
}

void DeclarationDataset::setNumber(FieldId id, double value) {
    requireEditing(id);
    if (Field(id).type != FieldType::Number) {
        throw TarsellError(QStringLiteral("Field '%1' is not a number").arg(FieldName(id)));
    }
    buffer_->setNumber(id, value);
    afterFieldChange(id);
}

void DeclarationDataset::setDate(FieldId id, const QDate& value) {
    requireEditing(id);
    if (Field(id).type != FieldType::Date) {
        throw TarsellError(QStringLiteral("Field '%1' is not a date").arg(FieldName(id)));
    }
    buffer_->setDate(id, DateValue::fromDate(value));
    afterFieldChange(id);
}

void DeclarationDataset::setText(FieldId id, const QString& value) {
    requireEditing(id);
    const FieldDef& f = Field(id);
    // Blanks alone empty a number or a date, but a text field keeps them as its value.
    if (value.isEmpty() || (f.type != FieldType::Text && value.trimmed().isEmpty())) {
        clear(id);
        return;
    }
    switch (f.type) {
        case FieldType::Text:
            if (value.size() > f.size) {
                throw TarsellError(
                    QStringLiteral(
                        "El campo «%1» admite como máximo %2 caracteres y «%3» tiene %4.")
                        .arg(FieldName(id))
                        .arg(f.size)
                        .arg(value)
                        .arg(value.size()));
            }
            buffer_->setText(id, value);
            afterFieldChange(id);
            break;
        case FieldType::Number:
            // Parsing throws before the buffer is touched, so a mistyped number leaves the field
            // as it was.
            setNumber(id, parseNumber(id, value));
            break;
        case FieldType::Date:
            setDate(id, parseDate(id, value));
            break;
        case FieldType::Counter:
            break;
    }
}

void DeclarationDataset::clear(FieldId id) {
    requireEditing(id);
    buffer_->clear(id);
    afterFieldChange(id);
}

}  // namespace tarsell
