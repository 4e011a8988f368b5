// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_LINUX
#include "app/unixsocket.h"
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace tarsell {

namespace {

// On Linux the channel is a plain local socket of the system (the same socket file and protocol
// as Qt's local sockets), so the program does not load Qt Network to listen on it.
#ifdef Q_OS_LINUX
using LocalServer = UnixListener;
using LocalSocket = UnixStream;
#else
using LocalServer = QLocalServer;
using LocalSocket = QLocalSocket;
#endif

constexpr int kTimeoutMs = 1000;
// A second start sends its request at once; one that stays silent is let go.
constexpr int kRequestTimeoutMs = 5000;
// Copies starting at the same moment are few; more connections than this are refused.
constexpr int kMaxConnections = 8;

const QByteArray kShowLine = QByteArrayLiteral("mostrar");
const QByteArray kOpenPrefix = QByteArrayLiteral("abrir ");
const QByteArray kEndLine = QByteArrayLiteral("fin");
const QString kReaderName = QStringLiteral("peticion");

// One connection's request, read line by line as it arrives.
class RequestReader : public QObject {
public:
    RequestReader(LocalSocket* socket, InstanceChannel* channel)
        : QObject(channel), socket_(socket), channel_(channel) {
        setObjectName(kReaderName);
        socket_->setParent(this);
        socket_->setReadBufferSize(InstanceChannel::kMaxRequestBytes);
        connect(socket_, &LocalSocket::readyRead, this, &RequestReader::read);
        connect(socket_, &LocalSocket::disconnected, this, &RequestReader::finish);
        QTimer::singleShot(kRequestTimeoutMs, this, &RequestReader::finish);
        read();  // the request may be there already
        if (socket_->state() == LocalSocket::UnconnectedState) {
            finish();  // and its sender gone already
        }
    }

private:
    enum class State { Start, Files, Done };

    void read() {
        if (state_ == State::Done) {
            return;
        }
        buffer_ += socket_->readAll();
        qsizetype start = 0;
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0 && state_ != State::Done;
             end = buffer_.indexOf('\n', start)) {
            take(buffer_.mid(start, end - start));
            start = end + 1;
        }
        buffer_.remove(0, start);
        received_ += start;
        if (received_ + buffer_.size() > InstanceChannel::kMaxRequestBytes) {
            finish();  // too long: nothing it asked for is opened
        }
    }

    void take(const QByteArray& line) {
        if (state_ == State::Start) {
            if (line != kShowLine) {
                finish();
                return;
            }
            state_ = State::Files;
            Q_EMIT channel_->showRequested();
            return;
        }
        if (line == kEndLine) {
            const QStringList paths = std::move(paths_);
            finish();
            if (!paths.isEmpty()) {
                Q_EMIT channel_->openRequested(paths);
            }
            return;
        }
        const QString path =
            line.startsWith(kOpenPrefix)
                ? QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(kOpenPrefix.size())))
                : QString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) {
            finish();
            return;
        }
        paths_.append(path);
    }

    // Ends the conversation; files of a request that did not reach "fin" are not opened.
    void finish() {
        if (state_ == State::Done) {
            return;
        }
        state_ = State::Done;
        paths_.clear();
        buffer_.clear();
        socket_->abort();
        deleteLater();
    }

    LocalSocket* socket_;
    InstanceChannel* channel_;
    State state_ = State::Start;
    QByteArray buffer_;
    qsizetype received_ = 0;
    QStringList paths_;
};

bool send(const QString& name, const QByteArray& request) {
#ifdef Q_OS_LINUX
    return UnixStream::Send(UnixListener::PathFor(name), request, kTimeoutMs);
#else
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return false;
    }
    socket.write(request);
    bool sent = true;
    while (sent && socket.bytesToWrite() > 0) {
        sent = socket.waitForBytesWritten(kTimeoutMs);
    }
    socket.disconnectFromServer();
    return sent;
#endif
}

LocalServer* server(QObject* channelServer) {
    return static_cast<LocalServer*>(channelServer);
}

}  // namespace

QString InstanceChannel::nameFor(const QString& lockFilePath) {
    // A short name that the platform accepts both as a socket file and as a pipe name.
    const QByteArray path = QDir::cleanPath(QDir::fromNativeSeparators(lockFilePath)).toUtf8();
    // Sixteen hex digits keep the name at 26 characters however long the path is.
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("nidoraapp-") + QString::fromLatin1(hash.left(16));
}

InstanceChannel::InstanceChannel(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), server_(new LocalServer(this)) {
#ifndef Q_OS_LINUX
    server(server_)->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(server(server_), &LocalServer::newConnection, this,
            &InstanceChannel::acceptConnections);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen() {
    if (server(server_)->listen(name_)) {
        return true;
    }
    LocalServer::removeServer(name_);
    return server(server_)->listen(name_);
}

void InstanceChannel::acceptConnections() {
    while (LocalSocket* socket = server(server_)->nextPendingConnection()) {
        if (findChildren<QObject*>(kReaderName, Qt::FindDirectChildrenOnly).size() >=
            kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new RequestReader(socket, this);  // a child of the channel; it frees itself when done
    }
}

QByteArray InstanceChannel::requestFor(const QStringList& paths) {
    QByteArray request = kShowLine + '\n';
    if (paths.isEmpty()) {
        return request;  // what every copy has always sent
    }
    for (const QString& path : paths) {
        request += kOpenPrefix + path.toUtf8().toPercentEncoding() + '\n';
    }
    request += kEndLine + '\n';
    return request.size() <= kMaxRequestBytes ? request : QByteArray();
}

bool InstanceChannel::askToShow(const QString& name) {
    return send(name, requestFor({}));
}

bool InstanceChannel::askToOpen(const QString& name, const QStringList& paths) {
    const QByteArray request = requestFor(paths);
    if (request.isEmpty()) {
        askToShow(name);
        return false;
    }
    return send(name, request);
}

void BringToFront(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tarsell
