// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/inidocument.h"

#include <QTest>

using namespace tarsell;

// Checks how IniDocument turns bytes into text and text into sections and keys. Each _data slot
// fills a table, and Qt Test runs the slot of the same name once per row. Reading is lenient: a
// line listed by unreadableLines() does not stop the rest of the document from being used, so the
// strict list and the lookups are tested apart.
class TestIniDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a strict reader refuses, by line number; the document itself still reads the text.
    void unreadableLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lines");
        // An empty value (x=), a CRLF ending and spaces inside the brackets are all acceptable, so
        // the expected list is empty.
        QTest::newRow("keys, comments, blanks") << "; nota\n\n[A]\nk = v\n# otra\r\n[ B ]\nx=\n"
                                                << QList<int>();
        QTest::newRow("key before any section") << "k=v\n[A]\n" << QList<int>{1};
        QTest::newRow("line without =") << "[A]\nsuelto\n=v\n" << QList<int>{2, 3};
        QTest::newRow("unclosed section") << "[A\n[B=1\n" << QList<int>{1, 2};
        QTest::newRow("text after a section") << "[A] x\nk=v\n[B]]\n" << QList<int>{1, 3};
    }
    void unreadableLines() {
        QFETCH(QString, text);
        QFETCH(QList<int>, lines);
        QCOMPARE(IniDocument::fromText(text).unreadableLines(), lines);
    }

    void textAfterASectionStillNamesIt() {
        // Asking for "a" and "K" finds k under [A], so section and key names match without regard
        // to case.
        const IniDocument document = IniDocument::fromText("[A] x\nk=v\n");
        QCOMPARE(document.value("a", "K"), std::optional<QString>("v"));
    }

    // Every copy of a key, in file order, over a section written twice; value() the first.
    void entriesKeepEveryCopy() {
        const IniDocument document = IniDocument::fromText("[A]\nk=1\nj=2\n[b]\n[a]\nK = 3\n");
        const QList<std::pair<QString, QString>> expected{{"k", "1"}, {"j", "2"}, {"K", "3"}};
        QCOMPARE(document.entries("A"), expected);
        QCOMPARE(document.value("A", "k"), std::optional<QString>("1"));
        QVERIFY(document.entries("missing").isEmpty());
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("text");
        QTest::addColumn<QString>("expected");
        const int utf8 = int(IniEncoding::Utf8);
        const int either = int(IniEncoding::Utf8OrWindows1252);
        QTest::newRow("UTF-8") << QByteArray("a=ñ\n") << utf8 << true << QString("a=ñ\n");
        QTest::newRow("Windows-1252 refused") << QByteArray("a=\xf1\n") << utf8 << false << "";
        // The explicit length 3 is needed, because a QByteArray built from a plain C string would
        // stop at the NUL.
        QTest::newRow("NUL refused") << QByteArray("a\0b", 3) << utf8 << false << "";
        QTest::newRow("Windows-1252 read")
            << QByteArray("a=\xf1\x80\n") << either << true << QString("a=ñ€\n");
        // These bytes would also decode as Windows-1252, to two wrong characters, so UTF-8 has to
        // be tried first.
        QTest::newRow("UTF-8 first") << QByteArray("a=ñ\n") << either << true << QString("a=ñ\n");
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(bool, text);
        QFETCH(QString, expected);
        const std::optional<QString> decoded =
            IniDocument::decode(bytes, static_cast<IniEncoding>(encoding));
        QCOMPARE(decoded.has_value(), text);
        if (text) {
            QCOMPARE(*decoded, expected);
        }
    }
};

QTEST_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
