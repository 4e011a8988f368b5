// SPDX-License-Identifier: GPL-3.0-or-later
// The declaration table's CSV import on any bytes, into a store kept in memory that applies
// the same record checks as the real one: the import either takes the file or fails with a
// TarsellError, and a failed import leaves the store as it was.

#include "core/error.h"
#include "formats/declarationcsv.h"
#include "register/registercheck.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

using namespace tarsell;

namespace {

// Records live in a map keyed by autoId, and a transaction is a whole copy of that map. Both
// writing methods run their checks before touching the map, so a refused record leaves no trace.
class MemoryStore : public DeclarationStore {
public:
    std::vector<std::int64_t> loadOrder() override {
        // The map iterates in ascending autoId, and insert hands out rising ids, so this is also
        // insertion order.
        std::vector<std::int64_t> ids;
        for (const auto& [id, record] : records_) {
            ids.push_back(id);
        }
        return ids;
    }
    void fetch(std::span<const std::int64_t> ids, std::vector<DeclarationRecord>& out) override {
        // The output keeps one slot per requested id, in the same order; an id that is not stored
        // leaves a default record in its slot.
        out.assign(ids.size(), DeclarationRecord{});
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const auto found = records_.find(ids[i]); found != records_.end()) {
                out[i] = found->second;
            }
        }
    }
    std::int64_t insert(const DeclarationRecord& record) override {
        CheckRecordFitsRegister(record);
        requireUniqueCode(record);
        DeclarationRecord stored = record;
        // The new id goes only into the stored copy; the caller's record is const and learns it
        // from the return value.
        stored.autoId = ++lastId_;
        records_[stored.autoId] = stored;
        return stored.autoId;
    }
    void update(const DeclarationRecord& record) override {
        CheckRecordFitsRegister(record);
        requireUniqueCode(record);
        // The id must already be stored: at() throws std::out_of_range otherwise, which the
        // TarsellError handler below does not catch.
        records_.at(record.autoId) = record;
    }
    void remove(std::int64_t id) override { records_.erase(id); }
    void removeIfUnchanged(std::int64_t id, std::int64_t) override { records_.erase(id); }
    std::int64_t nextFreeCode() override {
        // Starting from 0 makes an empty table give 1. Gaps are not filled: codes 1 and 7 give 8.
        std::int64_t highest = 0;
        for (const auto& [id, record] : records_) {
            if (!record.isNull(FieldId::Codnin)) {
                highest = std::max<std::int64_t>(highest, record.number(FieldId::Codnin));
            }
        }
        return highest + 1;
    }
    void removeAll() override { records_.clear(); }
    void flush() override {}
    void beginTransaction() override { saved_ = records_; }
    void commit() override {}
    // Brings back the map as the last beginTransaction copied it. lastId_ is not rewound, so ids
    // used by undone inserts are not handed out again.
    void rollback() override { records_ = saved_; }
    QString location() const override { return QStringLiteral("memoria"); }
    void watchChanges(QObject*, std::function<void()>) override {}

    const std::map<std::int64_t, DeclarationRecord>& records() const { return records_; }

private:
    void requireUniqueCode(const DeclarationRecord& record) const {
        if (record.isNull(FieldId::Codnin)) {
            return;
        }
        for (const auto& [id, other] : records_) {
            // Skipping the record's own id lets an update keep its code. Records without a code
            // never clash.
            if (id != record.autoId && !other.isNull(FieldId::Codnin) &&
                other.number(FieldId::Codnin) == record.number(FieldId::Codnin)) {
                throw TarsellError(QStringLiteral("código repetido"));
            }
        }
    }

    std::map<std::int64_t, DeclarationRecord> records_;
    std::map<std::int64_t, DeclarationRecord> saved_;
    std::int64_t lastId_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the key fields, as `importar --claves` would.
    QStringList keys;
    if (size > 0) {
        // Bit 0 adds Codnin and bit 1 nombren, so a first byte of 3 gives both, 4 gives none.
        if (data[0] & 1) {
            keys << QStringLiteral("Codnin");
        }
        if (data[0] & 2) {
            keys << QStringLiteral("nombren");
        }
        // The choosing byte is not part of the CSV, which starts at the second byte.
        ++data;
        --size;
    }
    MemoryStore store;
    DeclarationRecord existing;
    existing.setNumber(FieldId::Codnin, 1);
    existing.setText(FieldId::nombren, QStringLiteral("EXISTENTE"));
    // One stored row, with code 1, gives the keys something to match and a failed import something
    // to damage.
    store.insert(existing);
    // A copy, not a reference, since the import changes the store's own map.
    const auto before = store.records();

    QBuffer input;
    input.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    input.open(QIODevice::ReadOnly);
    try {
        ImportDeclarationCsv(input, store, keys);
    } catch (const TarsellError&) {
        if (store.records() != before) {
            std::abort();  // a failed import changed the table
        }
        return 0;
    }
    for (const auto& [id, record] : store.records()) {
        CheckRecordFitsRegister(
            record);  // throws, and the fuzzer reports it, if anything slipped in
    }
    return 0;
}
