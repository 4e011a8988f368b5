// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/lockindicators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace tarsell {

namespace {

#if QT_CONFIG(xcb)
// XKB's indicator query, taken from the X library at run time so that the program needs
// neither its headers nor a link to it.
struct XkbIndicators {
    using InternAtom = unsigned long (*)(Display*, const char*, int);
    using GetNamedIndicator = int (*)(Display*, unsigned long, int*, int*, void*, int*);
    // Both pointers stay null when the library or a symbol cannot be found, so platformState tests
    // them before any call.
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;

    static const XkbIndicators& get() {
        // Looked up once, at the first query, and kept for the life of the program; a failed
        // lookup is kept too and not tried again.
        static const XkbIndicators functions = [] {
            XkbIndicators loaded;
            // Destroying the QLibrary object does not unload the library, so the pointers remain
            // valid after this function returns.
            QLibrary library(QStringLiteral("X11"), 6);
            loaded.internAtom = reinterpret_cast<InternAtom>(library.resolve("XInternAtom"));
            loaded.getNamedIndicator =
                reinterpret_cast<GetNamedIndicator>(library.resolve("XkbGetNamedIndicator"));
            return loaded;
        }();
        return functions;
    }
};
#endif

}  // namespace

LockIndicators::LockIndicators(QLabel* caps, QLabel* num, QObject* parent)
    : QObject(parent), caps_(caps), num_(num) {
    qApp->installEventFilter(this);
    refresh();
}

bool LockIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // Seen once, as it reaches the top-level window, before any widget.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched->isWindowType() &&
            (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock)) {
            // A release or an auto-repeat passes false: it can re-read the platform state but
            // never flips a lock counted here.
            keyChanged(key->key(), event->type() == QEvent::KeyPress && !key->isAutoRepeat());
        }
    } else if (event->type() == QEvent::ApplicationActivate) {
        refresh();
    }
    // The filter only watches; every event goes on to its receiver.
    return false;
}

void LockIndicators::keyChanged(int key, bool pressed) {
    // This tests whether the platform answered, not whether the lock is on: an optional holding
    // false still counts as an answer. Without one, each fresh press flips the lock it belongs to.
    if (platformState("Caps Lock")) {
        refresh();
    } else if (pressed) {
        (key == Qt::Key_CapsLock ? capsOn_ : numOn_) ^= true;
        light();
    }
}

void LockIndicators::refresh() {
    // Without an answer the last known value stays, so the count kept by keyChanged survives an
    // application activation.
    capsOn_ = platformState("Caps Lock").value_or(capsOn_);
    numOn_ = platformState("Num Lock").value_or(numOn_);
    light();
}

void LockIndicators::light() {
    caps_->setEnabled(capsOn_);
    num_->setEnabled(numOn_);
}

std::optional<bool> LockIndicators::platformState(const char* indicator) {
#ifdef Q_OS_WIN
    const int key = qstrcmp(indicator, "Caps Lock") == 0 ? VK_CAPITAL : VK_NUMLOCK;
    // The low bit of GetKeyState is the toggle; the high bit would tell whether the key is held
    // down.
    return (GetKeyState(key) & 1) != 0;
#elif QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const XkbIndicators& xkb = XkbIndicators::get();
    if (x11 == nullptr || x11->display() == nullptr || xkb.internAtom == nullptr ||
        xkb.getNamedIndicator == nullptr) {
        return std::nullopt;
    }
    const unsigned long atom = xkb.internAtom(x11->display(), indicator, 0);
    int state = 0;
    // A zero result means the keyboard has no indicator of that name, which is reported as unknown
    // rather than as off.
    if (atom == 0 ||
        !xkb.getNamedIndicator(x11->display(), atom, nullptr, &state, nullptr, nullptr)) {
        return std::nullopt;
    }
    return state != 0;
#else
    Q_UNUSED(indicator);
    return std::nullopt;
#endif
}

}  // namespace tarsell
