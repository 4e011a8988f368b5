// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/mainwindow.h"

#include "app/aboutform.h"
#include "app/editcommands.h"
#include "app/engineconfig.h"
#include "app/keyboardfilter.h"
#include "app/lockindicators.h"
#include "app/mdibackground.h"
#include "app/pictureicon.h"
#include "app/windowarranger.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "declaration/windows/centredialog.h"
#include "declaration/windows/declarationcommands.h"
#include "register/datamodule.h"
#include "reportwindows/templates/reportcommands.h"
#include "widgets/base/documentopener.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"
#include "widgets/browser/browserwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

// The pictures live in a static library, whose resource initialiser nothing else references.
static void initMainWindowResources() {
    // The macro declares a function of the global namespace, so it has to be used outside
    // namespace tarsell; that is why this wrapper stands here.
    Q_INIT_RESOURCE(mainwindow);
}

namespace tarsell {

namespace {

// Three lines; Qt's message box breaks lines at "\n".
const QString kAliasFailure = QStringLiteral(
    " Ha ocurrido un error en la ejecución\nde esta aplicación, se procedera a su\nfinalización ");
const QString kLayoutKey = QStringLiteral("Barras/Estado");
// restoreState refuses a layout saved under another number, so raising it makes every stored
// layout fall back to the default.
constexpr int kLayoutVersion = 1;
// In milliseconds: two and a half minutes.
constexpr int kTimer1Interval = 150000;
constexpr int kMinimumScreenWidth = 1024;

QString storeOrDefault(const QString& store) {
    return store.isEmpty() ? MainWindow::defaultLayoutStore() : store;
}

// The text is taken by value, so the caller's title keeps its "&".
QString withoutAccessKey(QString text) {
    return text.remove(u'&');
}

// The title with an access key: its own when it has one, else the first of its letters that no
// other menu of the bar uses.
QString withAccessKey(const QString& title, const QMenuBar* bar) {
    if (title.contains(u'&')) {
        return title;
    }
    // Collects, in lower case, the letter after the first "&" of each entry. With "&Utilidades",
    // "&Ventana" and "&Ayuda " on the bar it holds "uva".
    QString used;
    const QList<QAction*> entries = bar->actions();
    for (const QAction* entry : entries) {
        const QString text = entry->text();
        const qsizetype amp = text.indexOf(u'&');
        // An "&" at the very end marks no letter, and reading past it would be out of range.
        if (amp >= 0 && amp + 1 < text.size()) {
            used += text.at(amp + 1).toLower();
        }
    }
    for (qsizetype i = 0; i < title.size(); ++i) {
        // With "uva" taken, "Valores" skips V and a and becomes "Va&lores".
        if (title.at(i).isLetter() && !used.contains(title.at(i).toLower())) {
            return title.left(i) + u'&' + title.mid(i);
        }
    }
    // Every letter is taken or there is none: the menu goes without an access key.
    return title;
}

QIcon commandIcon(const QString& name) {
    return PictureFilesIcon({QStringLiteral(":/images/mainwindow/%1.png").arg(name),
                             QStringLiteral(":/images/mainwindow/%1@2x.png").arg(name)});
}

}  // namespace

MainWindow::MainWindow(std::function<void()> compruebaalias, QWidget* parent)
    : MainWindow(MainWindowEnvironment{std::move(compruebaalias), QString(), {}, {}}, parent) {}

MainWindow::MainWindow(MainWindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)) {
    setObjectName(QStringLiteral("wndprincipal"));
    setWindowTitle(QStringLiteral("Tarsell"));
    // Has to come before anything reads a picture under ":/images/mainwindow", which createMenus
    // refers to below.
    initMainWindowResources();
    // The window system takes every size of the icon at once: given once the window is up.
    QTimer::singleShot(0, this, [this] {
        setWindowIcon(applicationIcon());
        // The application's icon is filled in only when nobody has set one; windows without an
        // icon of their own then show it.
        if (QApplication::windowIcon().isNull()) {
            QApplication::setWindowIcon(windowIcon());
        }
    });

    documents_ = new DocumentOpener(this);
    documents_->setObjectName(QStringLiteral("documentos"));
    fondo_ = new MdiBackground(this);
    setCentralWidget(fondo_);
    // Comes before the other layers add their commands: menu() inserts in front of utilities_ and
    // addShortcut() in front of shortcutsEnd_, and both are created here.
    createMenus();
    // The browsers open in the frame; the declaration layer adds the commands that open them.
    SetBrowserHost(fondo_);
    AddDeclarationCommands(*this);
    AddReportCommands(*this);
    createStatusBar();
    new EditCommands(*this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1Interval);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);

#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // The session manager must grant interaction before a message may be shown. Capturing the
        // manager by reference is sound because FormQueryEndSession calls the function before it
        // returns.
        if (manager.allowsInteraction()) {
            FormQueryEndSession([&manager] { manager.cancel(); });
            // Gives the interaction back, so that other applications can ask their own questions.
            manager.release();
        } else {
            // No message may be shown here, so the shutdown is refused without one.
            manager.cancel();
        }
    });
#endif

    // restoreState finds toolbars by object name, so it runs after the toolbars have been created
    // and named.
    restoreLayout();
    FormCreate();
}

MainWindow::~MainWindow() {
    // The toolbars are children, destroyed only after this body has run, so their state can still
    // be read.
    saveLayout();
}

QString MainWindow::defaultLayoutStore() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarsell.ini");
}

QMdiArea* MainWindow::mdiArea() const {
    return fondo_;
}

void MainWindow::FormCreate() {
    try {
        // Calling an empty function would throw and end in the handler below as if the check had
        // failed; without a check there is nothing to do.
        if (environment_.compruebaalias) {
            environment_.compruebaalias();
        }
    } catch (...) {
        // Whatever escapes the alias check ends the application with this notice.
        Messages::show({kAliasFailure, QString(), MessageIcon::Information,
                        MessageButton::Ok | MessageButton::Help, nullptr});
        // The exception is not rethrown: thrown out of the constructor, it would leave no window
        // object at all.
        RequestApplicationEnd();
    }
    loadBackground();
    // Hints are tooltips only: event() keeps them from being echoed in the status bar.
    KeyboardFilter::install(*qApp);
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("Principal"));

    // Every menu of the bar opens with Alt and its underlined letter.
    utilities_ = bar->addMenu(QStringLiteral("&Utilidades"));
    auto* database = new QAction(QStringLiteral("Base de datos..."), this);
    database->setObjectName(QStringLiteral("acbasedatos"));
    connect(database, &QAction::triggered, this, &MainWindow::chooseDatabase);
    utilities_->addAction(database);
    auto* copy = new QAction(QStringLiteral("Copiar datos a..."), this);
    copy->setObjectName(QStringLiteral("accopiardatos"));
    connect(copy, &QAction::triggered, this, &MainWindow::copyDataTo);
    utilities_->addAction(copy);
    auto* openArchive = new QAction(QStringLiteral("Abrir ejercicio archivado..."), this);
    openArchive->setObjectName(QStringLiteral("acabrirarchivo"));
    connect(openArchive, &QAction::triggered, this, &MainWindow::openArchivedYear);
    utilities_->addAction(openArchive);
    closeArchive_ = new QAction(QStringLiteral("Volver al ejercicio en curso"), this);
    closeArchive_->setObjectName(QStringLiteral("accerrararchivo"));
    // Disabled from the start; the action is kept in a member so that its state can be changed
    // later.
    closeArchive_->setEnabled(false);
    connect(closeArchive_, &QAction::triggered, this, &MainWindow::closeArchivedYear);
    utilities_->addAction(closeArchive_);
    auto* centre = new QAction(QStringLiteral("Datos del centro..."), this);
    centre->setObjectName(QStringLiteral("acdatoscentro"));
    connect(centre, &QAction::triggered, this, [this] { ShowCentreDialog(this); });
    utilities_->addAction(centre);
    utilities_->addSeparator();
    // The same action also goes on the toolbar at the end of this function, so its text, icon and
    // enabled state are shared by both places.
    QAction* about = command(QStringLiteral("dxBarLargeButton47"), QStringLiteral("Acerca de..."),
                             QStringLiteral("acercade"));
    connect(about, &QAction::triggered, this, &MainWindow::dxBarLargeButton47Click);
    utilities_->addAction(about);

    QMenu* ventana = bar->addMenu(QStringLiteral("&Ventana"));
    // One row per command, in menu order; separatorAfter closes a group. This gives four
    // arrangement commands, then two that act on the size of all windows, then the one that closes
    // them.
    const struct {
        const char* name;
        const char* text;
        const char* icon;
        void (MainWindow::*handler)();
        bool separatorAfter;
    } windowCommands[] = {
        {"btnvertical", "Mosaico vertical", "mosaicovertical", &MainWindow::btnverticalClick,
         false},
        {"btnhoriz", "Mosaico horizontal", "mosaicohorizontal", &MainWindow::btnhorizClick, false},
        {"btncascada", "Cascada", "cascada", &MainWindow::btncascadaClick, false},
        {"btnorg", "Organizar", "organizar", &MainWindow::btnorgClick, true},
        {"btnmin", "Minimizar todas", "minimizar", &MainWindow::btnminClick, false},
        {"btnmax", "Maximizar todas", "restaurar", &MainWindow::btnmaxClick, true},
        {"btnclose", "Cerrar todas", "cerrar", &MainWindow::btncloseClick, false},
    };
    for (const auto& item : windowCommands) {
        QAction* action = command(QString::fromUtf8(item.name), QString::fromUtf8(item.text),
                                  QString::fromUtf8(item.icon));
        connect(action, &QAction::triggered, this, item.handler);
        ventana->addAction(action);
        if (item.separatorAfter) {
            ventana->addSeparator();
        }
    }

    // The help documents are delivered with the program (Folders().shipped); an item is
    // offered only when its document is there.
    QMenu* ayuda = bar->addMenu(QStringLiteral("&Ayuda "));
    // The program's own help and quick guide are web pages in the "ayuda" folder, which every
    // platform opens.
    ayuda->addAction(documentCommand(QStringLiteral("dxBarLargeButton48"), QStringLiteral("Ayuda"),
                                     QStringLiteral("ayuda/ayuda.html")));
    ayuda->addSeparator();
    ayuda->addAction(documentCommand(QStringLiteral("dxBarLargeButton91"),
                                     QStringLiteral("Generador de informes"),
                                     QStringLiteral("ayuda/generador-informes.html")));
    ayuda->addAction(documentCommand(QStringLiteral("dxBarLargeButton90"),
                                     QStringLiteral("Guía rápida programa"),
                                     QStringLiteral("ayuda/guia-rapida.html")));
    ayuda->addAction(documentCommand(QStringLiteral("dxBarLargeButton93"),
                                     QStringLiteral("Condiciones de venta"),
                                     QStringLiteral("condiciones generales de venta.pdf")));
    QAction* ticket =
        command(QStringLiteral("dxBarLargeButton96"),
                QStringLiteral("Soporte ticket (Usuarios sin Mto)"), QStringLiteral("soporte"));
    connect(ticket, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSupportWebAddress))); });
    ayuda->addAction(ticket);
    ayuda->addSeparator();
    ayuda->addAction(documentCommand(
        QStringLiteral("dxBarLargeButton92"), QStringLiteral("Información comercial"),
        QStringLiteral("informacion comercial quillon guarderia-nidoraapp.pdf")));
    ayuda->addAction(
        documentCommand(QStringLiteral("dxBarLargeButton95"), QStringLiteral("Ultimas novedades"),
                        QStringLiteral("historial actualizacion quillon guarderia 2016.pdf")));
    // Checked each time the menu opens, so a document added or removed while the program runs is
    // noticed. Entries without the "document" property, such as the separators and the support
    // link, yield an empty string and are left as they are.
    connect(ayuda, &QMenu::aboutToShow, this, [ayuda] {
        const QList<QAction*> actions = ayuda->actions();
        for (QAction* action : actions) {
            const QString document = action->property("document").toString();
            if (!document.isEmpty()) {
                action->setEnabled(
                    QFileInfo(ResolvePathCase(Folders().shipped + document)).isFile());
            }
        }
    });

    shortcuts_ = new QToolBar(QStringLiteral("Accesos directos"), this);
    // saveState and restoreState identify the toolbar by this name; changing it loses its stored
    // position.
    shortcuts_->setObjectName(QStringLiteral("Accesos directos"));
    shortcuts_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    shortcuts_->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, shortcuts_);
    // A fixed mark in the toolbar: addShortcut inserts in front of it, which keeps "Acerca de..."
    // last. It stays hidden until there is a shortcut for it to separate.
    shortcutsEnd_ = shortcuts_->addSeparator();
    shortcutsEnd_->setVisible(false);
    shortcuts_->addAction(about);
}

QAction* MainWindow::command(const QString& name, const QString& text, const QString& icon) {
    return command(name, text, commandIcon(icon));
}

QAction* MainWindow::command(const QString& name, const QString& text, const QIcon& icon) {
    auto* action = new QAction(icon, text, this);
    // The name is how an action can be found again among the window's children.
    action->setObjectName(name);
    return action;
}

QAction* MainWindow::documentCommand(const QString& name, const QString& text,
                                     const QString& document) {
    // The extension, in any letter case, only chooses the picture; both kinds open through
    // openDocument.
    const bool pdf = document.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    QAction* action =
        command(name, text, pdf ? QStringLiteral("documento") : QStringLiteral("ayuda"));
    // Read by the aboutToShow handler of the help menu, which enables the item by the file's
    // presence. A document command placed in another menu would not get that check.
    action->setProperty("document", document);
    connect(action, &QAction::triggered, this, [this, document] { openDocument(document); });
    return action;
}

void MainWindow::openDocument(const QString& document) {
    // The parts are joined without a separator, so Folders().shipped has to end with one. The help
    // menu tests a path built in the same way.
    documents_->open(ResolvePathCase(Folders().shipped + document));
}

QMenu* MainWindow::menu(const QString& title) {
    // Returns the menu of that title, making it on first use, so several callers can share one.
    // Access keys are ignored: "Utilidades" finds "&Utilidades". Otherwise the match is exact,
    // case and spaces included.
    const QList<QAction*> entries = menuBar()->actions();
    for (QAction* entry : entries) {
        if (entry->menu() != nullptr &&
            withoutAccessKey(entry->text()) == withoutAccessKey(title)) {
            return entry->menu();
        }
    }
    // The menu bar is given as parent because insertMenu does not take ownership.
    auto* created = new QMenu(withAccessKey(title, menuBar()), menuBar());
    // New menus go just before "Utilidades", in the order they are asked for: asking for A and
    // then B gives A, B, Utilidades, Ventana, Ayuda.
    menuBar()->insertMenu(utilities_->menuAction(), created);
    return created;
}

QWidget* MainWindow::commandOwner() {
    return this;
}

void MainWindow::addShortcut(QAction* action, bool newGroup) {
    shortcuts_->insertAction(shortcutsEnd_, action);
    // A group line is drawn only between shortcuts: the first one sits at index 0 and gets none,
    // even when it asks for a new group.
    if (newGroup && shortcuts_->actions().indexOf(action) > 0) {
        shortcuts_->insertSeparator(action);
    }
    shortcutsEnd_->setVisible(true);
}

void MainWindow::createStatusBar() {
    QStatusBar* barra = statusBar();
    barra->setObjectName(QStringLiteral("barra"));
    barra->setSizeGripEnabled(true);

    // The label must have its text before it comes here, because its width is measured from it.
    const auto panel = [barra](QLabel* label, const QString& name, int width,
                               Qt::Alignment alignment) {
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setContentsMargins(4, 0, 4, 0);
        // Measured after the frame and margins are set, as they count in the size hint. The given
        // width is a minimum: with 65 asked and a hint of 80, the panel takes 80, so its text is
        // not cut.
        label->setMinimumWidth(std::max(width, label->sizeHint().width()));
        barra->addWidget(label);
    };
    auto* caps = new QLabel(QStringLiteral("Bloq Mayús"), barra);
    panel(caps, QStringLiteral("bloqmayus"), 65, Qt::AlignHCenter);
    auto* num = new QLabel(QStringLiteral("Bloq Num"), barra);
    panel(num, QStringLiteral("bloqnum"), 65, Qt::AlignHCenter);

    auto* lweb = new ActiveLabel(barra);
    lweb->setText(QString::fromLatin1(kProjectWebCaption));
    lweb->setToolTip(QStringLiteral("Visite la página web del proyecto"));
    lweb->setCursor(Qt::PointingHandCursor);
    panel(lweb, QStringLiteral("lweb"), 175, Qt::AlignHCenter);
    connect(lweb, &ActiveLabel::clicked, this, &MainWindow::lwebClick);

    auto* lmail = new ActiveLabel(barra);
    lmail->setText(QString::fromLatin1(kProjectMail));
    lmail->setToolTip(
        QStringLiteral("Visite la página web de la aplicación para obtener "
                       "información de ultima hora..."));
    lmail->setCursor(Qt::PointingHandCursor);
    panel(lmail, QStringLiteral("lmail"), 150, Qt::AlignLeft);
    connect(lmail, &ActiveLabel::clicked, this, &MainWindow::lmailClick);

    // Both links share one pair of hover handlers, so each connection passes on its own label.
    for (ActiveLabel* link : {lweb, lmail}) {
        connect(link, &ActiveLabel::hovered, this,
                [this, link](bool over) { over ? lwebMouseEnter(link) : lwebMouseLeave(link); });
    }

    auto* contact = new QLabel(QString::fromLatin1(kContactText), barra);
    panel(contact, QStringLiteral("contacto"), 125, Qt::AlignHCenter);
    // In bold type from the first show on (showEvent): the panel is empty, so its bold face
    // needs no loading before the window is up.
    emptyPanel_ = new QLabel(barra);
    panel(emptyPanel_, QStringLiteral("vacio"), 50, Qt::AlignHCenter);

    // Comes after both lock panels exist: its constructor lights or dims them at once.
    locks_ = new LockIndicators(caps, num, this);
}

void MainWindow::restoreLayout() {
    const QString path = storeOrDefault(environment_.layoutStore);
    // There is no file before the first layout has been saved; the arrangement built by the
    // constructor then stays.
    if (!QFileInfo::exists(path)) {
        return;
    }
    // A damaged store or layout is ignored: the default layout stays.
    const QSettings store(path, QSettings::IniFormat);
    if (store.status() == QSettings::NoError) {
        // A missing key yields an empty array, which restoreState refuses without moving anything.
        restoreState(store.value(kLayoutKey).toByteArray(), kLayoutVersion);
    }
}

void MainWindow::saveLayout() {
    const QString path = storeOrDefault(environment_.layoutStore);
    // The store's folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // A store that cannot be read is rebuilt rather than left damaged.
        const QSettings existing(path, QSettings::IniFormat);
        // Any status but NoError counts, whether the content is malformed or the file cannot be
        // read. The block ends this reader before the store is opened for writing.
        if (existing.status() != QSettings::NoError) {
            QFile::remove(path);
        }
    }
    QSettings store(path, QSettings::IniFormat);
    // Only this key is replaced; other entries of the file survive, unless the file has just been
    // removed above.
    store.setValue(kLayoutKey, saveState(kLayoutVersion));
    store.sync();
}

void MainWindow::loadBackground() {
    // Decoded when the area is first painted; a missing or unreadable picture leaves it plain
    // white.
    fondo_->setPictureFile(ResolvePathCase(Folders().shipped + QStringLiteral("bmp/fondo.bmp")));
}

int MainWindow::screenWidth() const {
    // A function given in the environment takes the place of the real screen.
    if (environment_.screenWidth) {
        return environment_.screenWidth();
    }
    const QScreen* current = screen();
    // With no screen known, the answer is exactly the minimum, which passes the "less than" test
    // in FormShow.
    return current != nullptr ? current->geometry().width() : kMinimumScreenWidth;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event also comes when the window is hidden and shown again, or restored from
    // minimised; the work below belongs to the first one.
    if (shown_) {
        return;
    }
    // Set before the work starts, so that a further show event arriving while a message is open
    // cannot run it twice.
    shown_ = true;
    // The label is the timer's context object: if it is destroyed first, the function is not
    // called.
    QTimer::singleShot(0, emptyPanel_, [panel = emptyPanel_] {
        QFont bold = panel->font();
        bold.setBold(true);
        panel->setFont(bold);
    });
    showArchiveState();  // the alias may point at an archive
    try {
        // Errors raised by FormShow are caught here because an exception must not pass through
        // Qt's event delivery.
        FormShow();
    } catch (const TarsellError& error) {
        // Reported as the start-up's general error display does, and the application ends.
        Messages::showError(error.message(), this);
        RequestApplicationEnd();
    }
}

void MainWindow::FormShow() {
    if (screenWidth() < kMinimumScreenWidth) {
        Messages::inform(QStringLiteral(" Es necesario cambiar la resolución a 1.024 x 768 "),
                         QString(), MessageIcon::None, this);
        RequestApplicationEnd();
    }

    const QString temporary = Folders().temporary;
    // An empty path is an error at once, without trying to create it. mkdir makes only the last
    // level, so the parent folder has to exist. The exception is reported by showEvent.
    if (!QFileInfo(temporary).isDir() && (temporary.isEmpty() || !QDir().mkdir(temporary))) {
        throw TarsellError(QStringLiteral("Error creando directorio temporal de la aplicación"));
    }

    // The data folder's "tmp" tables are copied over the user's copies at every start; the
    // first file that cannot be copied ends the copying silently.
    const QString application =
        Folders().network.isEmpty() ? Folders().application : Folders().network + u'/';
    // A network folder takes precedence over the application's own and gets its slash here:
    // "/mnt/red" gives "/mnt/red/db/". Folders().application is used as it stands, so it has to
    // end with a separator already.
    const QString source = ResolvePathCase(application + QStringLiteral("db/"));
    const QStringList names = ListFiles(source + QStringLiteral("/tmp*.*"));
    // The names are joined to both folders, so they have to be bare file names without a path.
    for (const QString& name : names) {
        const QString target = temporary + u'/' + name;
        // QFile::copy never overwrites, so the old copy must go first. If it cannot be removed,
        // the copying ends here.
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            break;
        }
        if (!QFile::copy(source + name, target)) {
            // Files already copied stay; those later in the list keep whatever copy an earlier
            // start left.
            break;
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An ignored close event keeps the window open, which is how a negative answer stops the
    // program from ending.
    if (FormCloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::FormCloseQuery() {
    if (!Messages::ask(QStringLiteral("¿Terminar ahora la ejecución de la aplicación?"),
                       QStringLiteral("Atención"), this)) {
        return false;
    }
    // Reached only after the user has agreed, and it holds the close back for a second. The
    // environment can supply its own pause in place of the real wait.
    environment_.pause ? environment_.pause(1) : WaitSeconds(1);
    return true;
}

// The refusal comes in as a function, so this method needs no session manager; the constructor
// passes one that calls manager.cancel(). The message comes first, and the shutdown is cancelled
// once it returns.
void MainWindow::FormQueryEndSession(const std::function<void()>& cancel) {
    Messages::show({QStringLiteral(" Debe salir de Nidoraapp antes de apagar el sistema "),
                    QString(), MessageIcon::None, MessageButton::Ok, this});
    cancel();
}

bool MainWindow::event(QEvent* event) {
    // The application's hint handler does nothing: hints are tooltips, never status text.
    if (event->type() == QEvent::StatusTip) {
        // Reporting the event as handled keeps it from QMainWindow, which would write the hint in
        // the status bar.
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::PopupURL(const QString& address) {
    // False means that no program could be started for the address; the message then gives it in
    // full for the user to type.
    if (QDesktopServices::openUrl(QUrl(address))) {
        return;
    }
    Messages::show(
        {QStringLiteral("Ha ocurrido un error cargando su navegador. Deberá acceder a ") + address +
             QStringLiteral(" de forma manual."),
         QStringLiteral("Error cargando navegador..."), MessageIcon::None, MessageButton::Ok,
         this});
}

void MainWindow::btnverticalClick() {
    // The arranger is a temporary made for each command over the same area, so nothing is carried
    // from one window command to the next.
    WindowArranger(*fondo_).tile(Qt::Vertical);
}

void MainWindow::btnhorizClick() {
    WindowArranger(*fondo_).tile(Qt::Horizontal);
}

void MainWindow::btncascadaClick() {
    WindowArranger(*fondo_).cascade();
}

void MainWindow::btnorgClick() {
    WindowArranger(*fondo_).arrangeIcons();
}

void MainWindow::btnminClick() {
    WindowArranger(*fondo_).minimiseAll();
}

void MainWindow::btnmaxClick() {
    WindowArranger(*fondo_).restoreAll();
}

void MainWindow::btncloseClick() {
    WindowArranger(*fondo_).closeAll();
}

void MainWindow::dxBarLargeButton47Click() {
    ShowModalDialog<AboutForm>();
}

void MainWindow::Timer1Timer() {
    // A tick that finds no data module does nothing, and the next one looks again.
    if (DataModule* module = dm1()) {
        module->FlushAndRefresh();
    }
}

void MainWindow::lwebClick() {
    PopupURL(QString::fromLatin1(kProjectWebAddress));
}

void MainWindow::lmailClick() {
    // The mailto scheme hands the address to the user's mail program.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kProjectMail)));
}

void MainWindow::lwebMouseEnter(QLabel* label) {
    QPalette palette = label->palette();
    // WindowText is the colour a label draws its text in. The palette is a copy, so it takes
    // effect only when set back, and only on this label.
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
}

void MainWindow::lwebMouseLeave(QLabel* label) {
    QPalette palette = label->palette();
    // Leaving sets a fixed black, not the colour the label had before the pointer entered.
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

}  // namespace tarsell
