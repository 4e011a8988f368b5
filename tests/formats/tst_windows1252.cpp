// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/windows1252.h"

#include <QTest>

using namespace tarsell;

// Checks the Windows-1252 codec in both directions. Each row of the first table runs through
// firstUnencodable, append and decode, so its text must be accepted, give exactly those bytes and
// come back unchanged. The second table holds texts with a character the encoding lacks, with the
// index where the search must stop. The last test sends all 256 byte values through decode and
// append, which covers the bytes that no row names. Qt Test pairs a test slot with the _data slot
// of the same name and runs it once per row.
class TestWindows1252 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesAndDecodes_data();
    void encodesAndDecodes();
    void findsUnencodable_data();
    void findsUnencodable();
    void allBytesRoundTrip();
};

void TestWindows1252::encodesAndDecodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QStringLiteral("Az09 ,;\"\t") << QByteArray("Az09 ,;\"\t");
    // Built by length, since a literal holding only NUL would be read as an empty string.
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray(1, '\0');
    QTest::newRow("spanish lower")
        << QStringLiteral(u"ñáéíóúü") << QByteArray("\xF1\xE1\xE9\xED\xF3\xFA\xFC");
    QTest::newRow("spanish upper")
        << QStringLiteral(u"ÑÁÉÍÓÚÜ") << QByteArray("\xD1\xC1\xC9\xCD\xD3\xDA\xDC");
    QTest::newRow("cedilla and ordinals") << QStringLiteral(u"çºª") << QByteArray("\xE7\xBA\xAA");
    QTest::newRow("nbsp and y diaeresis") << QStringLiteral(u"\u00A0ÿ") << QByteArray("\xA0\xFF");
    QTest::newRow("euro") << QStringLiteral(u"€") << QByteArray("\x80");
    QTest::newRow("low quote") << QStringLiteral(u"‚") << QByteArray("\x82");
    QTest::newRow("OE ligature") << QStringLiteral(u"Œ") << QByteArray("\x8C");
    QTest::newRow("Y diaeresis") << QStringLiteral(u"Ÿ") << QByteArray("\x9F");
    QTest::newRow("typographic") << QStringLiteral(u"“”‘’–—…•™")
                                 << QByteArray("\x93\x94\x91\x92\x96\x97\x85\x95\x99");
    // Windows-1252 assigns no character to these five bytes. They map to the control character of
    // the same value, byte 0x81 to U+0081, so decoding loses nothing.
    QTest::newRow("undefined positions")
        << QStringLiteral(u"\u0081\u008D\u008F\u0090\u009D") << QByteArray("\x81\x8D\x8F\x90\x9D");
}

void TestWindows1252::encodesAndDecodes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(Windows1252::firstUnencodable(text), -1);
    // The prefix shows that append adds to the buffer and keeps what it already holds.
    QByteArray out("prefix:");
    Windows1252::append(text, out);
    QCOMPARE(out, "prefix:" + bytes);
    QCOMPARE(Windows1252::decode(bytes), text);
}

void TestWindows1252::findsUnencodable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");

    QTest::newRow("L stroke") << QStringLiteral(u"Łódź") << 0;
    QTest::newRow("han after ascii") << QStringLiteral(u"ab中") << 2;
    // Indexes count UTF-16 units: ñ takes one, so the emoji's high surrogate stands at 1.
    QTest::newRow("emoji surrogate pair") << QStringLiteral(u"ñ😀") << 1;
    QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << 0;
    // Byte 0x80 belongs to the euro sign, so U+0080 has no byte of its own, unlike U+0081 in the
    // table above.
    QTest::newRow("U+0080") << QStringLiteral(u"x\u0080") << 1;
    QTest::newRow("U+009F") << QStringLiteral(u"\u009F") << 0;
    // € can be encoded, so the search passes index 0 and stops at Ł without going on to 中.
    QTest::newRow("first of two") << QStringLiteral(u"€Ł中") << 1;
}

void TestWindows1252::findsUnencodable() {
    QFETCH(QString, text);
    QFETCH(int, index);

    QCOMPARE(Windows1252::firstUnencodable(text), index);
    // canEncode takes a single UTF-16 unit; for the emoji it is asked about the high surrogate
    // alone.
    QVERIFY(!Windows1252::canEncode(text[index].unicode()));
}

void TestWindows1252::allBytesRoundTrip() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
    }
    const QString text = Windows1252::decode(all);
    // One UTF-16 unit per byte, with none dropped or merged.
    QCOMPARE(text.size(), 256);
    QCOMPARE(Windows1252::firstUnencodable(text), -1);
    QByteArray back;
    Windows1252::append(text, back);
    QCOMPARE(back, all);
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
