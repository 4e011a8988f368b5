// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/reportdesigner.h"

#include "reports/preview/reportpreview.h"
#include "reportwindows/designer/designcanvas.h"
#include "reportwindows/designer/designerdialogs.h"
#include "reportwindows/designer/elementdialog.h"
#include "reportwindows/designer/elementeditor.h"
#include "reportwindows/designer/fieldtree.h"
#include "widgets/base/documentopener.h"
#include "widgets/base/messages.h"
#include "widgets/base/screenfit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarsell::reports {

namespace {

// Builds the designer window around a report document and turns what the user does into calls on
// that document. The document is the single source of state: commands change it, its changed
// signal comes back, and title, property panel and field list are filled again from it. Selection
// lives in the canvas and is read from there whenever a command needs it. Dialogs write to the
// document only when accepted, with related changes grouped into one undo step. Whatever would
// discard the report (new, open, close) first passes through maybeSave().
const QString kElementsMime = QStringLiteral("application/x-tarsell-report-elements");
const QString kCaption = QStringLiteral("Generador de informes");

}  // namespace

// The document is held by reference and must outlive the window, as must the data model and source
// that the settings point to. Edits go straight into the document, so answering No when closing
// skips the save but does not roll anything back.
ReportDesigner::ReportDesigner(ReportDocument& document, DesignerSettings settings, QWidget* parent)
    : QDialog(parent), document_(document), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("disenador"));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FitOnScreen(*this, QSize(1200, 820));

    // Dock widgets need a QMainWindow, which a dialog is not, so one is nested inside. QMainWindow
    // always gives itself the window type; setParent() drops it again, and the frame then lies in
    // the dialog's layout instead of opening on its own.
    frame_ = new QMainWindow(nullptr, Qt::Widget);
    frame_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    canvas_ = new DesignCanvas(document_, this);
    scroll_ = new QScrollArea(frame_);
    scroll_->setObjectName(QStringLiteral("pagina"));
    scroll_->setWidget(canvas_);
    // The canvas keeps its own size, which follows the zoom; a resizable widget would be stretched
    // to the viewport instead.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The area around the page is painted with the Dark role. Giving that role the canvas's window
    // colour makes the surroundings and the canvas look like one surface.
    QPalette desk = scroll_->palette();
    desk.setColor(QPalette::Dark, canvas_->palette().color(QPalette::Window));
    scroll_->setPalette(desk);
    frame_->setCentralWidget(scroll_);

    // The docks must exist before the first showSelection() and fillFieldList() below, since both
    // use the editor, the stack and the tree without checking them for null.
    buildDocks();
    buildMenus();

    connect(canvas_, &DesignCanvas::selectionChanged, this, &ReportDesigner::showSelection);
    // A new element opens the same dialog as an edit request. Cancelling it leaves the element in
    // the report as it was inserted, because editElement() writes only on acceptance.
    connect(canvas_, &DesignCanvas::elementInserted, this, &ReportDesigner::editElement);
    connect(canvas_, &DesignCanvas::editElementRequested, this, &ReportDesigner::editElement);
    connect(canvas_, &DesignCanvas::editBandRequested, this, &ReportDesigner::editBand);
    connect(canvas_, &DesignCanvas::insertFinished, this,
            [this] { palette_->actions().first()->setChecked(true); });
    connect(canvas_, &DesignCanvas::fieldDropped, this,
            [this](const QString& field, const BandRef& band, QPointF mm) {
                ReportElement element = DesignCanvas::newElement(ElementKind::Field, mm);
                element.field = field;
                element.format = fieldFormat(field);
                // A mask with a zero digit is taken as numeric: "#,0.00" aligns the element to the
                // right, while "dd/mm/yyyy" has no 0 and keeps the alignment newElement() gave it.
                if (!element.format.isEmpty() && element.format.contains(u'0')) {
                    element.alignment = Qt::AlignRight | Qt::AlignVCenter;
                }
                const ElementRef ref = document_.insertElement(band, element);
                // Selecting the element after it is in the document lets the property panel look
                // it up by its reference.
                canvas_->setSelection({ref});
            });
    // Each document change, whichever command or undo step caused it, refreshes all three views
    // here, so the commands below do not update them themselves.
    connect(&document_, &ReportDocument::changed, this, [this] {
        updateTitle();
        showSelection();
        fillFieldList();
    });
    // No change has been signalled yet, so the first fill is done by hand.
    updateTitle();
    showSelection();
    fillFieldList();
    canvas_->setFocus();
}

ReportDesigner::~ReportDesigner() = default;

QAction* ReportDesigner::action(const QString& name) const {
    // Searches the whole child tree by object name, and gives null when no action bears that name.
    return findChild<QAction*>(name);
}

void ReportDesigner::buildDocks() {
    auto* fieldsDock = new QDockWidget(QStringLiteral("Campos"), frame_);
    fieldsDock->setObjectName(QStringLiteral("dockcampos"));
    // Closable is left out on purpose of the feature set: the dock can be moved or floated, but
    // its title bar offers no close button.
    fieldsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    fields_ = new FieldTree(fieldsDock);
    fields_->setObjectName(QStringLiteral("listacampos"));
    fields_->setHeaderHidden(true);
    fields_->setDragEnabled(true);
    fields_->setDragDropMode(QAbstractItemView::DragOnly);
    fields_->setToolTip(QStringLiteral("Arrastre un campo a una banda para imprimirlo"));
    fieldsDock->setWidget(fields_);
    frame_->addDockWidget(Qt::LeftDockWidgetArea, fieldsDock);

    auto* propertiesDock = new QDockWidget(QStringLiteral("Propiedades"), frame_);
    propertiesDock->setObjectName(QStringLiteral("dockpropiedades"));
    propertiesDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    properties_ = new QStackedWidget(propertiesDock);
    noSelection_ = new QLabel(properties_);
    noSelection_->setAlignment(Qt::AlignCenter);
    noSelection_->setWordWrap(true);
    noSelection_->setMargin(12);
    // The order of the two addWidget() calls matters: showSelection() picks pages by index, 0 for
    // this label and 1 for the scrolled editor.
    properties_->addWidget(noSelection_);
    auto* scroller = new QScrollArea(properties_);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    editor_ = new ElementEditor(scroller);
    editor_->setObjectName(QStringLiteral("propiedades"));
    scroller->setWidget(editor_);
    properties_->addWidget(scroller);
    propertiesDock->setWidget(properties_);
    propertiesDock->setMinimumWidth(400);
    frame_->addDockWidget(Qt::RightDockWidgetArea, propertiesDock);
    frame_->resizeDocks({fieldsDock, propertiesDock}, {160, 410}, Qt::Horizontal);
    connect(editor_, &ElementEditor::edited, this, [this] {
        // The editor holds one element, so its values are written back only when exactly one is
        // selected. With several selected, writing them would overwrite one element with another's
        // properties.
        const QList<ElementRef> selected = selection();
        if (selected.size() == 1) {
            document_.setElement(selected.first(), editor_->element());
        }
    });
}

QList<ElementRef> ReportDesigner::selection() const {
    return canvas_->selection();
}

// The names are the horizontal headers of the data model, in column order. Without a model the
// list is empty, and the dialogs that offer it have nothing to suggest.
QStringList ReportDesigner::fieldNames() const {
    QStringList names;
    if (const QAbstractItemModel* data = settings_.data) {
        for (int c = 0; c < data->columnCount(); ++c) {
            names << data->headerData(c, Qt::Horizontal).toString();
        }
    }
    return names;
}

QString ReportDesigner::fieldFormat(const QString& field) const {
    const QAbstractItemModel* data = settings_.data;
    // The type is judged from the first row's value, so a model without rows gives no mask.
    if (!data || data->rowCount() == 0) {
        return {};
    }
    for (int c = 0; c < data->columnCount(); ++c) {
        if (data->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) ==
            0) {
            // The edit role is read for the typed value; the display role may hold text already
            // formatted. A double 1234.5 yields "#,0.00", a date yields "dd/mm/yyyy", and an
            // integer or a text yields no mask.
            const QVariant value = data->data(data->index(0, c), Qt::EditRole);
            switch (value.typeId()) {
                case QMetaType::Double:
                    return QStringLiteral("#,0.00");
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                    return QStringLiteral("dd/mm/yyyy");
                default:
                    return {};
            }
        }
    }
    return {};
}

void ReportDesigner::fillFieldList() {
    // The tree is rebuilt on every document change, so the open nodes are remembered by their text
    // before clear() deletes the items.
    const QStringList expanded = [this] {
        QStringList names;
        for (int i = 0; i < fields_->topLevelItemCount(); ++i) {
            if (fields_->topLevelItem(i)->isExpanded()) {
                names << fields_->topLevelItem(i)->text(0);
            }
        }
        return names;
    }();
    fields_->clear();
    auto* hacienda = new QTreeWidgetItem(fields_, {QStringLiteral("hacienda")});
    hacienda->setToolTip(0, QStringLiteral("Las declaraciones del modelo 233"));
    for (const QString& name : fieldNames()) {
        new QTreeWidgetItem(hacienda, {name});
    }
    // With no node open, as on the first fill, "hacienda" is opened so that its fields show at
    // once. Data sets open only if they were open before.
    hacienda->setExpanded(expanded.isEmpty() || expanded.contains(hacienda->text(0)));
    for (const ReportDataSet& set : document_.report().dataSets) {
        auto* item = new QTreeWidgetItem(fields_, {set.name});
        item->setToolTip(0,
                         set.table.isEmpty() ? set.sql : QStringLiteral("Tabla %1").arg(set.table));
        item->setExpanded(expanded.contains(set.name));
    }
    editor_->setFieldNames(fieldNames());
}

void ReportDesigner::updateTitle() {
    const QString name = document_.fileName().isEmpty()
                             ? QStringLiteral("Informe nuevo")
                             : QFileInfo(document_.fileName()).fileName();
    // The three values go into one arg() call, which replaces them in a single pass, so a "%1"
    // inside a file name is not taken for a placeholder. A changed "ventas.QR2" reads "Generador
    // de informes - ventas.QR2 *".
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(kCaption, name, document_.isModified() ? QStringLiteral(" *") : ""));
}

void ReportDesigner::showSelection() {
    const QList<ElementRef> selected = selection();
    if (selected.size() == 1) {
        editor_->setElement(*document_.element(selected.first()));
        properties_->setCurrentIndex(1);
        return;
    }
    noSelection_->setText(
        selected.isEmpty()
            ? QStringLiteral("Pulse sobre un elemento para ver y cambiar sus propiedades.\n\n"
                             "Doble clic sobre el nombre de una banda para configurarla.")
            : QStringLiteral("%1 elementos seleccionados.\n\nUse el menú Organizar para "
                             "alinearlos, igualar su tamaño o distribuirlos.")
                  .arg(selected.size()));
    properties_->setCurrentIndex(0);
}

void ReportDesigner::editElement(const ElementRef& ref) {
    // The reference may no longer name an element, in which case there is nothing to edit.
    const ReportElement* element = document_.element(ref);
    if (!element) {
        return;
    }
    ElementDialog dialog(*element, fieldNames(), this);
    if (dialog.exec() == QDialog::Accepted) {
        document_.setElement(ref, dialog.element());
    }
}

void ReportDesigner::editBand(const BandRef& band) {
    const ReportBand* model = document_.band(band);
    if (!model) {
        return;
    }
    // Only group headers and footers carry a valid group index; for other bands the group stays
    // null and the dialog gets none.
    const bool grouped = band.slot == BandSlot::GroupHeader || band.slot == BandSlot::GroupFooter;
    const ReportGroup* group = grouped ? &document_.report().groups[band.group] : nullptr;
    BandSetupDialog dialog(document_.bandCaption(band), *model, group, lastRunError_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Group, setup and height go into one macro, so a single undo takes back the whole dialog. The
    // macro must be closed on every path, hence no return between begin and end.
    document_.undoStack()->beginMacro(QStringLiteral("Configurar banda"));
    // The group pointer looks into the live report, so it is compared before setGroup() changes it
    // and not used afterwards.
    if (group && (dialog.groupField() != group->field || dialog.groupNewPage() != group->newPage)) {
        document_.setGroup(band.group, dialog.groupField(), dialog.groupNewPage());
    }
    const ReportBand setup = dialog.band();
    document_.setBandSetup(band, setup);
    document_.setBandHeight(band, setup.heightMm);
    document_.undoStack()->endMacro();
}

void ReportDesigner::editPage() {
    PageSetupDialog dialog(document_.report().title, document_.report().page, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Title and page come from the same dialog and are undone together.
    document_.undoStack()->beginMacro(QStringLiteral("Configurar página"));
    document_.setTitle(dialog.title());
    document_.setPage(dialog.page());
    document_.undoStack()->endMacro();
}

void ReportDesigner::addGroup() {
    bool ok = false;
    // The list is editable, so an expression can be typed in place of a listed field. Blank input
    // counts as no group.
    const QString field = QInputDialog::getItem(
        this, QStringLiteral("Añadir grupo"),
        QStringLiteral("Agrupar los registros por el campo (o escriba una expresión):"),
        fieldNames(), 0, true, &ok);
    if (ok && !field.trimmed().isEmpty()) {
        document_.addGroup(field.trimmed());
    }
}

void ReportDesigner::addDataSet(bool query) {
    ReportDataSet set;
    // The suggested name counts the sets of both kinds: with two present, a new query is offered
    // as "consulta3" and a new table as "tabla3".
    set.name = query ? QStringLiteral("consulta%1").arg(document_.report().dataSets.size() + 1)
                     : QStringLiteral("tabla%1").arg(document_.report().dataSets.size() + 1);
    DataSetDialog dialog(query ? DataSetDialog::Kind::Query : DataSetDialog::Kind::Table, set,
                         settings_.tarsellDatabase, this);
    if (dialog.exec() == QDialog::Accepted) {
        document_.addDataSet(dialog.dataSet());
    }
}

void ReportDesigner::editDataSet(int index) {
    const ReportDataSet set = document_.report().dataSets.value(index);
    // A set with SQL text is edited as a query, one without as a table.
    DataSetDialog dialog(
        set.sql.isEmpty() ? DataSetDialog::Kind::Table : DataSetDialog::Kind::Query, set,
        settings_.tarsellDatabase, this);
    if (dialog.exec() == QDialog::Accepted) {
        document_.setDataSet(index, dialog.dataSet());
    }
}

void ReportDesigner::removeDataSet(int index) {
    const Report& report = document_.report();
    // The name is copied because the set it comes from is removed below. An index out of range
    // gives a default set with an empty name, which ends the command before the question is asked.
    const QString name = report.dataSets.value(index).name;
    if (name.isEmpty() ||
        !Messages::ask(QStringLiteral("¿Quitar el conjunto de datos «%1» del informe?").arg(name),
                       QStringLiteral("Atención"), this)) {
        return;
    }
    // A detail walking the set goes back to "hacienda", in the same step of the history.
    document_.undoStack()->beginMacro(QStringLiteral("Quitar conjunto de datos"));
    // Set names are compared without regard to case. The detail is released while the set still
    // exists, keeping its sort fields and filter.
    if (report.dataSet.compare(name, Qt::CaseInsensitive) == 0) {
        document_.setDataSource(QString(), report.sortFields, report.filter);
    }
    document_.removeDataSet(index);
    document_.undoStack()->endMacro();
}

void ReportDesigner::editDataSource() {
    DataSourceDialog dialog(document_.report(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const Report& report = document_.report();
    // Accepting the dialog with nothing altered leaves the document untouched.
    if (dialog.dataSet() != report.dataSet || dialog.sortFields() != report.sortFields ||
        dialog.filter() != report.filter) {
        document_.setDataSource(dialog.dataSet(), dialog.sortFields(), dialog.filter());
    }
}

void ReportDesigner::cutSelection() {
    QByteArray fragment;
    document_.cut(selection(), &fragment);
    // An empty fragment means nothing was cut, and the clipboard keeps what it had. Otherwise the
    // clipboard takes ownership of the data, which is offered only under the private type.
    if (!fragment.isEmpty()) {
        auto* data = new QMimeData;
        data->setData(kElementsMime, fragment);
        QApplication::clipboard()->setMimeData(data);
    }
}

void ReportDesigner::copySelection() {
    const QByteArray fragment = document_.copy(selection());
    if (!fragment.isEmpty()) {
        auto* data = new QMimeData;
        data->setData(kElementsMime, fragment);
        QApplication::clipboard()->setMimeData(data);
    }
}

void ReportDesigner::paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Content copied from elsewhere lacks the private type and is ignored.
    if (!data || !data->hasFormat(kElementsMime)) {
        return;
    }
    canvas_->setSelection(
        document_.paste(canvas_->currentBand(), data->data(kElementsMime), QPointF(2, 2)));
}

void ReportDesigner::setZoomPercent(int percent) {
    // Out-of-range values are brought to the nearest limit: 500 becomes 400, a canvas scale of
    // 4.0. A value with no entry in the box, say 130, is shown as the text "130 %".
    percent = std::clamp(percent, 25, 400);
    canvas_->setZoom(percent / 100.0);
    const int index = zoom_->findData(percent);
    if (index >= 0) {
        zoom_->setCurrentIndex(index);
    } else {
        zoom_->setEditText(QStringLiteral("%1 %").arg(percent));
    }
}

void ReportDesigner::newReport() {
    // A false answer covers both a cancelled question and a save that failed; either way the
    // current report stays open.
    if (!maybeSave()) {
        return;
    }
    document_.newReport();
    canvas_->setSelection({});
}

void ReportDesigner::openReport() {
    if (!maybeSave()) {
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir informe"),
                                                      settings_.folder, settings_.filter);
    if (path.isEmpty()) {
        return;
    }
    QString error;
    // The selection is cleared only after a successful open; on failure the reason is shown and
    // the command ends.
    if (!document_.open(path, &error)) {
        Messages::inform(error, kCaption, MessageIcon::Error, this);
        return;
    }
    canvas_->setSelection({});
}

bool ReportDesigner::saveReport() {
    // A report that has never had a file name needs one first, so Save turns into Save As.
    if (document_.fileName().isEmpty()) {
        return saveReportAs();
    }
    return saveReportTo(document_.fileName());
}

bool ReportDesigner::saveReportAs() {
    QFileDialog dialog(this, QStringLiteral("Guardar informe como"),
                       document_.fileName().isEmpty() ? settings_.folder : document_.fileName(),
                       settings_.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(settings_.defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    return saveReportTo(dialog.selectedFiles().first());
}

bool ReportDesigner::saveReportTo(const QString& path) {
    QString target = path;
    // Only a bare name goes to the report folder. With folder "/informes" and extension "QR2",
    // "ventas" becomes "/informes/ventas.QR2", while "/tmp/ventas.abc" already has a folder and a
    // suffix and stays as it is.
    if (QFileInfo(target).fileName() == target) {
        target = QDir(settings_.folder).filePath(target);
    }
    if (QFileInfo(target).suffix().isEmpty()) {
        target += u'.' + settings_.defaultExtension;
    }
    // The folder may not exist yet, so it is created before writing. Its result is not checked
    // here; failure to write is reported by the save that follows.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString error;
    if (!document_.save(target, &error)) {
        Messages::inform(QStringLiteral("No se pudo guardar el informe en %1.\n%2")
                             .arg(QDir::toNativeSeparators(target), error),
                         kCaption, MessageIcon::Error, this);
        return false;
    }
    return true;
}

ReportPreview* ReportDesigner::preview() {
    ReportPreview* window = nullptr;
    // A data source lets the preview read the set the report names, within the limits. Without one
    // it reads the plain model.
    if (settings_.source) {
        window = new ReportPreview(document_.report(), *settings_.source, this);
        window->setLimits(settings_.limits);
    } else {
        window = new ReportPreview(document_.report(), settings_.data, this);
    }
    // The window deletes itself when closed, so a caller must not keep the returned pointer beyond
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QString error;
    // The run happens before the window is shown. On failure it is deleted unseen and the caller
    // gets null.
    if (!window->layOut(&error)) {
        delete window;
        // Cancelled in the progress window: nothing to say, nothing wrong with the report.
        if (error == ReportRun::kCancelledMessage) {
            return nullptr;
        }
        // Kept for the band dialog, which editBand() hands this text. A cancelled run leaves the
        // earlier error in place, and a successful one clears it.
        lastRunError_ = error;
        Messages::inform(error, QStringLiteral("Vista previa"), MessageIcon::Error, this);
        return nullptr;
    }
    lastRunError_.clear();
    // Modality has to be set before showing to take effect. Non-modal, the preview does not block
    // the designer it was opened from.
    window->setWindowModality(Qt::NonModal);
    window->showMaximized();
    return window;
}

void ReportDesigner::showHelp() {
    // The opener is made on first use and then reused; as a child of the window it goes away with
    // it.
    if (!help_) {
        help_ = new DocumentOpener(this, kCaption);
        help_->setObjectName(QStringLiteral("abrirayuda"));
    }
    help_->open(settings_.helpFile);
}

bool ReportDesigner::maybeSave() {
    if (!document_.isModified()) {
        return true;
    }
    const MessageButton answer = Messages::show(
        {QStringLiteral("¿Guardar los cambios del informe?"), QStringLiteral("Atención"),
         MessageIcon::Question, MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
         this, MessageButton::Yes});
    // True means the caller may go on. Yes depends on the save, so cancelling Save As also stops
    // the caller; No goes on without saving; any other answer stops it.
    if (answer == MessageButton::Yes) {
        return saveReport();
    }
    return answer == MessageButton::No;
}

void ReportDesigner::done(int result) {
    // Escape and the close box come here: a changed report is not lost without asking.
    if (!closing_ && !maybeSave()) {
        // Returning before QDialog::done() keeps the window open.
        return;
    }
    closing_ = false;
    QDialog::done(result);
}

void ReportDesigner::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    closing_ = true;  // answered already: done() does not ask again
    // For a visible dialog this calls reject(), which leads to done() while closing_ is still set.
    QDialog::closeEvent(event);
    // Cleared here too, in case done() was not reached; a flag left set would let a later close
    // skip the question.
    closing_ = false;
}

}  // namespace tarsell::reports
