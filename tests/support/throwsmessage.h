// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/error.h"

#include <QString>
#include <QTest>

// Checks that `expression` throws a TarsellError whose message contains `expected`: the
// message is what the user reads, so the test asks for it rather than for any error.
#define QVERIFY_THROWS_MESSAGE(expression, expected)                             \
    do {                                                                         \
        bool thrown = false;                                                     \
        try {                                                                    \
            expression;                                                          \
        } catch (const tarsell::TarsellError& error) {                           \
            thrown = true;                                                       \
            QVERIFY2(error.message().contains(expected),                         \
                     qPrintable(QStringLiteral("message: ") + error.message())); \
        }                                                                        \
        QVERIFY2(thrown, "no error was raised");                                 \
    } while (false)
