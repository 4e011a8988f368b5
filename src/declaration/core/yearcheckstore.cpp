// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/yearcheckstore.h"

#include "core/error.h"
#include "declaration/core/yearchecktexts.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"

#include <QDate>
#include <algorithm>
#include <map>
#include <span>

namespace tarsell {

namespace {

// Runs the year check over a whole store and carries out two repairs on the problems it found. The
// problems hold each record's counter, version and stored identifier, so a repair run later can
// tell whether the record has changed since the check. Both repairs commit as their last step, so
// an exception on the way out leaves nothing written. They treat a changed record differently:
// correcting identifiers gives up the whole run, while numbering passes over that record and goes
// on.
const QString kChangedElsewhere =
    QStringLiteral("otro puesto lo ha cambiado desde la comprobación.");
const QString kDeletedElsewhere =
    QStringLiteral("otro puesto lo ha borrado desde la comprobación.");

}  // namespace

YearCheckResult CheckYear(DeclarationStore& store, int year) {
    YearCheck check(year);
    // A transaction that is never committed: the walk sees one committed state of the table.
    StoreTransaction readTransaction(store);
    // Read inside the transaction, so the ids and the records fetched for them belong to the same
    // state. Their order matters, because a repeated child is reported on the later record.
    const std::vector<std::int64_t> ids = store.loadOrder();
    check.reserve(ids.size());
    constexpr std::size_t kBatch = 256;  // as the dataset's pages
    std::vector<DeclarationRecord> batch;
    const QDate today = QDate::currentDate();
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        // The last batch takes what remains: 600 ids are read as 256, 256 and 88.
        const std::size_t count = std::min(kBatch, ids.size() - start);
        store.fetch(std::span(ids).subspan(start, count), batch);
        for (DeclarationRecord& record : batch) {
            // A counter of 0 marks an id with no record behind it; it must not reach the check or
            // its counts.
            if (record.autoId == 0) {
                continue;
            }
            // Filled in before the record is added, with one date for the whole walk, so a run
            // that passes midnight does not mix two days.
            record.derived = haciendaCalcFields(record, today);
            check.add(record);
        }
    }
    return check.finish();
}

int MostCommonYear(DeclarationStore& store) {
    std::map<int, std::size_t> counts;
    RecordWalk walk(store, QDate::currentDate());
    while (const DeclarationRecord* record = walk.next()) {
        const double year = record->number(FieldId::Ano);
        // A NaN fails this test, and the bounds keep the cast to int defined.
        if (year >= 1 && year <= 9999) {
            ++counts[static_cast<int>(year)];
        }
    }
    int most = 0;
    std::size_t mostCount = 0;
    for (const auto& [year, count] : counts) {  // ascending: a tie goes to the later year
        if (count >= mostCount) {
            most = year;
            mostCount = count;
        }
    }
    return most;
}

int CorrectTaxIds(DeclarationStore& store, const std::vector<YearProblem>& problems) {
    StoreTransaction transaction(store);
    int rewritten = 0;
    std::vector<DeclarationRecord> found;
    for (const YearProblem& problem : problems) {
        // The caller may pass the whole list of problems; those that offer no identifier are
        // passed over.
        if (problem.normalised.isEmpty()) {
            continue;
        }
        const std::int64_t id[] = {problem.autoId};
        // Fetched again for each problem: when one record has two identifiers to correct, the
        // second update starts from the record as the first left it.
        store.fetch(id, found);
        if (found.empty() || found.front().autoId == 0) {
            throw TarsellError(QStringLiteral("El %1 ya no existe; no se ha corregido ningún NIF.")
                                   .arg(RecordName(problem)));
        }
        DeclarationRecord& record = found.front();
        // Only this field is compared, not the version, so a change elsewhere in the record does
        // not stop the correction.
        if (record.text(problem.field) != problem.stored) {
            throw TarsellError(
                QStringLiteral("El %1 del %2 ha cambiado desde la comprobación; no se ha "
                               "corregido ningún NIF. Vuelva a comprobar los datos.")
                    .arg(problem.fieldCaption, RecordName(problem)));
        }
        record.setText(problem.field, problem.normalised);
        store.update(record);
        ++rewritten;
    }
    transaction.commit();
    return rewritten;
}

CodeNumbering NumberUncodedRecords(DeclarationStore& store,
                                   const std::vector<YearProblem>& problems) {
    // These point into `problems`, which must stay unchanged until the function ends.
    std::vector<const YearProblem*> uncoded;
    for (const YearProblem& problem : problems) {
        if (problem.kind == ProblemKind::MissingCode) {
            uncoded.push_back(&problem);
        }
    }
    // The counter gives the order the records were added in, as "Añadir" numbers them.
    std::sort(uncoded.begin(), uncoded.end(),
              [](const YearProblem* a, const YearProblem* b) { return a->autoId < b->autoId; });
    // Removes only neighbours that are equal, so it needs the sort above; a record listed twice
    // still gets one code.
    uncoded.erase(std::unique(uncoded.begin(), uncoded.end(),
                              [](const YearProblem* a, const YearProblem* b) {
                                  return a->autoId == b->autoId;
                              }),
                  uncoded.end());
    CodeNumbering done;
    if (uncoded.empty()) {
        return done;
    }
    std::vector<std::int64_t> ids;
    for (const YearProblem* problem : uncoded) {
        ids.push_back(problem->autoId);
    }
    StoreTransaction transaction(store);
    std::vector<DeclarationRecord> found;
    // The loop pairs `found[i]` with `uncoded[i]`, so the answer must keep the order of the ids
    // and hold a place for each deleted record.
    store.fetch(ids, found);
    std::int64_t next = store.nextFreeCode();
    for (std::size_t i = 0; i < uncoded.size(); ++i) {
        const YearProblem& problem = *uncoded[i];
        DeclarationRecord& record = found[i];
        const auto leave = [&](const QString& reason) {
            done.left << RecordLabel(problem) + QStringLiteral(": ") + reason;
        };
        if (record.autoId == 0) {
            leave(kDeletedElsewhere);
            continue;
        }
        if (record.version != problem.version || !record.isNull(FieldId::Codnin)) {
            leave(kChangedElsewhere);
            continue;
        }
        try {
            // An older record may hold what the register refuses now (a text too long): asked
            // here, before any statement, so that the refusal leaves only this record alone.
            CheckRecordFitsRegister(record);
        } catch (const TarsellError& error) {
            leave(error.message());
            continue;
        }
        record.setNumber(FieldId::Codnin, static_cast<double>(next));
        try {
            store.update(record);
        } catch (const StaleRecordError& error) {
            // Another seat wrote or deleted it after the reading above.
            leave(error.currentVersion() ? kChangedElsewhere : kDeletedElsewhere);
            continue;
        }
        // The code advances only after a successful write, so a record left out makes no gap:
        // starting at 120, with the second of three records stale, the others get 120 and 121.
        done.codes.push_back(next++);
    }
    transaction.commit();
    return done;
}

}  // namespace tarsell
