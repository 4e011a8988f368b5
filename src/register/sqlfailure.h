// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QSqlError;

namespace tarsell {

// Whether a PostgreSQL error's text says that the connection to the server is gone.
bool IsLostConnection(const QString& text);

// Fails with the action and the error's reason in words a user can act on: the client
// library's answers about the connection itself, or else the engine's error.
[[noreturn]] void FailSql(const QString& action, const QSqlError& error);

}  // namespace tarsell
