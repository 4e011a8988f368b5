/*
 * Lets a second start of the program hand a one-line request to the copy already running, over a
 * local socket. Both sides derive the socket name from the lock file path, so they need no other
 * shared setting. The sender blocks briefly while it connects and writes; the receiver works from
 * its event loop and turns a matching line into a signal.
 */
#include "app/instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace tarsell {

namespace {

constexpr int kTimeoutMs = 1000;
const QByteArray kShowRequest = QByteArrayLiteral("mostrar\n");

}  // namespace

QString InstanceChannel::nameFor(const QString& lockFilePath) {
    // A short name that the platform accepts both as a socket file and as a pipe name.
    const QByteArray path = QDir::cleanPath(QDir::fromNativeSeparators(lockFilePath)).toUtf8();
    // Sixteen hex digits keep the name at 26 characters however long the path is.
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("nidoraapp-") + QString::fromLatin1(hash.left(16));
}

InstanceChannel::InstanceChannel(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::readRequest);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen() {
    if (server_->listen(name_)) {
        return true;
    }
    // Tried only after a failed listen: a leftover socket file would block the name.
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

void InstanceChannel::readRequest() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto answer = [this, socket] {
            // A line may arrive in pieces; without its "\n" the next readyRead tries again.
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == kShowRequest) {
                Q_EMIT showRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        answer();  // the request may be there already
    }
}

bool InstanceChannel::askToShow(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return false;
    }
    socket.write(kShowRequest);
    // True means the bytes left this process, not that the other copy has acted on them.
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return sent;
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
