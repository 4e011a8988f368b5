// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/browser/browserwindow.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "widgets/base/messages.h"
#include "widgets/browser/taskpanegroup.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridview.h"
#include "widgets/styles/stylerepository.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarsell {

namespace {

// Builds the window the browsers share, a side panel of commands and styles beside a grid, and
// keeps its placement, view and style in ini files under the window's name. ShowBrowser reuses an
// open window or creates one, puts it in its frame, calls FormCreate to load the saved state and
// then shows it. A style's caption travels from the placement file through a hidden label and the
// list to the grid. The sorted column and the MDI host are shared by all browser windows.
int g_sortedColumn = 0;
// A QPointer turns null when the area is destroyed; ShowBrowser then opens browsers as windows of
// their own.
QPointer<QMdiArea> g_host;

// The thin bar at the grid's left edge: a click shows or hides the side panel.
class PanelToggleBar : public QWidget {
public:
    PanelToggleBar(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setFixedWidth(5);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Mostrar u ocultar el panel de opciones"));
        // Without this the child widget would not paint the Window colour set below.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x9f, 0xb6, 0xdd));
        setPalette(colours);
    }

protected:
    // The event is not examined, so any mouse button triggers the action.
    void mouseReleaseEvent(QMouseEvent*) override { onClick_(); }

private:
    std::function<void()> onClick_;
};

QString iniFolder() {
    return Folders().temporary + QStringLiteral("/ini");
}

}  // namespace

// Only builds widgets and connections. Saved state waits for FormCreate, because it has to be
// applied to the frame, which does not exist yet.
BrowserWindow::BrowserWindow(const QString& windowName, QWidget* parent)
    : QWidget(parent), windowName_(windowName) {
    setObjectName(windowName);
    // Closing frees the object, so a pointer to a browser must not be kept past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1006, 688);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    JvxSplitter1_ = new QSplitter(Qt::Horizontal, this);
    JvxSplitter1_->setObjectName(QStringLiteral("JvxSplitter1"));
    JvxSplitter1_->setHandleWidth(5);
    // Dragging the handle cannot squeeze the panel away; only the toggle bar hides it.
    JvxSplitter1_->setChildrenCollapsible(false);
    layout->addWidget(JvxSplitter1_);

    // Must exist before buildSidePanel, which puts it in the options group.
    cerrarformulario_ = makeAction(QStringLiteral("cerrarformulario"), QStringLiteral("&Salir"),
                                   &BrowserWindow::cerrarformularioExecute);
    // Runs before the grid side is made, so the panel takes the splitter's first place.
    buildSidePanel();

    auto* panel2 = new QWidget(JvxSplitter1_);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel2Layout = new QHBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    auto* toggle = new PanelToggleBar([this] { JvxSplitter1Click(); }, panel2);
    toggle->setObjectName(QStringLiteral("JvxSplitter2"));
    panel2Layout->addWidget(toggle);
    grid_ = new DataGrid(panel2);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    panel2Layout->addWidget(grid_);
    JvxSplitter1_->addWidget(panel2);
    // Index 1 is the grid side, which takes the extra width when the window grows.
    JvxSplitter1_->setStretchFactor(1, 1);
    // Wide enough for the longest command captions of the browsers.
    JvxSplitter1_->setSizes({205, 801});

    // Ending the application with the window open keeps its placement and style too. Nothing
    // can be reported at that point, so a failure only leaves the previous placement.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // An exception must not travel through Qt's signal delivery, so it ends here.
        try {
            savePlacement();
        } catch (const TarsellError&) {
        }
    });

    connect(grid_, &DataGrid::columnHeaderClicked, this, &BrowserWindow::Grid1ColumnHeaderClick);
    connect(grid_, &DataGrid::sortingChanged, this,
            &BrowserWindow::Grid1DataControllerSortingChanged);
}

BrowserWindow::~BrowserWindow() = default;

// The action belongs to the window. The checked argument of triggered is dropped, since the
// handlers take none.
QAction* BrowserWindow::makeAction(const QString& name, const QString& caption,
                                   void (BrowserWindow::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void BrowserWindow::buildSidePanel() {
    // The panel scrolls when the window is too low for its groups, rather than squeezing them
    // on top of each other.
    auto* scroller = new QScrollArea(JvxSplitter1_);
    panel1_ = scroller;
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(120);
    scroller->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off it only ever
    // scrolls vertically.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroller);
    content->setObjectName(QStringLiteral("Panel1Contenido"));
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    scroller->viewport()->setPalette(white);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    mopciones_ = new TaskPaneGroup(QStringLiteral("Opciones"), content);
    mopciones_->setObjectName(QStringLiteral("mopciones"));
    // The name goes to the object addAction returns; the action itself stays cerrarformulario.
    mopciones_->addAction(cerrarformulario_)->setObjectName(QStringLiteral("salir"));
    layout->addWidget(mopciones_);

    mperso_ = new TaskPaneGroup(QStringLiteral("Personalizar"), content);
    mperso_->setObjectName(QStringLiteral("mperso"));
    // Each row gives an action's object name, caption and handler, so one loop can build and
    // connect them.
    const struct {
        const char* name;
        const char* caption;
        void (BrowserWindow::*handler)();
    } persoActions[] = {
        {"Modificarestilo", "Modificar estilo", &BrowserWindow::ModificarestiloExecute},
        {"Guardarestilos", "Guardar estilos", &BrowserWindow::GuardarestilosExecute},
        {"Restaurarestilos", "Restaurar estilos", &BrowserWindow::RestaurarestilosExecute},
        {"Guardarvista", "Guardar Vista", &BrowserWindow::GuardarvistaExecute},
        {"Restaurarvista", "Restaurar vista", &BrowserWindow::RestaurarvistaExecute},
        {"Resetvista", "Restaurar vista inicial", &BrowserWindow::ResetvistaExecute},
    };
    for (const auto& entry : persoActions) {
        mperso_->addAction(makeAction(QString::fromLatin1(entry.name),
                                      QString::fromUtf8(entry.caption), entry.handler));
    }
    // Collapsed before the signal is connected, because the handler uses pperso_, which is created
    // further down.
    mperso_->setCollapsed(true);
    connect(mperso_, &TaskPaneGroup::collapsedChanged, this,
            &BrowserWindow::mpersoAfterCollapsedChange);
    layout->addWidget(mperso_);

    pperso_ = new QWidget(content);
    pperso_->setObjectName(QStringLiteral("pperso"));
    auto* persoLayout = new QVBoxLayout(pperso_);
    persoLayout->setContentsMargins(0, 0, 0, 0);
    gbestilos_ = new QGroupBox(QStringLiteral("Estilos"), pperso_);
    gbestilos_->setObjectName(QStringLiteral("gbestilos"));
    gbestilos_->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: #1f3fb0; }"));
    auto* stylesLayout = new QVBoxLayout(gbestilos_);
    lbestilos_ = new QListWidget(gbestilos_);
    lbestilos_->setObjectName(QStringLiteral("lbestilos"));
    // The group box's bold blue style also reaches its children, so the list sets its own weight
    // and colour.
    lbestilos_->setStyleSheet(QStringLiteral("QListWidget { font-weight: normal; color: black; }"));
    connect(lbestilos_, &QListWidget::itemClicked, this, &BrowserWindow::lbestilosClick);
    stylesLayout->addWidget(lbestilos_);
    persoLayout->addWidget(gbestilos_);
    estiloactual_ = new QLabel(pperso_);
    estiloactual_->setObjectName(QStringLiteral("estiloactual"));
    // Never shown to the user here: the label's text holds the name of the window's style.
    // loadPlacement fills it, selectCurrentStyle looks it up, ApplyStyleSheet updates it and
    // savePlacement writes it.
    estiloactual_->hide();
    persoLayout->addWidget(estiloactual_);
    // Enough rows to pick a style without scrolling the list.
    lbestilos_->setMinimumHeight(110);
    // Matches the collapsed state set above, as no signal has reached the handler yet.
    pperso_->hide();
    layout->addWidget(pperso_, 1);
    // Takes the free height while pperso_ is hidden, which keeps the groups at the top.
    layout->addStretch();
    scroller->setWidget(content);
    JvxSplitter1_->addWidget(panel1_);
}

void BrowserWindow::addOption(QAction* action) {
    mopciones_->addAction(action, cerrarformulario_);
}

// A window named "clientes" gets clientes_pos.ini in the ini folder.
QString BrowserWindow::placementFile() const {
    return iniFolder() + u'/' + windowName_ + QStringLiteral("_pos.ini");
}
// Empty until FormCreate has run; RestoreView takes an empty path as no saved view.
QString BrowserWindow::viewFile() const {
    return viewFile_;
}
QString BrowserWindow::viewBackupFile() const {
    return viewBackupFile_;
}

// Inside an MDI area the sub-window around the browser carries position, state and closing, so
// those operations must go to it. Otherwise the browser is its own frame.
QWidget* BrowserWindow::frameWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : this;
}

int BrowserWindow::sortedColumnIndex() {
    return g_sortedColumn;
}

// Call it once the browser is in its frame. loadPlacement comes before refillStyles because it
// reads the style name that refillStyles selects, and the view paths must be set before
// RestoreView.
void BrowserWindow::FormCreate() {
    g_sortedColumn = 0;
    loadPlacement();
    viewFile_ = iniFolder() + u'/' + windowName_ + QStringLiteral("_vistas.ini");
    viewBackupFile_ =
        iniFolder() + QStringLiteral("/copia/") + windowName_ + QStringLiteral("_vistas.ini");
    // Copied only while no backup exists, so later saves of the view do not replace it.
    if (!QFile::exists(viewBackupFile_) && QFile::exists(viewFile_)) {
        QFile::copy(viewFile_, viewBackupFile_);
    }
    if (StyleRepository* styles = StyleRepository::instance()) {
        // A reload of the styles, from any window, replaces every sheet: the list is filled
        // again and this window's style applied again by its name.
        connect(styles, &StyleRepository::styleSheetsLoaded, this, &BrowserWindow::refillStyles,
                Qt::UniqueConnection);
    }
    refillStyles();
    RestoreView();
}

void BrowserWindow::refillStyles() {
    // Forgotten first, since ApplyStyleSheet skips a sheet it believes is already applied and the
    // style has to be set again after a reload.
    appliedSheet_.clear();
    lbestilos_->clear();
    if (StyleRepository* styles = StyleRepository::instance()) {
        for (int i = 0; i < styles->count(); ++i) {
            lbestilos_->addItem(styles->caption(i));
        }
    }
    selectCurrentStyle();
}

// Finds the first sheet with this caption, ignoring case. No repository, an empty caption and no
// match all give -1, which the callers test as a negative index.
int BrowserWindow::repositoryIndexOf(const QString& caption) const {
    StyleRepository* styles = StyleRepository::instance();
    if (!styles || caption.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < styles->count(); ++i) {
        if (styles->caption(i).compare(caption, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void BrowserWindow::loadPlacement() {
    // ShowBrowser reads this flag to decide whether the window still has to be fitted into the
    // host.
    placementRestored_ = false;
    if (!QFile::exists(placementFile())) {
        return;
    }
    QSettings store(placementFile(), QSettings::IniFormat);
    store.beginGroup(windowName_);
    QWidget* frame = frameWindow();
    // A missing key falls back on the frame's present value, so a partial file changes only what
    // it holds.
    const QRect saved(store.value(QStringLiteral("Left"), frame->x()).toInt(),
                      store.value(QStringLiteral("Top"), frame->y()).toInt(),
                      store.value(QStringLiteral("Width"), frame->width()).toInt(),
                      store.value(QStringLiteral("Height"), frame->height()).toInt());
    // Both sides must exceed 50: 50 by 400 is rejected, 51 by 51 accepted. The state and the style
    // name are read in either case.
    if (saved.width() > 50 && saved.height() > 50) {
        frame->setGeometry(saved);
        placementRestored_ = true;
    }
    // Any other text, wsNormal included, leaves the window state as it is.
    const QString state = store.value(QStringLiteral("WindowState")).toString();
    if (state == u"wsMaximized") {
        frame->setWindowState(Qt::WindowMaximized);
    } else if (state == u"wsMinimized") {
        frame->setWindowState(Qt::WindowMinimized);
    }
    estiloactual_->setText(store.value(QStringLiteral("estiloactual.Caption")).toString());
}

void BrowserWindow::savePlacement() {
    // The file is written anew, so no key of an earlier save is carried over.
    QFile::remove(placementFile());
    QSettings store(placementFile(), QSettings::IniFormat);
    store.beginGroup(windowName_);
    QWidget* frame = frameWindow();
    // While maximized or minimized, geometry() describes that state. The normal geometry is saved
    // instead, so a 1006 by 688 window does not come back with the size of the whole screen as its
    // normal one.
    const QRect normal =
        frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    store.setValue(QStringLiteral("Left"), normal.x());
    store.setValue(QStringLiteral("Top"), normal.y());
    store.setValue(QStringLiteral("Width"), normal.width());
    store.setValue(QStringLiteral("Height"), normal.height());
    store.setValue(QStringLiteral("WindowState"),
                   frame->isMaximized()   ? QStringLiteral("wsMaximized")
                   : frame->isMinimized() ? QStringLiteral("wsMinimized")
                                          : QStringLiteral("wsNormal"));
    store.setValue(QStringLiteral("estiloactual.Caption"), estiloactual_->text());
    store.endGroup();
    // Writes now, so that status() can report a failure; left to the destructor, it would pass
    // unnoticed.
    store.sync();
    if (store.status() != QSettings::NoError) {
        throw TarsellError(QStringLiteral("No se pudo guardar la posición de la ventana en %1.")
                               .arg(QDir::toNativeSeparators(placementFile())));
    }
}

// A failed save keeps the window open: the error is shown and the close refused. Accepting lets Qt
// go on to free the window.
void BrowserWindow::closeEvent(QCloseEvent* event) {
    try {
        savePlacement();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        event->ignore();
        return;
    }
    event->accept();
}

// Selects the row whose text equals the saved style name, ignoring case. Without a match the grid
// keeps its present look and the saved name is not changed.
void BrowserWindow::selectCurrentStyle() {
    const QString current = estiloactual_->text();
    for (int i = 0; i < lbestilos_->count(); ++i) {
        if (lbestilos_->item(i)->text().compare(current, Qt::CaseInsensitive) == 0) {
            lbestilos_->setCurrentRow(i);
            // setCurrentRow does not emit itemClicked, so the handler is called directly.
            lbestilosClick();
            return;
        }
    }
}

void BrowserWindow::lbestilosClick() {
    // Matched by caption, not by position: the two lists need not be in step.
    const QListWidgetItem* item = lbestilos_->currentItem();
    const int index = item ? repositoryIndexOf(item->text()) : -1;
    if (index < 0) {
        return;
    }
    StyleRepository* styles = StyleRepository::instance();
    // The repository's selection is shared between windows, so ModificarestiloExecute sets it
    // again before editing.
    styles->setSelectedIndex(index);
    ApplyStyleSheet(styles->styleSheet(index));
}

void BrowserWindow::ApplyStyleSheet(GridStyleSheet* sheet) {
    // Applying the same sheet twice does nothing; refillStyles clears appliedSheet_ when it has to
    // be applied again.
    if (!sheet || sheet == appliedSheet_) {
        return;
    }
    grid_->setGridStyleSheet(sheet);
    appliedSheet_ = sheet;
    // Keeps the hidden label in step, so the next savePlacement stores this style.
    estiloactual_->setText(sheet->caption());
}

void BrowserWindow::mpersoAfterCollapsedChange(bool collapsed) {
    // The style box sits outside the task group, so its visibility has to follow the group by
    // hand.
    pperso_->setVisible(!collapsed);
    if (!collapsed) {
        gbestilos_->show();
    }
}

void BrowserWindow::JvxSplitter1Click() {
    panel1_->setVisible(!panel1_->isVisible());
}

void BrowserWindow::cerrarformularioExecute() {
    // Closing the frame also closes an MDI sub-window; its browser still gets closeEvent and saves
    // its placement.
    frameWindow()->close();
}

void BrowserWindow::ModificarestiloExecute() {
    StyleRepository* styles = StyleRepository::instance();
    if (!styles) {
        return;
    }
    // This window's style, whatever was picked last in another window.
    const int index = repositoryIndexOf(appliedSheet_ ? appliedSheet_->caption() : QString());
    // Reached when no sheet is applied, as the empty caption gives -1, and also when the applied
    // caption is no longer in the repository.
    if (index < 0) {
        Messages::inform(QStringLiteral("Esta ventana no tiene ningún estilo aplicado. Elija uno "
                                        "en la lista «Estilos» y vuelva a pulsar «Modificar "
                                        "estilo»."),
                         QStringLiteral("Atención"), MessageIcon::Information, this);
        return;
    }
    styles->setSelectedIndex(index);
    styles->EditStyleSheet(this);
}

void BrowserWindow::GuardarestilosExecute() {
    if (StyleRepository* styles = StyleRepository::instance()) {
        styles->SaveStyleSheets();
    }
}

void BrowserWindow::RestaurarestilosExecute() {
    StyleRepository* styles = StyleRepository::instance();
    if (!styles) {
        return;
    }
    // Every open browser refills its list and applies its own style again (refillStyles).
    styles->LoadStyleSheets();
}

void BrowserWindow::SaveView() {
    // Starts from an empty file, so settings of an earlier view cannot mix with the present one.
    QFile::remove(viewFile_);
    QSettings store(viewFile_, QSettings::IniFormat);
    SaveGridView(*grid_, store);
    // As in savePlacement, a write error only shows in status() after the sync.
    store.sync();
    if (store.status() != QSettings::NoError) {
        throw TarsellError(QStringLiteral("No se pudo guardar la vista en %1.")
                               .arg(QDir::toNativeSeparators(viewFile_)));
    }
}

void BrowserWindow::RestoreView() {
    // With nothing saved the grid keeps the layout it already has.
    if (viewFile_.isEmpty() || !QFile::exists(viewFile_)) {
        return;
    }
    QSettings store(viewFile_, QSettings::IniFormat);
    RestoreGridView(*grid_, store);
}

void BrowserWindow::GuardarvistaExecute() {
    SaveView();
}

void BrowserWindow::RestaurarvistaExecute() {
    RestoreView();
}

// Returns to the initial view by deleting the saved one and closing: the next FormCreate finds no
// file to restore. Position and style survive, because closing still saves the placement.
void BrowserWindow::ResetvistaExecute() {
    if (!Messages::askBeforeDestroying(
            QStringLiteral("¿Esta seguro que desea restaurar la vista inicial?"),
            QStringLiteral("Configuración rejilla"), this)) {
        return;
    }
    // The backup goes too, so FormCreate can make a new one from a view saved later.
    QFile::remove(viewBackupFile_);
    QFile::remove(viewFile_);
    frameWindow()->close();
}

void BrowserWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events also come when a window is shown again; only the first one moves the focus, so
    // later ones leave it where the user had it.
    if (!opened_) {
        opened_ = true;
        grid_->setFocus(Qt::OtherFocusReason);
    }
}

void BrowserWindow::Grid1ColumnHeaderClick(int visualColumn) {
    // A position as displayed, not a model column; the sorting handler passes it on as a visual
    // column.
    g_sortedColumn = visualColumn;
}

void BrowserWindow::Grid1DataControllerSortingChanged() {
    // Puts the focus on the column whose header was last clicked, or on the first if none was
    // since the last FormCreate.
    grid_->setFocusedVisualColumn(g_sortedColumn);
    grid_->setFocus();
}

void FitInside(QWidget& window, const QRect& area) {
    // A window whose smallest size is larger than the area keeps that size, at the area's
    // top left corner.
    QRect placed = window.geometry();
    // The minimum size is applied last and so wins. With an area of 1000 by 600, a window of 1006
    // by 688 becomes 1000 by 600 if its minimum allows it.
    placed.setSize(placed.size().boundedTo(area.size()).expandedTo(window.minimumSize()));
    const auto clamp = [](int value, int low, int high) {
        // The outer max lets the low bound win when the window is larger than the area and high
        // falls below low; std::clamp does not allow such a range.
        return std::max(low, std::min(value, high));
    };
    // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 999, a window 400
    // wide can start at 600 at most.
    placed.moveLeft(clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
    placed.moveTop(clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    window.setGeometry(placed);
}

void SetBrowserHost(QMdiArea* area) {
    g_host = area;
}

QMdiArea* BrowserHost() {
    return g_host;
}

// Brings an open browser of the class to the front, or makes one. The returned pointer is not
// owned by the caller: the window frees itself when closed.
BrowserWindow* ShowBrowser(const QMetaObject& browserClass,
                           const std::function<std::unique_ptr<BrowserWindow>()>& create) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* browser = qobject_cast<BrowserWindow*>(widget);
        // inherits also accepts subclasses of the requested class.
        if (!browser || !browser->metaObject()->inherits(&browserClass)) {
            continue;
        }
        QWidget* frame = browser->frameWindow();
        if (!frame->isVisible() && !frame->isMinimized()) {
            continue;  // closed, waiting to be freed
        }
        if (frame->isMinimized()) {
            frame->showNormal();
        }
        frame->raise();
        // Activation inside an MDI area goes through the area; activateWindow acts on top-level
        // windows.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) {
            sub->mdiArea()->setActiveSubWindow(sub);
        } else {
            frame->activateWindow();
        }
        return browser;
    }

    // create must return a window, because it is used straight away. The plain pointer stays
    // usable after ownership is released below.
    std::unique_ptr<BrowserWindow> created = create();
    BrowserWindow* browser = created.get();
    if (QMdiArea* host = BrowserHost()) {
        // From here the sub-window owns the browser.
        QMdiSubWindow* sub = host->addSubWindow(created.release());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Title and icon are copied once, so they must be set by the time create returns.
        sub->setWindowTitle(browser->windowTitle());
        sub->setWindowIcon(browser->windowIcon());
        // The designed size is the browser's own area, inside the sub-window's title and border.
        sub->resize(browser->size().grownBy(sub->contentsMargins()));
    } else {
        // Without a frame the browser is a window of its own, freed when it closes.
        created.release();
    }
    // After framing, so that a saved placement replaces the designed size, and before show, so the
    // window appears where it belongs.
    browser->FormCreate();
    browser->frameWindow()->show();
    // A restored placement stands as the user left it; only a window with its designed size is
    // fitted into the host.
    if (QMdiArea* host = BrowserHost(); host && !browser->placementRestored()) {
        FitInside(*browser->frameWindow(), host->viewport()->rect());
    }
    return browser;
}

}  // namespace tarsell
