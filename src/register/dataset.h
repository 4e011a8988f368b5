// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"
#include "register/rowcache.h"
#include "register/store.h"
#include "register/tableorder.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tarsell {

enum class DatasetState { Browse, Edit, Insert };

// The declaration table as one shared cursor: the rows in ascending Codnin, a current row,
// the browse/edit/insert states and an edit buffer. Rows are read from the store lazily, a
// page at a time, and only a bounded number of pages stays in memory.
class DeclarationDataset : public QObject {
    Q_OBJECT

public:
    explicit DeclarationDataset(QObject* parent = nullptr);
    ~DeclarationDataset() override;

    // The store is not owned and must outlive the dataset or the next close().
    void open(DeclarationStore& store);
    void close();
    bool isOpen() const { return store_ != nullptr; }
    DeclarationStore& store() const;

    // Ages are counted up to this day; tests set their own.
    void setTodayProvider(std::function<QDate()> today);
    QDate today() const { return today_(); }

    int recordCount() const;
    // Lets the rest of the table's order, read on the side since open(), be read now: a view
    // calls it once its first page is on screen. Without it the reader goes on by itself after
    // a short while, or as soon as a row beyond the first page is wanted.
    void resumeOrderReading();
    // Answered without waiting for the order being read (an empty head is the whole table).
    bool isEmpty() const { return order_.isEmpty(); }
    // The record ids of rows (row indexes as recordAt() takes them), for walking a view's rows
    // with a RecordWalk; rows out of range are left out.
    std::vector<std::int64_t> recordIds(const std::vector<int>& rows) const;
    // Index of the current row, -1 when there is none (empty table or a record being appended).
    int recNo() const;
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    void first();
    void next();
    void last();
    void moveTo(int index);
    // Moves to the record with that counter; false when it is not in the table.
    bool locate(std::int64_t autoId);

    DatasetState state() const { return state_; }
    bool isModified() const { return modified_; }

    void append();
    // Sets the Codnin of the record being appended as a number the program chose, not one the
    // user typed: if another seat posts a record with that code first, post() gives this one
    // the next free code and tells through codeReassigned().
    void assignCode(double code);
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void refresh();
    // Posts a modified edit and cancels an unmodified one, as every move does.
    void checkBrowseMode();

    // The current record as read (or as being edited), with its derived fields.
    const DeclarationRecord& current() const;
    // Any row by index, for views; reads its page when needed. The reference holds until the
    // next read of a row that is not cached.
    const DeclarationRecord& recordAt(int index) const;
    // Reads in one go the rows not cached yet: a view calls it with the rows it is about to
    // paint, which a sorted view takes from all over the table.
    void prefetch(std::span<const int> rows) const;

    // Field access on the current record. Empty numbers read 0, empty dates read day zero
    // and an empty text "".
    static FieldId fieldByName(QStringView name);
    bool isNull(FieldId id) const;
    double number(FieldId id) const;
    QDate date(FieldId id) const;
    QString text(FieldId id) const;

    void setNumber(FieldId id, double value);
    void setDate(FieldId id, const QDate& value);
    // Converts the text for the field's type: numbers in the user's or "." notation, dates
    // as dd/mm/yyyy; an empty text empties the field.
    void setText(FieldId id, const QString& value);
    void clear(FieldId id);

    // The value of any field of a record as text, as the dataset shows it.
    static QString fieldText(const DeclarationRecord& record, FieldId id);

Q_SIGNALS:
    void currentChanged();
    void stateChanged(tarsell::DatasetState state);
    void fieldChanged(tarsell::FieldId id);
    // The set or the order of the rows changed; every index is new.
    void rowsReset();
    // post() saved the new record with another code than the one assignCode() gave it.
    void codeReassigned(double assigned, double saved);

private:
    const DeclarationRecord& emptyRecord() const;
    void requireOpen() const;
    void requireEditing(FieldId id) const;
    void reloadOrder();
    void clearCache();
    void afterFieldChange(FieldId id);
    void setCurrent(int index);
    void setState(DatasetState state);
    int indexOf(std::int64_t autoId) const;
    std::int64_t insertBuffer();

    DeclarationStore* store_ = nullptr;
    std::function<QDate()> today_;
    TableOrder order_;
    mutable RowCache cache_{order_, today_};
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    DatasetState state_ = DatasetState::Browse;
    bool modified_ = false;
    std::optional<DeclarationRecord> buffer_;
    std::optional<double> assignedCode_;  // the code assignCode() gave the record being appended
    int bufferReturnIndex_ = -1;
};

}  // namespace tarsell
