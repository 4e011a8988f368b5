// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/sqlfailure.h"

#include "core/error.h"
#include "register/sqlschema.h"

#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace tarsell {

namespace {

// Whether the text holds any of the markers. The client library and the server translate
// their messages into the user's language: each marker comes in English and in Spanish (the
// client library's and the server's own translations), and the system's own wording of a
// socket error is asked of the C library, in the language it answers in.
bool mentions(const QString& text, std::initializer_list<QStringView> markers) {
    return std::any_of(markers.begin(), markers.end(),
                       [&](QStringView marker) { return text.contains(marker); });
}

bool mentionsSystemError(const QString& text, std::initializer_list<int> errors) {
    return std::any_of(errors.begin(), errors.end(), [&](int error) {
        return text.contains(QString::fromLocal8Bit(std::strerror(error)), Qt::CaseInsensitive);
    });
}

// The PostgreSQL client library's answers about the connection itself, which come without an
// error code, in words a user can act on; empty when the text is not one of them.
QString describeConnectionFailure(const QString& text) {
    if (mentions(text, {u"password authentication failed", u"no password supplied",
                        u"la autentificación password falló"})) {
        return QStringLiteral(
            "el servidor no acepta la contraseña (o no se ha dado ninguna): revise el fichero "
            "de contraseñas de PostgreSQL o escríbala al abrir el programa");
    }
    if (mentions(text, {u"could not translate host name", u"Name or service not known",
                        u"no se pudo traducir el nombre"})) {
        return QStringLiteral("no se encuentra el servidor con ese nombre");
    }
    if (mentions(text, {u"Connection refused", u"timeout expired", u"No route to host",
                        u"Network is unreachable", u"tiempo de espera agotado"}) ||
        mentionsSystemError(text, {ECONNREFUSED, ETIMEDOUT, EHOSTUNREACH, ENETUNREACH})) {
        return QStringLiteral(
            "el servidor no responde en esa dirección y puerto; compruebe que "
            "está en marcha y que la red llega hasta él");
    }
    if ((text.contains(u"does not exist") && text.contains(u"database")) ||
        text.contains(u"no existe la base de datos")) {
        return QStringLiteral("la base de datos no existe en el servidor");
    }
    if ((text.contains(u"role") && text.contains(u"does not exist")) ||
        text.contains(u"no existe el rol")) {
        return QStringLiteral("el usuario no existe en el servidor");
    }
    if (mentions(text, {u"no pg_hba.conf entry", u"no hay una línea en pg_hba.conf"})) {
        return QStringLiteral(
            "el servidor no admite conexiones de este puesto con ese usuario "
            "(pg_hba.conf)");
    }
    if (text.contains(u"SSL")) {
        return QStringLiteral("no se pudo establecer la conexión cifrada (SSL): %1")
            .arg(text.trimmed());
    }
    if (IsLostConnection(text)) {
        return QStringLiteral(
            "se ha perdido la conexión con el servidor; la próxima operación "
            "volverá a conectar");
    }
    return {};
}

}  // namespace

bool IsLostConnection(const QString& text) {
    return mentions(
        text, {u"server closed the connection", u"no connection to the", u"terminating connection",
               u"connection to server was lost", u"el servidor ha cerrado la conexión",
               u"no hay conexión con el servidor", u"terminando la conexión"});
}

void FailSql(const QString& action, const QSqlError& error) {
    const QString reason = describeConnectionFailure(error.text());
    if (reason.isEmpty()) {
        ThrowSqlError(action, error.nativeErrorCode(), error.text());
    }
    throw TarsellError(QStringLiteral("No se pudo %1: %2.").arg(action, reason));
}

}  // namespace tarsell
