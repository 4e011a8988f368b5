// SPDX-License-Identifier: GPL-3.0-or-later
// What tarsell-cli says about itself: its help, the help of each order, its version, and the
// manual page the package installs, which must list the same orders and options as the help.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "toolrun.h"

namespace {

using tarsell::test::ToolRun;

// Adds no --carpeta. Tests whose words could reach an order's data put a temporary folder in front
// themselves.
ToolRun runCli(const QStringList& args) {
    return tarsell::test::RunTool(QStringLiteral(TARSELL_CLI), args);
}

// The first words of the lines of a section of the help ("Órdenes:", "Opciones:"): the lines
// that start with two spaces and a word, up to the next section.
QStringList helpEntries(const QString& help, const QString& section) {
    // Exactly two spaces and then a word: a continuation line indented further does not match.
    // From a line such as "  importar  ..." it takes importar.
    static const QRegularExpression entry(QStringLiteral("^  (\\S+)"));
    QStringList names;
    bool inside = false;
    for (const QString& line : help.split(u'\n')) {
        // A line that does not start with a space, an empty one included, closes the current
        // section; it opens the wanted one only if it equals the title, colon and all.
        if (!line.startsWith(u' ')) {
            inside = line == section;
            continue;
        }
        if (const QRegularExpressionMatch m = entry.match(line); inside && m.hasMatch()) {
            names << m.captured(1);
        }
    }
    return names;
}

// A page that cannot be opened gives an empty text, and manualEntries then finds no items in it.
QString manualPage() {
    QFile page(QStringLiteral(TARSELL_MANUAL));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// The items of the manual page at the outer level of section ÓRDENES (the orders) or, given an
// order, the items inside its entry (its options): the first bold word after each ".TP".
QStringList manualEntries(const QString& manual, const QString& order = {}) {
    // Takes the text after \fB up to the next escape other than \-, the way the page writes a
    // hyphen. From \fB\-\-pdf\fR it captures \-\-pdf, which is turned into --pdf further down.
    static const QRegularExpression bold(QStringLiteral("^\\\\fB((?:[^\\\\]|\\\\-)+)"));
    QStringList names;
    bool inside = false;
    bool inOrder = false;
    // How many .RS blocks are open. Orders are the items at depth 0; their options are those found
    // deeper.
    int depth = 0;
    bool itemNext = false;
    for (const QString& line : manual.split(u'\n')) {
        if (line.startsWith(QStringLiteral(".SH"))) {
            inside = line == QStringLiteral(".SH ÓRDENES");
            continue;
        }
        if (!inside) {
            continue;
        }
        if (line == QStringLiteral(".RS") || line == QStringLiteral(".RE")) {
            depth += line == QStringLiteral(".RS") ? 1 : -1;
            continue;
        }
        // The macro stands alone on its line and the item's name comes on a following one, so it
        // is only noted here.
        if (line == QStringLiteral(".TP")) {
            itemNext = true;
            continue;
        }
        if (!itemNext) {
            continue;
        }
        // Cleared before the match, so that when the name is not in bold a later line of the
        // description is not taken for it.
        itemNext = false;
        const QRegularExpressionMatch m = bold.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        const QString name = m.captured(1).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // Each item at the outer level ends the entry of the order before it. With no order asked
        // for, inOrder stays false, as no name is empty, and the options are left out.
        if (depth == 0) {
            inOrder = name == order;
            if (order.isEmpty()) {
                names << name;
            }
        } else if (inOrder) {
            names << name;
        }
    }
    return names;
}

QStringList listedOrders() {
    return helpEntries(QString::fromUtf8(runCli({QStringLiteral("--help")}).out),
                       QStringLiteral("Órdenes:"));
}

}  // namespace

// Takes the help printed by the tool as the reference and holds the manual page and the real
// handling of the arguments against it. The rows are generated from that help, so a newly listed
// order or option is tested without touching this code.
class TestCliHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manualListsTheOrdersOfTheHelp() {
        const ToolRun help = runCli({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Uso: tarsell-cli"));
        const QStringList orders = listedOrders();
        // Two orders known to exist. Without them, a heading that no longer matches would give an
        // empty list and the comparison below could pass on nothing.
        QVERIFY(orders.contains(QStringLiteral("importar")));
        QVERIFY(orders.contains(QStringLiteral("ayuda")));
        const QString manual = manualPage();
        QVERIFY2(!manual.isEmpty(), TARSELL_MANUAL);
        // Lists compare by position too, so the page must follow the order of the help.
        QCOMPARE(manualEntries(manual), orders);
    }

    void eachOrderExplainsItself_data() {
        QTest::addColumn<QString>("order");
        for (const QString& order : listedOrders()) {
            QTest::newRow(qPrintable(order)) << order;
        }
    }
    // Covers ayuda as well, being one of the listed orders: both "ayuda ayuda" and "ayuda --help"
    // have to work.
    void eachOrderExplainsItself() {
        QFETCH(QString, order);
        const ToolRun asked = runCli({QStringLiteral("ayuda"), order});
        QCOMPARE(asked.exitCode, 0);
        QVERIFY2(asked.out.startsWith("Uso: tarsell-cli [--carpeta CARPETA] [--bd BASE] " +
                                      order.toUtf8()),
                 asked.out.constData());
        const ToolRun flag = runCli({order, QStringLiteral("--help")});
        QCOMPARE(flag.exitCode, 0);
        // Both ways of asking must print the same bytes, so checking one text against the manual
        // covers the two.
        QCOMPARE(flag.out, asked.out);
        // The same options, in the same order, in the manual page.
        QCOMPARE(manualEntries(manualPage(), order),
                 helpEntries(QString::fromUtf8(asked.out), QStringLiteral("Opciones:")));
    }

    // Every option the help names is one the order takes: a help that drifts from the orders
    // shows here. An option of no order is refused.
    void theOptionsOfTheHelpAreTaken_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("known");
        for (const QString& order : listedOrders()) {
            const QString help = QString::fromUtf8(runCli({order, QStringLiteral("--help")}).out);
            for (const QString& line : help.split(u'\n')) {
                // One space and a word after the option mean that it takes a value; two or more
                // spaces mean that its description begins. "  --pdf X" gives --pdf and a value,
                // whereas "  --pdf   text" gives --pdf alone.
                static const QRegularExpression option(QStringLiteral("^  (--\\S+)( \\S+)?"));
                if (const QRegularExpressionMatch m = option.match(line); m.hasMatch()) {
                    QStringList words{order, m.captured(1)};
                    if (m.capturedLength(2) > 0) {
                        // A filler that only keeps the option from lacking its value; it need not
                        // make sense to the order.
                        words << QStringLiteral("valor");
                    }
                    QTest::newRow(qPrintable(words.join(u' '))) << words << true;
                }
            }
        }
        // Without rows that expect a refusal, a tool that took any option whatever would pass.
        QTest::newRow("importar --nada") << QStringList{"importar", "--nada", "valor"} << false;
        QTest::newRow("informe --nada") << QStringList{"informe", "--nada", "valor"} << false;
    }
    void theOptionsOfTheHelpAreTaken() {
        QFETCH(QStringList, words);
        QFETCH(bool, known);
        QTemporaryDir dir;
        const ToolRun run = runCli(QStringList{QStringLiteral("--carpeta"), dir.path()} + words);
        const QString err = QString::fromUtf8(run.err);
        // The exit status is not looked at: a known option may still fail because of the filler
        // value or for want of other arguments. Only these two messages count as a refusal.
        const bool refused = err.contains(QStringLiteral("opción desconocida")) ||
                             err.contains(QStringLiteral("argumento no válido"));
        QVERIFY2(refused != known, run.err.constData());
    }

    void helpAndVersionTouchNoData_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("start");
        // TARSELL_VERSION is a string literal joined to its neighbours. The line break after it
        // keeps a longer version text from passing as a match.
        QTest::newRow("--version")
            << QStringList{"--version"} << QByteArray("tarsell-cli " TARSELL_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Uso: tarsell-cli ");
        QTest::newRow("ayuda") << QStringList{"ayuda"} << QByteArray("Uso: tarsell-cli ");
        QTest::newRow("listar --help")
            << QStringList{"listar", "--help"} << QByteArray("Uso: tarsell-cli ");
        QTest::newRow("copiar -h")
            << QStringList{"copiar", "-h"} << QByteArray("Uso: tarsell-cli ");
    }
    void helpAndVersionTouchNoData() {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        const ToolRun run = runCli(QStringList{QStringLiteral("--carpeta"), dir.path()} + words);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), run.out.constData());
        // The folder given is still empty, so asking for help or the version has not set up a
        // database there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void unknownOrderForHelpFails() {
        const ToolRun run = runCli({QStringLiteral("ayuda"), QStringLiteral("borrar")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        // The error and the usage both go to the error stream, with the message first and its line
        // closed before "Uso:".
        QVERIFY(run.err.startsWith("tarsell-cli: orden desconocida «borrar».\nUso:"));
    }
};

QTEST_GUILESS_MAIN(TestCliHelp)
#include "tst_cli_help.moc"
