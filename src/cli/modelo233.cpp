// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli modelo233: the presentation file of a fiscal year, into modelos/.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/presentationfile.h"
#include "register/sqlstore.h"

namespace tarsell::cli {

namespace {

// "--ccaa NN": the presentation dialog's item of that community.
QString communityItem(const QString& code) {
    // An empty code would be a prefix of every item and take the first one, and a single digit
    // could match several, so any length but two goes straight to the error.
    if (code.size() == 2) {
        for (const QString& item : CommunityItems()) {
            if (item.startsWith(code)) {
                return item;
            }
        }
    }
    throw TarsellError(
        QStringLiteral("«%1» no es el código de una comunidad autónoma (de 01 a 18).").arg(code));
}

// Stops at the first option that is wrong, with its message. An option left out, other than
// --ejercicio and --fichero, leaves its field empty or as PresentationInputs starts it.
PresentationInputs presentationInputs(const OrderArguments& arguments) {
    PresentationInputs inputs;
    inputs.yearText = arguments.required(QStringLiteral("--ejercicio"),
                                         QStringLiteral("modelo233 necesita --ejercicio."));
    // The given name and the default one are both put in capitals before the check, so the name
    // checked is the name written: --fichero abc.txt is tested and passed on as ABC.TXT.
    inputs.fileName = arguments.value(QStringLiteral("--fichero"))
                          .value_or(DefaultPresentationFileName(inputs.yearText))
                          .toUpper();
    if (const QString problem = PresentationFileNameProblem(inputs.fileName); !problem.isEmpty()) {
        throw TarsellError(problem);
    }
    inputs.authorisationCode =
        arguments.value(QStringLiteral("--codauto")).value_or(QString()).toUpper();
    if (const std::optional<QString> code = arguments.value(QStringLiteral("--ccaa"))) {
        inputs.communityItem = communityItem(*code);
    }
    if (const std::optional<QString> date = arguments.value(QStringLiteral("--ffa"))) {
        // A date that does not exist in the calendar, such as 31/02/2024, comes back invalid
        // instead of moving on to March.
        inputs.authorisationEnd = QDate::fromString(*date, QStringLiteral("dd/MM/yyyy"));
        if (!inputs.authorisationEnd.isValid()) {
            throw TarsellError(
                QStringLiteral("«%1» no es una fecha válida para --ffa (dd/mm/aaaa).").arg(*date));
        }
    }
    return inputs;
}

}  // namespace

void RunModelo233(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("modelo233"), args);
    arguments.expectPositional(0, QStringLiteral("modelo233 solo admite opciones."));
    // Read before the store is opened: a wrong option ends the order without touching the
    // database.
    const PresentationInputs inputs = presentationInputs(arguments);
    // No shared cursor to move here: the writer reads the store itself.
    const auto store = OpenReadOnlyStore(context);
    // The file goes to the application folder's models folder even when --bd or TARSELL_BD takes
    // the records from a database elsewhere.
    PresentationFileWriter writer(*store, AppFolders::forApplication(context.appFolder).models);
    const PresentationResult result = writer.write(inputs);
    Write(context.out, QStringLiteral("Fichero %1 generado con %2 líneas.\n")
                           .arg(result.path)
                           .arg(result.lines)
                           .toUtf8());
}

}  // namespace tarsell::cli
