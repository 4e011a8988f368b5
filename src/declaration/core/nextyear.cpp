// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/nextyear.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "declaration/core/yeararchive.h"
#include "declaration/core/yearcheck.h"
#include "register/recorddigest.h"
#include "register/recordwalk.h"
#include "register/storecopy.h"

#include <QDir>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace tarsell {

namespace {

// Records that stay are fetched and rewritten this many at a time, so that the whole table is not
// held in memory.
constexpr std::size_t kBatch = 256;

// Answers nothing for a year that is null, fractional or out of range, so 2024.5 belongs to no
// year and is not rounded into one.
std::optional<int> yearOf(const DeclarationRecord& record) {
    if (record.isNull(FieldId::Ano)) {
        return std::nullopt;
    }
    const double year = record.number(FieldId::Ano);
    // The finite and size tests must come before the cast below, since converting a double that
    // does not fit an int is undefined.
    if (!std::isfinite(year) || year != std::floor(year) || std::fabs(year) > 1e6) {
        return std::nullopt;
    }
    return static_cast<int>(year);
}

// The fields a new year starts without: the month flags and every stored amount.
std::vector<FieldId> clearedFields() {
    std::vector<FieldId> fields(MonthFlagFields().begin(), MonthFlagFields().end());
    for (const FieldDef& f : Fields()) {
        // Calculated amounts are left out because only stored ones need clearing.
        if (f.money && !f.calculated) {
            fields.push_back(f.id);
        }
    }
    return fields;
}

// Counts one record into `count`; answers its fate when it is of the year closed.
std::optional<NextYearFate> countRecord(const DeclarationRecord& record, NextYearCount& count) {
    // An empty optional differs from any int, so a record without a usable year is counted with
    // the other years and left alone.
    if (yearOf(record) != count.year) {
        ++count.otherYears;
        return std::nullopt;
    }
    ++count.records;
    const NextYearFate fate = FateInYear(record, count.year + 1);
    if (fate == NextYearFate::Leaves) {
        ++count.leaving;
    } else {
        ++count.staying;
        // Undated records are counted in staying as well, so staying + leaving equals records and
        // undated is a part of staying, not a third group.
        count.undated += fate == NextYearFate::Undated ? 1 : 0;
    }
    return fate;
}

QString records(int count) {
    return count == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(count);
}

QString pupils(int count) {
    return count == 1 ? QStringLiteral("1 alumno") : QStringLiteral("%1 alumnos").arg(count);
}

// The records of the closed year that go and that stay, as read.
struct Changes {
    // The version is kept because these records are removed without being read again, and
    // removeIfUnchanged needs it to compare. Those that stay are fetched afresh and bring their
    // own version.
    std::vector<std::pair<std::int64_t, std::int64_t>> leaving;  // counter, version
    std::vector<std::int64_t> staying;
};

// Makes no transaction of its own: it must run inside the caller's, so that an error half-way
// leaves no part of the changes committed.
void applyChanges(DeclarationStore& store, const Changes& changes, int nextYear) {
    for (const auto& [id, version] : changes.leaving) {
        store.removeIfUnchanged(id, version);
    }
    const std::vector<FieldId> cleared = clearedFields();
    std::vector<DeclarationRecord> batch;
    // With 600 staying records the batches are 256, 256 and 88; the minimum below keeps the last
    // span inside the vector.
    for (std::size_t start = 0; start < changes.staying.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, changes.staying.size() - start);
        store.fetch(std::span(changes.staying).subspan(start, count), batch);
        for (DeclarationRecord& record : batch) {
            for (FieldId id : cleared) {
                record.clear(id);
            }
            record.setNumber(FieldId::Ano, nextYear);
            store.update(record);  // checks the version read: no other seat's change is lost
        }
    }
}

}  // namespace

NextYearFate FateInYear(const DeclarationRecord& record, int nextYear) {
    const DateValue birth = record.dateValue(FieldId::fecnac);
    // Tested first because the month count needs a real date. A missing or unreadable one must not
    // lead to removal, so it gets a fate of its own.
    if (!birth.isValid()) {
        return NextYearFate::Undated;
    }
    return DeductibleMonths(birth.date(), nextYear) != 0 ? NextYearFate::Stays
                                                         : NextYearFate::Leaves;
}

QString NextYearProblem(int year) {
    // The upper limit is 9998 and not 9999 because the records carried over get year + 1, which
    // must still have four digits.
    if (year < 1900 || year > 9998) {
        return QStringLiteral(
                   "«%1» no es un ejercicio que se pueda cerrar: escriba sus cuatro "
                   "cifras.")
            .arg(year);
    }
    return {};
}

// Changes nothing. It counts with the same countRecord that PrepareNextYear uses, so the question
// and the final summary follow the same rules; the numbers can differ only if the table or the
// year asked for does.
NextYearCount CountNextYear(DeclarationStore& store, int year) {
    NextYearCount count;
    count.year = year;
    RecordWalk walk(store, QDate::currentDate());
    while (const DeclarationRecord* record = walk.next()) {
        countRecord(*record, count);
    }
    return count;
}

QString NextYearQuestion(const NextYearCount& count) {
    // Staying already includes the undated pupils, so the figures add up: 33 records are 24 that
    // pass plus 9 that leave. The undated sentence below explains some of the 24 and adds none.
    QString text = QStringLiteral(
                       "Se archivará el ejercicio %1 (%2). Pasan al ejercicio %3 %4; "
                       "se retiran %5.")
                       .arg(count.year)
                       .arg(records(count.records))
                       .arg(count.year + 1)
                       .arg(pupils(count.staying))
                       .arg(count.leaving);
    if (count.undated > 0) {
        text += QStringLiteral(" %1 sin fecha de nacimiento válida, que pasan para que la revise.")
                    .arg(count.undated == 1 ? QStringLiteral("Hay 1 alumno")
                                            : QStringLiteral("Hay %1 alumnos").arg(count.undated));
    }
    if (count.otherYears > 0) {
        text += QStringLiteral(
                    " %1 de otros ejercicios se archivan también y se quedan como "
                    "están.")
                    .arg(count.otherYears == 1
                             ? QStringLiteral("El registro")
                             : QStringLiteral("Los %1 registros").arg(count.otherYears));
    }
    return text + QStringLiteral("\n\n¿Preparar el ejercicio %1?").arg(count.year + 1);
}

QString NextYearSummary(const NextYearCount& count, const QString& archiveFolder) {
    return QStringLiteral(
               "Ejercicio %1 archivado en %2 (%3). Pasan al ejercicio %4 %5; se "
               "retiran %6.")
        .arg(count.year)
        .arg(QDir::toNativeSeparators(archiveFolder))
        .arg(records(count.records))
        .arg(count.year + 1)
        .arg(pupils(count.staying))
        .arg(count.leaving);
}

// The order carries the guarantees: check the year and the store, lock the table, read it once to
// archive and classify, verify the archive, change the records, put the archive in place and only
// then commit the table.
NextYearResult PrepareNextYear(DeclarationStore& store, int year, const QString& applicationFolder,
                               const QString& modelsFolder) {
    if (const QString problem = NextYearProblem(year); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    // A store that carries an archive mark holds an already closed year, so it is refused before
    // any lock is taken or folder written.
    if (const std::optional<ArchiveMark> mark = store.archive()) {
        throw TarsellError(ArchiveRefusal(*mark, store.location()));
    }
    NextYearResult result;
    result.count.year = year;
    result.archiveFolder = ArchiveFolder(applicationFolder, year);
    Changes changes;
    // Passed to whichever pass reads the table below, so the records archived or compared are the
    // very ones sorted into leaving and staying.
    const auto classify = [&](const DeclarationRecord& record) {
        if (const std::optional<NextYearFate> fate = countRecord(record, result.count)) {
            if (*fate == NextYearFate::Leaves) {
                changes.leaving.emplace_back(record.autoId, record.version);
            } else {
                changes.staying.push_back(record.autoId);
            }
        }
    };

    // Nobody else changes the table from here to the commit: the archive is this moment of it.
    StoreTransaction transaction(store, StoreTransaction::Lock::Table);
    // Stays null when an archive from an earlier run is taken over; the later steps test it so
    // that they neither put in place nor withdraw an archive this run did not write.
    std::unique_ptr<YearArchiveWriter> archive;
    const std::optional<ArchiveMark> existing = ReadArchiveFolder(result.archiveFolder);
    if (existing && existing->year == year) {
        // A run cut off after its archive took its place: that archive is this table exactly,
        // or it belongs to another moment and stays as it is.
        RecordDigest now;
        ForEachRecord(store, [&](const DeclarationRecord& record) {
            now.add(record);
            classify(record);
        });
        // Both the number of records and the digest must match. On a difference the run stops with
        // neither the table nor the existing archive changed.
        if (now.count() != existing->records || now.hex() != existing->digest) {
            throw TarsellError(ExistingArchiveMessage(year, result.archiveFolder));
        }
    } else {
        archive = std::make_unique<YearArchiveWriter>(applicationFolder, modelsFolder, year);
        RecordDigest read;
        archive->copyRecords(store, read, classify);
        // The digest gathered while copying is what the written archive is checked against. This
        // has to succeed before the first record is removed, as the archive will be the only place
        // that keeps those that leave.
        archive->finishAndVerify(read);
        FaultPoint("nextyear-archived");  // archive verified, still pending
    }
    // The number is known only after the full pass. A newly written archive is still pending at
    // this point, so throwing keeps it from taking its place.
    if (result.count.records == 0) {
        throw TarsellError(QStringLiteral("La tabla no tiene ningún registro del ejercicio %1: no "
                                          "se ha archivado ni cambiado nada.")
                               .arg(year));
    }
    applyChanges(store, changes, year + 1);
    // A fault point that answers true makes this step fail on demand, which exercises the path
    // where changes are made but not committed.
    if (FaultPoint("nextyear-changes-error")) {
        throw TarsellError(QStringLiteral("No se pudo guardar el paso al ejercicio siguiente."));
    }
    if (archive) {
        // The archive takes its place before the table is committed. If the run is cut off between
        // the two, the unchanged table still matches the archive and the next run takes it over;
        // the reverse order could leave records removed with no archive in place.
        archive->commit();
    }
    FaultPoint("nextyear-before-commit");  // archive in place, table not yet changed
    try {
        if (FaultPoint("nextyear-commit-error")) {
            throw TarsellError(
                QStringLiteral("No se pudo confirmar el paso al ejercicio siguiente."));
        }
        transaction.commit();
    } catch (...) {
        // The table keeps its old contents, so an archive written by this run is taken back: the
        // year was not closed. The original error then goes on to the caller.
        if (archive) {
            archive->withdraw();
        }
        throw;
    }
    return result;
}

}  // namespace tarsell
