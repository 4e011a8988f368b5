/*
 * Turns a failed SQL operation into an exception whose message the user can act on. FailSql first
 * looks for known wording about the connection in the error text, because those failures carry no
 * code. When it finds some, it throws the matching Spanish explanation; otherwise it passes the
 * action, code and text on to ThrowSqlError. IsLostConnection is one of the tests in that search
 * and can also be called on its own.
 */
#include "data/sqlfailure.h"

#include "data/error.h"
#include "data/sqlschema.h"

#include <QSqlError>

namespace tarsell {

namespace {

// The PostgreSQL client library's answers about the connection itself, which come without an
// error code, in words a user can act on; empty when the text is not one of them.
QString describeConnectionFailure(const QString& text) {
    // The tests run from top to bottom and the first match wins. Matching is case sensitive and
    // looks for the English wording.
    if (text.contains(u"password authentication failed") ||
        text.contains(u"no password supplied")) {
        return QStringLiteral(
            "el servidor no acepta la contraseña (o no se ha dado ninguna): revise el fichero "
            "de contraseñas de PostgreSQL o escríbala al abrir el programa");
    }
    if (text.contains(u"could not translate host name") ||
        text.contains(u"Name or service not known")) {
        return QStringLiteral("no se encuentra el servidor con ese nombre");
    }
    if (text.contains(u"Connection refused") || text.contains(u"timeout expired") ||
        text.contains(u"No route to host") || text.contains(u"Network is unreachable")) {
        return QStringLiteral(
            "el servidor no responde en esa dirección y puerto; compruebe que "
            "está en marcha y que la red llega hasta él");
    }
    // "does not exist" alone could mean a database or a role, so a second word decides between
    // them.
    if (text.contains(u"does not exist") && text.contains(u"database")) {
        return QStringLiteral("la base de datos no existe en el servidor");
    }
    if (text.contains(u"role") && text.contains(u"does not exist")) {
        return QStringLiteral("el usuario no existe en el servidor");
    }
    // Has to come before the SSL test: the server's message about a missing pg_hba.conf entry can
    // itself mention SSL, and would then be reported as an encryption problem.
    if (text.contains(u"no pg_hba.conf entry")) {
        return QStringLiteral(
            "el servidor no admite conexiones de este puesto con ese usuario "
            "(pg_hba.conf)");
    }
    if (text.contains(u"SSL")) {
        return QStringLiteral("no se pudo establecer la conexión cifrada (SSL): %1")
            .arg(text.trimmed());
    }
    // Comes last, so a text that also names a more specific cause is reported with that cause.
    if (IsLostConnection(text)) {
        return QStringLiteral(
            "se ha perdido la conexión con el servidor; la próxima operación "
            "volverá a conectar");
    }
    return {};
}

}  // namespace

bool IsLostConnection(const QString& text) {
    return text.contains(u"server closed the connection") ||
           text.contains(u"no connection to the") || text.contains(u"terminating connection") ||
           text.contains(u"connection to server was lost");
}

// The action is an infinitive phrase that completes "No se pudo". With "abrir la base" and a text
// containing "Connection refused", the user reads "No se pudo abrir la base: el servidor no
// responde en esa dirección y puerto...".
void FailSql(const QString& action, const QSqlError& error) {
    const QString reason = describeConnectionFailure(error.text());
    if (reason.isEmpty()) {
        ThrowSqlError(action, error.nativeErrorCode(), error.text());
    }
    throw TarsellError(QStringLiteral("No se pudo %1: %2.").arg(action, reason));
}

}  // namespace tarsell
