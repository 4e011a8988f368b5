// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/unixsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tarsell {

namespace {

// The socket address of a path; false when the path does not fit in one.
bool addressFor(const QString& path, sockaddr_un* address) {
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the memset above has already put
    // there. With the 108-byte sun_path of Linux, a path of 107 bytes fits and one of 108 is
    // refused.
    if (encoded.isEmpty() ||
        static_cast<std::size_t>(encoded.size()) >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

// Waits until the descriptor reports one of the asked events. A signal that interrupts the poll
// starts it again with the whole timeout. A wake-up that brings only an error or hang-up, without
// the asked event, counts as failure, as running out of time does.
bool waitFor(int descriptor, short events, int timeoutMs) {
    pollfd entry{descriptor, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & events) != 0;
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    // Hands the descriptor to the caller and keeps -1, so the destructor then closes nothing.
    int release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

}  // namespace

// The stream owns the descriptor from here on and closes it in abort(). The notifier is its child,
// so QObject deletes it after the destructor has already switched it off.
UnixStream::UnixStream(int descriptor, QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      notifier_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &UnixStream::readable);
}

UnixStream::~UnixStream() {
    abort();
}

void UnixStream::abort() {
    if (descriptor_ >= 0) {
        // The notifier goes off before the close: the system may give the same number to the next
        // file opened, and the notifier would then watch that one. Setting -1 makes a second call
        // do nothing and state() report UnconnectedState.
        notifier_->setEnabled(false);
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

// Moves what the socket holds into buffer_ until it would block, the read limit is reached or the
// connection ends. Bytes already buffered survive the end of the connection, so the caller can
// still hand them over.
bool UnixStream::take() {
    char chunk[16 * 1024];
    while (descriptor_ >= 0 && buffer_.size() < readLimit_) {
        // Reading stops exactly at the limit: with 65536 allowed and 60000 buffered, room is 5536
        // instead of the whole 16384-byte chunk.
        const qsizetype room = std::min<qsizetype>(sizeof(chunk), readLimit_ - buffer_.size());
        const ssize_t got = ::recv(descriptor_, chunk, static_cast<std::size_t>(room), 0);
        if (got > 0) {
            buffer_.append(chunk, got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            abort();  // the other end closed, or the connection broke
            return false;
        }
    }
    // Reached with a full buffer or an already closed descriptor. In the first case the rest waits
    // in the system's socket until readAll() makes room.
    return descriptor_ >= 0;
}

void UnixStream::readable() {
    const qsizetype before = buffer_.size();
    const bool open = take();
    // New bytes are told before the end, so a slot can take the last data first. A slot of
    // readyRead() must not delete the stream directly, because this method may still emit
    // disconnected() from it.
    if (buffer_.size() > before) {
        Q_EMIT readyRead();
    }
    if (!open) {
        Q_EMIT disconnected();
    }
}

QByteArray UnixStream::readAll() {
    // After readable() has met the end, the descriptor is -1 and this only hands over the buffer,
    // so disconnected() is not told a second time.
    if (descriptor_ >= 0 && !take()) {
        // Told after the caller has taken what came before the end, as a signal of the loop.
        QMetaObject::invokeMethod(this, &UnixStream::disconnected, Qt::QueuedConnection);
    }
    return std::exchange(buffer_, QByteArray());
}

bool UnixStream::Send(const QString& path, const QByteArray& data, int timeoutMs) {
    sockaddr_un address;
    if (!addressFor(path, &address)) {
        return false;
    }
    // Non-blocking, so that connect and send return at once and the waiting happens in waitFor(),
    // under the time limit.
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) {
        return false;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
        0) {
        // A listener whose queue is full takes the connection when it has room.
        if (errno != EAGAIN && errno != EINPROGRESS) {
            return false;
        }
        int failure = 0;
        socklen_t length = sizeof(failure);
        if (!waitFor(socket.get(), POLLOUT, timeoutMs) ||
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 ||
            failure != 0) {
            return false;
        }
    }
    qsizetype written = 0;
    while (written < data.size()) {
        // The system may take only part of the data: if 4096 of 10000 bytes go out, the next round
        // starts at offset 4096. MSG_NOSIGNAL turns a reader that has gone into an error here
        // instead of a SIGPIPE, which by default ends the program.
        const ssize_t put = ::send(socket.get(), data.constData() + written,
                                   static_cast<std::size_t>(data.size() - written), MSG_NOSIGNAL);
        if (put > 0) {
            written += put;
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket.get(), POLLOUT, timeoutMs)) {
                return false;
            }
        } else {
            return false;
        }
    }
    // The system has accepted all the bytes; the other end need not have read them yet.
    return true;
}

UnixListener::~UnixListener() {
    // listen() sets the descriptor only on full success, so a listener that found the path taken
    // does not delete the socket file of the one using it.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        ::unlink(QFile::encodeName(path_).constData());
    }
}

QString UnixListener::PathFor(const QString& name) {
    return QDir::tempPath() + u'/' + name;
}

void UnixListener::removeServer(const QString& name) {
    ::unlink(QFile::encodeName(PathFor(name)).constData());
}

bool UnixListener::listen(const QString& name) {
    if (descriptor_ >= 0) {
        return false;
    }
    const QString path = PathFor(name);
    sockaddr_un address;
    if (!addressFor(path, &address)) {
        return false;
    }
    // bind creates the socket file and fails when the path exists, even if its owner is long gone;
    // removeServer() is what clears such a leftover. The mode is set between bind and listen,
    // while connections are still refused.
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0 ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return false;
    }
    // Only this user's copies may ask the program to open files.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket.get(), 16) != 0) {
        ::unlink(address.sun_path);
        return false;
    }
    // From here the listener owns the descriptor; on the failures above, Descriptor closes it.
    descriptor_ = socket.release();
    path_ = path;
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixListener::acceptAll);
    return true;
}

// Accepts until the non-blocking socket has nothing more waiting, then emits a single
// newConnection() for the whole batch. A slot must therefore call nextPendingConnection() until it
// returns nullptr.
void UnixListener::acceptAll() {
    bool accepted = false;
    for (;;) {
        const int connection =
            ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        pending_.append(new UnixStream(connection, this));
        accepted = true;
    }
    if (accepted) {
        Q_EMIT newConnection();
    }
}

UnixStream* UnixListener::nextPendingConnection() {
    return pending_.isEmpty() ? nullptr : pending_.takeFirst();
}

}  // namespace tarsell
