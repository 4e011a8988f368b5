// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The PostgreSQL half of the tests: scripts/test.sh starts a throw-away cluster and names it in
// TARSELL_TEST_PG (postgresql://postgres@127.0.0.1:PORT/tarsell_test). Each test program works
// in a database of its own on it, so programs run side by side without meeting.

#include "register/storelocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace tarsell::test {

inline const char* kNoServerMessage =
    "PostgreSQL no disponible (TARSELL_TEST_PG sin definir; instale el paquete postgresql y "
    "ejecute scripts/test.sh): se omite la mitad PostgreSQL de esta prueba";

inline bool HaveTestServer() {
    return !qEnvironmentVariableIsEmpty("TARSELL_TEST_PG");
}

// Runs statements on a database of the test server through a connection of its own; answers
// the first error, empty when all went well.
inline QString RunOnServer(const PostgresSettings& settings, const QStringList& statements) {
    const QString name = QStringLiteral("tarsell-test-admin");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SET client_min_messages = warning"));
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// This program's database on the test server, created on first use.
inline PostgresSettings TestDatabase() {
    static PostgresSettings settings = [] {
        PostgresSettings server =
            StoreLocation::parse(qEnvironmentVariable("TARSELL_TEST_PG")).postgres;
        PostgresSettings own = server;
        own.database = QStringLiteral("t_%1_%2")
                           .arg(QFileInfo(QCoreApplication::applicationFilePath()).baseName())
                           .arg(QCoreApplication::applicationPid())
                           .toLower();
        const QString error =
            RunOnServer(server, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(own.database),
                                 QStringLiteral("CREATE DATABASE %1").arg(own.database)});
        if (!error.isEmpty()) {
            qFatal("no se pudo crear la base de pruebas: %s", qPrintable(error));
        }
        return own;
    }();
    return settings;
}

// This program's database with no declaration table, as a new installation finds it.
inline PostgresSettings EmptyTestDatabase() {
    const PostgresSettings settings = TestDatabase();
    const QString error =
        RunOnServer(settings, {QStringLiteral("DROP TABLE IF EXISTS aeat2018"),
                               QStringLiteral("DROP TABLE IF EXISTS centro"),
                               QStringLiteral("DROP FUNCTION IF EXISTS aeat2018_aviso()")});
    if (!error.isEmpty()) {
        qFatal("no se pudo vaciar la base de pruebas: %s", qPrintable(error));
    }
    return settings;
}

// Readies the half of a two-backend test that `postgres` says: the PostgreSQL half starts from
// an empty database. False when it is that half and no test server was given (skip it).
inline bool ReadyBackend(bool postgres) {
    if (!postgres) {
        return true;
    }
    if (!HaveTestServer()) {
        return false;
    }
    EmptyTestDatabase();
    return true;
}

// Drops this program's database; call once at the end (cleanupTestCase).
inline void DropTestDatabase() {
    if (!HaveTestServer()) {
        return;
    }
    PostgresSettings server =
        StoreLocation::parse(qEnvironmentVariable("TARSELL_TEST_PG")).postgres;
    RunOnServer(
        server,
        {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(TestDatabase().database)});
}

}  // namespace tarsell::test
