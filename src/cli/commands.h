// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/commandhelp.h"  // Usage, for the errors that show it
#include "cli/session.h"

#include <QStringList>

namespace tarsell::cli {

// The orders, one file each (nif.cpp, importar.cpp...). Each takes the words after its name,
// reads them with OrderArguments against its row of the table of orders, and fails with a
// TarsellError.
void RunNif(Context& context, const QStringList& args);
void RunImportar(Context& context, const QStringList& args);
void RunExportar(Context& context, const QStringList& args);
// Lists the table-file formats and whether each can be read and written.
void RunFormatos(Context& context, const QStringList& args);
void RunListar(Context& context, const QStringList& args);
void RunModelo233(Context& context, const QStringList& args);
void RunCopiar(Context& context, const QStringList& args);
// Lists the problems of a fiscal year's records; exit status 0 none, 2 only warnings, 1 errors.
void RunComprobar(Context& context, const QStringList& args);
// Prints the centre's data, or sets the items given (--nombre, --nif...) and keeps the others.
void RunCentro(Context& context, const QStringList& args);

// Prints a report file to PDF: whole (--pdf) or one file per declaration record
// (--por-registro), written whole or not at all.
void RunInforme(Context& context, const QStringList& args);

// Closes a fiscal year: archives the table and carries the children who stay to the next year.
void RunNuevoEjercicio(Context& context, const QStringList& args);

}  // namespace tarsell::cli
