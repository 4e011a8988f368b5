// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli comprobar: the year check, one problem a line.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/error.h"
#include "core/numeric.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"

namespace tarsell::cli {

// Checks one fiscal year's records and writes each problem as a tab-separated row: level, code,
// field caption and message. The store is opened read-only, after the year has been parsed.
// CheckYear builds the result and AddCentreProblems extends it, so both must run before the rows
// and the counts are used.
void RunComprobar(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("comprobar"), args);
    arguments.expectPositional(0, QStringLiteral("comprobar solo admite --ejercicio."));
    const QString yearText = arguments.required(QStringLiteral("--ejercicio"),
                                                QStringLiteral("comprobar necesita --ejercicio."));
    const int year = ParseFiscalYear(yearText);
    // Zero is the value that marks text which is not a year, so it never reaches CheckYear.
    if (year == 0) {
        throw TarsellError(
            QStringLiteral("«%1» no es un ejercicio: escriba sus cuatro cifras.").arg(yearText));
    }
    const auto store = OpenReadOnlyStore(context);
    // Every record is read before the first line is written, so a failure prints nothing.
    YearCheckResult result = CheckYear(*store, year);
    AddCentreProblems(*store, result);

    QByteArray output;
    for (const YearProblem& problem : result.problems) {
        output += (LevelText(problem.level) + u'\t' + problem.code + u'\t' + problem.fieldCaption +
                   u'\t' + OneLineCell(problem.message) + u'\n')
                      .toUtf8();
        // Output goes out in blocks once it passes 65536 bytes, so a long list is not held whole;
        // the write after the loop sends the rest.
        if (output.size() > (1 << 16)) {
            Write(context.out, output);
            output.clear();
        }
    }
    Write(context.out, output);
    // Errors outrank warnings: one error and five warnings give 1.
    context.exitStatus = result.errors() > 0 ? 1 : (result.warnings() > 0 ? 2 : 0);
}

}  // namespace tarsell::cli
