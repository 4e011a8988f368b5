// SPDX-License-Identifier: GPL-3.0-or-later
// A system library loaded when first used: its functions work, and a library or function that
// is not there is a Spanish error naming it, not a crash.

#include "core/error.h"
#include "formats/lazylibrary.h"

#include <QTest>

using tarsell::LazyLibrary;
using tarsell::TarsellError;

// Checks that LazyLibrary finds a function by name in a shared library and gives a pointer that
// works once cast, and that a library that cannot be loaded, or a function the library lacks, ends
// in a TarsellError. The failures are rows of a data table that go through one test body, which
// compares only the start of each message.
class TestLazyLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void functionOfAPresentLibraryWorks();
    void missing_data();
    void missing();
};

void TestLazyLibrary::functionOfAPresentLibraryWorks() {
    LazyLibrary library("libm.so.6");
    // The cast has to state cbrt's C signature, double to double: nothing checks it, and a call
    // through a wrong one is undefined.
    const auto cube = reinterpret_cast<double (*)(double)>(library.function("cbrt"));
    QCOMPARE(cube(27.0), 3.0);
}

void TestLazyLibrary::missing_data() {
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("message");
    // The expected text stops at the opening parenthesis, so what the message says after it is
    // free to vary.
    QTest::newRow("biblioteca") << QByteArray("libtarsell-no-existe.so.9") << QByteArray("f")
                                << QStringLiteral(
                                       "No se puede cargar la biblioteca "
                                       "libtarsell-no-existe.so.9 (");
    QTest::newRow("función") << QByteArray("libm.so.6") << QByteArray("tarsell_no_existe")
                             << QStringLiteral(
                                    "La biblioteca libm.so.6 no tiene la función "
                                    "tarsell_no_existe.");
}

void TestLazyLibrary::missing() {
    QFETCH(QByteArray, soname);
    QFETCH(QByteArray, function);
    QFETCH(QString, message);
    LazyLibrary library(soname.constData());
    try {
        library.function(function.constData());
        // Reached only when function() returns, that is, when nothing was thrown.
        QFAIL("no error");
    } catch (const TarsellError& error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "tst_lazylibrary.moc"
