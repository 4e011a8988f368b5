// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/nextyearcommand.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/core/nextyear.h"
#include "declaration/core/yearcheckstore.h"
#include "register/datamodule.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace tarsell {

// Closes the year that most records carry, and keeps the records windows in step with whether the
// open database is an archive. The closing refuses an archive, counts, asks, and only then changes
// the data; each TarsellError on the way ends in one handler that shows it and refreshes the
// table. The other functions read the same archive mark of the store for titles and commands. With
// no data module the commands do nothing.
void PrepareNextYearFromWindow(QWidget* owner) {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    try {
        DeclarationStore& store = data->store();
        if (const std::optional<ArchiveMark> mark = store.archive()) {
            throw TarsellError(ArchiveRefusal(*mark, store.location()));
        }
        data->hacienda().checkBrowseMode();
        // Declared outside the inner block so that the wait cursor's scope ends before the
        // question opens.
        NextYearCount count;
        {
            const WaitCursor waiting;
            const int year = MostCommonYear(store);
            // Zero stands for no record with a year. Throwing takes this case to the handler
            // below, like any other failure.
            if (year == 0) {
                throw TarsellError(
                    QStringLiteral("La tabla no tiene ningún registro con "
                                   "ejercicio: no hay ningún ejercicio que cerrar."));
            }
            count = CountNextYear(store, year);
        }
        if (!Messages::askBeforeDestroying(NextYearQuestion(count), QStringLiteral("Atención"),
                                           owner)) {
            return;
        }
        NextYearResult result;
        {
            const WaitCursor waiting;
            // Uses the year from the count that the user confirmed instead of working it out
            // again.
            result = PrepareNextYear(store, count.year, Folders().application, Folders().models);
            data->hacienda().refresh();
        }
        Messages::inform(NextYearSummary(result.count, result.archiveFolder),
                         QStringLiteral("Ejercicio siguiente"), MessageIcon::Information, owner);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), owner);
        // An exception thrown inside a handler is not caught by its sibling handlers, so this
        // refresh needs a try of its own.
        try {
            data->hacienda().refresh();  // the table as it is after the failure
        } catch (const TarsellError&) {
            // The connection's own failure shows at the next action, which reconnects.
        }
    }
}

QString ArchiveAwareTitle(const QString& title, const DeclarationStore& store) {
    if (const std::optional<ArchiveMark> mark = store.archive()) {
        return QStringLiteral("%1 — ejercicio archivado %2").arg(title).arg(mark->year);
    }
    return title;
}

bool RecordsCanChange() {
    DataModule* data = dm1();
    return data != nullptr && !data->store().archive();
}

void FollowArchiveState(QWidget& window, const QString& title, const QList<QAction*>& changing) {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    const QPointer<QWidget> guarded(&window);
    // The lambda outlives this call, so it holds copies. The actions are plain pointers and must
    // live as long as the window does.
    const auto apply = [guarded, title, changing, data] {
        if (!guarded) {
            return;
        }
        guarded->setWindowTitle(ArchiveAwareTitle(title, data->store()));
        const bool editable = !data->store().archive();
        for (QAction* action : changing) {
            action->setEnabled(editable);
        }
    };
    apply();
    // With the window as context, Qt drops the connection when the window is destroyed.
    QObject::connect(data, &DataModule::storeSwitched, &window, apply);
}

}  // namespace tarsell
