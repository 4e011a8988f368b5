// SPDX-License-Identifier: GPL-3.0-or-later
// The PostgreSQL client library's and server's answers about a connection, in the words a user
// can act on, whichever language they come in: the client library and the server translate
// them into the user's (LC_MESSAGES), and the socket errors are the C library's own texts.

#include "core/error.h"
#include "processlocale.h"
#include "register/sqlfailure.h"

#include <QSqlError>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace tarsell;

namespace {

// Checks that the texts a failed PostgreSQL connection produces, in English or Spanish, end up as
// a reason a user can act on. reasonFor() passes a text to FailSql() as a connection error and
// returns the message of the exception thrown. The data rows feed it fixed texts, and the last
// test composes one from the system's own wording under a Spanish locale. An empty result means
// that nothing was thrown, and it fails the searches for a reason.
QString reasonFor(const QString& text) {
    try {
        FailSql(QStringLiteral("abrir la base de datos"),
                QSqlError(QStringLiteral("QPSQL: Unable to connect"), text,
                          QSqlError::ConnectionError));
    } catch (const TarsellError& error) {
        return error.message();
    }
    return {};
}

}  // namespace

class TestSqlFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The reason is searched for inside the full message, so a row may give just a fragment, such
    // as "la base de datos no existe", which the longer reason of the Spanish row also contains.
    void connectionFailuresInEitherLanguage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // Shared by the refused and the timeout rows: for the user both mean that nothing answers
        // at that address.
        const QString noAnswer = QStringLiteral("el servidor no responde en esa dirección");
        QTest::newRow("refused, English")
            << QStringLiteral(
                   "connection to server at \"127.0.0.1\", port 1 failed: Connection "
                   "refused\n\tIs the server running on that host?")
            << noAnswer;
        QTest::newRow("timeout, Spanish")
            << QStringLiteral(
                   "falló la conexión al servidor en «10.0.0.9», puerto 5432: tiempo "
                   "de espera agotado")
            << noAnswer;
        QTest::newRow("host name, Spanish")
            << QStringLiteral(
                   "no se pudo traducir el nombre «escuela» a una dirección: Nombre o "
                   "servicio desconocido")
            << QStringLiteral("no se encuentra el servidor con ese nombre");
        // Starts with the same words as the timeout row, so the opening of the text cannot decide
        // the reason; the part after FATAL does.
        QTest::newRow("password, Spanish")
            << QStringLiteral(
                   "falló la conexión al servidor en «127.0.0.1», puerto 5432: FATAL:  "
                   "la autentificación password falló para el usuario «secretaria»")
            << QStringLiteral("el servidor no acepta la contraseña");
        QTest::newRow("database, Spanish")
            << QStringLiteral("FATAL:  no existe la base de datos «tarsell»")
            << QStringLiteral("la base de datos no existe en el servidor");
        QTest::newRow("database, English") << QStringLiteral(
                                                  "FATAL:  database \"tarsell\" does "
                                                  "not exist")
                                           << QStringLiteral("la base de datos no existe");
        // "no existe" also opens the missing-database text; what follows it, the role or the
        // database, tells the two apart.
        QTest::newRow("role, Spanish") << QStringLiteral("FATAL:  no existe el rol «secretaria»")
                                       << QStringLiteral("el usuario no existe en el servidor");
        QTest::newRow("pg_hba.conf, Spanish")
            << QStringLiteral(
                   "FATAL:  no hay una línea en pg_hba.conf para «10.0.0.2», usuario "
                   "«secretaria», base de datos «tarsell», sin cifrado")
            << QStringLiteral("(pg_hba.conf)");
        QTest::newRow("lost, Spanish")
            << QStringLiteral("el servidor ha cerrado la conexión inesperadamente")
            << QStringLiteral("se ha perdido la conexión con el servidor");
    }
    void connectionFailuresInEitherLanguage() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const QString message = reasonFor(text);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // A refused connection as libpq words it on a Spanish desktop, the system's error text
    // included.
    void refusedConnectionInTheUsersLanguage() {
        // Has to be in force before strerror() is called, since the C library picks the language
        // of its text from the process's locale at that moment.
        const test::ProcessLocale spanish(test::kSpanishLocale);
        if (!spanish.active())
            QSKIP(test::kNoSpanishLocale);
        // strerror() returns bytes in the locale's encoding, hence the local 8-bit conversion.
        const QString refused = QString::fromLocal8Bit(std::strerror(ECONNREFUSED));
        const QString text =
            QStringLiteral(
                "falló la conexión al servidor en «127.0.0.1», puerto 1: %1\n\t¿Está "
                "el servidor en ejecución en ese host y aceptando conexiones TCP/IP?")
                .arg(refused);
        const QString message = reasonFor(text);
        QVERIFY2(message.contains(QStringLiteral("el servidor no responde")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestSqlFailure)
#include "tst_sqlfailure.moc"
