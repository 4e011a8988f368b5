// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/reportdocument.h"

#include "reports/engine/reportfile.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <algorithm>
#include <ranges>

namespace tarsell::reports {

// One step of the undo stack: the report before and after the change.
class ReportSnapshotCommand : public QUndoCommand {
public:
    // Holds two whole reports instead of a description of the change, so every kind of edit can
    // use this one class and undo needs no inverse operation. The reference to the document must
    // stay valid as long as the command does; the stack that owns the commands is a member of that
    // document.
    ReportSnapshotCommand(ReportDocument& document, const QString& text, Report before,
                          Report after, QString mergeTag)
        : QUndoCommand(text),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          mergeTag_(std::move(mergeTag)) {}

    void undo() override { document_.restore(before_); }
    // QUndoStack::push() calls redo() at once, so this is also the way a new change first reaches
    // the report.
    void redo() override { document_.restore(after_); }
    // An id of -1 tells the stack not to try a merge. Commands with a tag share the id 1 and are
    // then told apart by the tag in mergeWith().
    int id() const override { return mergeTag_.isEmpty() ? -1 : 1; }
    // Typing in a property of one element is one step, not one per key.
    bool mergeWith(const QUndoCommand* other) override {
        // The cast relies on the stack offering a command for merging only when both ids are equal
        // and not -1.
        const auto* next = static_cast<const ReportSnapshotCommand*>(other);
        if (next->mergeTag_ != mergeTag_) {
            return false;
        }
        // before_ stays as it was, so one undo goes back to the state ahead of the first edit:
        // with a text typed as "a", "ab", "abc", the merged step ends at "abc" and undoes all
        // three.
        after_ = next->after_;
        return true;
    }

private:
    ReportDocument& document_;
    Report before_;
    Report after_;
    QString mergeTag_;
};

namespace {

constexpr double kNewBandHeightMm = 10;
constexpr double kNewGroupBandHeightMm = 6;

// Grows the rectangle to the right and downwards; the top left corner stays. A negative width or
// height also comes out as the minimum.
QRectF withMinimumSize(QRectF rect) {
    rect.setWidth(std::max(rect.width(), ReportDocument::kMinimumSizeMm));
    rect.setHeight(std::max(rect.height(), ReportDocument::kMinimumSizeMm));
    return rect;
}

}  // namespace

// Undoing back to the saved state, or away from it, changes the clean flag, and listeners hear of
// it through the same changed() signal as an edit of the report.
ReportDocument::ReportDocument(QObject* parent) : QObject(parent), report_(emptyReport()) {
    connect(&undo_, &QUndoStack::cleanChanged, this, [this] { Q_EMIT changed(); });
}

// The starting point has a title and a detail band; the other bands are empty optionals until
// addBand() or addGroup() fills them.
Report ReportDocument::emptyReport() {
    Report report;
    report.dataSet = QStringLiteral("hacienda");
    report.titleBand = ReportBand{};
    report.titleBand->heightMm = 15;
    report.detail = ReportBand{};
    report.detail->heightMm = 6;
    return report;
}

// Not an undoable step. The history is cleared because its snapshots belong to the previous
// report, and an undo would bring that one back under the new file name.
void ReportDocument::newReport(const QString& fileName) {
    undo_.clear();
    fileName_ = fileName;
    report_ = emptyReport();
    Q_EMIT changed();
}

bool ReportDocument::open(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) {
        newReport(path);
        return true;
    }
    // The file is loaded into a local first, so a failure leaves the open report, its name and its
    // history as they were.
    std::optional<Report> loaded = LoadReport(path, error);
    if (!loaded) {
        return false;
    }
    undo_.clear();
    fileName_ = path;
    report_ = std::move(*loaded);
    Q_EMIT changed();
    return true;
}

// When writing fails nothing changes here, so the document keeps its name and still counts as
// modified.
bool ReportDocument::save(const QString& path, QString* error) {
    if (!SaveReport(report_, path, error)) {
        return false;
    }
    // The name is set before the signals, since listeners read fileName() when they hear them.
    // changed() is emitted explicitly because setClean() signals nothing if the stack was already
    // clean, as when an unmodified report is saved under another name. saved() comes last, with
    // the document in its final state.
    fileName_ = path;
    undo_.setClean();
    Q_EMIT changed();
    Q_EMIT saved(path);
    return true;
}

// Lists the bands present from top to bottom. Group headers go from the outermost group inwards
// and footers the other way round, so that groups nest about the detail: with groups 0 and 1 the
// order is header 0, header 1, detail, footer 1, footer 0.
QList<BandRef> ReportDocument::bands() const {
    QList<BandRef> list;
    if (report_.titleBand) {
        list.append({BandSlot::Title});
    }
    if (report_.pageHeader) {
        list.append({BandSlot::PageHeader});
    }
    for (int g = 0; g < report_.groups.size(); ++g) {
        if (report_.groups[g].header) {
            list.append({BandSlot::GroupHeader, g});
        }
    }
    if (report_.detail) {
        list.append({BandSlot::Detail});
    }
    for (int g = static_cast<int>(report_.groups.size()) - 1; g >= 0; --g) {
        if (report_.groups[g].footer) {
            list.append({BandSlot::GroupFooter, g});
        }
    }
    if (report_.pageFooter) {
        list.append({BandSlot::PageFooter});
    }
    if (report_.summary) {
        list.append({BandSlot::Summary});
    }
    return list;
}

// Returns the place where a band may stand, not the band, so addBand() can fill it and
// removeBand() can empty it. Null means that the place itself does not exist, as with a group
// index out of range. It takes the report as a parameter so that it works on the edited copy as
// well as on the current report. The pointer is good only until that report's group list changes.
std::optional<ReportBand>* ReportDocument::slotIn(Report& report, const BandRef& ref) {
    switch (ref.slot) {
        case BandSlot::Title:
            return &report.titleBand;
        case BandSlot::PageHeader:
            return &report.pageHeader;
        case BandSlot::Detail:
            return &report.detail;
        case BandSlot::PageFooter:
            return &report.pageFooter;
        case BandSlot::Summary:
            return &report.summary;
        case BandSlot::GroupHeader:
        case BandSlot::GroupFooter:
            if (ref.group < 0 || ref.group >= report.groups.size()) {
                return nullptr;
            }
            return ref.slot == BandSlot::GroupHeader ? &report.groups[ref.group].header
                                                     : &report.groups[ref.group].footer;
    }
    return nullptr;
}

// Null covers both cases: no such place, and a place without a band.
ReportBand* ReportDocument::bandIn(Report& report, const BandRef& ref) {
    std::optional<ReportBand>* slot = slotIn(report, ref);
    return slot && *slot ? &**slot : nullptr;
}

const ReportBand* ReportDocument::band(const BandRef& ref) const {
    // The cast lets this const method share the one lookup; the result is handed out as const
    // again.
    return bandIn(const_cast<Report&>(report_), ref);
}

// A reference may be older than the last edit, so band and index are both checked and a stale one
// gives null.
const ReportElement* ReportDocument::element(const ElementRef& ref) const {
    const ReportBand* owner = band(ref.band);
    if (!owner || ref.index < 0 || ref.index >= owner->elements.size()) {
        return nullptr;
    }
    return &owner->elements[ref.index];
}

QString ReportDocument::bandCaption(const Report& report, const BandRef& ref) {
    // A group index out of range gives an empty field name, so a caption can be asked for without
    // checking the reference first.
    const auto groupField = [&] {
        return ref.group >= 0 && ref.group < report.groups.size() ? report.groups[ref.group].field
                                                                  : QString();
    };
    switch (ref.slot) {
        case BandSlot::Title:
            return QStringLiteral("Título");
        case BandSlot::PageHeader:
            return QStringLiteral("Cabecera de página");
        case BandSlot::GroupHeader:
            return QStringLiteral("Cabecera de grupo: %1").arg(groupField());
        case BandSlot::Detail:
            return QStringLiteral("Detalle");
        case BandSlot::GroupFooter:
            return QStringLiteral("Pie de grupo: %1").arg(groupField());
        case BandSlot::PageFooter:
            return QStringLiteral("Pie de página");
        case BandSlot::Summary:
            return QStringLiteral("Resumen");
    }
    return {};
}

// Puts references in a fixed order whatever the order of selection. Removals walk the result
// backwards, so that indexes still to be used do not shift; copies walk it forwards, so that
// elements of a band keep their order among themselves.
QList<ElementRef> ReportDocument::sortedByBandAndIndex(QList<ElementRef> refs) {
    std::sort(refs.begin(), refs.end(), [](const ElementRef& a, const ElementRef& b) {
        if (a.band.slot != b.band.slot) {
            return a.band.slot < b.band.slot;
        }
        if (a.band.group != b.band.group) {
            return a.band.group < b.band.group;
        }
        return a.index < b.index;
    });
    return refs;
}

// The editing methods prepare a changed copy and end here. report_ is still the old report when
// the command is built, which makes it the "before" snapshot; push() then runs redo(), which
// installs the new one through restore() and emits changed(). Assigning report_ before this call
// would make both snapshots equal and the step impossible to undo.
void ReportDocument::commit(const QString& text, const Report& after, const QString& mergeTag) {
    undo_.push(new ReportSnapshotCommand(*this, text, report_, after, mergeTag));
}

void ReportDocument::restore(const Report& report) {
    report_ = report;
    Q_EMIT changed();
}

// A band that does not exist gives a default reference and no undo step. Otherwise the element
// goes last in its band: in a band that holds 3 elements the reference returned has index 3.
ElementRef ReportDocument::insertElement(const BandRef& bandRef, const ReportElement& element) {
    Report after = report_;
    ReportBand* target = bandIn(after, bandRef);
    if (!target) {
        return {};
    }
    ReportElement added = element;
    added.geometryMm = withMinimumSize(added.geometryMm);
    target->elements.append(added);
    const ElementRef ref{bandRef, static_cast<int>(target->elements.size()) - 1};
    commit(QStringLiteral("Insertar elemento"), after);
    return ref;
}

void ReportDocument::setElement(const ElementRef& ref, const ReportElement& element) {
    Report after = report_;
    ReportBand* target = bandIn(after, ref.band);
    if (!target || ref.index < 0 || ref.index >= target->elements.size()) {
        return;
    }
    target->elements[ref.index] = element;
    target->elements[ref.index].geometryMm = withMinimumSize(element.geometryMm);
    // The tag names the element by slot, group and index, so successive edits of the same element
    // merge into one step, while an edit of another element, or another kind of change between
    // them, starts a new one.
    commit(QStringLiteral("Cambiar propiedades"), after,
           QStringLiteral("%1/%2/%3")
               .arg(static_cast<int>(ref.band.slot))
               .arg(ref.band.group)
               .arg(ref.index));
}

// The common path for moving and resizing. Applies edit to each element found, skips stale
// references, and makes one undo step for the whole selection, or none if no rectangle changed, so
// an arrow key pressed against the edge of a band does not fill the history.
void ReportDocument::editGeometries(const QString& text, const QList<ElementRef>& refs,
                                    const std::function<QRectF(QRectF)>& edit) {
    Report after = report_;
    bool any = false;
    for (const ElementRef& ref : refs) {
        ReportBand* target = bandIn(after, ref.band);
        if (!target || ref.index < 0 || ref.index >= target->elements.size()) {
            continue;
        }
        QRectF& geometry = target->elements[ref.index].geometryMm;
        const QRectF before = geometry;
        // The minimum is applied to what edit returns, so the callers do not have to see to it.
        geometry = withMinimumSize(edit(geometry));
        any = any || geometry != before;
    }
    if (any) {
        commit(text, after);
    }
}

// Each element is held back at the edge by itself: one at left 3 moved by -5 ends at 0, while one
// at left 10 ends at 5. There is no limit to the right or downwards.
void ReportDocument::moveElements(const QList<ElementRef>& refs, QPointF deltaMm) {
    editGeometries(QStringLiteral("Mover"), refs, [deltaMm](QRectF rect) {
        rect.translate(deltaMm);
        // Never above or left of the band.
        rect.moveTopLeft({std::max(0.0, rect.left()), std::max(0.0, rect.top())});
        return rect;
    });
}

// The top left corner stays, and a negative delta that would shrink an element too far stops at
// the minimum size.
void ReportDocument::resizeElements(const QList<ElementRef>& refs, QSizeF deltaMm) {
    editGeometries(QStringLiteral("Cambiar tamaño"), refs, [deltaMm](QRectF rect) {
        rect.setSize(rect.size() + deltaMm);
        return rect;
    });
}

void ReportDocument::setGeometry(const ElementRef& ref, const QRectF& geometryMm) {
    editGeometries(QStringLiteral("Cambiar tamaño"), {ref},
                   [geometryMm](const QRectF&) { return geometryMm; });
}

void ReportDocument::deleteElements(const QList<ElementRef>& refs) {
    Report after = report_;
    const QList<ElementRef> sorted = sortedByBandAndIndex(refs);
    bool any = false;
    // Goes from the highest index to the lowest. With elements 1 and 3 selected, removing 1 first
    // would move 3 to index 2 and the second removal would take the wrong element.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        ReportBand* target = bandIn(after, it->band);
        if (target && it->index >= 0 && it->index < target->elements.size()) {
            target->elements.removeAt(it->index);
            any = true;
        }
    }
    if (any) {
        commit(QStringLiteral("Eliminar"), after);
    }
}

// The fragment is a complete report whose detail band holds the copied elements, whichever bands
// they came from, so the report file format serves for the clipboard too. Stale references are
// skipped; if nothing is left the result is empty, which cut() takes as nothing to do.
QByteArray ReportDocument::copy(const QList<ElementRef>& refs) const {
    Report fragment;
    fragment.detail = ReportBand{};
    for (const ElementRef& ref : sortedByBandAndIndex(refs)) {
        if (const ReportElement* e = element(ref)) {
            fragment.detail->elements.append(*e);
        }
    }
    if (fragment.detail->elements.isEmpty()) {
        return {};
    }
    return SerializeReport(fragment);
}

QList<ElementRef> ReportDocument::paste(const BandRef& bandRef, const QByteArray& fragment,
                                        QPointF offsetMm) {
    // The bytes may be something other than a fragment from copy(); what does not parse, or has no
    // elements in its detail, changes nothing and returns an empty list.
    const std::optional<Report> parsed = ParseReport(fragment);
    if (!parsed || !parsed->detail || parsed->detail->elements.isEmpty()) {
        return {};
    }
    Report after = report_;
    ReportBand* target = bandIn(after, bandRef);
    if (!target) {
        return {};
    }
    QList<ElementRef> added;
    for (ReportElement element : parsed->detail->elements) {
        element.geometryMm.translate(offsetMm);
        target->elements.append(element);
        // The index is taken after appending, so each reference points at the element just added
        // and the caller can select the pasted ones.
        added.append({bandRef, static_cast<int>(target->elements.size()) - 1});
    }
    commit(QStringLiteral("Pegar"), after);
    return added;
}

QList<ElementRef> ReportDocument::duplicate(const QList<ElementRef>& refs) {
    Report after = report_;
    QList<ElementRef> added;
    for (const ElementRef& ref : sortedByBandAndIndex(refs)) {
        // Originals are read from report_ while copies go into the separate report, so the band
        // being read does not grow during the loop. The band looked up below exists, since the
        // copy has the same bands as the report where the element was found.
        const ReportElement* original = element(ref);
        if (!original) {
            continue;
        }
        ReportBand* target = bandIn(after, ref.band);
        ReportElement copy = *original;
        copy.name.clear();  // script names stay unique
        // The shift of 2 mm keeps the copy from hiding its original.
        copy.geometryMm.translate(2, 2);
        target->elements.append(copy);
        added.append({ref.band, static_cast<int>(target->elements.size()) - 1});
    }
    if (!added.isEmpty()) {
        commit(QStringLiteral("Duplicar"), after);
    }
    return added;
}

QList<ElementRef> ReportDocument::cut(const QList<ElementRef>& refs, QByteArray* fragment) {
    *fragment = copy(refs);
    // Nothing is removed unless the fragment holds something to paste back.
    if (fragment->isEmpty()) {
        return {};
    }
    Report after = report_;
    const QList<ElementRef> sorted = sortedByBandAndIndex(refs);
    for (const ElementRef& ref : sorted | std::views::reverse) {
        if (ReportBand* target = bandIn(after, ref.band)) {
            target->elements.removeAt(ref.index);
        }
    }
    commit(QStringLiteral("Cortar"), after);
    return refs;
}

// Only group bands keep the group index; for the others it becomes -1, and that is also how the
// height is chosen below. If the band is already there, its reference is returned and no undo step
// is made.
BandRef ReportDocument::addBand(BandSlot slot, int group) {
    const BandRef ref{slot,
                      slot == BandSlot::GroupHeader || slot == BandSlot::GroupFooter ? group : -1};
    Report after = report_;
    std::optional<ReportBand>* target = slotIn(after, ref);
    if (!target || *target) {
        return ref;
    }
    *target = ReportBand{};
    (*target)->heightMm = ref.group >= 0 ? kNewGroupBandHeightMm : kNewBandHeightMm;
    commit(QStringLiteral("Añadir banda"), after);
    return ref;
}

int ReportDocument::addGroup(const QString& field) {
    Report after = report_;
    ReportGroup group;
    group.field = field;
    group.header = ReportBand{};
    group.header->heightMm = kNewGroupBandHeightMm;
    group.footer = ReportBand{};
    group.footer->heightMm = kNewGroupBandHeightMm;
    // The new group goes last, which makes it the innermost: its header and footer stand next to
    // the detail in bands(). The number returned is its index, so a third group returns 2.
    after.groups.append(group);
    commit(QStringLiteral("Añadir grupo"), after);
    return static_cast<int>(after.groups.size()) - 1;
}

void ReportDocument::removeBand(const BandRef& ref) {
    Report after = report_;
    std::optional<ReportBand>* target = slotIn(after, ref);
    if (!target || !*target) {
        return;
    }
    // The elements go with the band. For a group band the group itself stays in the list, with its
    // field and its other band.
    target->reset();
    commit(QStringLiteral("Quitar banda"), after);
}

void ReportDocument::removeGroup(int group) {
    if (group < 0 || group >= report_.groups.size()) {
        return;
    }
    Report after = report_;
    // Groups after this one move down by one, so a BandRef with group 2 kept from before the
    // removal of group 1 no longer names the same group.
    after.groups.removeAt(group);
    commit(QStringLiteral("Quitar grupo"), after);
}

void ReportDocument::setBandHeight(const BandRef& ref, double heightMm) {
    Report after = report_;
    ReportBand* target = bandIn(after, ref);
    if (!target) {
        return;
    }
    // A band is never lower than the elements it holds.
    double lowest = kMinimumSizeMm;
    for (const ReportElement& e : target->elements) {
        lowest = std::max(lowest, e.geometryMm.bottom());
    }
    // A band whose lowest element ends at 12 mm, asked to be 8 mm high, becomes 12. If it already
    // was 12, the comparison below ends the call without an undo step.
    heightMm = std::max(heightMm, lowest);
    if (qFuzzyCompare(heightMm, target->heightMm)) {
        return;
    }
    target->heightMm = heightMm;
    commit(QStringLiteral("Cambiar alto de banda"), after);
}

void ReportDocument::setBandSetup(const BandRef& ref, const ReportBand& setup) {
    Report after = report_;
    ReportBand* target = bandIn(after, ref);
    if (!target) {
        return;
    }
    // Both lists are saved before the assignment overwrites the band. What setup holds in these
    // two members is ignored, so a caller can pass a band with just the settings filled in.
    const QList<ReportElement> elements = target->elements;
    const QStringList unknown = target->unknownXml;
    *target = setup;
    target->elements = elements;
    target->unknownXml = unknown;
    commit(QStringLiteral("Configurar banda"), after);
}

void ReportDocument::setGroup(int group, const QString& field, bool newPage) {
    if (group < 0 || group >= report_.groups.size()) {
        return;
    }
    Report after = report_;
    after.groups[group].field = field;
    after.groups[group].newPage = newPage;
    commit(QStringLiteral("Configurar grupo"), after);
}

void ReportDocument::setTitle(const QString& title) {
    // Setting the same title again adds no undo step and does not mark the report as modified.
    if (title == report_.title) {
        return;
    }
    Report after = report_;
    after.title = title;
    commit(QStringLiteral("Cambiar título"), after);
}

void ReportDocument::setPage(const PageSetup& page) {
    Report after = report_;
    after.page = page;
    commit(QStringLiteral("Configurar página"), after);
}

// The three values are changed together so that one undo takes them all back.
void ReportDocument::setDataSource(const QString& dataSet, const QStringList& sortFields,
                                   const QString& filter) {
    Report after = report_;
    after.dataSet = dataSet;
    after.sortFields = sortFields;
    after.filter = filter;
    commit(QStringLiteral("Cambiar datos del informe"), after);
}

void ReportDocument::addDataSet(const ReportDataSet& dataSet) {
    Report after = report_;
    after.dataSets.append(dataSet);
    commit(QStringLiteral("Añadir conjunto de datos"), after);
}

// An index outside the list is ignored; the data set is replaced whole, so the caller passes all
// of its values and not just the changed ones.
void ReportDocument::setDataSet(int index, const ReportDataSet& dataSet) {
    if (index < 0 || index >= report_.dataSets.size()) {
        return;
    }
    Report after = report_;
    after.dataSets[index] = dataSet;
    commit(QStringLiteral("Cambiar conjunto de datos"), after);
}

void ReportDocument::removeDataSet(int index) {
    if (index < 0 || index >= report_.dataSets.size()) {
        return;
    }
    Report after = report_;
    // Later data sets move down by one, so an index kept from before this call may then name
    // another set.
    after.dataSets.removeAt(index);
    commit(QStringLiteral("Quitar conjunto de datos"), after);
}

}  // namespace tarsell::reports
