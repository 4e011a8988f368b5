// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace tarsell {

// How a second start reaches the copy already running: the running copy listens on a local
// socket named after its single-instance lock, and a second start asks it to come to the front
// and to open the files it was given, before it ends.
//
// A request is a few lines: "mostrar" first (all that a copy without files sends), then one
// "abrir " line per file with its absolute path percent-encoded in UTF-8, then "fin". A copy
// that knows only "mostrar" comes to the front and reads no further. Paths are only ever
// handed on as data; a request that breaks these rules or grows past kMaxRequestBytes opens
// nothing.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxRequestBytes = 256 * 1024;

    // The socket's name for the lock file at this path: the same for every copy that shares
    // the lock, different for another lock folder.
    static QString nameFor(const QString& lockFilePath);

    explicit InstanceChannel(QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening; a socket left by a copy that ended without closing it is replaced
    // (the caller holds the lock, so no other copy listens). False when it cannot listen.
    bool listen();

    // Asks the copy listening on `name` to come to the front; false when none answered.
    static bool askToShow(const QString& name);
    // Asks it also to open these files (absolute paths), in this order. False when none
    // answered, or when the paths do not fit in one request (the copy is then only asked to
    // come to the front).
    static bool askToOpen(const QString& name, const QStringList& paths);

    // The request asking for these files; empty when it would be too long.
    static QByteArray requestFor(const QStringList& paths);

Q_SIGNALS:
    // A second start asked for the running window.
    void showRequested();
    // A second start was given these files; raised after showRequested, once the request is
    // complete.
    void openRequested(const QStringList& paths);

private:
    void acceptConnections();

    QString name_;
    QObject* server_;  // the listening socket
};

// Shows a top-level window in front of the others: back from minimised, raised and active.
void BringToFront(QWidget* window);

}  // namespace tarsell
