// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli nuevo-ejercicio: the year closed into its archive and the next one started.

#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/nextyear.h"
#include "declaration/core/yearchecktexts.h"

#include <QDir>

namespace tarsell::cli {

void RunNuevoEjercicio(Context& context, const QStringList& args) {
    QString yearText;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != u"--desde") {
            throw TarsellError(
                QStringLiteral("argumento no válido «%1».\n%2").arg(args.at(i), Usage()));
        }
        if (i + 1 >= args.size()) {
            throw TarsellError(QStringLiteral("falta el valor de --desde.\n%1").arg(Usage()));
        }
        yearText = args.at(++i);
    }
    if (yearText.isEmpty()) {
        throw TarsellError(QStringLiteral("nuevo-ejercicio necesita --desde AÑO, el ejercicio "
                                          "que se cierra.\n%1")
                               .arg(Usage()));
    }
    const int year = ParseFiscalYear(yearText);
    if (year == 0) {
        throw TarsellError(
            QStringLiteral("«%1» no es un ejercicio: escriba sus cuatro cifras.").arg(yearText));
    }
    if (const QString problem = NextYearProblem(year); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    const AppFolders folders = AppFolders::forApplication(context.appFolder);
    const auto store = OpenStore(DataLocation(context));
    const NextYearResult result =
        PrepareNextYear(*store, year, QDir(context.appFolder).absolutePath(), folders.models);
    const QString text = NextYearSummary(result.count, result.archiveFolder) + u'\n';
    const QByteArray bytes = text.toUtf8();
    if (context.out.write(bytes) != bytes.size()) {
        throw TarsellError(
            QStringLiteral("no se pudo escribir la salida: %1").arg(context.out.errorString()));
    }
}

}  // namespace tarsell::cli
