// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/appfolders.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QMdiArea;

namespace tarsell {
class DataModule;
class DeclarationDataset;
}  // namespace tarsell

namespace tarsell::testing {

// A throw-away home for one test: the application folder "app" (with "modelos") and the
// temporary folder "tmp_nidora" (with "ini/copia"), made the process's folders until the
// object goes.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const;
    const AppFolders& folders() const { return folders_; }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    AppFolders folders_;
};

// A temporary home with its own register (SQLite) open as the application's data module: what
// the window suites set up before each test.
class TemporaryRegister {
public:
    TemporaryRegister();
    ~TemporaryRegister();
    TemporaryRegister(const TemporaryRegister&) = delete;
    TemporaryRegister& operator=(const TemporaryRegister&) = delete;

    bool isValid() const { return home_.isValid() && module_; }
    const AppFolders& folders() const { return home_.folders(); }
    QString filePath(const QString& relative) const { return home_.filePath(relative); }
    DataModule& module() { return *module_; }
    DeclarationDataset& hacienda();

private:
    TemporaryHome home_;
    std::unique_ptr<DataModule> module_;
};

// Runs `inspect` on the next modal dialog (of any kind) once it shows, then closes it with
// `result`. Gives up after about two seconds.
void inspectNextDialog(std::function<void(QDialog&)> inspect, int result);
// Closes the next modal dialog with `result` once it shows.
void closeNextDialog(int result);

// The desktop's document opener while it lives: an "xdg-open" first on the PATH that answers
// with `status` as xdg-open does (0 opened, 3 no program for it, 4 the program failed), or
// with kNoOpener no xdg-open at all.
class DesktopOpener {
public:
    static constexpr int kNoOpener = -1;
    explicit DesktopOpener(int status);
    ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

// An MDI frame shown on screen that browsers open into while it lives.
class BrowserFrame {
public:
    BrowserFrame();
    ~BrowserFrame();
    QMdiArea* area() const { return area_.get(); }

private:
    std::unique_ptr<QMdiArea> area_;
};

// Installed on a widget, claims every key for it before any shortcut can match the key, as
// the X11 key mapping does with a keypad key (no shortcut ever matches one there): the key
// press alone then reaches the widget.
class ShortcutsMatchNothing : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarsell::testing
