/*
 * Runs the year check over the stored records and writes its identifier corrections back.
 * CheckYear hands the records to a YearCheck batch by batch, MostCommonYear tallies the years it
 * meets, and CorrectTaxIds rewrites the fields named by the problems it is given. The check and
 * the correction each open a StoreTransaction, but only the correction commits. Records can change
 * between the two, so the correction compares the stored text with what the problem recorded
 * before overwriting it.
 */
#include "declaration/yearcheckstore.h"

#include "data/error.h"
#include "data/recordwalk.h"

#include <QDate>
#include <algorithm>
#include <map>
#include <span>

namespace tarsell {

YearCheckResult CheckYear(DeclarationStore& store, int year) {
    YearCheck check(year);
    // A transaction that is never committed: the walk sees one committed state of the table.
    StoreTransaction readTransaction(store);
    const std::vector<std::int64_t> ids = store.loadOrder();
    check.reserve(ids.size());
    constexpr std::size_t kBatch = 256;  // as the dataset's pages
    std::vector<DeclarationRecord> batch;
    const QDate today = QDate::currentDate();
    // The last batch may be short: 600 ids are fetched as 256, 256 and 88.
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, ids.size() - start);
        store.fetch(std::span(ids).subspan(start, count), batch);
        for (DeclarationRecord& record : batch) {
            if (record.autoId == 0) {
                continue;
            }
            // The derived fields must be filled before add() sees the record; the single date
            // taken above keeps a run that passes midnight consistent.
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
        // Tested before the cast, so that 0, NaN and values too large for an int are not counted.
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
        if (problem.normalised.isEmpty()) {
            continue;
        }
        const std::int64_t id[] = {problem.autoId};
        store.fetch(id, found);
        if (found.empty() || found.front().autoId == 0) {
            // Throwing leaves before commit(), so corrections already made for earlier problems
            // are not kept either.
            throw TarsellError(
                QStringLiteral("El registro %1 ya no existe; no se ha corregido ningún NIF.")
                    .arg(problem.code));
        }
        DeclarationRecord& record = found.front();
        if (record.text(problem.field) != problem.stored) {
            throw TarsellError(
                QStringLiteral("El %1 del registro %2 ha cambiado desde la comprobación; no se "
                               "ha corregido ningún NIF. Vuelva a comprobar los datos.")
                    .arg(problem.fieldCaption, problem.code));
        }
        record.setText(problem.field, problem.normalised);
        store.update(record);
        ++rewritten;
    }
    transaction.commit();
    return rewritten;
}

}  // namespace tarsell
