// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace tarsell {

// One end of a local stream socket (AF_UNIX) in the event loop: the few calls of
// QLocalSocket that the instance channel uses, over the system's sockets, so a program that
// only listens for its second starts does not load Qt Network.
class UnixStream : public QObject {
    Q_OBJECT

public:
    enum LocalSocketState { UnconnectedState, ConnectedState };

    // Takes the connected, non-blocking descriptor.
    explicit UnixStream(int descriptor, QObject* parent = nullptr);
    ~UnixStream() override;

    // What arrived so far, at most the read buffer's size at a time.
    QByteArray readAll();
    void setReadBufferSize(qsizetype bytes) { readLimit_ = bytes; }
    LocalSocketState state() const { return descriptor_ < 0 ? UnconnectedState : ConnectedState; }
    void abort();

    // Connects to the socket at `path` and writes all of `data`, each step within the time
    // limit. False when nobody listens there or the data could not be written.
    static bool Send(const QString& path, const QByteArray& data, int timeoutMs);

Q_SIGNALS:
    void readyRead();
    void disconnected();

private:
    void readable();
    bool take();  // false when the other end has gone

    int descriptor_;
    QSocketNotifier* notifier_;
    QByteArray buffer_;
    qsizetype readLimit_ = 64 * 1024;
};

// A listening local stream socket at a path, readable and writable by this user only.
class UnixListener : public QObject {
    Q_OBJECT

public:
    explicit UnixListener(QObject* parent = nullptr) : QObject(parent) {}
    ~UnixListener() override;

    // Where a socket named `name` lives: the temporary folder, as Qt's local sockets put it.
    static QString PathFor(const QString& name);
    // False when the path is taken or the socket cannot be made.
    bool listen(const QString& name);
    // Removes a socket file left behind at the name's path.
    static void removeServer(const QString& name);
    // The next accepted connection, owned by the listener until given a parent; nullptr when none.
    UnixStream* nextPendingConnection();

Q_SIGNALS:
    void newConnection();

private:
    void acceptAll();

    int descriptor_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    QList<UnixStream*> pending_;
};

}  // namespace tarsell
