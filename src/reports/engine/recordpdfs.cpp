// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/recordpdfs.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <optional>

namespace tarsell::reports {

namespace {

// A file name any system accepts: no separators, reserved or control characters, no dots or
// blanks at the ends.
QString SafeFileName(QString name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(forbidden, QStringLiteral("_"));
    name = name.simplified();
    // Removing a dot can bare a blank and the reverse, so both are tested on each turn: "Ana. ."
    // loses three characters and ends as "Ana".
    while (name.endsWith(u'.') || name.endsWith(u' ')) {
        name.chop(1);
    }
    // The cut comes before the duplicate number and the extension are added, so the final name can
    // be longer than 150 characters.
    return name.left(150);
}

// A code of 1234 and a child "Ana Ruiz" give "1234 - Ana Ruiz"; a missing or blank name gives
// "1234". The record is a reference into the model's held rows, good only until another row is
// asked for.
QString RecordFileName(const HaciendaModel& model, int row) {
    const DeclarationRecord& record = model.record(row);
    const QString code = QString::number(static_cast<qlonglong>(record.number(FieldId::Codnin)));
    const QString child = DerivedText(record, FieldId::ncompleton).value_or(QString());
    return SafeFileName(child.trimmed().isEmpty() ? code : code + QStringLiteral(" - ") + child);
}

// The one-row data sets of a source (the centre's) read once for all the records' runs, which
// would otherwise each read them again; every other data set comes from the source as asked.
class OneRowSetsReadOnce : public ReportDataSource {
public:
    // Keeps a reference, so the source must outlive this object.
    explicit OneRowSetsReadOnce(ReportDataSource& source) : source_(source) {}

    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                             const DataRequest& request) override {
        if (!source_.oneRowDataSets().contains(name)) {
            return source_.open(name, report, request);
        }
        auto read = sets_.find(name);
        if (read == sets_.end()) {
            // The first request for a name decides the stored copy, with its report and limits. If
            // opening throws, nothing is stored and the next request tries again.
            const std::unique_ptr<QAbstractItemModel> set = source_.open(name, report, request);
            ReadSet copy;
            for (int c = 0; c < set->columnCount(); ++c) {
                copy.headers << set->headerData(c, Qt::Horizontal).toString();
            }
            // Cells go in row after row, the order ValueTableModel expects.
            for (int r = 0; r < set->rowCount(); ++r) {
                for (int c = 0; c < set->columnCount(); ++c) {
                    copy.cells.push_back(set->index(r, c).data(Qt::EditRole));
                }
            }
            read = sets_.emplace(name, std::move(copy)).first;
        }
        // Each caller owns its model, so it gets a new one built from a copy of the stored values.
        return std::make_unique<ValueTableModel>(read->second.headers, read->second.cells);
    }
    QStringList oneRowDataSets() const override { return source_.oneRowDataSets(); }

private:
    struct ReadSet {
        QStringList headers;
        std::vector<QVariant> cells;
    };
    ReportDataSource& source_;
    std::map<QString, ReadSet> sets_;
};

}  // namespace

QStringList PerRecordFileNames(const HaciendaModel& records) {
    QStringList files;
    QSet<QString> names;
    for (int row = 0; row < records.rowCount(); ++row) {
        const QString base = RecordFileName(records, row);
        QString name = base;
        // Names are compared case-folded, since some file systems do not tell "Ana" from "ana".
        // With bases "7 - Ana", "7 - ana" and "7 - ANA" the second gets " (2)" and the third "
        // (3)", each keeping its own letters.
        for (int n = 2; names.contains(name.toCaseFolded()); ++n) {
            name = base + QStringLiteral(" (%1)").arg(n);
        }
        // The final name is stored, not the base, so a later record whose own name already ends in
        // " (2)" cannot collide with it.
        names.insert(name.toCaseFolded());
        files << name + QStringLiteral(".pdf");
    }
    return files;
}

// `names` needs an entry for each row of `records`, in the same order, because both are read by
// the same index.
bool WritePerRecordPdfs(const Report& report, const HaciendaModel& records,
                        const QStringList& names, const QString& folder,
                        ReportDataSource* oneRowSource,
                        const std::function<bool(int done, int total)>& progress) {
    const int total = records.rowCount();
    // Lives outside the loop so that all the records' runs share what was read once.
    std::optional<OneRowSetsReadOnce> oneRowSets;
    if (oneRowSource) {
        oneRowSets.emplace(*oneRowSource);
    }
    for (int row = 0; row < total; ++row) {
        const QString path = QDir(folder).filePath(names.at(row));
        if (FaultPoint("record-pdf-error", row + 1)) {
            throw TarsellError(QStringLiteral("No se pudo escribir %1.").arg(names.at(row)));
        }
        // Row 0 of this model is the record's row in `records`. The run receives its address, so
        // the model is declared first and outlives it.
        const RowSubsetModel one(records, std::vector<int>{row});
        ReportRun run(report, &one);
        if (oneRowSets) {
            run.setOneRowSource(*oneRowSets);
        }
        run.layOut();
        WriteReportPdf(run, path);
        // The file of this row is already written when progress is asked. A false after the last
        // one still makes the whole call answer false.
        if (progress && !progress(row + 1, total)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarsell::reports
