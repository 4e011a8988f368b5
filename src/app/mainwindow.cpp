#include "app/mainwindow.h"

#include "app/aboutform.h"
#include "app/commandicons.h"
#include "app/databasedialog.h"
#include "app/engineconfig.h"
#include "app/keyboardfilter.h"
#include "data/datamodule.h"
#include "data/error.h"
#include "data/storecopy.h"
#include "declaration/certificatesbrowser.h"
#include "declaration/declarationbrowser.h"
#include "framework/appfolders.h"
#include "framework/browser/browserwindow.h"
#include "framework/messages.h"
#include "framework/utilities.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace tarsell {

namespace {

// Three lines; Qt's message box breaks lines at "\n".
const QString kAliasFailure = QStringLiteral(
    " Ha ocurrido un error en la ejecución\nde esta aplicación, se procedera a su\nfinalización ");
const QString kLayoutKey = QStringLiteral("Barras/Estado");
constexpr int kLayoutVersion = 1;
constexpr int kTimer1Interval = 150000;
constexpr int kMinimumScreenWidth = 1024;

QString storeOrDefault(const QString& store) {
    return store.isEmpty() ? MainWindow::defaultLayoutStore() : store;
}

QString withoutAccessKey(QString text) {
    return text.remove(u'&');
}

// The title with an access key: its own when it has one, else the first of its letters that no
// other menu of the bar uses.
QString withAccessKey(const QString& title, const QMenuBar* bar) {
    if (title.contains(u'&')) {
        return title;
    }
    QString used;
    const QList<QAction*> entries = bar->actions();
    for (const QAction* entry : entries) {
        const QString text = entry->text();
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size()) {
            used += text.at(amp + 1).toLower();
        }
    }
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i).isLetter() && !used.contains(title.at(i).toLower())) {
            return title.left(i) + u'&' + title.mid(i);
        }
    }
    return title;
}

QIcon commandIcon(const QString& name) {
    return QIcon(QStringLiteral(":/images/mainwindow/%1.png").arg(name));
}

// The window commands of a multiple-document frame that QMdiArea lacks.

// While a child is maximised, the area maximises every child it activates, also one that
// is being minimised or restored; the window commands set the states themselves.
class ActivationKeepsState {
public:
    explicit ActivationKeepsState(QMdiArea* area)
        : area_(area), before_(area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation)) {
        area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    }
    ~ActivationKeepsState() {
        area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, before_);
    }
    ActivationKeepsState(const ActivationKeepsState&) = delete;
    ActivationKeepsState& operator=(const ActivationKeepsState&) = delete;

private:
    QMdiArea* area_;
    bool before_;
};

QList<QMdiSubWindow*> visibleChildren(const QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> result;
    const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        if (child->isVisible() && child->isMinimized() == minimised) {
            result << child;
        }
    }
    return result;
}

// Tiles the open children without overlap: side by side (vertical) or one above the other
// (horizontal); more than three children form a grid. A row along the bottom stays free for
// the minimised children.
void tileChildren(QMdiArea* area, Qt::Orientation direction) {
    const QList<QMdiSubWindow*> children = visibleChildren(area, false);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(area);
    for (QMdiSubWindow* child : children) {
        if (child->isMaximized()) {
            child->showNormal();
        }
    }
    QRect space = area->viewport()->rect();
    const QList<QMdiSubWindow*> icons = visibleChildren(area, true);
    if (!icons.isEmpty()) {
        space.setBottom(space.bottom() - icons.first()->height());
    }
    const int count = static_cast<int>(children.size());
    const int lanes = count <= 3 ? count : static_cast<int>(std::ceil(std::sqrt(count)));
    const bool vertical = direction == Qt::Vertical;
    const int across = vertical ? space.width() : space.height();
    const int along = vertical ? space.height() : space.width();
    int index = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        // The later lanes take the children left over, as the classic tiling did.
        const int inLane = count / lanes + (lane >= lanes - count % lanes ? 1 : 0);
        const int a0 = across * lane / lanes;
        const int a1 = across * (lane + 1) / lanes;
        for (int k = 0; k < inLane; ++k) {
            const int b0 = along * k / inLane;
            const int b1 = along * (k + 1) / inLane;
            const QRect cell =
                vertical ? QRect(a0, b0, a1 - a0, b1 - b0) : QRect(b0, a0, b1 - b0, a1 - a0);
            children.at(index++)->setGeometry(cell.translated(space.topLeft()));
        }
    }
}

// Cascades the open children from the top-left corner, each one title bar lower and to the
// right of the one before, at a size that shows their content: the area less the steps of the
// cascade, but never less than about two thirds of the area (the cascade starts again at the
// corner when the steps would push a child out).
void cascadeChildren(QMdiArea* area) {
    const QList<QMdiSubWindow*> children = visibleChildren(area, false);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(area);
    const QRect space = area->viewport()->rect();
    const int step = std::max(
        20, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, children.first()) + 4);
    const int count = static_cast<int>(children.size());
    const int width = std::max(space.width() - step * (count - 1), space.width() * 2 / 3);
    const int height = std::max(space.height() - step * (count - 1), space.height() * 2 / 3);
    const int stepsX = std::max(1, (space.width() - width) / step + 1);
    const int stepsY = std::max(1, (space.height() - height) / step + 1);
    const int steps = std::min(stepsX, stepsY);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = children.at(i);
        if (child->isMaximized()) {
            child->showNormal();
        }
        const int offset = (i % steps) * step;
        child->setGeometry(space.left() + offset, space.top() + offset, width, height);
        child->raise();
    }
}

// Lines the minimised children up along the bottom edge, left to right, row above row.
void arrangeIcons(QMdiArea* area) {
    const QList<QMdiSubWindow*> icons = visibleChildren(area, true);
    const int width = area->viewport()->width();
    int x = 0;
    int bottom = area->viewport()->height();
    for (QMdiSubWindow* icon : icons) {
        if (x > 0 && x + icon->width() > width) {
            x = 0;
            bottom -= icon->height();
        }
        icon->move(x, bottom - icon->height());
        x += icon->width();
    }
}

// Standard text-editing commands, acting on the focused text field.

enum class EditCommand { Cut, Copy, Paste, SelectAll, Undo, Delete };

QWidget* textField(QWidget* widget) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        return spin->findChild<QLineEdit*>();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->lineEdit();
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget)) {
        return widget;
    }
    return nullptr;
}

template <typename Editor>
void runOnTextEditor(Editor* editor, EditCommand command) {
    const bool writable = !editor->isReadOnly();
    switch (command) {
        case EditCommand::Cut:
            if (writable) {
                editor->cut();
            }
            break;
        case EditCommand::Copy:
            editor->copy();
            break;
        case EditCommand::Paste:
            if (writable) {
                editor->paste();
            }
            break;
        case EditCommand::SelectAll:
            editor->selectAll();
            break;
        case EditCommand::Undo:
            if (writable) {
                editor->undo();
            }
            break;
        case EditCommand::Delete:
            if (writable) {
                QTextCursor cursor = editor->textCursor();
                cursor.deleteChar();
                editor->setTextCursor(cursor);
            }
            break;
    }
}

void runEditCommand(QWidget* focused, EditCommand command) {
    QWidget* field = textField(focused);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        const bool writable = !line->isReadOnly();
        switch (command) {
            case EditCommand::Cut:
                if (writable) {
                    line->cut();
                }
                break;
            case EditCommand::Copy:
                line->copy();
                break;
            case EditCommand::Paste:
                if (writable) {
                    line->paste();
                }
                break;
            case EditCommand::SelectAll:
                line->selectAll();
                break;
            case EditCommand::Undo:
                if (writable) {
                    line->undo();
                }
                break;
            case EditCommand::Delete:
                if (writable) {
                    line->del();
                }
                break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        runOnTextEditor(text, command);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        runOnTextEditor(plain, command);
    }
}

#if QT_CONFIG(xcb)
// XKB's indicator query, taken from the X library at run time so that the program needs
// neither its headers nor a link to it.
struct XkbIndicators {
    using InternAtom = unsigned long (*)(Display*, const char*, int);
    using GetNamedIndicator = int (*)(Display*, unsigned long, int*, int*, void*, int*);
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;

    static const XkbIndicators& get() {
        static const XkbIndicators functions = [] {
            XkbIndicators loaded;
            QLibrary library(QStringLiteral("X11"), 6);
            loaded.internAtom = reinterpret_cast<InternAtom>(library.resolve("XInternAtom"));
            loaded.getNamedIndicator =
                reinterpret_cast<GetNamedIndicator>(library.resolve("XkbGetNamedIndicator"));
            return loaded;
        }();
        return functions;
    }
};
#endif

}  // namespace

// The white client area of the frame with the background picture centred on it.
class MdiBackground : public QMdiArea {
public:
    explicit MdiBackground(QWidget* parent) : QMdiArea(parent) {
        setObjectName(QStringLiteral("fondo"));
        setBackground(Qt::white);
    }

    void setPicture(const QPixmap& picture) {
        picture_ = picture;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::white);
        if (picture_.isNull()) {
            return;
        }
        const QSize size = picture_.deviceIndependentSize().toSize();
        const QPoint topLeft((viewport()->width() - size.width()) / 2,
                             (viewport()->height() - size.height()) / 2);
        painter.drawPixmap(topLeft, picture_);
    }

private:
    QPixmap picture_;
};

// The Caps Lock and Num Lock panels. Where the platform tells the lock state (Windows, X11
// through XKB) the panels follow it at every lock key and whenever the application becomes
// active; elsewhere they follow the lock keys pressed in the application, starting unlit.
class LockIndicators : public QObject {
public:
    LockIndicators(QLabel* caps, QLabel* num, QObject* parent)
        : QObject(parent), caps_(caps), num_(num) {
        qApp->installEventFilter(this);
        refresh();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Seen once, as it reaches the top-level window, before any widget.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (watched->isWindowType() &&
                (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock)) {
                keyChanged(key->key(), event->type() == QEvent::KeyPress && !key->isAutoRepeat());
            }
        } else if (event->type() == QEvent::ApplicationActivate) {
            refresh();
        }
        return false;
    }

private:
    void keyChanged(int key, bool pressed) {
        if (platformState("Caps Lock")) {
            refresh();
        } else if (pressed) {
            (key == Qt::Key_CapsLock ? capsOn_ : numOn_) ^= true;
            light();
        }
    }

    void refresh() {
        capsOn_ = platformState("Caps Lock").value_or(capsOn_);
        numOn_ = platformState("Num Lock").value_or(numOn_);
        light();
    }

    void light() {
        caps_->setEnabled(capsOn_);
        num_->setEnabled(numOn_);
    }

    static std::optional<bool> platformState(const char* indicator) {
#ifdef Q_OS_WIN
        const int key = qstrcmp(indicator, "Caps Lock") == 0 ? VK_CAPITAL : VK_NUMLOCK;
        return (GetKeyState(key) & 1) != 0;
#elif QT_CONFIG(xcb)
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const XkbIndicators& xkb = XkbIndicators::get();
        if (x11 == nullptr || x11->display() == nullptr || xkb.internAtom == nullptr ||
            xkb.getNamedIndicator == nullptr) {
            return std::nullopt;
        }
        const unsigned long atom = xkb.internAtom(x11->display(), indicator, 0);
        int state = 0;
        if (atom == 0 ||
            !xkb.getNamedIndicator(x11->display(), atom, nullptr, &state, nullptr, nullptr)) {
            return std::nullopt;
        }
        return state != 0;
#else
        Q_UNUSED(indicator);
        return std::nullopt;
#endif
    }

    QLabel* caps_;
    QLabel* num_;
    bool capsOn_ = false;
    bool numOn_ = false;
};

MainWindow::MainWindow(std::function<void()> compruebaalias, QWidget* parent)
    : MainWindow(MainWindowEnvironment{std::move(compruebaalias), QString(), {}}, parent) {}

MainWindow::MainWindow(MainWindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)) {
    setObjectName(QStringLiteral("wndprincipal"));
    setWindowTitle(QStringLiteral("Tarsell"));
    setWindowIcon(applicationIcon());  // also makes the pictures available
    if (QApplication::windowIcon().isNull()) {
        QApplication::setWindowIcon(windowIcon());
    }

    fondo_ = new MdiBackground(this);
    setCentralWidget(fondo_);
    createMenus();
    createDeclarationCommands();
    createStatusBar();
    createEditActions();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1Interval);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);

#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction()) {
            FormQueryEndSession([&manager] { manager.cancel(); });
            manager.release();
        } else {
            manager.cancel();
        }
    });
#endif

    restoreLayout();
    FormCreate();
}

MainWindow::~MainWindow() {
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
        if (environment_.compruebaalias) {
            environment_.compruebaalias();
        }
    } catch (...) {
        // Whatever escapes the alias check ends the application with this notice.
        Messages::show({kAliasFailure, QString(), MessageIcon::Information,
                        MessageButton::Ok | MessageButton::Help, nullptr});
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
    utilidades_ = bar->addMenu(QStringLiteral("&Utilidades"));
    auto* database = new QAction(QStringLiteral("Base de datos..."), this);
    database->setObjectName(QStringLiteral("acbasedatos"));
    connect(database, &QAction::triggered, this, &MainWindow::BaseDatosClick);
    utilidades_->addAction(database);
    auto* copy = new QAction(QStringLiteral("Copiar datos a..."), this);
    copy->setObjectName(QStringLiteral("accopiardatos"));
    connect(copy, &QAction::triggered, this, &MainWindow::CopiarDatosClick);
    utilidades_->addAction(copy);
    utilidades_->addSeparator();
    QAction* about = command(QStringLiteral("dxBarLargeButton47"), QStringLiteral("Acerca de..."),
                             QStringLiteral("acercade"));
    connect(about, &QAction::triggered, this, &MainWindow::dxBarLargeButton47Click);
    utilidades_->addAction(about);

    QMenu* ventana = bar->addMenu(QStringLiteral("&Ventana"));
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
                                     QStringLiteral("generador.chm")));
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

    accesos_ = new QToolBar(QStringLiteral("Accesos directos"), this);
    accesos_->setObjectName(QStringLiteral("Accesos directos"));
    accesos_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    accesos_->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, accesos_);
    shortcutsEnd_ = accesos_->addSeparator();
    shortcutsEnd_->setVisible(false);
    accesos_->addAction(about);
}

QAction* MainWindow::command(const QString& name, const QString& text, const QString& icon) {
    return command(name, text, commandIcon(icon));
}

QAction* MainWindow::command(const QString& name, const QString& text, const QIcon& icon) {
    auto* action = new QAction(icon, text, this);
    action->setObjectName(name);
    return action;
}

QAction* MainWindow::documentCommand(const QString& name, const QString& text,
                                     const QString& document) {
    const bool pdf = document.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    QAction* action =
        command(name, text, pdf ? QStringLiteral("documento") : QStringLiteral("ayuda"));
    action->setProperty("document", document);
    connect(action, &QAction::triggered, this, [this, document] { openDocument(document); });
    return action;
}

void MainWindow::openDocument(const QString& document) {
    // A document that cannot be opened is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ResolvePathCase(Folders().shipped + document)));
}

void MainWindow::createDeclarationCommands() {
    SetBrowserHost(fondo_);
    const auto opener = [this](auto show) {
        return [this, show] {
            try {
                show();
            } catch (const TarsellError& error) {
                Messages::showError(error.message(), this);
            }
        };
    };
    const auto declarations = opener([] { ShowBrowser<DeclarationBrowser>(); });
    const auto certificates = opener([] { ShowBrowser<CertificatesBrowser>(); });

    const QIcon declarationIcon = DeclarationIcon();
    const QIcon certificateIcon = CertificateIcon();
    QMenu* ficheros = menu(QStringLiteral("&Ficheros"));
    QAction* fileCommand = command(QStringLiteral("dxBarLargeButton33"),
                                   QStringLiteral("Modelo 233"), declarationIcon);
    connect(fileCommand, &QAction::triggered, this, declarations);
    ficheros->addAction(fileCommand);

    QMenu* informes = menu(QStringLiteral("Informes"));
    QAction* modelo = command(QStringLiteral("dxBarLargeButton32"), QStringLiteral("Modelo 233"),
                              declarationIcon);
    connect(modelo, &QAction::triggered, this, declarations);
    QAction* hacienda = command(QStringLiteral("dxBarLargeButton41"),
                                QStringLiteral("Certificado Hacienda"), certificateIcon);
    connect(hacienda, &QAction::triggered, this, certificates);
    informes->addAction(hacienda);
    informes->addAction(modelo);

    QAction* clientes =
        command(QStringLiteral("clientes"), QStringLiteral("Modelo 233"), declarationIcon);
    connect(clientes, &QAction::triggered, this, declarations);
    QAction* servicios = command(QStringLiteral("servicios"), QStringLiteral("Certificados Padres"),
                                 certificateIcon);
    connect(servicios, &QAction::triggered, this, certificates);
    addShortcut(clientes);
    addShortcut(servicios, true);
}

QMenu* MainWindow::menu(const QString& title) {
    const QList<QAction*> entries = menuBar()->actions();
    for (QAction* entry : entries) {
        if (entry->menu() != nullptr &&
            withoutAccessKey(entry->text()) == withoutAccessKey(title)) {
            return entry->menu();
        }
    }
    auto* created = new QMenu(withAccessKey(title, menuBar()), menuBar());
    menuBar()->insertMenu(utilidades_->menuAction(), created);
    return created;
}

void MainWindow::addShortcut(QAction* action, bool newGroup) {
    accesos_->insertAction(shortcutsEnd_, action);
    if (newGroup && accesos_->actions().indexOf(action) > 0) {
        accesos_->insertSeparator(action);
    }
    shortcutsEnd_->setVisible(true);
}

void MainWindow::createStatusBar() {
    QStatusBar* barra = statusBar();
    barra->setObjectName(QStringLiteral("barra"));
    barra->setSizeGripEnabled(true);

    const auto panel = [barra](QLabel* label, const QString& name, int width,
                               Qt::Alignment alignment) {
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setContentsMargins(4, 0, 4, 0);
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

    for (ActiveLabel* link : {lweb, lmail}) {
        connect(link, &ActiveLabel::hovered, this,
                [this, link](bool over) { over ? lwebMouseEnter(link) : lwebMouseLeave(link); });
    }

    auto* contact = new QLabel(QString::fromLatin1(kContactText), barra);
    panel(contact, QStringLiteral("contacto"), 125, Qt::AlignHCenter);
    auto* empty = new QLabel(barra);
    QFont bold = empty->font();
    bold.setBold(true);
    empty->setFont(bold);
    panel(empty, QStringLiteral("vacio"), 50, Qt::AlignHCenter);

    locks_ = new LockIndicators(caps, num, this);
}

void MainWindow::createEditActions() {
    const struct {
        const char* name;
        const char* text;
        QKeySequence::StandardKey key;
        EditCommand command;
    } edits[] = {
        {"EditCut1", "Cortar", QKeySequence::Cut, EditCommand::Cut},
        {"EditCopy1", "Copiar", QKeySequence::Copy, EditCommand::Copy},
        {"EditPaste1", "Pegar", QKeySequence::Paste, EditCommand::Paste},
        {"EditSelectAll1", "Seleccionar todo", QKeySequence::SelectAll, EditCommand::SelectAll},
        {"EditUndo1", "Deshacer", QKeySequence::Undo, EditCommand::Undo},
        {"EditDelete1", "Borrar", QKeySequence::Delete, EditCommand::Delete},
    };
    QList<QAction*> actions;
    for (const auto& edit : edits) {
        auto* action = new QAction(QString::fromUtf8(edit.text), this);
        action->setObjectName(QString::fromUtf8(edit.name));
        action->setShortcut(edit.key);
        action->setEnabled(false);
        const EditCommand editCommand = edit.command;
        connect(action, &QAction::triggered, this,
                [editCommand] { runEditCommand(QApplication::focusWidget(), editCommand); });
        addAction(action);
        actions << action;
    }
    // Enabled only while a text field has the focus, so that the keys stay free for the
    // commands of the other widgets (Del in a record grid).
    connect(qApp, &QApplication::focusChanged, this, [actions](QWidget*, QWidget* now) {
        const bool onText = textField(now) != nullptr;
        for (QAction* action : actions) {
            action->setEnabled(onText);
        }
    });
}

void MainWindow::restoreLayout() {
    const QString path = storeOrDefault(environment_.layoutStore);
    if (!QFileInfo::exists(path)) {
        return;
    }
    // A damaged store or layout is ignored: the default layout stays.
    const QSettings store(path, QSettings::IniFormat);
    if (store.status() == QSettings::NoError) {
        restoreState(store.value(kLayoutKey).toByteArray(), kLayoutVersion);
    }
}

void MainWindow::saveLayout() {
    const QString path = storeOrDefault(environment_.layoutStore);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // A store that cannot be read is rebuilt rather than left damaged.
        const QSettings existing(path, QSettings::IniFormat);
        if (existing.status() != QSettings::NoError) {
            QFile::remove(path);
        }
    }
    QSettings store(path, QSettings::IniFormat);
    store.setValue(kLayoutKey, saveState(kLayoutVersion));
    store.sync();
}

void MainWindow::loadBackground() {
    // A missing or unreadable picture leaves the area plain white.
    QPixmap picture;
    if (picture.load(ResolvePathCase(Folders().shipped + QStringLiteral("bmp/fondo.bmp")))) {
        fondo_->setPicture(picture);
    }
}

int MainWindow::screenWidth() const {
    if (environment_.screenWidth) {
        return environment_.screenWidth();
    }
    const QScreen* current = screen();
    return current != nullptr ? current->geometry().width() : kMinimumScreenWidth;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) {
        return;
    }
    shown_ = true;
    try {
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
    if (!QFileInfo(temporary).isDir() && (temporary.isEmpty() || !QDir().mkdir(temporary))) {
        throw TarsellError(QStringLiteral("Error creando directorio temporal de la aplicación"));
    }

    // The data folder's "tmp" tables are copied over the user's copies at every start; the
    // first file that cannot be copied ends the copying silently.
    const QString application =
        Folders().network.isEmpty() ? Folders().application : Folders().network + u'/';
    const QString source = ResolvePathCase(application + QStringLiteral("db/"));
    const QStringList names = ListFiles(source + QStringLiteral("/tmp*.*"));
    for (const QString& name : names) {
        const QString target = temporary + u'/' + name;
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            break;
        }
        if (!QFile::copy(source + name, target)) {
            break;
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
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
    WaitSeconds(1);
    return true;
}

void MainWindow::FormQueryEndSession(const std::function<void()>& cancel) {
    Messages::show({QStringLiteral(" Debe salir de Nidoraapp antes de apagar el sistema "),
                    QString(), MessageIcon::None, MessageButton::Ok, this});
    cancel();
}

bool MainWindow::event(QEvent* event) {
    // The application's hint handler does nothing: hints are tooltips, never status text.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::PopupURL(const QString& address) {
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
    tileChildren(fondo_, Qt::Vertical);
}

void MainWindow::btnhorizClick() {
    tileChildren(fondo_, Qt::Horizontal);
}

void MainWindow::btncascadaClick() {
    cascadeChildren(fondo_);
}

void MainWindow::btnorgClick() {
    arrangeIcons(fondo_);
}

void MainWindow::btnminClick() {
    const QList<QMdiSubWindow*> children = fondo_->subWindowList(QMdiArea::CreationOrder);
    if (children.isEmpty()) {
        return;
    }
    const ActivationKeepsState keep(fondo_);
    for (QMdiSubWindow* child : children) {
        child->showMinimized();
    }
    // Minimising one child can make another the active, maximised one.
    if (QMdiSubWindow* active = fondo_->activeSubWindow()) {
        active->showMinimized();
    }
}

void MainWindow::btnmaxClick() {
    const ActivationKeepsState keep(fondo_);
    const QList<QMdiSubWindow*> children = fondo_->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* child : children) {
        child->showNormal();
    }
}

void MainWindow::btncloseClick() {
    // Each child runs its own close handling and may refuse.
    fondo_->closeAllSubWindows();
}

void MainWindow::BaseDatosClick() {
    try {
        EngineConfiguration& engine = Engine();
        const AliasParams current = engine.aliasParams(kAliasName);
        TdlgBaseDatos dialog(TdlgBaseDatos::Purpose::Alias, TdlgBaseDatos::aliasLocation(current),
                             this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        const AliasParams chosen = TdlgBaseDatos::aliasParams(current, dialog.location());
        if (chosen == current) {
            return;
        }
        const bool persistent = Folders().platformName != kSessionOnlyPlatform;
        engine.setScope(persistent ? ConfigScope::Persistent : ConfigScope::All);
        engine.modifyAlias(kAliasName, chosen);
        engine.setScope(ConfigScope::All);
        if (persistent) {
            engine.save();
        }
        Messages::inform(QStringLiteral("Tarsell usará la nueva base de datos la próxima vez "
                                        "que se abra."),
                         QStringLiteral("Base de datos"), MessageIcon::Information, this);
    } catch (const TarsellError& error) {
        Engine().setScope(ConfigScope::All);
        Messages::showError(error.message(), this);
    }
}

void MainWindow::CopiarDatosClick() {
    DataModule* data = dm1();
    if (!data) {
        return;
    }
    TdlgBaseDatos dialog(TdlgBaseDatos::Purpose::CopyTarget, StoreLocation(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        data->hacienda().checkBrowseMode();
        const auto target = OpenStore(dialog.location());
        const std::size_t existing = target->loadOrder().size();
        if (existing > 0 &&
            !Messages::ask(QStringLiteral("La base de datos de destino %1 ya contiene %2 "
                                          "registros. ¿Sustituirlos por los de esta base de "
                                          "datos?")
                               .arg(target->location())
                               .arg(existing),
                           QStringLiteral("Atención"), this)) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int copied = 0;
        try {
            copied = CopyDeclarations(data->store(), *target, existing > 0);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        Messages::inform(
            QStringLiteral("Se han copiado %1 registros a %2.").arg(copied).arg(target->location()),
            QStringLiteral("Copiar datos"), MessageIcon::Information, this);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
}

void MainWindow::dxBarLargeButton47Click() {
    ShowModalForm<TAboutForm>();
}

void MainWindow::Timer1Timer() {
    if (DataModule* module = dm1()) {
        module->FlushAndRefresh();
    }
}

void MainWindow::lwebClick() {
    PopupURL(QString::fromLatin1(kProjectWebAddress));
}

void MainWindow::lmailClick() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kProjectMail)));
}

void MainWindow::lwebMouseEnter(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
}

void MainWindow::lwebMouseLeave(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

}  // namespace tarsell
