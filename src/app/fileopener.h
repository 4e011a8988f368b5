// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tarsell {

// What a file given to the program opens in.
enum class FileKind { Report, Table, Unknown };

// A report definition (".QR2", any letter case) or a table file that the import wizard reads,
// by its extension.
FileKind KindOfFile(const QString& path);

// The extensions of the table files that can be imported, as the user reads them:
// ".xls, .xlsx, ...".
QString ImportableExtensions();

// Opens the files given to the program, on its command line or by a second start: a report
// definition in the report designer, a table file in the import wizard of the declaration
// register. One file at a time, in the order given, only once start-up has finished and while
// no other window is modal (a record being edited is never disturbed): the files wait until
// that window closes. A file that cannot be opened gets a message naming it.
class FileOpener : public QObject {
    Q_OBJECT

public:
    // How each kind of file is opened; each returns when its window has been closed.
    struct Actions {
        std::function<void(const QString&)> designReport;
        std::function<void(const QString&)> importTable;
    };
    // Through the windows' own entry points: the report template browser's designer, and
    // the declaration browser's import wizard with the file chosen.
    static Actions windowActions();

    explicit FileOpener(Actions actions, QObject* parent = nullptr);
    ~FileOpener() override;

    // Queues files after those already waiting.
    void open(const QStringList& paths);
    // Start-up has finished: the files waiting are opened, and later ones as they come.
    void start();
    QStringList pending() const { return pending_; }

    // Why the file cannot be opened, as the user is told; empty when it can.
    static QString problemWith(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void openPending();
    void openOne(const QString& path);
    void waitUntilClosed(QWidget* modal);
    void stopWaiting();

    Actions actions_;
    QStringList pending_;
    bool started_ = false;
    bool opening_ = false;
    QPointer<QWidget> waitingFor_;
    QMetaObject::Connection waitingDestroyed_;
};

}  // namespace tarsell
