// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <optional>

class QLabel;

namespace tarsell {

// The Caps Lock and Num Lock panels of the status bar, lit while the lock is on. Where the
// platform tells the lock state (Windows, X11 through XKB) the panels follow it at every lock
// key and whenever the application becomes active; elsewhere they follow the lock keys
// pressed in the application, starting unlit.
class LockIndicators : public QObject {
    Q_OBJECT

public:
    LockIndicators(QLabel* caps, QLabel* num, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyChanged(int key, bool pressed);
    void refresh();
    void light();
    // "Caps Lock" or "Num Lock"; nothing where the platform does not tell.
    static std::optional<bool> platformState(const char* indicator);

    QLabel* caps_;
    QLabel* num_;
    bool capsOn_ = false;
    bool numOn_ = false;
};

}  // namespace tarsell
