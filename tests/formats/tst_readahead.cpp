// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/readahead.h"

#include <QTest>
#include <atomic>
#include <stdexcept>
#include <thread>

using tarsell::ReadAhead;

namespace {

// Counts from 1 up to `count`, failing instead of producing `failAt` when it is given.
ReadAhead<int>::Produce counter(int count, int failAt = 0) {
    // The lambda captures by value and is not mutable, so the count lives behind a shared pointer:
    // it can still advance, and copies of the producer go on from the same number.
    auto next = std::make_shared<int>(0);
    return [=](int& item) {
        if (*next == count)
            return false;
        // The count goes up before the test: with failAt 3 the items are 1 and 2, then the throw.
        // The default 0 never matches, as the first number compared is 1.
        if (++*next == failAt)
            throw std::runtime_error("fallo en " + std::to_string(failAt));
        item = *next;
        return true;
    };
}

}  // namespace

class TestReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsComeInOrder_data();
    void itemsComeInOrder();
    void errorComesAfterTheItemsBeforeIt_data();
    void errorComesAfterTheItemsBeforeIt();
    void callerStoppingEarlyEndsTheWorker();
    void producerRunsOnTheWorkerOnlyWhenAllowed();
};

void TestReadAhead::itemsComeInOrder_data() {
    QTest::addColumn<bool>("worker");
    QTest::addColumn<int>("count");
    for (const bool worker : {false, true}) {
        // Covers an empty input, a single item, the sizes on both sides of 256, and a long input.
        for (const int count : {0, 1, 255, 256, 257, 5000}) {
            QTest::addRow("%s, %d", worker ? "worker" : "inline", count) << worker << count;
        }
    }
}

void TestReadAhead::itemsComeInOrder() {
    QFETCH(bool, worker);
    QFETCH(int, count);
    ReadAhead<int> items(counter(count), worker);
    int expected = 0;
    while (const int* item = items.next()) {
        QCOMPARE(*item, ++expected);
    }
    QCOMPARE(expected, count);
    // Asking again after the end must still give null.
    QVERIFY(!items.next());
}

// The caller meets the error where the input has it, after every good item before it.
void TestReadAhead::errorComesAfterTheItemsBeforeIt_data() {
    QTest::addColumn<bool>("worker");
    QTest::addColumn<int>("failAt");
    for (const bool worker : {false, true}) {
        for (const int failAt : {1, 2, 256, 257, 1025, 4000}) {
            QTest::addRow("%s, %d", worker ? "worker" : "inline", failAt) << worker << failAt;
        }
    }
}

void TestReadAhead::errorComesAfterTheItemsBeforeIt() {
    QFETCH(bool, worker);
    QFETCH(int, failAt);
    ReadAhead<int> items(counter(5000, failAt), worker);
    int taken = 0;
    try {
        while (const int* item = items.next()) {
            QCOMPARE(*item, ++taken);
        }
        QFAIL("no error reached the caller");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("fallo en %1").arg(failAt));
    }
    // With failAt 257, 256 items come before the error; with failAt 1, none.
    QCOMPARE(taken, failAt - 1);
}

// A caller that stops (a problem of its own, a cancel) must not wait for an endless input, and
// the worker makes no more than a few batches beyond what was taken.
void TestReadAhead::callerStoppingEarlyEndsTheWorker() {
    // Atomic because the worker may add to it while the test runs, and declared outside the block
    // so that it outlives the producer that refers to it.
    std::atomic<int> made = 0;
    {
        ReadAhead<int> items(
            [&made](int& item) {
                item = ++made;
                return true;
            },
            true);
        for (int i = 1; i <= 3; ++i) {
            const int* item = items.next();
            QVERIFY(item);
            QCOMPARE(*item, i);
        }
    }
    // Read once the block has destroyed the ReadAhead: from here the count has to stand still.
    const int madeWhenGone = made;
    QVERIFY2(madeWhenGone < 10 * 256, qPrintable(QString::number(madeWhenGone)));
    QCOMPARE(made.load(), madeWhenGone);
}

void TestReadAhead::producerRunsOnTheWorkerOnlyWhenAllowed() {
    for (const bool worker : {false, true}) {
        std::thread::id producerThread;
        ReadAhead<int> items(
            [&producerThread](int& item) {
                producerThread = std::this_thread::get_id();
                item = 1;
                // Returning false means the item just set is not delivered, so the caller's first
                // next() gives null.
                return false;
            },
            worker);
        QVERIFY(!items.next());
        // Even when a worker is allowed, the producer is expected on the caller's thread if the
        // machine reports one processor, or 0 for unknown.
        const bool onWorker = worker && std::thread::hardware_concurrency() > 1;
        QCOMPARE(producerThread != std::this_thread::get_id(), onWorker);
    }
}

QTEST_APPLESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
