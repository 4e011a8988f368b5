// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's archive commands: reading a closed year, and coming back to the register.

#include "app/databasedialog.h"
#include "app/engineconfig.h"
#include "app/mainwindow.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/yeararchive.h"
#include "declaration/windows/archivechooser.h"
#include "declaration/windows/nextyearcommand.h"
#include "register/datamodule.h"
#include "register/storelocation.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QAction>
#include <QDir>

namespace tarsell {

// Switches the running program between the register and an archived year, and keeps the title and
// the return command in step. Opening and closing both build the new store first and then hand it
// to the data module through switchStore, so a store that fails to open leaves the current one in
// use. Both finish in showArchiveState, after success and after a reported error alike; the early
// returns skip it because nothing has changed by then.
void MainWindow::openArchivedYear() {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    try {
        std::vector<ArchivedYear> archives = ListArchivedYears(Folders().application);
        if (archives.empty()) {
            Messages::inform(QStringLiteral("No hay ningún ejercicio archivado en %1.")
                                 .arg(QDir::toNativeSeparators(ArchiveRoot(Folders().application))),
                             QStringLiteral("Abrir ejercicio archivado"), MessageIcon::Information,
                             this);
            return;
        }
        ArchiveChooser chooser(std::move(archives), this);
        if (chooser.exec() != QDialog::Accepted || chooser.chosenFolder().isEmpty()) {
            return;
        }
        const WaitCursor waiting;
        // ReadOnly access is requested here, while closeArchivedYear opens its store without that
        // argument.
        data->switchStore(OpenStore(StoreLocation::sqliteFolder(chooser.chosenFolder()),
                                    SqlDeclarationStore::Access::ReadOnly));
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    showArchiveState();
}

void MainWindow::closeArchivedYear() {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    try {
        // The alias is read anew on each call, so a database chosen in chooseDatabase while the
        // archive was open is the one returned to.
        const StoreLocation location =
            DatabaseDialog::aliasLocation(Engine().aliasParams(kAliasName));
        const WaitCursor waiting;
        data->switchStore(OpenStore(location));
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    showArchiveState();
}

void MainWindow::showArchiveState() {
    DataModule* data = dm1();
    // The null test comes first because the store is reached through data.
    const bool archive = data != nullptr && data->store().archive().has_value();
    setWindowTitle(data != nullptr ? ArchiveAwareTitle(QStringLiteral("Tarsell"), data->store())
                                   : QStringLiteral("Tarsell"));
    closeArchive_->setEnabled(archive);
}

}  // namespace tarsell
