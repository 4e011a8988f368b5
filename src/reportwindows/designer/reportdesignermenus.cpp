// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's menus, its file bar and its palette of elements. Every menu command is an
// action of the window itself with an object name, so it is found by that name.
#include "reportwindows/designer/reportdesigner.h"

#include "reportwindows/designer/designcanvas.h"
#include "widgets/base/messages.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace tarsell::reports {

// Makes one menu command and registers it twice: in the menu, where it is seen, and on the dialog
// itself. With the WidgetWithChildrenShortcut context the shortcut follows the focus of a widget
// that holds the action, so the dialog has to hold it for the keys to work anywhere inside the
// window. The object name is what action() later looks up, so renaming a command here means
// renaming it in buildFileBar() too.
QAction* ReportDesigner::addAction(QMenu* menu, const QString& name, const QString& text,
                                   const QKeySequence& keys, const std::function<void()>& handler) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, handler);
    menu->addAction(action);
    // The qualified call is needed because this class's own addAction hides the one inherited from
    // QWidget.
    QDialog::addAction(action);
    return action;
}

// Needs frame_ and canvas_ to exist already, since the view menu reads the canvas's grid state
// while it is built. The menus come before the file bar because the bar looks up the actions they
// create.
void ReportDesigner::buildMenus() {
    QMenuBar* bar = frame_->menuBar();
    buildFileMenu(bar->addMenu(QStringLiteral("&Archivo")));
    buildEditMenu(bar->addMenu(QStringLiteral("&Edición")));
    buildArrangeMenu(bar->addMenu(QStringLiteral("&Organizar")));
    buildBandsMenu(bar->addMenu(QStringLiteral("&Bandas")));
    buildDataSetsMenu(bar->addMenu(QStringLiteral("&Datos")));
    buildViewMenu(bar->addMenu(QStringLiteral("&Ver")));
    buildHelpMenu(bar->addMenu(QStringLiteral("Ay&uda")));

    // The file bar and the palette of elements.
    buildFileBar();
    // The break puts the palette on a row of its own below the file bar.
    frame_->addToolBarBreak();
    buildPalette();

    frame_->statusBar()->showMessage(
        QStringLiteral("Elija un elemento de la paleta y pulse sobre una banda para colocarlo; "
                       "arrastre el borde inferior de una banda para cambiar su alto."));
}

// The icons set here also appear in the file bar, because buildFileBar() adds these same QAction
// objects instead of making new ones.
void ReportDesigner::buildFileMenu(QMenu* menu) {
    QAction* nuevo = addAction(menu, QStringLiteral("nuevo"), QStringLiteral("&Nuevo"),
                               QKeySequence::New, [this] { newReport(); });
    nuevo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    QAction* abrir = addAction(menu, QStringLiteral("abrir"), QStringLiteral("&Abrir..."),
                               QKeySequence::Open, [this] { openReport(); });
    abrir->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    QAction* guardar = addAction(menu, QStringLiteral("guardar"), QStringLiteral("&Guardar"),
                                 QKeySequence::Save, [this] { saveReport(); });
    guardar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    addAction(menu, QStringLiteral("guardarcomo"), QStringLiteral("Guardar &como..."),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveReportAs(); });
    menu->addSeparator();
    QAction* vista = addAction(menu, QStringLiteral("vistaprevia"), QStringLiteral("&Vista previa"),
                               QKeySequence(Qt::Key_F9), [this] { preview(); });
    vista->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addAction(menu, QStringLiteral("pagina"), QStringLiteral("Configurar &página..."), {},
              [this] { editPage(); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("cerrar"), QStringLiteral("&Cerrar"), {}, [this] { close(); });
}

void ReportDesigner::buildEditMenu(QMenu* menu) {
    // The undo stack makes these two actions itself, so they follow it: they are disabled when
    // there is nothing to undo or redo, and their text takes in the name of the step, for example
    // "Deshacer Mover". That is why they do not go through addAction() and get their name,
    // shortcut and place on the dialog by hand.
    QAction* undo = document_.undoStack()->createUndoAction(this, QStringLiteral("&Deshacer"));
    undo->setObjectName(QStringLiteral("deshacer"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    QAction* redo = document_.undoStack()->createRedoAction(this, QStringLiteral("&Rehacer"));
    redo->setObjectName(QStringLiteral("rehacer"));
    // The standard redo key differs between platforms, so Ctrl+Y is given as well and works on all
    // of them.
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    menu->addAction(undo);
    menu->addAction(redo);
    QDialog::addAction(undo);
    QDialog::addAction(redo);
    menu->addSeparator();
    addAction(menu, QStringLiteral("cortar"), QStringLiteral("Cor&tar"), QKeySequence::Cut,
              [this] { cutSelection(); });
    addAction(menu, QStringLiteral("copiar"), QStringLiteral("&Copiar"), QKeySequence::Copy,
              [this] { copySelection(); });
    addAction(menu, QStringLiteral("pegar"), QStringLiteral("&Pegar"), QKeySequence::Paste,
              [this] { paste(); });
    // The selection moves to the copies that duplicate() returns, so a following move or delete
    // acts on them and leaves the originals alone.
    addAction(menu, QStringLiteral("duplicar"), QStringLiteral("D&uplicar"),
              QKeySequence(Qt::CTRL | Qt::Key_D),
              [this] { canvas_->setSelection(document_.duplicate(selection())); });
    addAction(menu, QStringLiteral("eliminar"), QStringLiteral("&Eliminar"), QKeySequence::Delete,
              [this] { document_.deleteElements(selection()); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("seleccionartodo"), QStringLiteral("Seleccionar &todo"),
              QKeySequence::SelectAll, [this] { canvas_->selectAll(); });
}

// Every command here asks for selection() when it is triggered, not when the menu is built, so it
// acts on what is selected at that moment. The document does the change and the canvas is told
// only where the references of the elements may differ afterwards.
void ReportDesigner::buildArrangeMenu(QMenu* menu) {
    const struct {
        const char* name;
        const char* text;
        AlignEdge edge;
    } aligns[] = {{"alinizq", "Alinear a la &izquierda", AlignEdge::Left},
                  {"alinder", "Alinear a la &derecha", AlignEdge::Right},
                  {"alinsup", "Alinear &arriba", AlignEdge::Top},
                  {"alininf", "Alinear a&bajo", AlignEdge::Bottom},
                  {"alincentroh", "Centrar en &horizontal", AlignEdge::HorizontalCentre},
                  {"alincentrov", "Centrar en &vertical", AlignEdge::VerticalCentre}};
    for (const auto& item : aligns) {
        // The handler outlives both this loop and the local table, so it captures a copy of the
        // edge and not the reference to the table's row.
        const AlignEdge edge = item.edge;
        addAction(menu, QString::fromUtf8(item.name), QString::fromUtf8(item.text), {},
                  [this, edge] { document_.align(selection(), edge); });
    }
    menu->addSeparator();
    addAction(menu, QStringLiteral("mismoancho"), QStringLiteral("Mismo a&ncho"), {},
              [this] { document_.makeSameSize(selection(), SizeDimension::Width); });
    addAction(menu, QStringLiteral("mismoalto"), QStringLiteral("Mismo al&to"), {},
              [this] { document_.makeSameSize(selection(), SizeDimension::Height); });
    addAction(menu, QStringLiteral("mismotamano"), QStringLiteral("Mismo &tamaño"), {},
              [this] { document_.makeSameSize(selection(), SizeDimension::Both); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("distribuirh"), QStringLiteral("Distribuir en hori&zontal"), {},
              [this] { document_.distribute(selection(), Qt::Horizontal); });
    addAction(menu, QStringLiteral("distribuirv"), QStringLiteral("Distribuir en v&ertical"), {},
              [this] { document_.distribute(selection(), Qt::Vertical); });
    menu->addSeparator();
    // An ElementRef names an element by its band and its index in it, so a change of stacking
    // order can make the old references point at other elements. The references these calls return
    // replace the selection for that reason.
    addAction(menu, QStringLiteral("alfrente"), QStringLiteral("&Traer al frente"), {},
              [this] { canvas_->setSelection(document_.bringToFront(selection())); });
    addAction(menu, QStringLiteral("alfondo"), QStringLiteral("Enviar al &fondo"), {},
              [this] { canvas_->setSelection(document_.sendToBack(selection())); });
}

// The table covers the bands a report can hold once; group bands come from addGroup(), which makes
// a header and a footer together.
void ReportDesigner::buildBandsMenu(QMenu* menu) {
    const struct {
        const char* name;
        const char* text;
        BandSlot slot;
    } bandItems[] = {{"bandatitulo", "Añadir &título", BandSlot::Title},
                     {"bandacabecera", "Añadir &cabecera de página", BandSlot::PageHeader},
                     {"bandadetalle", "Añadir &detalle", BandSlot::Detail},
                     {"bandapie", "Añadir &pie de página", BandSlot::PageFooter},
                     {"bandaresumen", "Añadir &resumen", BandSlot::Summary}};
    // The texts have accented letters, so the narrow strings of the table are read as UTF-8.
    for (const auto& item : bandItems) {
        const BandSlot slot = item.slot;
        QAction* add = addAction(menu, QString::fromUtf8(item.name), QString::fromUtf8(item.text),
                                 {}, [this, slot] { document_.addBand(slot); });
        // Whether a band can be added is worked out each time the menu opens, so the state is
        // right after an undo or a newly opened file without further signals. With the action as
        // context object, the connection ends when the action does.
        connect(menu, &QMenu::aboutToShow, add,
                [this, add, slot] { add->setEnabled(!document_.band({slot})); });
    }
    addAction(menu, QStringLiteral("bandagrupo"), QStringLiteral("Añadir &grupo..."), {},
              [this] { addGroup(); });
    menu->addSeparator();
    addAction(menu, QStringLiteral("configurarbanda"), QStringLiteral("&Configurar banda..."), {},
              [this] { editBand(canvas_->currentBand()); });
    addAction(menu, QStringLiteral("quitarbanda"), QStringLiteral("&Quitar banda"), {}, [this] {
        // The canvas's current band may be one the report does not hold, or no longer holds; the
        // check below ends the command before a question is asked about it.
        const BandRef band = canvas_->currentBand();
        if (!document_.band(band)) {
            return;
        }
        // A group goes with its header and footer: a group without bands would still sort.
        if (band.slot == BandSlot::GroupHeader || band.slot == BandSlot::GroupFooter) {
            // Indexing groups needs no range check here: document_.band() returned a band, and for
            // a group band it does so only when the group index is within the list.
            if (Messages::ask(QStringLiteral("¿Quitar el grupo por «%1» con su cabecera, su pie "
                                             "y todos sus elementos?")
                                  .arg(document_.report().groups[band.group].field),
                              QStringLiteral("Atención"), this)) {
                document_.removeGroup(band.group);
            }
            return;
        }
        if (Messages::ask(QStringLiteral("¿Quitar la banda «%1» con todos sus elementos?")
                              .arg(document_.bandCaption(band)),
                          QStringLiteral("Atención"), this)) {
            document_.removeBand(band);
        }
    });
}

// The menu has a fixed part, built once, and a part listing the report's data sets, rebuilt at
// every opening. Entries added to the fixed part must come before the count below, or the first
// opening would delete them.
void ReportDesigner::buildDataSetsMenu(QMenu* menu) {
    dataSetsMenu_ = menu;
    addAction(dataSetsMenu_, QStringLiteral("tabla"), QStringLiteral("&Tabla..."), {},
              [this] { addDataSet(false); });
    addAction(dataSetsMenu_, QStringLiteral("consulta"), QStringLiteral("&Consulta..."), {},
              [this] { addDataSet(true); });
    addAction(dataSetsMenu_, QStringLiteral("datosinforme"),
              QStringLiteral("&Datos del informe..."), {}, [this] { editDataSource(); });
    dataSetsMenu_->addSeparator();
    // Three commands and the separator make 4, so the entries from index 4 on belong to the data
    // sets. With two data sets the open menu holds 8 entries: the fixed 4, then one to edit and
    // one to take out for each set.
    const int fixedEntries = static_cast<int>(dataSetsMenu_->actions().size());
    connect(dataSetsMenu_, &QMenu::aboutToShow, this, [this, fixedEntries] {
        // The report's data sets, after the fixed entries, each to edit or to take out.
        const QList<QAction*> entries = dataSetsMenu_->actions();
        // The loop walks a copy of the action list, so removing entries from the menu does not
        // shift the indexes. removeAction() only detaches an action, hence the separate deletion,
        // which deleteLater() puts off until control is back in the event loop.
        for (int i = fixedEntries; i < entries.size(); ++i) {
            dataSetsMenu_->removeAction(entries[i]);
            entries[i]->deleteLater();
        }
        const QList<ReportDataSet>& sets = document_.report().dataSets;
        for (int i = 0; i < sets.size(); ++i) {
            QAction* edit =
                dataSetsMenu_->addAction(QStringLiteral("Modificar «%1»...").arg(sets[i].name));
            // The captured index is a position in the report's list. It stays in step with that
            // list because these entries are made anew each time the menu opens, after a removal
            // has moved later sets down.
            connect(edit, &QAction::triggered, this, [this, i] { editDataSet(i); });
            QAction* remove =
                dataSetsMenu_->addAction(QStringLiteral("Quitar «%1»").arg(sets[i].name));
            connect(remove, &QAction::triggered, this, [this, i] { removeDataSet(i); });
        }
    });
}

// Grid and snap are settings of the canvas, not of the report, so they go straight to it and leave
// no undo step.
void ReportDesigner::buildViewMenu(QMenu* menu) {
    // The handler is empty because the work hangs on toggled, which carries the new state and also
    // fires when code changes the check mark.
    QAction* grid =
        addAction(menu, QStringLiteral("cuadricula"), QStringLiteral("&Cuadrícula"), {}, [] {});
    grid->setCheckable(true);
    // The check mark takes the canvas's present state before toggled is connected, so this first
    // setting does not call back into the canvas.
    grid->setChecked(canvas_->gridVisible());
    connect(grid, &QAction::toggled, canvas_, &DesignCanvas::setGridVisible);
    QAction* snap = addAction(menu, QStringLiteral("ajustar"),
                              QStringLiteral("&Ajustar a la cuadrícula"), {}, [] {});
    snap->setCheckable(true);
    snap->setChecked(canvas_->snapToGrid());
    connect(snap, &QAction::toggled, canvas_, &DesignCanvas::setSnapToGrid);
    menu->addSeparator();
    // The canvas keeps its zoom as a factor while setZoomPercent() takes percent: from a factor of
    // 1.0 this asks for 125, and the command below for 75.
    addAction(menu, QStringLiteral("acercar"), QStringLiteral("A&cercar"), QKeySequence::ZoomIn,
              [this] { setZoomPercent(static_cast<int>(canvas_->zoom() * 100) + 25); });
    addAction(menu, QStringLiteral("alejar"), QStringLiteral("A&lejar"), QKeySequence::ZoomOut,
              [this] { setZoomPercent(static_cast<int>(canvas_->zoom() * 100) - 25); });
    addAction(menu, QStringLiteral("tamanoreal"), QStringLiteral("&Tamaño real"),
              QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoomPercent(100); });
}

void ReportDesigner::buildHelpMenu(QMenu* menu) {
    QAction* helpAction =
        addAction(menu, QStringLiteral("ayuda"), QStringLiteral("&Ayuda del generador de informes"),
                  QKeySequence::HelpContents, [this] { showHelp(); });
    helpAction->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
}

// The bar repeats actions the menus made, found by their names.
void ReportDesigner::buildFileBar() {
    // Must run after the menus are built. Since the bar shares their actions, enabled state, icon
    // and handler are the same in both places.
    QToolBar* files = frame_->addToolBar(QStringLiteral("Archivo"));
    files->setObjectName(QStringLiteral("barraarchivo"));
    files->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    files->addAction(action(QStringLiteral("nuevo")));
    files->addAction(action(QStringLiteral("abrir")));
    files->addAction(action(QStringLiteral("guardar")));
    files->addSeparator();
    files->addAction(action(QStringLiteral("deshacer")));
    files->addAction(action(QStringLiteral("rehacer")));
    files->addSeparator();
    files->addAction(action(QStringLiteral("vistaprevia")));
    files->addSeparator();
    files->addWidget(new QLabel(QStringLiteral(" Zoom: "), files));
    zoom_ = new QComboBox(files);
    zoom_->setObjectName(QStringLiteral("zoom"));
    // The percentage is stored as the item's data, so the handler reads a number and does not have
    // to parse the label.
    for (int percent : {50, 75, 100, 125, 150, 200}) {
        zoom_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    }
    // Index 2 is 100 %, counting 50 as 0 and 75 as 1; it has to change if a smaller value is put
    // in the list.
    zoom_->setCurrentIndex(2);
    // activated fires when the user picks an entry, not when code sets the index, so the box can
    // be updated from code without starting another zoom.
    connect(zoom_, &QComboBox::activated, this,
            [this](int index) { setZoomPercent(zoom_->itemData(index).toInt()); });
    files->addWidget(zoom_);
}

void ReportDesigner::buildPalette() {
    QToolBar* elements = frame_->addToolBar(QStringLiteral("Elementos"));
    elements->setObjectName(QStringLiteral("paleta"));
    elements->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The exclusive group keeps one palette entry checked at a time, and that entry shows what a
    // click on a band will do. The pointer starts checked, which stands for no element armed.
    palette_ = new QActionGroup(this);
    palette_->setExclusive(true);
    QAction* pointer = elements->addAction(QStringLiteral("Seleccionar"));
    pointer->setObjectName(QStringLiteral("paletaseleccionar"));
    pointer->setCheckable(true);
    pointer->setChecked(true);
    palette_->addAction(pointer);
    // An empty optional disarms the canvas, so clicks select again instead of inserting.
    connect(pointer, &QAction::triggered, this, [this] { canvas_->armInsert(std::nullopt); });
    elements->addSeparator();
    for (ElementKind kind :
         {ElementKind::Label, ElementKind::Field, ElementKind::Expression, ElementKind::SystemValue,
          ElementKind::RichText, ElementKind::CheckMark, ElementKind::Line, ElementKind::Rectangle,
          ElementKind::Image}) {
        QAction* item = elements->addAction(DesignCanvas::kindName(kind));
        // The name ends in the number of the enumerator, so reordering ElementKind changes the
        // names by which these actions are found.
        item->setObjectName(QStringLiteral("paleta%1").arg(static_cast<int>(kind)));
        item->setToolTip(QStringLiteral("%1: pulse después sobre una banda para colocarlo")
                             .arg(DesignCanvas::kindName(kind)));
        item->setCheckable(true);
        palette_->addAction(item);
        // triggered is used and not toggled, because toggled would also fire for the entry that
        // the group unchecks.
        connect(item, &QAction::triggered, this, [this, kind] {
            canvas_->armInsert(kind);
            // Keyboard input goes to the canvas once an element is armed, not to the tool bar that
            // was clicked.
            canvas_->setFocus();
        });
    }
}

}  // namespace tarsell::reports
