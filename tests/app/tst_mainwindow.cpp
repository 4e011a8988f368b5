// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/engineconfig.h"
#include "app/mainwindow.h"
#include "app/pictureicon.h"
#include "declaration/core/nextyear.h"
#include "declaration/windows/archivechooser.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "widgets/base/documentopener.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "testsupport.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

using namespace tarsell;

namespace {

// The wording is compared character by character in closeAsksForConfirmation, so a change of the
// window's question has to be repeated here.
const QString kCloseQuestion = QStringLiteral("¿Terminar ahora la ejecución de la aplicación?");

// The folder of path must already exist, because QFile creates the file but not its parents;
// earlier content is truncated. QVERIFY2 returns only from this helper: after a failed open the
// test is marked as failed but the caller runs on. The file is closed on return, so the window can
// read it at once.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Callers
// therefore compare with non-empty content, which fails in both cases.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// QtTest runs the slots in the order of their declaration, with init() before and cleanup() after
// each test and each data row. Tests share no window, but they do share process-wide state: the
// folders given to SetFolders and the request to end the application. init() sets both afresh, so
// a test may change them freely for its own run.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // First: a modal dialog's loop must run, which an application end asked for by an earlier
    // test would cut short.
    void archivedYearOpensReadOnlyAndCloses();
    void captionBarsAndPanels();
    // A slot whose name ends in _data is not a test itself: QtTest calls it first to fill the
    // rows, then runs the slot of the same name without the suffix once for each row.
    void commands_data();
    void commands();
    void laterWindowsAddTheirCommands();
    void aboutCommandShowsTheAboutBox();
    void helpDocumentsAreOfferedWhenDelivered();
    void shippedHelpDocumentsAreOffered();
    void helpThatCannotBeOpenedIsReported_data();
    void helpThatCannotBeOpenedIsReported();
    void backgroundPictureShipsAndShows();
    void userBackgroundPictureShows_data();
    void userBackgroundPictureShows();
    void shortcutButtonsHaveTheirOwnPictures();
    void extensionButtonsKeepTheStylesPictures_data();
    void extensionButtonsKeepTheStylesPictures();

    void closeAsksForConfirmation_data();
    void closeAsksForConfirmation();

    void firstShowCopiesTmpFiles();
    void firstShowWithoutTmpFilesReportsNothing();
    void temporaryFolderThatCannotBeMadeEndsTheApplication();
    void screenWidthRule_data();
    void screenWidthRule();

    void minimiseAllLeavesEveryChildMinimised();
    void maximiseAllLeavesEveryChildNormal();
    void closeAllClosesEveryChild();
    void tilingGivesNonOverlappingChildren_data();
    void tilingGivesNonOverlappingChildren();
    void arrangeLinesIconsAlongTheBottom();
    void cascadeKeepsChildrenLargeEnoughToRead_data();
    void cascadeKeepsChildrenLargeEnoughToRead();

    void layoutIsKeptInTheStore();
    void damagedStoreIsIgnored_data();
    void damagedStoreIsIgnored();

    void aliasCheckErrorEndsTheApplication();
    void logOffIsRefused();
    void browserFailureTellsTheAddress();
    void linksTurnBlueUnderTheMouse();
    void editCommandsActOnTheFocusedField();

private:
    // `pause` stands for the pause after a confirmed close (the real one when empty).
    std::unique_ptr<MainWindow> makeWindow(int screenWidth = 1280,
                                           std::function<void(std::int16_t)> pause = {});
    void addChildren(MainWindow& window, int count);

    // Root of the files a test writes. init() replaces it before each run, which deletes the
    // previous folder with its content, so nothing written by one test is found by the next.
    std::unique_ptr<QTemporaryDir> home_;
    // Ends with a slash, so the tests append names such as "db" directly.
    QString application_;
    // Lies in a "config" folder that init() does not make. A test that writes the store by hand
    // must create that folder first, as damagedStoreIsIgnored does.
    QString store_;
};

void TestMainWindow::initTestCase() {
    // Turns the standard writable locations to test folders, so that a run does not touch the
    // settings and data of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
}

// Builds an empty application tree and points the global folders at it. This must come before
// makeWindow(), since the tests expect the window to work on these folders.
void TestMainWindow::init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    application_ = home_->filePath(QStringLiteral("app/"));
    QVERIFY(QDir().mkpath(application_ + QStringLiteral("db")));
    QVERIFY(QDir().mkpath(home_->filePath(QStringLiteral("appdata"))));
    // The defaults come from the application folder; the next three lines then move the data,
    // temporary and network folders under home_, so that they stay within the test's own tree.
    AppFolders folders = AppFolders::forApplication(application_);
    folders.appData = home_->filePath(QStringLiteral("appdata"));
    // Only its parent, appdata, exists at this point. Tests that need the temporary folder
    // beforehand create it, and firstShowWithoutTmpFilesReportsNothing relies on its absence.
    folders.temporary = folders.appData + QStringLiteral("/tmp_nidora");
    folders.network = home_->filePath(QStringLiteral("app"));
    SetFolders(folders);
    store_ = home_->filePath(QStringLiteral("config/tarsell.ini"));
    // The request outlives the window that made it. Left set, it would make a later check of
    // ApplicationEndRequested() true for the wrong reason.
    ResetApplicationEndRequest();
}

void TestMainWindow::cleanup() {
    // An end asked for by a test waits for an event loop; one short loop takes it here.
    QEventLoop loop;
    // The zero timer ends the loop when no end was asked for; without it exec() would have nothing
    // to stop it and the run would hang here.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    // Cleared after the loop and not before, so that an end taken by the loop leaves no mark for
    // the next test.
    ResetApplicationEndRequest();
}

// Windows made within one test share store_, so a second window reads the layout the first one
// left there. The alias check is left at its default here; aliasCheckErrorEndsTheApplication
// builds its own environment to replace it.
std::unique_ptr<MainWindow> TestMainWindow::makeWindow(int screenWidth,
                                                       std::function<void(std::int16_t)> pause) {
    MainWindowEnvironment environment;
    environment.layoutStore = store_;
    // The width is captured by value because the window keeps the function after this call has
    // returned, when the parameter no longer exists.
    environment.screenWidth = [screenWidth] { return screenWidth; };
    environment.pause = std::move(pause);
    return std::make_unique<MainWindow>(std::move(environment));
}

// Adds to the children already there and shows each one. The titles run from "Hija 1" and serve to
// name the child in failure messages; the area takes ownership of the plain widgets, so nothing
// has to be deleted here.
void TestMainWindow::addChildren(MainWindow& window, int count) {
    for (int i = 0; i < count; ++i) {
        auto* child = window.mdiArea()->addSubWindow(new QWidget);
        child->setWindowTitle(QStringLiteral("Hija %1").arg(i + 1));
        child->resize(300, 200);
        child->show();
    }
}

void TestMainWindow::captionBarsAndPanels() {
    const auto window = makeWindow();
    QCOMPARE(window->objectName(), QStringLiteral("wndprincipal"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarsell"));
    QCOMPARE(window->menuBar()->objectName(), QStringLiteral("Principal"));
    QVERIFY(window->findChild<QToolBar*>(QStringLiteral("Accesos directos")));
    QCOMPARE(window->statusBar()->objectName(), QStringLiteral("barra"));

    // The titles are collected before the call to menu() further down, which asks for a menu that
    // is not in this list.
    QStringList menus;
    for (QAction* entry : window->menuBar()->actions()) {
        menus << entry->text();
    }
    // Every menu opens from the keyboard.
    QCOMPARE(menus, QStringList({"&Ficheros", "&Informes", "&Utilidades", "&Ventana", "&Ayuda "}));
    QMenu* later = window->menu(QStringLiteral("Informes de centro"));
    QCOMPARE(later->title(), QStringLiteral("I&nformes de centro"));

    QStringList panels;
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
        panels << label->text();
    }
    // The order is that of the labels as children of the status bar. The last panel is there but
    // starts with no text, so it counts as a sixth entry.
    QCOMPARE(panels, QStringList({"Bloq Mayús", "Bloq Num", "www.tarsell.es", "soporte@tarsell.es",
                                  "Soporte: 900 000 233", ""}));
    const auto* lweb = window->findChild<QLabel*>(QStringLiteral("lweb"));
    QCOMPARE(lweb->toolTip(), QStringLiteral("Visite la página web del proyecto"));
    QCOMPARE(lweb->cursor().shape(), Qt::PointingHandCursor);
}

// Each row ties the object name by which other tests find an action to its text and its menu. A
// renamed action breaks those tests too, since they trigger it through findChild.
void TestMainWindow::commands_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("menu");
    QTest::newRow("about") << "dxBarLargeButton47"
                           << "Acerca de..."
                           << "Utilidades";
    QTest::newRow("centre") << "acdatoscentro"
                            << "Datos del centro..."
                            << "Utilidades";
    QTest::newRow("tile vertical") << "btnvertical"
                                   << "Mosaico vertical"
                                   << "Ventana";
    QTest::newRow("tile horizontal") << "btnhoriz"
                                     << "Mosaico horizontal"
                                     << "Ventana";
    QTest::newRow("cascade") << "btncascada"
                             << "Cascada"
                             << "Ventana";
    QTest::newRow("arrange") << "btnorg"
                             << "Organizar"
                             << "Ventana";
    QTest::newRow("minimise") << "btnmin"
                              << "Minimizar todas"
                              << "Ventana";
    QTest::newRow("restore") << "btnmax"
                             << "Maximizar todas"
                             << "Ventana";
    QTest::newRow("close") << "btnclose"
                           << "Cerrar todas"
                           << "Ventana";
    // The command is "Ayuda" and the menu is "Ayuda " with a trailing blank; the blank is part of
    // the title and must be kept in lookups.
    QTest::newRow("help") << "dxBarLargeButton48"
                          << "Ayuda"
                          << "Ayuda ";
    QTest::newRow("guide") << "dxBarLargeButton90"
                           << "Guía rápida programa"
                           << "Ayuda ";
    QTest::newRow("ticket") << "dxBarLargeButton96"
                            << "Soporte ticket (Usuarios sin Mto)"
                            << "Ayuda ";
    QTest::newRow("declarations") << "dxBarLargeButton32"
                                  << "Modelo 233"
                                  << "Informes";
    QTest::newRow("certificates") << "dxBarLargeButton41"
                                  << "Certificado Hacienda"
                                  << "Informes";
    // Same text as dxBarLargeButton32 but a separate action in another menu. Its menu is asked for
    // with the mnemonic mark, while other rows leave the mark out, so menu() has to accept both
    // forms.
    QTest::newRow("declarations in files") << "dxBarLargeButton33"
                                           << "Modelo 233"
                                           << "&Ficheros";
}

void TestMainWindow::commands() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, menu);
    const auto window = makeWindow();
    auto* action = window->findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // Looks for the very same action object in the menu, since a comparison of texts could not
    // tell the two "Modelo 233" entries apart.
    QVERIFY(window->menu(menu)->actions().contains(action));
}

void TestMainWindow::laterWindowsAddTheirCommands() {
    const auto window = makeWindow();
    QMenu* informes = window->menu(QStringLiteral("Informes"));
    // A second request must return the existing menu. If menu() made a new one each time, windows
    // adding commands later would scatter them over several menus of the same title.
    QCOMPARE(window->menu(QStringLiteral("Informes")), informes);
    // Index 1 is the second place on the bar, after "&Ficheros": the lookups have neither moved
    // the menu nor put another one before it.
    QCOMPARE(window->menuBar()->actions().at(1), informes->menuAction());

    QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("Accesos directos"));
    QAction* about = window->findChild<QAction*>(QStringLiteral("dxBarLargeButton47"));
    QCOMPARE(bar->actions().last(), about);
    QCOMPARE(bar->actions().first()->objectName(), QStringLiteral("clientes"));
    QAction browser(QStringLiteral("Otro"));
    // The new shortcut must land after "servicios" and before the about button, which stays last.
    // The action is a local declared after the window, so it is destroyed first and takes itself
    // off the bar.
    window->addShortcut(&browser);
    QVERIFY(bar->actions().indexOf(&browser) >
            bar->actions().indexOf(window->findChild<QAction*>("servicios")));
    QCOMPARE(bar->actions().last(), about);
}

void TestMainWindow::aboutCommandShowsTheAboutBox() {
    const auto window = makeWindow();
    QString shown;
    // Queued before the trigger because trigger() does not return while the modal box is open; the
    // timer fires inside the box's own event loop. If no modal window is up by then, shown stays
    // empty and the comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            static_cast<QDialog*>(modal)->accept();
        }
    });
    window->findChild<QAction*>(QStringLiteral("dxBarLargeButton47"))->trigger();
    QCOMPARE(shown, QStringLiteral("AboutForm"));
}

void TestMainWindow::helpDocumentsAreOfferedWhenDelivered() {
    const auto window = makeWindow();
    QMenu* help = window->menu(QStringLiteral("Ayuda "));
    auto* manual = window->findChild<QAction*>(QStringLiteral("dxBarLargeButton48"));
    auto* ticket = window->findChild<QAction*>(QStringLiteral("dxBarLargeButton96"));
    // The entries are brought up to date when the menu is about to show. The menu is never opened
    // here, so the signal is emitted by hand, and once more after the file has been written.
    Q_EMIT help->aboutToShow();
    QVERIFY(!manual->isEnabled());
    // The ticket entry stays enabled although the help folder is missing, so its state does not
    // hang on a delivered document.
    QVERIFY(ticket->isEnabled());

    // Found whatever the letter case of the delivered file.
    QVERIFY(QDir().mkpath(application_ + QStringLiteral("Ayuda")));
    // The document is looked for as ayuda/ayuda.html; here both the folder and the file name
    // differ from that in letter case, which matters on file systems that tell cases apart.
    writeFile(application_ + QStringLiteral("Ayuda/AYUDA.html"), "ayuda");
    Q_EMIT help->aboutToShow();
    QVERIFY(manual->isEnabled());
}

void TestMainWindow::shippedHelpDocumentsAreOffered() {
    // The build folder, where the help is delivered beside the program.
    AppFolders folders = Folders();
    // init() has pointed the folders at an empty tree, so the shipped folder is turned to the
    // build output before the window is made.
    folders.shipped = QStringLiteral(TARSELL_BIN_DIR "/");
    SetFolders(folders);
    const auto window = makeWindow();
    QMenu* help = window->menu(QStringLiteral("Ayuda "));
    Q_EMIT help->aboutToShow();
    for (const char* name : {"dxBarLargeButton48", "dxBarLargeButton90"}) {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        // Enabled means that the document was found, so the path built from the action's
        // "document" property below is expected to open.
        QVERIFY2(action->isEnabled(), name);
        // Every picture and page a document points at ships with it.
        const QString document = folders.shipped + action->property("document").toString();
        QFile file(document);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(document));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("lang=\"es\"")));
        // Takes the path of src and href values up to a quote, a # or a colon. For example
        // "guia.html#uso" gives guia.html, while "#uso" gives no match, because at least one
        // character must come before the mark.
        static const QRegularExpression reference(QStringLiteral("(?:src|href)=\"([^\"#:]+)"));
        int pictures = 0;
        for (const QRegularExpressionMatch& match : reference.globalMatch(text)) {
            // References are resolved against the folder of the document and not the shipped
            // folder, as a browser would do it.
            const QString target = QFileInfo(document).dir().filePath(match.captured(1));
            QVERIFY2(QFileInfo(target).isFile(), qPrintable(target));
            pictures += target.endsWith(QStringLiteral(".png")) ? 1 : 0;
        }
        // Without this count, a document that lost its pictures together with their references
        // would pass, as the loop would have found nothing missing.
        QVERIFY2(pictures > 0, qPrintable(document));
    }
}

void TestMainWindow::helpThatCannotBeOpenedIsReported_data() {
    QTest::addColumn<int>("opener");  // what xdg-open answers
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("reported");
    QTest::newRow("ningún programa para el documento") << 3 << true << true;
    QTest::newRow("el programa no pudo abrirlo") << 4 << true << true;
    QTest::newRow("abierto") << 0 << true << false;
    // The opener would answer 0, success, so the report in this row can come only from the missing
    // document.
    QTest::newRow("documento que falta") << 0 << false << true;
    QTest::newRow("sin xdg-open, la plataforma no lo abre")
        << int(testing::DesktopOpener::kNoOpener) << true << true;
}

void TestMainWindow::helpThatCannotBeOpenedIsReported() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QFETCH(int, opener);
    QFETCH(bool, delivered);
    QFETCH(bool, reported);
    // Takes the place of the desktop's opener and answers with the code of the row. It has to be
    // in place before the command is triggered, and it stays until the end of the test.
    const testing::DesktopOpener desktop(opener);
    const QString document = application_ + QStringLiteral("ayuda/ayuda.html");
    if (delivered) {
        QVERIFY(QDir().mkpath(application_ + QStringLiteral("ayuda")));
        writeFile(document, "ayuda");
    }
    const auto window = makeWindow();
    auto* documents = window->findChild<DocumentOpener*>();
    QVERIFY(documents);
    // The spy and the message responder are both set up before the trigger, so that neither the
    // signal nor a message can slip past them.
    QSignalSpy finished(documents, &DocumentOpener::finished);
    ScopedMessageResponder answer;
    window->findChild<QAction*>(QStringLiteral("dxBarLargeButton48"))->trigger();
    // The outcome may arrive after trigger() has returned, so the check keeps the event loop
    // running until the signal comes or the wait runs out. Only then can the messages be compared.
    QTRY_COMPARE(finished.size(), 1);
    // The second argument of the signal says whether the document was opened, so it must be the
    // opposite of reported.
    QCOMPARE(finished.at(0).at(1).toBool(), !reported);
    if (!reported) {
        QCOMPARE(answer.texts(), QStringList());
    } else {
        // A document that is not there and a desktop without a program for it give different
        // texts; delivered decides which one is due. In both cases the user is told the path in
        // the platform's own notation.
        QCOMPARE(answer.texts(), QStringList{delivered ? DocumentOpener::noProgramText(document)
                                                       : DocumentOpener::missingText(document)});
        QVERIFY(answer.texts().constFirst().contains(QDir::toNativeSeparators(document)));
        QCOMPARE(answer.requests().constFirst().owner, window.get());
    }
#else
    QSKIP("xdg-open is the opener of X11 desktops only");
#endif
}

void TestMainWindow::backgroundPictureShipsAndShows() {
    AppFolders folders = Folders();
    folders.shipped = QStringLiteral(TARSELL_BIN_DIR "/");
    SetFolders(folders);
    QVERIFY(!QImage(folders.shipped + QStringLiteral("bmp/fondo.bmp")).isNull());
    const auto window = makeWindow();
    // The window has to be larger than the picture, otherwise the picture would reach the corner
    // checked below and no white would be left there.
    window->resize(1200, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage area = window->mdiArea()->viewport()->grab().toImage();
    // The picture is centred on the white area: its middle is not white, its corners are.
    QVERIFY(area.pixelColor(area.width() / 2, area.height() / 2) != QColor(Qt::white));
    QCOMPARE(area.pixelColor(2, 2), QColor(Qt::white));
}

void TestMainWindow::userBackgroundPictureShows_data() {
    QTest::addColumn<QByteArray>("format");  // what the file holds; empty: not a picture
    QTest::addColumn<QColor>("centre");
    // Each picture row has a colour of its own, so the middle pixel shows that the picture of this
    // row was drawn. The unreadable row expects the plain white of the area.
    QTest::newRow("mapa de bits") << QByteArray("BMP") << QColor(200, 30, 40);
    QTest::newRow("PNG con el nombre de siempre") << QByteArray("PNG") << QColor(20, 120, 60);
    QTest::newRow("ilegible") << QByteArray() << QColor(Qt::white);
}

// Whatever picture a user puts in bmp/fondo.bmp shows, whatever its format; a file that is no
// picture leaves the area white.
void TestMainWindow::userBackgroundPictureShows() {
    QFETCH(QByteArray, format);
    QFETCH(QColor, centre);
    AppFolders folders = Folders();
    // The window takes the picture from the shipped folder, so that folder is turned to the test's
    // tree, where a file can be written freely.
    folders.shipped = application_;
    SetFolders(folders);
    QVERIFY(QDir().mkpath(application_ + QStringLiteral("bmp")));
    const QString file = application_ + QStringLiteral("bmp/fondo.bmp");
    if (format.isEmpty()) {
        // The content starts with the two letters of a bitmap but has no valid header after them,
        // so a loader that trusted the first bytes alone would go wrong here.
        writeFile(file, "BM not a picture");
    } else {
        // One solid colour makes the result independent of the exact position, and BMP and PNG
        // both keep it unchanged, so the pixel can be compared exactly. At 300 x 200 the picture
        // stays clear of the corners of a 1200 x 900 window.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(centre);
        // The format is passed explicitly because save() would otherwise follow the suffix. In the
        // PNG row this puts PNG data in a file named fondo.bmp.
        QVERIFY(picture.save(file, format.constData()));
    }
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage area = window->mdiArea()->viewport()->grab().toImage();
    QCOMPARE(area.pixelColor(area.width() / 2, area.height() / 2), centre);
    QCOMPARE(area.pixelColor(2, 2), QColor(Qt::white));
}

void TestMainWindow::shortcutButtonsHaveTheirOwnPictures() {
    const auto window = makeWindow();
    // Renders each icon at the same size, so that a difference between two images comes from the
    // drawing and not from the dimensions.
    const auto picture = [&window](const char* name) {
        return window->findChild<QAction*>(QString::fromLatin1(name))
            ->icon()
            .pixmap(32, 32)
            .toImage();
    };
    const QImage declarations = picture("clientes");
    const QImage certificates = picture("servicios");
    // Checked before the comparison, since a missing picture would also differ from the other one
    // and let the test pass.
    QVERIFY(!declarations.isNull());
    QVERIFY(!certificates.isNull());
    QVERIFY(declarations != certificates);
    // Neither is the picture of a PDF document.
    const QImage document =
        QIcon(QStringLiteral(":/images/mainwindow/documento.png")).pixmap(32, 32).toImage();
    QVERIFY(declarations != document);
    QVERIFY(certificates != document);
}

void TestMainWindow::extensionButtonsKeepTheStylesPictures_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("horizontal 16")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 16 << false;
    QTest::newRow("horizontal 32")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 32 << false;
    QTest::newRow("horizontal 16, de derecha a izquierda")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 16 << true;
    QTest::newRow("vertical 10") << int(QStyle::SP_ToolBarVerticalExtensionButton) << 10 << false;
}

// The menu bar's extension button shows what the style itself would show.
void TestMainWindow::extensionButtonsKeepTheStylesPictures() {
    QFETCH(int, icon);
    QFETCH(int, size);
    QFETCH(bool, rightToLeft);
    QStyleOption option;
    // The direction is part of the request because a style may draw the horizontal arrow mirrored
    // for right-to-left text; the same option goes to both styles.
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    const auto pixmap = static_cast<QStyle::StandardPixmap>(icon);
    PictureIconStyle style;
    const QImage ours = style.standardIcon(pixmap, &option).pixmap(size).toImage();
    const QImage styles =
        QApplication::style()->standardIcon(pixmap, &option).pixmap(size).toImage();
    // Two missing images would compare equal, so the picture has to exist before equality means
    // anything.
    QVERIFY(!ours.isNull());
    // QImage counts images of different formats as different even when they look the same, so both
    // are brought to one format first.
    QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32),
             styles.convertToFormat(QImage::Format_ARGB32));
}

void TestMainWindow::closeAsksForConfirmation_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Sí") << true;
    QTest::newRow("No") << false;
}

void TestMainWindow::closeAsksForConfirmation() {
    QFETCH(bool, yes);
    // Declared before the window because the pause function holds a reference to it; locals are
    // destroyed in reverse order, so the list outlives the window.
    QList<int> pauses;
    const auto window = makeWindow(1280, [&pauses](std::int16_t seconds) { pauses << seconds; });
    window->show();
    addChildren(*window, 1);
    ScopedMessageResponder responder(yes ? MessageButton::Yes : MessageButton::No);
    // close() returns whether the window accepted the close, which must match the answer given by
    // the responder.
    QCOMPARE(window->close(), yes);
    QCOMPARE(responder.requests().size(), 1);
    const MessageRequest& question = responder.requests().first();
    QCOMPARE(question.text, kCloseQuestion);
    QCOMPARE(question.caption, QStringLiteral("Atención"));
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(question.buttons, MessageButton::Yes | MessageButton::No);
    QCOMPARE(window->isVisible(), !yes);
    // A confirmed close pauses a second before the application ends.
    QCOMPARE(pauses, yes ? QList<int>{1} : QList<int>{});
    // The question comes before the children are touched: after a "No" the child must still be
    // there and still be visible.
    if (!yes) {
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
        QVERIFY(window->mdiArea()->subWindowList().first()->isVisible());
    }
}

void TestMainWindow::firstShowCopiesTmpFiles() {
    const QString db = application_ + QStringLiteral("db/");
    // The four entries cover the rule for copying: files whose name begins with tmp in any letter
    // case, with or without an extension. A file with another beginning and a folder with the
    // right one must both stay behind.
    writeFile(db + QStringLiteral("tmpaeat.db"), "nuevo");
    writeFile(db + QStringLiteral("TMPVISTA"), "sin extension");
    writeFile(db + QStringLiteral("aeat2018.db"), "tabla");
    QVERIFY(QDir().mkpath(db + QStringLiteral("tmpcarpeta")));
    const QString temporary = Folders().temporary;
    QVERIFY(QDir().mkpath(temporary));
    // An older copy already stands at the destination, so the copy has to replace it; QFile::copy
    // alone refuses to overwrite.
    writeFile(temporary + QStringLiteral("/tmpaeat.db"), "copia antigua");

    ScopedMessageResponder responder;
    const auto window = makeWindow();
    window->show();
    QVERIFY(responder.requests().isEmpty());
    QCOMPARE(readFile(temporary + QStringLiteral("/tmpaeat.db")), QByteArray("nuevo"));
    QCOMPARE(readFile(temporary + QStringLiteral("/TMPVISTA")), QByteArray("sin extension"));
    QVERIFY(!QFileInfo::exists(temporary + QStringLiteral("/aeat2018.db")));
    QVERIFY(!QFileInfo::exists(temporary + QStringLiteral("/tmpcarpeta")));

    // Only the first show copies.
    writeFile(db + QStringLiteral("tmpaeat.db"), "otra vez");
    window->hide();
    window->show();
    QCOMPARE(readFile(temporary + QStringLiteral("/tmpaeat.db")), QByteArray("nuevo"));
}

void TestMainWindow::firstShowWithoutTmpFilesReportsNothing() {
    ScopedMessageResponder responder;
    const auto window = makeWindow();
    window->show();
    QVERIFY(responder.requests().isEmpty());
    QVERIFY(!ApplicationEndRequested());
    // A missing temporary folder is created, and stays empty.
    QVERIFY(QFileInfo(Folders().temporary).isDir());
    QVERIFY(QDir(Folders().temporary).isEmpty());
}

void TestMainWindow::temporaryFolderThatCannotBeMadeEndsTheApplication() {
    AppFolders folders = Folders();
    // The parent folder "missing" does not exist either, and the window is expected not to create
    // it, which makes the creation fail on any platform.
    folders.temporary = home_->filePath(QStringLiteral("missing/tmp_nidora"));
    SetFolders(folders);
    writeFile(application_ + QStringLiteral("db/tmpaeat.db"), "nuevo");

    const auto window = makeWindow();
    // Called directly, FormShow() lets the error out. When show() runs the same steps below, the
    // error has to be turned into a message and a request to end the application.
    QVERIFY_THROWS_EXCEPTION(TarsellError, window->FormShow());

    // Set up after the direct call, so the list holds only what show() reports.
    ScopedMessageResponder responder;
    window->show();
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("Error creando directorio temporal de la aplicación")});
    QVERIFY(ApplicationEndRequested());
    QVERIFY(!QFileInfo::exists(folders.temporary));
}

void TestMainWindow::screenWidthRule_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("refused");
    // 1024 is the smallest width accepted, and 1023 the first one refused.
    QTest::newRow("1024") << 1024 << false;
    QTest::newRow("1023") << 1023 << true;
    QTest::newRow("800") << 800 << true;
}

void TestMainWindow::screenWidthRule() {
    QFETCH(int, width);
    QFETCH(bool, refused);
    writeFile(application_ + QStringLiteral("db/tmpaeat.db"), "nuevo");
    ScopedMessageResponder responder;
    // The width comes from the row and not from the real screen, so the result does not depend on
    // the machine that runs the test.
    const auto window = makeWindow(width);
    window->show();
    const QStringList expected =
        refused ? QStringList{QStringLiteral(" Es necesario cambiar la resolución a 1.024 x 768 ")}
                : QStringList{};
    QCOMPARE(responder.texts(), expected);
    QCOMPARE(ApplicationEndRequested(), refused);
    // The remaining first-show steps run either way.
    QVERIFY(QFileInfo::exists(Folders().temporary + QStringLiteral("/tmpaeat.db")));
}

void TestMainWindow::minimiseAllLeavesEveryChildMinimised() {
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    window->findChild<QAction*>(QStringLiteral("btnmin"))->trigger();  // no children: nothing
    addChildren(*window, 3);
    // A maximised child is the awkward case, since it fills the area while the others lie behind
    // it; it must end up minimised like its neighbours.
    window->mdiArea()->subWindowList().at(1)->showMaximized();
    window->findChild<QAction*>(QStringLiteral("btnmin"))->trigger();
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList()) {
        QVERIFY2(child->isMinimized(), qPrintable(child->windowTitle()));
    }
}

void TestMainWindow::maximiseAllLeavesEveryChildNormal() {
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    addChildren(*window, 3);
    // Holds the children in the order they were added, so one is minimised, one maximised and the
    // middle one left as it was before the command runs.
    const QList<QMdiSubWindow*> children = window->mdiArea()->subWindowList();
    children.at(0)->showMinimized();
    children.at(2)->showMaximized();
    window->findChild<QAction*>(QStringLiteral("btnmax"))->trigger();
    for (QMdiSubWindow* child : children) {
        // Despite its text, "Maximizar todas", the command brings each child back to its normal
        // size.
        QVERIFY2(!child->isMinimized() && !child->isMaximized(), qPrintable(child->windowTitle()));
        QVERIFY(child->isVisible());
    }
}

void TestMainWindow::closeAllClosesEveryChild() {
    const auto window = makeWindow();
    window->show();
    addChildren(*window, 3);
    window->findChild<QAction*>(QStringLiteral("btnclose"))->trigger();
    // Closed children may be deleted only when the event loop runs again, so the list is checked
    // repeatedly instead of once.
    QTRY_VERIFY(window->mdiArea()->subWindowList().isEmpty());
}

void TestMainWindow::tilingGivesNonOverlappingChildren_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("vertical, three") << "btnvertical" << 3 << true;
    QTest::newRow("horizontal, three") << "btnhoriz" << 3 << false;
    QTest::newRow("vertical, five") << "btnvertical" << 5 << true;
    QTest::newRow("horizontal, five") << "btnhoriz" << 5 << false;
}

void TestMainWindow::tilingGivesNonOverlappingChildren() {
    QFETCH(QString, command);
    QFETCH(int, count);
    QFETCH(bool, sideBySide);
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    // The area has its final size only once the window is exposed; tiling before that would be
    // measured against another rectangle.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    addChildren(*window, count);
    // A maximised child would cover the whole area, so tiling has to restore it before placing it.
    window->mdiArea()->subWindowList().first()->showMaximized();
    window->findChild<QAction*>(command)->trigger();

    const QList<QMdiSubWindow*> children = window->mdiArea()->subWindowList();
    const QRect area = window->mdiArea()->viewport()->rect();
    // Cells that lie inside the area, do not overlap and add up to its surface must cover it
    // without gaps. The pixels left over by a division count too: a width of 1000 for three
    // children needs cells such as 333, 333 and 334.
    int covered = 0;
    for (int i = 0; i < children.size(); ++i) {
        const QRect cell = children.at(i)->geometry();
        QVERIFY(!children.at(i)->isMaximized());
        QVERIFY(area.contains(cell));
        covered += cell.width() * cell.height();
        // Starting at i + 1 compares each pair once and never a child with itself; five children
        // give ten pairs.
        for (int j = i + 1; j < children.size(); ++j) {
            QVERIFY2(!cell.intersects(children.at(j)->geometry()),
                     qPrintable(QStringLiteral("%1 and %2 overlap").arg(i).arg(j)));
        }
    }
    QCOMPARE(covered, area.width() * area.height());
    // Only for three children is the shape fixed here: one row or one column, so each child spans
    // the full height or width. Five are held just to the cover and overlap checks above.
    if (count == 3) {
        // Three children share one row (vertical tiling) or one column (horizontal).
        for (QMdiSubWindow* child : children) {
            QCOMPARE(sideBySide ? child->height() : child->width(),
                     sideBySide ? area.height() : area.width());
        }
    }
}

void TestMainWindow::cascadeKeepsChildrenLargeEnoughToRead_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("two") << 2;
    QTest::newRow("four") << 4;
    // Far more children than there are steps for in the area, so the positions must start again
    // instead of running out of it or shrinking the windows.
    QTest::newRow("forty") << 40;
}

void TestMainWindow::cascadeKeepsChildrenLargeEnoughToRead() {
    QFETCH(int, count);
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    addChildren(*window, count);
    window->mdiArea()->subWindowList().first()->showMaximized();
    window->findChild<QAction*>(QStringLiteral("btncascada"))->trigger();

    const QList<QMdiSubWindow*> children = window->mdiArea()->subWindowList();
    const QRect area = window->mdiArea()->viewport()->rect();
    QSet<int> tops;
    for (QMdiSubWindow* child : children) {
        const QRect cell = child->geometry();
        QVERIFY(!child->isMaximized());
        QVERIFY2(area.contains(cell), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(cell.x())
                                                     .arg(cell.y())
                                                     .arg(cell.width())
                                                     .arg(cell.height())));
        // Integer arithmetic, multiplied first: an area 1200 wide asks for at least 800, and one
        // 900 high for at least 600.
        QVERIFY(cell.width() >= area.width() * 2 / 3);
        QVERIFY(cell.height() >= area.height() * 2 / 3);
        tops.insert(cell.top());
    }
    // Each title bar shows below the one before, as far as the area allows.
    QVERIFY(tops.size() >= std::min(count, 4));
}

void TestMainWindow::arrangeLinesIconsAlongTheBottom() {
    const auto window = makeWindow();
    window->resize(1200, 900);
    window->show();
    addChildren(*window, 3);
    const QList<QMdiSubWindow*> children = window->mdiArea()->subWindowList();
    for (QMdiSubWindow* child : children) {
        // The icons are piled up at one point away from the bottom, so the test passes only if the
        // command really moves them.
        child->showMinimized();
        child->move(400, 100);
    }
    window->findChild<QAction*>(QStringLiteral("btnorg"))->trigger();
    const int bottom = window->mdiArea()->viewport()->height();
    int x = 0;
    for (QMdiSubWindow* child : children) {
        // QRect::bottom() is the last row inside the rectangle: an icon 30 high at y 870 has its
        // bottom at 899, and adding 1 gives the area height of 900.
        QCOMPARE(child->geometry().bottom() + 1, bottom);
        QCOMPARE(child->x(), x);
        // The next icon must begin where this one ends, so the row starts at the left edge,
        // follows the order in which the children were added and leaves no gaps.
        x += child->width();
    }
}

void TestMainWindow::layoutIsKeptInTheStore() {
    {
        const auto window = makeWindow();
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("Accesos directos"));
        // The bar is moved away from its place at the top, so the second window can show it on the
        // left only by reading the store. The layout is written by the time the first window is
        // destroyed at the end of this block.
        window->addToolBar(Qt::LeftToolBarArea, bar);
    }
    QVERIFY(QFileInfo::exists(store_));
    const auto window = makeWindow();
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("Accesos directos"));
    QCOMPARE(window->toolBarArea(bar), Qt::LeftToolBarArea);
}

void TestMainWindow::damagedStoreIsIgnored_data() {
    QTest::addColumn<QByteArray>("content");
    // The length is given because the content begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("not an INI file") << QByteArray("\x00\xff\x13[[[=\x01\n\x02", 10);
    // This one can be read as a settings file, but the value is no layout, so it gets past the
    // reading and has to be turned down when the layout is restored.
    QTest::newRow("damaged layout") << QByteArray("[Barras]\nEstado=@ByteArray(basura)\n");
}

void TestMainWindow::damagedStoreIsIgnored() {
    QFETCH(QByteArray, content);
    QVERIFY(QDir().mkpath(QFileInfo(store_).absolutePath()));
    writeFile(store_, content);
    {
        ScopedMessageResponder responder;
        const auto window = makeWindow();
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("Accesos directos"));
        // With nothing usable in the store the bar is at its default place, the top, and the user
        // is not told.
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
        QVERIFY(responder.requests().isEmpty());
        // Gives the window something new to save, so that the second window proves that the
        // damaged content was replaced.
        window->addToolBar(Qt::BottomToolBarArea, bar);
    }
    // The store is written again whole at the end.
    const auto window = makeWindow();
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("Accesos directos"));
    QCOMPARE(window->toolBarArea(bar), Qt::BottomToolBarArea);
}

void TestMainWindow::aliasCheckErrorEndsTheApplication() {
    ScopedMessageResponder responder;
    MainWindowEnvironment environment;
    environment.layoutStore = store_;
    // Takes the place of the real alias check and fails with the program's own error type.
    // makeWindow() has no way to pass this in, hence the environment built by hand.
    environment.compruebaalias = [] { throw TarsellError(QStringLiteral("fallo del motor")); };
    // The check runs in the constructor: the message and the request to end are expected before
    // the window is ever shown, and the exception must not leave the constructor.
    MainWindow window(std::move(environment));
    QCOMPARE(responder.requests().size(), 1);
    const MessageRequest& message = responder.requests().first();
    QCOMPARE(message.text, QStringLiteral(" Ha ocurrido un error en la ejecución\nde esta "
                                          "aplicación, se procedera a su\nfinalización "));
    QCOMPARE(message.icon, MessageIcon::Information);
    QCOMPARE(message.buttons, MessageButton::Ok | MessageButton::Help);
    QVERIFY(ApplicationEndRequested());

    // A check that passes says nothing.
    ScopedMessageResponder quiet;
    bool checked = false;
    // This constructor takes the alias check alone. The flag proves that the check was really
    // called, since silence by itself would also fit a check that never ran.
    MainWindow passing([&checked] { checked = true; });
    QVERIFY(checked);
    QVERIFY(quiet.requests().isEmpty());
}

void TestMainWindow::logOffIsRefused() {
    const auto window = makeWindow();
    ScopedMessageResponder responder;
    bool cancelled = false;
    // Called directly with a callback in the place of the session's own refusal, because a test
    // cannot make the desktop log off. The callback must run and the user must be told why.
    window->FormQueryEndSession([&cancelled] { cancelled = true; });
    QVERIFY(cancelled);
    QCOMPARE(responder.requests().size(), 1);
    const MessageRequest& message = responder.requests().first();
    QCOMPARE(message.text, QStringLiteral(" Debe salir de Nidoraapp antes de apagar el sistema "));
    QVERIFY(message.caption.isEmpty());
    QCOMPARE(message.buttons, MessageButton::Ok);
}

void TestMainWindow::browserFailureTellsTheAddress() {
    // The offscreen platform opens no browser.
    const auto window = makeWindow();
    ScopedMessageResponder responder;
    window->PopupURL(QStringLiteral("https://www.tarsell.es"));
    QCOMPARE(responder.requests().size(), 1);
    // The message carries the address itself, so that the user can still type it in a browser when
    // opening it has failed.
    QCOMPARE(responder.requests().first().text,
             QStringLiteral("Ha ocurrido un error cargando su navegador. Deberá acceder a "
                            "https://www.tarsell.es de forma manual."));
    QCOMPARE(responder.requests().first().caption, QStringLiteral("Error cargando navegador..."));
}

void TestMainWindow::linksTurnBlueUnderTheMouse() {
    const auto window = makeWindow();
    for (const QString& name : {QStringLiteral("lweb"), QStringLiteral("lmail")}) {
        auto* label = window->findChild<QLabel*>(name);
        // Entering and leaving are sent as events of their own, so the test does not depend on the
        // real mouse. sendEvent() delivers at once, so the colour can be read on the next line.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(label, &enter);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

void TestMainWindow::editCommandsActOnTheFocusedField() {
    const auto window = makeWindow();
    auto* edit = new QLineEdit(QStringLiteral("Codnin 12"));
    window->mdiArea()->addSubWindow(edit)->show();
    window->show();
    // A field has the keyboard focus only within the active window, and the edit commands act on
    // the focused widget; without this step they would have no target.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Clears a selection that taking the focus may have made, so the selected text checked below
    // comes from the command.
    edit->deselect();
    window->findChild<QAction*>(QStringLiteral("EditSelectAll1"))->trigger();
    QCOMPARE(edit->selectedText(), QStringLiteral("Codnin 12"));
    // The three commands build on each other: delete removes what was just selected, and undo
    // brings back that same text. Their order cannot be changed.
    window->findChild<QAction*>(QStringLiteral("EditDelete1"))->trigger();
    QCOMPARE(edit->text(), QString());
    window->findChild<QAction*>(QStringLiteral("EditUndo1"))->trigger();
    QCOMPARE(edit->text(), QStringLiteral("Codnin 12"));
}

// "Abrir ejercicio archivado..." turns every window to the archive, its title saying so;
// "Volver al ejercicio en curso" goes back to the database of the alias.
void TestMainWindow::archivedYearOpensReadOnlyAndCloses() {
    QVERIFY(QDir().mkpath(application_ + QStringLiteral("modelos")));
    // Prepares the database of the alias in the test's folders and must succeed before the store
    // in the "db" folder is opened on the next line.
    QVERIFY(compruebaalias(Engine(), Folders()));
    DataModule data(SqlDeclarationStore::openSqlite(application_ + QStringLiteral("db")));
    // Two records of the same year with births four years apart. The change of year keeps both in
    // the archive but only one in the current data, so the counts of 2 and 1 below tell which
    // database is being read.
    for (const QDate born : {QDate(2025, 1, 1), QDate(2021, 1, 1)}) {
        data.hacienda().append();
        data.hacienda().setNumber(FieldId::Ano, 2026);
        data.hacienda().setDate(FieldId::fecnac, born);
        data.hacienda().post();
    }
    // Leaves year 2026 as an archive, without which the chooser would have nothing to offer. It
    // runs before the window is made.
    PrepareNextYear(data.store(), 2026, application_, application_ + QStringLiteral("modelos"));
    const auto window = makeWindow(1366, {});
    auto* open = window->findChild<QAction*>(QStringLiteral("acabrirarchivo"));
    auto* close = window->findChild<QAction*>(QStringLiteral("accerrararchivo"));
    QVERIFY(open && close);
    // With no archive open there is nothing to go back from, so the command starts disabled; it is
    // enabled only between opening and closing the archive.
    QVERIFY(!close->isEnabled());

    ScopedMessageResponder noMessage;
    // The chooser, on the newest year, found by its class: another window's modal leftovers
    // must not take its place.
    QTimer accept;
    // The timer repeats because the chooser may not be visible at the first tick. trigger() blocks
    // until the chooser closes, so these ticks run inside its event loop and must be started
    // beforehand.
    connect(&accept, &QTimer::timeout, window.get(), [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* chooser = qobject_cast<ArchiveChooser*>(top);
                chooser && chooser->isVisible()) {
                chooser->accept();
            }
        }
    });
    accept.start(10);
    open->trigger();
    QCOMPARE(noMessage.texts(), QStringList());

    QCOMPARE(window->windowTitle(), QStringLiteral("Tarsell — ejercicio archivado 2026"));
    // The data module is never handed to the window, yet its store has to turn to the archive: the
    // command acts on the data that is shared by the program and not on a copy of the window's
    // own.
    QVERIFY(data.store().archive());
    QCOMPARE(data.hacienda().recordCount(), 2);
    QVERIFY(close->isEnabled());
    close->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarsell"));
    QVERIFY(!data.store().archive());
    // Back in the current year only the record kept by the change of year is left, so the switch
    // has reloaded the records and not just changed the title.
    QCOMPARE(data.hacienda().recordCount(), 1);
    QVERIFY(!close->isEnabled());
}

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
