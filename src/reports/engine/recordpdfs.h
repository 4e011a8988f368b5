// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tarsell::reports {

struct Report;
class HaciendaModel;
class ReportDataSource;

// The names of the PDFs of one report per record, one per row of `records` in order, as
// `tarsell-cli informe --por-registro` and the certificates browser's "Guardar un PDF por
// familia..." give them: "CÓDIGO - NOMBRE DEL NIÑO.pdf" (the code alone when the child has no
// name), safe on any system; a name already given (letter case ignored) gets " (2)", " (3)"...
QStringList PerRecordFileNames(const HaciendaModel& records);

// Lays the report out over each record alone and writes it into `folder` under its name,
// `names` being what PerRecordFileNames gave for `records`. `progress(done, total)` runs after each
// file; when it answers false the writing stops and this answers false. A record that cannot be
// laid out or written throws TarsellError with the engine's message; the files already written stay
// for the caller to remove (it writes into a pending folder). The data sets of one row (the
// centre's) come from `oneRowSource` when given.
bool WritePerRecordPdfs(const Report& report, const HaciendaModel& records,
                        const QStringList& names, const QString& folder,
                        ReportDataSource* oneRowSource,
                        const std::function<bool(int done, int total)>& progress = {});

}  // namespace tarsell::reports
