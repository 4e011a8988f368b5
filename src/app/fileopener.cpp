// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/fileopener.h"

#include "core/error.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/importwizard.h"
#include "formats/tablefile.h"
#include "register/datamodule.h"
#include "reports/engine/reportfile.h"
#include "reportwindows/templates/reporttemplatesbrowser.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace tarsell {

namespace {

// Opens files handed to the application, one after another, as report designs or table imports.
// Paths wait in a queue until start() has been called and no modal window is in the way;
// openPending() then takes them from the event loop. Each file is checked by problemWith() just
// before it is opened, and what goes wrong is shown as a message while the queue goes on. When a
// modal window blocks the queue, an event filter and its destroyed signal start it again.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Far more than a report with pictures takes; a larger file is read by no one.
constexpr qint64 kMaxReportMegabytes = 64;

// The report's own complaint, when the file is not a report the designer can load.
QString reportProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("No se puede leer el fichero %1.").arg(shown(path));
    }
    // The size is checked before readAll() so that a huge file is not loaded into memory. The
    // limit is 64 * 1024 * 1024 = 67108864 bytes, and a file of exactly that size still passes.
    if (file.size() > kMaxReportMegabytes * 1024 * 1024) {
        return QStringLiteral("El fichero %1 ocupa más de %2 MB: no es un informe de Tarsell.")
            .arg(shown(path))
            .arg(kMaxReportMegabytes);
    }
    QString error;
    // The parsed report serves as a test and is dropped; the designer is later given the path, not
    // this result.
    if (!reports::ParseReport(file.readAll(), &error)) {
        return QStringLiteral("No se puede abrir el informe %1: %2").arg(shown(path), error);
    }
    return {};
}

}  // namespace

FileKind KindOfFile(const QString& path) {
    // suffix() is what follows the last dot, so "ventas.2024.QR2" is a report. A name without a
    // suffix is Unknown even if a table format is found for it.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("qr2"), Qt::CaseInsensitive) == 0) {
        return FileKind::Report;
    }
    const std::optional<TableFormat> format = FindTableFormat({}, path);
    return format && format->canRead && !suffix.isEmpty() ? FileKind::Table : FileKind::Unknown;
}

QString ImportableExtensions() {
    QStringList extensions;
    for (const TableFormat& format : TableFormats()) {
        if (format.canRead) {
            for (const QString& extension : format.extensions) {
                extensions << u'.' + extension;
            }
        }
    }
    return extensions.join(QStringLiteral(", "));
}

QString FileOpener::problemWith(const QString& path) {
    // The checks run from general to particular, so the user gets the most basic reason first.
    // Report contents are parsed here, while a table passes on its extension and readability
    // alone, leaving its contents to the import.
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("No existe el fichero %1.").arg(shown(path));
    }
    if (info.isDir()) {
        return QStringLiteral("%1 es una carpeta, no un fichero.").arg(shown(path));
    }
    const FileKind kind = KindOfFile(path);
    if (kind == FileKind::Unknown) {
        return QStringLiteral(
                   "Tarsell no sabe abrir el fichero %1: abre informes (.QR2) y las "
                   "tablas que puede importar (%2).")
            .arg(shown(path), ImportableExtensions());
    }
    if (!info.isReadable()) {
        return QStringLiteral("No se puede leer el fichero %1.").arg(shown(path));
    }
    return kind == FileKind::Report ? reportProblem(path) : QString();
}

FileOpener::Actions FileOpener::windowActions() {
    Actions actions;
    actions.designReport = [](const QString& path) {
        // The browser is shown first because it is the object that opens the design; if the cast
        // gives null, nothing is opened.
        auto* browser =
            qobject_cast<ReportTemplatesBrowser*>(ShowBrowser<ReportTemplatesBrowser>());
        if (browser) {
            browser->designFile(path);
        }
    };
    actions.importTable = [](const QString& path) {
        BrowserWindow* browser = ShowBrowser<DeclarationBrowser>();
        // Without a data module there is no register to import into, so the browser is shown and
        // the import is skipped.
        if (DataModule* data = dm1()) {
            ImportDeclarations(data->hacienda(), browser, path);
        }
    };
    return actions;
}

FileOpener::FileOpener(Actions actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)) {}

FileOpener::~FileOpener() {
    stopWaiting();
}

void FileOpener::open(const QStringList& paths) {
    // May be called before start(): the paths stay queued, and the call scheduled for them returns
    // without touching them.
    pending_ += paths;
    schedule();
}

void FileOpener::start() {
    started_ = true;
    schedule();
}

void FileOpener::schedule() {
    // From the event loop, never from inside whoever handed the files over.
    QMetaObject::invokeMethod(this, &FileOpener::openPending, Qt::QueuedConnection);
}

void FileOpener::openPending() {
    // Showing a message or an import can run its own event loop, which may deliver another
    // scheduled call while a file is still being opened. opening_ makes that call return, so files
    // are not opened inside one another.
    if (!started_ || opening_) {
        return;  // the loop below takes files queued meanwhile
    }
    const QScopedValueRollback<bool> opening(opening_, true);
    // The modal window is looked for again before each file, since opening the previous one may
    // have left one up. Once the application has been asked to end, the remaining files stay
    // unopened.
    while (!pending_.isEmpty() && !ApplicationEndRequested()) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            waitUntilClosed(modal);
            return;
        }
        // The path leaves the queue before it is opened, so a file that fails is not tried again.
        openOne(pending_.takeFirst());
    }
}

void FileOpener::openOne(const QString& path) {
    QWidget* owner = QApplication::activeWindow();
    // The check happens now and not when the path was queued, because the file may have changed or
    // gone while waiting.
    const QString problem = problemWith(path);
    if (!problem.isEmpty()) {
        Messages::showError(problem, owner);
        return;
    }
    // This runs from a queued call, so exceptions are turned into messages here instead of
    // escaping into Qt's event loop.
    try {
        if (KindOfFile(path) == FileKind::Report) {
            actions_.designReport(path);
        } else {
            actions_.importTable(path);
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), owner);
    } catch (const std::exception& error) {
        Messages::showError(QString::fromLocal8Bit(error.what()), owner);
    }
}

void FileOpener::waitUntilClosed(QWidget* modal) {
    // Already waiting for this window: its filter and connection are in place and must not be
    // added twice.
    if (waitingFor_ == modal) {
        return;
    }
    stopWaiting();
    waitingFor_ = modal;
    modal->installEventFilter(this);
    // Covers a window that is deleted without the filter having seen it hide; otherwise the queue
    // would stay stopped.
    waitingDestroyed_ = connect(modal, &QObject::destroyed, this, [this] {
        stopWaiting();
        schedule();
    });
}

void FileOpener::stopWaiting() {
    // Harmless when nothing is being waited for. Dropping the connection keeps a window that was
    // hidden first and deleted later from scheduling a second time.
    disconnect(waitingDestroyed_);
    if (waitingFor_) {
        waitingFor_->removeEventFilter(this);
    }
    waitingFor_.clear();
}

bool FileOpener::eventFilter(QObject* watched, QEvent* event) {
    // Closing a dialog hides it, so Hide marks the end of the wait. If another modal window is
    // still open underneath, openPending() finds it and waits for that one.
    if (watched == waitingFor_ && event->type() == QEvent::Hide) {
        stopWaiting();
        schedule();  // once its own code has gone on, when the loop comes round again
    }
    // The event is not consumed, so the window goes on with its own closing.
    return QObject::eventFilter(watched, event);
}

}  // namespace tarsell
