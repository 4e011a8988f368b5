// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "core/installlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Exercises the choice of the data folder and the filling of a user's folder, on real files in a
// temporary tree. A test writes shipped files with writeFile(), runs PrepareUserFolder() on the
// layout from installed(), and compares the results through readFile(). An upgrade is played out
// by preparing once, changing the user's side, rewriting the shipped side and preparing again, so
// the order of those steps is what is being tested. Parent folders are made before a file is
// opened, because QFile does not create them.
void writeFile(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// Stands for a file that cannot be opened, so a table row can expect absence in the same column as
// contents. No test may write this text as real content.
const QByteArray kMissing = "<no existe>";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : kMissing;
}

}  // namespace

// Holds one temporary tree at a time; the paths in the tests are relative to its root unless they
// come from a layout.
class TestInstallLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by the one before.
    void init();
    void choosesTheDataFolder_data();
    void choosesTheDataFolder();
    void firstStartMakesTheUserFolder();
    void portableLayoutIsLeftAlone();
    void buildFolderIsAPortableCopyWithItsFolders();
    void upgradeKeepsWhatTheUserChanged_data();
    void upgradeKeepsWhatTheUserChanged();
    void upgradeAddsNewShippedReports();
    void folderThatCannotBeMadeIsNamed();

private:
    QString path(const QString& relative) const { return dir_->filePath(relative); }
    InstallLayout installed() const;

    // Held by pointer so that init() can replace it; assigning the new folder destroys the old
    // object, which removes its tree from disk.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestInstallLayout::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Fills in the layout by hand, so the tests of PrepareUserFolder() do not depend on how
// forExecutable() decides. Both folders end in a separator because the tests append relative names
// straight to them.
InstallLayout TestInstallLayout::installed() const {
    InstallLayout layout;
    layout.kind = InstallLayout::Kind::Installed;
    layout.shippedFolder = path(QStringLiteral("usr/share/tarsell/"));
    layout.applicationFolder = path(QStringLiteral("home/.local/share/tarsell/"));
    return layout;
}

void TestInstallLayout::choosesTheDataFolder_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("isInstalled");
    QTest::addColumn<QString>("application");  // "~" is the user's application-data folder
    QTest::addColumn<QString>("shipped");

    // With estilos.ini beside the executable the layout is portable: shipped files and user data
    // share one folder.
    QTest::newRow("build folder") << QStringList{"build/bin/ini/estilos.ini"} << "build/bin"
                                  << false << "build/bin/"
                                  << "build/bin/";
    QTest::newRow("installed") << QStringList{"usr/share/tarsell/ini/estilos.ini"} << "usr/bin"
                               << true << "~/tarsell/"
                               << "usr/share/tarsell/";
    QTest::newRow("installed, folder given with a separator")
        << QStringList{"usr/share/tarsell/ini/estilos.ini"} << "usr/bin/" << true << "~/tarsell/"
        << "usr/share/tarsell/";
    // Both places hold an estilos.ini here, and the one beside the executable wins.
    QTest::newRow("portable copy inside an installation's tree")
        << QStringList{"opt/bin/ini/estilos.ini", "opt/share/tarsell/ini/estilos.ini"} << "opt/bin"
        << false << "opt/bin/"
        << "opt/bin/";
    // With no estilos.ini in either place the result is portable as well, not an error.
    QTest::newRow("nothing shipped anywhere") << QStringList{} << "suelto" << false << "suelto/"
                                              << "suelto/";
}

void TestInstallLayout::choosesTheDataFolder() {
    QFETCH(QStringList, files);
    QFETCH(QString, executable);
    QFETCH(bool, isInstalled);
    QFETCH(QString, application);
    QFETCH(QString, shipped);
    for (const QString& file : files) {
        writeFile(path(file), "[estilos]\n");
    }
    // Rows such as "installed" write nothing under the executable's folder, so it is made here.
    QVERIFY(QDir().mkpath(path(executable)));
    const QString appData = path(QStringLiteral("home/.local/share"));
    // Drops the "~" and keeps the rest: "~/tarsell/" becomes home/.local/share/tarsell/ inside the
    // temporary tree.
    const auto expand = [&](const QString& relative) {
        return relative.startsWith(u'~') ? appData + relative.mid(1) : path(relative);
    };

    const InstallLayout layout = InstallLayout::forExecutable(path(executable), appData);

    QCOMPARE(layout.installed(), isInstalled);
    // cleanPath() strips a trailing separator, so exactly one is put back. The comparison thus
    // also fixes that a layout's folders end in a single separator, even when the executable's
    // folder was given with one.
    QCOMPARE(layout.applicationFolder, QDir::cleanPath(expand(application)) + u'/');
    QCOMPARE(layout.shippedFolder, QDir::cleanPath(expand(shipped)) + u'/');
}

void TestInstallLayout::firstStartMakesTheUserFolder() {
    const InstallLayout layout = installed();
    const QString share = layout.shippedFolder;
    writeFile(share + "ini/estilos.ini", "[Estilos]\nnombre=Clásico\n");
    writeFile(share + "REPORT/C001 - Certificado AEAT DETALLADO.QR2", "<informe>1</informe>");
    writeFile(share + "REPORT/C003 - Tarsell.QR2", "<informe>3</informe>");
    writeFile(share + "ayuda/ayuda.html", "<html></html>");
    writeFile(share + "bmp/fondo.bmp", "BM");
    // Installed files are read-only; the user's copies must not be.
    for (const QString& name : ShippedCopies(share)) {
        // If the copying took over the permissions of its source, the WriteOwner check further
        // down would fail.
        QVERIFY(QFile::setPermissions(share + name,
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    PrepareUserFolder(layout);

    const QString user = layout.applicationFolder;
    // Nothing is shipped for db, modelos or exportar in this test, yet they must exist after the
    // first start.
    for (const char* folder : {"db", "modelos", "exportar", "ini", "REPORT"}) {
        QVERIFY2(QFileInfo(user + folder).isDir(), folder);
    }
    // Names are relative to the shipped folder, and the order counts because the lists are
    // compared item by item. The help page and the picture written above must not appear.
    const QStringList copies{"REPORT/C001 - Certificado AEAT DETALLADO.QR2",
                             "REPORT/C003 - Tarsell.QR2", "ini/estilos.ini"};
    QCOMPARE(ShippedCopies(share), copies);
    for (const QString& name : copies) {
        QCOMPARE(readFile(user + name), readFile(share + name));
        QVERIFY2(QFile::permissions(user + name) & QFile::WriteOwner, qPrintable(name));
    }
    // Help and pictures are read where they were installed.
    QVERIFY(!QFileInfo::exists(user + "ayuda"));
    QVERIFY(!QFileInfo::exists(user + "bmp"));
    QVERIFY(!QFileInfo::exists(user + "db/tarsell.sqlite"));  // the data module makes it
}

void TestInstallLayout::portableLayoutIsLeftAlone() {
    const QString folder = path(QStringLiteral("portable/"));
    writeFile(folder + "ini/estilos.ini", "[Estilos]\n");

    PrepareUserFolder(InstallLayout::portable(folder));

    // Only the ini folder written above may be there: no db, modelos, exportar or REPORT is added
    // to a portable copy.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("ini")});
}

void TestInstallLayout::buildFolderIsAPortableCopyWithItsFolders() {
    // Generating the presentation file or exporting from a fresh copy must not meet a missing
    // folder: the copy brings both, as an installation makes them for each user.
    const InstallLayout layout = InstallLayout::forExecutable(
        QStringLiteral(TARSELL_PROGRAM_FOLDER), path(QStringLiteral("home")));
    QVERIFY(!layout.installed());
    for (const char* folder : {"modelos", "exportar"}) {
        QVERIFY2(QFileInfo(layout.applicationFolder + QLatin1String(folder)).isDir(), folder);
    }
}

void TestInstallLayout::upgradeKeepsWhatTheUserChanged_data() {
    QTest::addColumn<QByteArray>("before");  // shipped by the old version; empty: not shipped
    QTest::addColumn<QString>("user");       // what the user did before the upgrade
    QTest::addColumn<QByteArray>("after");   // shipped by the new version
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("untouched copy, same shipped file")
        << QByteArray("v1") << "nada" << QByteArray("v1") << QByteArray("v1");
    // The copy still equals what was shipped before, so it counts as untouched and follows the new
    // version.
    QTest::newRow("untouched copy, shipped file improved")
        << QByteArray("v1") << "nada" << QByteArray("v2") << QByteArray("v2");
    QTest::newRow("changed copy, shipped file improved")
        << QByteArray("v1") << "cambiar" << QByteArray("v2") << QByteArray("del usuario");
    QTest::newRow("changed copy, same shipped file")
        << QByteArray("v1") << "cambiar" << QByteArray("v1") << QByteArray("del usuario");
    // A deletion counts as a change by the user: the report must not come back with the upgrade.
    QTest::newRow("deleted copy, shipped file improved")
        << QByteArray("v1") << "borrar" << QByteArray("v2") << kMissing;
    QTest::newRow("new shipped file")
        << QByteArray() << "nada" << QByteArray("v2") << QByteArray("v2");
    // The user's file was there before the program shipped one of that name, so it must be kept
    // although it never was a shipped copy.
    QTest::newRow("user's own file where a new one is shipped")
        << QByteArray() << "crear" << QByteArray("v2") << QByteArray("del usuario");
}

void TestInstallLayout::upgradeKeepsWhatTheUserChanged() {
    QFETCH(QByteArray, before);
    QFETCH(QString, user);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, expected);
    const InstallLayout layout = installed();
    const QString name = QStringLiteral("REPORT/C002 - Certificado AEAT RESUMIDO.QR2");
    const QString shipped = layout.shippedFolder + name;
    const QString copy = layout.applicationFolder + name;
    // Written in every row, so the shipped folder exists even when the report itself is not
    // shipped yet.
    writeFile(layout.shippedFolder + "ini/estilos.ini", "[Estilos]\n");
    if (!before.isEmpty()) {
        writeFile(shipped, before);
    }
    PrepareUserFolder(layout);
    // Both words write the same text. What differs is the state before it: "cambiar" overwrites a
    // copy made by the first run, while "crear" makes a file where there was none.
    if (user == u"cambiar" || user == u"crear") {
        writeFile(copy, "del usuario");
    } else if (user == u"borrar") {
        QVERIFY(QFile::remove(copy));
    }

    writeFile(shipped, after);
    // The second run has to tell three things apart: what was shipped before, what the user has
    // now and what is shipped now. With v1, "cambiar" and v2 the result is "del usuario"; with v1,
    // "nada" and v2 it is v2.
    PrepareUserFolder(layout);

    QCOMPARE(readFile(copy), expected);
    QCOMPARE(readFile(shipped), after);  // never written
    // A later start with nothing new changes nothing.
    PrepareUserFolder(layout);
    QCOMPARE(readFile(copy), expected);
}

void TestInstallLayout::upgradeAddsNewShippedReports() {
    const InstallLayout layout = installed();
    writeFile(layout.shippedFolder + "ini/estilos.ini", "[Estilos]\n");
    writeFile(layout.shippedFolder + "REPORT/C001.QR2", "uno");
    PrepareUserFolder(layout);
    writeFile(layout.applicationFolder + "ini/estilos.ini", "[Estilos]\nmios=1\n");
    writeFile(layout.applicationFolder + "db/tarsell.sqlite", "datos");

    writeFile(layout.shippedFolder + "ini/estilos.ini", "[Estilos]\nnuevo=1\n");
    writeFile(layout.shippedFolder + "REPORT/C004 - Listado.QR2", "cuatro");
    PrepareUserFolder(layout);

    const QString user = layout.applicationFolder;
    QCOMPARE(QDir(user + "REPORT").entryList(QDir::Files),
             (QStringList{"C001.QR2", "C004 - Listado.QR2"}));
    QCOMPARE(readFile(user + "REPORT/C004 - Listado.QR2"), QByteArray("cuatro"));
    // Both sides changed this file, and the user's version stays whole: nuevo=1 is not merged into
    // it.
    QCOMPARE(readFile(user + "ini/estilos.ini"), QByteArray("[Estilos]\nmios=1\n"));
    QCOMPARE(readFile(user + "db/tarsell.sqlite"), QByteArray("datos"));
}

void TestInstallLayout::folderThatCannotBeMadeIsNamed() {
    InstallLayout layout = installed();
    writeFile(layout.shippedFolder + "ini/estilos.ini", "[Estilos]\n");
    // The application-data folder is taken by a file.
    writeFile(path(QStringLiteral("home/.local/share")), "no es una carpeta");

    try {
        PrepareUserFolder(layout);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        QFAIL("a folder under a file was made");
    } catch (const TarsellError& error) {
        QVERIFY2(error.message().startsWith(u"No se puede crear la carpeta de datos «"),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path("home/.local/share"))),
                 qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
