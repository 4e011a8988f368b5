// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <clocale>

namespace tarsell::test {

// While alive, the whole process runs in the C library's locale `name` (all categories, as a
// Qt program on a Spanish desktop does after QCoreApplication); the one before comes back on
// leaving. `active()` is false when the system has no such locale.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name)
        : previous_(std::setlocale(LC_ALL, nullptr)),
          active_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.constData()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool active() const { return active_; }

private:
    QByteArray previous_;
    bool active_;
};

inline constexpr char kSpanishLocale[] = "es_ES.UTF-8";
inline constexpr char kNoSpanishLocale[] =
    "el sistema no tiene el idioma es_ES.UTF-8 (scripts/deps.sh lo genera)";

}  // namespace tarsell::test
