// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/documentopener.h"

#include "widgets/base/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace tarsell {

// Hands a document to the desktop and reports the outcome through settle(), which shows a warning
// on failure and then emits finished(). open() checks the file first, then starts xdg-open where
// it is found, or else asks QDesktopServices. With xdg-open the answer normally arrives later
// through the process's signals; the other paths emit finished() before open() returns.
DocumentOpener::DocumentOpener(QWidget* owner, QString caption)
    : QObject(owner), owner_(owner), caption_(std::move(caption)) {}

DocumentOpener::~DocumentOpener() {
    // A viewer still running when the application ends is nobody's business any more.
    const QList<QProcess*> running = findChildren<QProcess*>();
    for (QProcess* process : running) {
        // Running processes are children that QObject's destructor deletes after this body, when
        // caption_ and owner_ are gone; cut off first, they cannot call settle() by then.
        process->disconnect(this);
    }
}

QString DocumentOpener::missingText(const QString& path) {
    return QStringLiteral("No se encuentra el documento %1.").arg(QDir::toNativeSeparators(path));
}

QString DocumentOpener::noProgramText(const QString& path) {
    return QStringLiteral(
               "No se puede abrir el documento %1: el escritorio no tiene ningún programa "
               "para abrirlo. Instale un navegador o un visor de documentos, o ábralo a mano.")
        .arg(QDir::toNativeSeparators(path));
}

void DocumentOpener::open(const QString& path) {
    // A folder fails this test too and is reported as missing.
    if (!QFileInfo(path).isFile()) {
        settle(path, false, true);
        return;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt hands the document to xdg-open without waiting for its answer.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        auto* process = new QProcess(this);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        connect(process, &QProcess::finished, this,
                [this, process, path](int code, QProcess::ExitStatus status) {
                    // Deferred because the process is still emitting this signal.
                    process->deleteLater();
                    // The exit code means something only after a normal exit, so both are tested.
                    settle(path, status == QProcess::NormalExit && code == 0);
                });
        connect(process, &QProcess::errorOccurred, this,
                [this, process, path](QProcess::ProcessError error) {
                    // Other errors are left to finished(): a crash raises both signals, and
                    // settling here too would answer twice.
                    if (error == QProcess::FailedToStart) {
                        process->deleteLater();
                        settle(path, false);
                    }
                });
        process->start(xdgOpen, {path});
        return;
    }
#endif
    settle(path, QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
}

void DocumentOpener::settle(const QString& path, bool opened, bool missing) {
    if (!opened) {
        Messages::inform(missing ? missingText(path) : noProgramText(path), caption_,
                         MessageIcon::Warning, owner_);
    }
    Q_EMIT finished(path, opened);
}

}  // namespace tarsell
