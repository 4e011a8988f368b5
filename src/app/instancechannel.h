#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace tarsell {

// How a second start reaches the copy already running: the running copy listens on a local
// socket named after its single-instance lock, and a second start asks it to come to the front
// before it ends.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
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

Q_SIGNALS:
    // A second start asked for the running window.
    void showRequested();

private:
    void readRequest();

    QString name_;
    QLocalServer* server_;
};

// Shows a top-level window in front of the others: back from minimised, raised and active.
void BringToFront(QWidget* window);

}  // namespace tarsell
