// SPDX-License-Identifier: GPL-3.0-or-later
// Where tarsell-cli keeps its data: a copy of the built tool is placed in an installation's
// layout (bin/ beside share/tarsell/), in a portable folder, or given --carpeta, and each run
// shows where the database went.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "toolrun.h"

namespace {

// It has to return void because the checks inside it leave with a plain return. A failed check
// marks the test as failed but ends only this helper, and the caller goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The tool's orders module, where an installation (its private folder) or a portable copy
// (beside the tool) keeps it.
void placeOrdersModule(const QDir& root, const QString& toolFolder) {
#ifdef TARSELL_CLI_MODULE
    const QString folder =
        toolFolder == u"usr/bin" ? QStringLiteral("usr/libexec/tarsell") : toolFolder;
    QVERIFY(root.mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(TARSELL_CLI_MODULE),
                        root.filePath(folder + QStringLiteral("/tarsell-cli-ordenes.so"))));
#else
    Q_UNUSED(root);
    Q_UNUSED(toolFolder);
#endif
}

}  // namespace

class TestCliInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataGoesToTheChosenFolder_data();
    void dataGoesToTheChosenFolder();
    void ordersModuleMissing_data();
    void ordersModuleMissing();
};

void TestCliInstall::dataGoesToTheChosenFolder_data() {
    QTest::addColumn<QString>("toolFolder");     // where the tool is placed
    QTest::addColumn<QString>("shipped");        // where the styles are shipped
    QTest::addColumn<bool>("carpeta");           // run with --carpeta escuela
    QTest::addColumn<QString>("dataFolder");     // where db/ and modelos/ must appear
    QTest::addColumn<QStringList>("untouched");  // folders that must not appear

    // This must match XDG_DATA_HOME as the test sets it, home/.local/share, with the folder
    // tarsell added.
    const QString user = QStringLiteral("home/.local/share/tarsell");
    QTest::newRow("installed") << "usr/bin"
                               << "usr/share/tarsell" << false << user
                               << QStringList{"usr/bin/db", "usr/share/tarsell/db"};
    // Here the styles lie under the tool's own folder, in portatil/ini, and that is the difference
    // in layout from an installation. The data must then stay beside the tool and the user folder
    // must not appear.
    QTest::newRow("portable") << "portatil"
                              << "portatil" << false << "portatil"
                              << QStringList{"home/.local/share/tarsell"};
    // The layout is that of the first row, so only the option can account for the data going to
    // escuela.
    QTest::newRow("installed, --carpeta") << "usr/bin"
                                          << "usr/share/tarsell" << true << "escuela"
                                          << QStringList{"home/.local/share/tarsell", "usr/bin/db"};
}

void TestCliInstall::dataGoesToTheChosenFolder() {
    QFETCH(QString, toolFolder);
    QFETCH(QString, shipped);
    QFETCH(bool, carpeta);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, untouched);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(toolFolder));
    const QString tool = root.filePath(toolFolder + QStringLiteral("/tarsell-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TARSELL_CLI), tool));
    placeOrdersModule(root, toolFolder);
    writeFile(root.filePath(shipped + QStringLiteral("/ini/estilos.ini")), "[Estilos]\n");
    writeFile(root.filePath(QStringLiteral("entrada.csv")), "Codnin\r\n1\r\n");
    QVERIFY(root.mkpath(QStringLiteral("escuela")));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       root.filePath(QStringLiteral("home/.local/share")));
    environment.remove(QStringLiteral("TARSELL_BD"));
    process.setProcessEnvironment(environment);
    QStringList args;
    if (carpeta) {
        args << QStringLiteral("--carpeta") << root.filePath(QStringLiteral("escuela"));
    }
    args << QStringLiteral("importar") << root.filePath(QStringLiteral("entrada.csv"));

    const tarsell::test::ToolRun run = tarsell::test::RunTool(process, tool, args);

    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(QFileInfo(root.filePath(dataFolder + QStringLiteral("/db/tarsell.sqlite"))).isFile());
    for (const QString& folder : untouched) {
        QVERIFY2(!QFileInfo::exists(root.filePath(folder)), qPrintable(folder));
    }
    if (dataFolder.startsWith(QStringLiteral("home/"))) {
        // The installed program's user folder is made whole on its first run.
        for (const char* sub : {"modelos", "exportar", "REPORT"}) {
            QVERIFY2(QFileInfo(root.filePath(dataFolder + u'/' + sub)).isDir(), sub);
        }
        QVERIFY(QFileInfo(root.filePath(dataFolder + QStringLiteral("/ini/estilos.ini"))).isFile());
    }
}

void TestCliInstall::ordersModuleMissing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("runs");  // the order needs nothing but the tool
    QTest::newRow("nif") << QStringList{"nif", "12345678Z"} << true;
    QTest::newRow("ayuda de importar") << QStringList{"importar", "--help"} << true;
    QTest::newRow("importar") << QStringList{"importar", "entrada.csv"} << false;
    QTest::newRow("informe") << QStringList{"informe", "C003.QR2", "--pdf", "x.pdf"} << false;
}

// A tool copied without its orders module still runs the orders that need no table-file or
// report libraries, and says in Spanish what is missing for the others.
void TestCliInstall::ordersModuleMissing() {
#ifndef TARSELL_CLI_MODULE
    QSKIP("this build has every order in the tool itself");
#else
    QFETCH(QStringList, args);
    QFETCH(bool, runs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tool = dir.filePath(QStringLiteral("tarsell-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TARSELL_CLI), tool));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("escuela")));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    const tarsell::test::ToolRun run = tarsell::test::RunTool(
        process, tool, QStringList{"--carpeta", dir.filePath(QStringLiteral("escuela"))} + args);
    if (runs) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("tarsell-cli: falta el módulo de órdenes tarsell-cli-ordenes.so "
                                "junto al programa. Vuelva a instalar Tarsell.\n"));
    }
#endif
}

QTEST_GUILESS_MAIN(TestCliInstall)
#include "tst_cli_install.moc"
