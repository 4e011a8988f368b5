// SPDX-License-Identifier: GPL-3.0-or-later

#include "testsupport.h"

#include "register/datamodule.h"
#include "register/dataset.h"
#include "register/sqlstore.h"
#include "widgets/browser/browserwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTimer>

namespace tarsell::testing {

// Sets up and restores what window and register tests lean on: folders on disk, a SQLite register
// inside them, the PATH, the browser host and the answer to modal dialogs. The folders, PATH and
// host belong to the whole process, so two live objects of one kind replace each other's setting.
// The dialog helpers must be called before the code that opens the dialog, whose event loop then
// runs their timers.
TemporaryHome::TemporaryHome() {
    QDir(dir_.path()).mkpath(QStringLiteral("tmp_nidora/ini/copia"));
    QDir(dir_.path()).mkpath(QStringLiteral("app/modelos"));
    folders_ = AppFolders::forApplication(dir_.filePath(QStringLiteral("app")));
    folders_.temporary = dir_.filePath(QStringLiteral("tmp_nidora"));
    SetFolders(folders_);
}

TemporaryHome::~TemporaryHome() = default;

bool TemporaryHome::isValid() const {
    return dir_.isValid() && QDir(folders_.application).exists();
}

// The home is declared before the module, so its folders exist when the store opens and outlast
// the module on destruction.
TemporaryRegister::TemporaryRegister()
    : module_(std::make_unique<DataModule>(SqlDeclarationStore::openSqlite(home_.folders().data))) {
}

TemporaryRegister::~TemporaryRegister() = default;

DeclarationDataset& TemporaryRegister::hacienda() {
    return module_->hacienda();
}

namespace {

// Looks again every 10 ms; 200 further attempts make about two seconds, after which it stops
// silently.
void inspectWithin(std::function<void(QDialog&)> inspect, int result, int attempts) {
    QTimer::singleShot(10, [inspect = std::move(inspect), result, attempts]() mutable {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (inspect) {
                inspect(*dialog);
            }
            // Closing comes after the inspection, so `inspect` still sees an open dialog.
            dialog->done(result);
        } else if (attempts > 0) {
            inspectWithin(std::move(inspect), result, attempts - 1);
        }
    });
}

}  // namespace

void inspectNextDialog(std::function<void(QDialog&)> inspect, int result) {
    inspectWithin(std::move(inspect), result, 200);
}

void closeNextDialog(int result) {
    inspectWithin({}, result, 200);
}

// The old PATH is saved before either branch replaces it.
DesktopOpener::DesktopOpener(int status) : path_(qgetenv("PATH")) {
    const QByteArray folder = QFile::encodeName(dir_.path());
    if (status == kNoOpener) {
        qputenv("PATH", folder);
        return;
    }
    QFile opener(dir_.filePath(QStringLiteral("xdg-open")));
    if (opener.open(QIODevice::WriteOnly)) {
        // Status 3, for example, writes a script whose last line is "exit 3".
        opener.write("#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", folder + ':' + path_);
}

DesktopOpener::~DesktopOpener() {
    qputenv("PATH", path_);
}

BrowserFrame::BrowserFrame() : area_(std::make_unique<QMdiArea>()) {
    area_->resize(1200, 900);
    area_->show();
    SetBrowserHost(area_.get());
}

BrowserFrame::~BrowserFrame() {
    SetBrowserHost(nullptr);
}

bool ShortcutsMatchNothing::eventFilter(QObject* watched, QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary press instead of trying
    // shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarsell::testing
