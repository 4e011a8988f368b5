// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli nuevo-ejercicio: the year closed into its archive and the next one started.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/nextyear.h"
#include "declaration/core/yearchecktexts.h"

#include <QDir>

namespace tarsell::cli {

// Closes a fiscal year: the year given with --desde is checked, the database is opened, and
// PrepareNextYear does the work, returning the count and archive folder that the printed summary
// names. Both checks come before the store is opened, so a refused year leaves the data untouched.
void RunNuevoEjercicio(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("nuevo-ejercicio"), args);
    arguments.expectPositional(0, QStringLiteral("nuevo-ejercicio solo admite --desde."));
    const QString yearText = arguments.required(
        QStringLiteral("--desde"),
        QStringLiteral("nuevo-ejercicio necesita --desde AÑO, el ejercicio que se cierra."));
    const int year = ParseFiscalYear(yearText);
    // Zero is the parser's answer for a text that is no year, so it must not reach the calls
    // below.
    if (year == 0) {
        throw TarsellError(
            QStringLiteral("«%1» no es un ejercicio: escriba sus cuatro cifras.").arg(yearText));
    }
    if (const QString problem = NextYearProblem(year); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    const AppFolders folders = AppFolders::forApplication(context.appFolder);
    const auto store = OpenStore(DataLocation(context));
    // The folder may have been typed relative to the current one; it is made absolute here.
    const NextYearResult result =
        PrepareNextYear(*store, year, QDir(context.appFolder).absolutePath(), folders.models);
    Write(context.out, (NextYearSummary(result.count, result.archiveFolder) + u'\n').toUtf8());
}

}  // namespace tarsell::cli
