// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's database commands: where the program's data lives, and copying it.

#include "app/databasedialog.h"
#include "app/engineconfig.h"
#include "app/mainwindow.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "register/datamodule.h"
#include "register/storecopy.h"
#include "register/storelocation.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

namespace tarsell {

// Moves the program to another database, or copies the open one into another while the program
// stays where it is. Both commands ask through DatabaseDialog, open the chosen store before
// changing anything, and show a TarsellError as a message.
void MainWindow::chooseDatabase() {
    try {
        EngineConfiguration& engine = Engine();
        const AliasParams current = engine.aliasParams(kAliasName);
        DatabaseDialog dialog(DatabaseDialog::Purpose::Alias,
                              DatabaseDialog::aliasLocation(current), this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        const AliasParams chosen = DatabaseDialog::aliasParams(current, dialog.location());
        // Accepting the dialog with unchanged parameters ends here: nothing is reopened, saved or
        // announced.
        if (chosen == current) {
            return;
        }
        // The new database is opened before anything is saved: one that cannot be opened
        // leaves the program and its configuration as they were.
        std::unique_ptr<DeclarationStore> store;
        {
            const WaitCursor waiting;
            store = OpenStore(dialog.location());
        }
        // Taken now because store is null once it has been moved into switchStore, and the closing
        // message still needs the location.
        const QString where = store->location();
        const bool persistent = Folders().platformName != kSessionOnlyPlatform;
        // The scope must be set before modifyAlias. On the session-only platform it stays All and
        // save is skipped.
        engine.setScope(persistent ? ConfigScope::Persistent : ConfigScope::All);
        engine.modifyAlias(kAliasName, chosen);
        engine.setScope(ConfigScope::All);
        if (persistent) {
            engine.save();
        }
        if (DataModule* data = dm1()) {
            data->switchStore(std::move(store));
        }
        Messages::inform(QStringLiteral("Tarsell trabaja ahora con la base de datos %1; las "
                                        "ventanas abiertas muestran sus registros.")
                             .arg(where),
                         QStringLiteral("Base de datos"), MessageIcon::Information, this);
    } catch (const TarsellError& error) {
        // An error from modifyAlias would otherwise leave the scope at Persistent for later users
        // of the shared engine.
        Engine().setScope(ConfigScope::All);
        Messages::showError(error.message(), this);
    }
}

void MainWindow::copyDataTo() {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    DatabaseDialog dialog(DatabaseDialog::Purpose::CopyTarget, StoreLocation(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        // Comes before the target is opened, so an error here ends the copy with both databases
        // untouched.
        data->hacienda().checkBrowseMode();
        const auto target = OpenStore(dialog.location());
        // The count decides both the question and the replace flag: with 0 records the copy starts
        // at once with false; with 12 the user is asked, and only a yes goes on, with true.
        const std::size_t existing = target->loadOrder().size();
        if (existing > 0 &&
            !Messages::ask(QStringLiteral("La base de datos de destino %1 ya contiene %2 "
                                          "registros. ¿Sustituirlos por los de esta base de "
                                          "datos?")
                               .arg(target->location())
                               .arg(existing),
                           QStringLiteral("Atención"), this)) {
            return;
        }
        int copied = 0;
        {
            // The inner block ends the wait cursor before the result message appears.
            const WaitCursor waiting;
            copied = CopyDeclarations(data->store(), *target, existing > 0);
        }
        Messages::inform(
            QStringLiteral("Se han copiado %1 registros a %2.").arg(copied).arg(target->location()),
            QStringLiteral("Copiar datos"), MessageIcon::Information, this);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
}

}  // namespace tarsell
