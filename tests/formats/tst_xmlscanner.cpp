// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xmlscanner.h"

#include <QBuffer>
#include <QTest>

using namespace tarsell;

namespace {

// Tags as "name", "/name" or "name/", and texts as "=text", in the order the scanner meets
// them; "!" marks a malformed end.
QStringList Scan(const QByteArray& xml, const QByteArrayList& textElements) {
    // Declared before the scanner that reads from it, so it is destroyed after the scanner.
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    XmlScanner scanner(&buffer);
    QStringList seen;
    XmlScanner::Tag tag;
    while (scanner.next(tag)) {
        const QString name = QString::fromUtf8(tag.name);
        // The end tag is tested first, then the empty one: </x:row> gives "/row" and <x:c r='A1'/>
        // gives "c/".
        seen.append(tag.end ? u'/' + name : tag.empty ? name + u'/' : name);
        // Text is read only after the opening tag of a listed element. The end tag still comes
        // from the following next(), so <t>x</t> gives "t", "=x", "/t".
        if (!tag.end && !tag.empty && textElements.contains(tag.name.toByteArray()))
            seen.append(u'=' + QString::fromUtf8(scanner.text()));
    }
    // next() returns false at the end of the input and on malformed input alike; failed() tells
    // the two apart.
    if (scanner.failed())
        seen.append(QStringLiteral("!"));
    return seen;
}

}  // namespace

class TestXmlScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scans_data();
    void scans();
    void readsAttributes();
};

void TestXmlScanner::scans_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("seen");
    // The XML declaration leaves no entry, and the names come without their x: prefix.
    QTest::newRow("prefijos y vacíos")
        << QByteArray("<?xml version='1.0'?><x:row r='1'><x:c r='A1'/></x:row>")
        << QStringList{"row", "c/", "/row"};
    // Covers the five named entities, a decimal reference (&#233; is é) and a hexadecimal one
    // (&#x263A; is ☺).
    QTest::newRow("entidades")
        << QByteArray("<t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#233;&#x263A;</t>")
        << QStringList{"t", "=a & b <c> \"d\" 'e' é☺", "/t"};
    // The <t> inside the comment leaves no entry. The CDATA part joins the text on both sides of
    // it, with its < and & kept as plain characters.
    QTest::newRow("CDATA y comentarios")
        << QByteArray("<!-- <t>no</t> --><t>uno <![CDATA[<dos> & ]]>tres</t>")
        << QStringList{"t", "=uno <dos> & tres", "/t"};
    // A tag that ended at the quoted > would leave b"> behind as text.
    QTest::newRow("mayor que entre comillas")
        << QByteArray("<c f=\"a>b\"><t>x</t></c>") << QStringList{"c", "t", "=x", "/t", "/c"};
    QTest::newRow("UTF-8") << QByteArray("<t>Núñez 漢字</t>")
                           << QStringList{"t", "=Núñez 漢字", "/t"};
    // The tag cut short is not listed: only the complete row before it, then the failure.
    QTest::newRow("etiqueta cortada") << QByteArray("<row><c r=\"A1\"") << QStringList{"row", "!"};
    QTest::newRow("comentario sin cerrar")
        << QByteArray("<row><!-- nada") << QStringList{"row", "!"};
}

void TestXmlScanner::scans() {
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, seen);
    QCOMPARE(Scan(xml, {"t"}), seen);
}

// Attributes by local name, with either quote, wherever they stand in the tag.
void TestXmlScanner::readsAttributes() {
    QBuffer buffer;
    // Two spaces, a line break and both kinds of quote stand between the values, and x:id has to
    // be found as id.
    buffer.setData("<c r=\"B12\"  t='s'\ns=\"3\" x:id=\"rId1\"/>");
    buffer.open(QIODevice::ReadOnly);
    XmlScanner scanner(&buffer);
    XmlScanner::Tag tag;
    QVERIFY(scanner.next(tag));
    QCOMPARE(XmlScanner::attribute(tag, "r"), QByteArrayView("B12"));
    QCOMPARE(XmlScanner::attribute(tag, "t"), QByteArrayView("s"));
    QCOMPARE(XmlScanner::attribute(tag, "s"), QByteArrayView("3"));
    QCOMPARE(XmlScanner::attribute(tag, "id"), QByteArrayView("rId1"));
    // An attribute that the tag lacks reads as an empty view.
    QVERIFY(XmlScanner::attribute(tag, "z").isEmpty());
    QVERIFY(tag.empty);
}

QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
