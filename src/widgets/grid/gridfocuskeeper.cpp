// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridfocuskeeper.h"

#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <algorithm>

namespace tarsell {

namespace {

// Selections larger than this are not carried across a change of layout.
constexpr int kMaxKeptSelection = 20000;

}  // namespace

GridFocusKeeper::GridFocusKeeper(GridModel& model, GridTableView& view, QObject* parent)
    : QObject(parent), model_(model), view_(view) {}

int GridFocusKeeper::focusedRow() const {
    return view_.currentIndex().isValid() ? view_.currentIndex().row() : -1;
}

int GridFocusKeeper::currentSourceRow() const {
    return model_.sourceRow(focusedRow());
}

// Yields each record once, even when several ranges cover the same row in different columns, and
// skips rows without a source row. The contains() search makes the cost grow with the square of
// the selection, which is why rememberCurrent() caps the size before calling this.
QList<int> GridFocusKeeper::selectedSourceRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : view_.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int source = model_.sourceRow(row);
            if (source >= 0 && !rows.contains(source)) {
                rows << source;
            }
        }
    }
    return rows;
}

void GridFocusKeeper::replaceRows(const std::function<void()>& change) {
    {
        // Keeps currentRowChanged() silent while the rows are replaced. The rollback restores the
        // former value, so a call nested in another silent section does not end the silence early.
        QScopedValueRollback guard(syncing_, true);
        savedSource_ = -1;
        change();
    }
    // Source row numbers may now stand for other records, so the next focus is reported even if
    // its number equals the last one.
    lastEmitted_ = -1;
}

void GridFocusKeeper::focusFirstRow() {
    if (model_.rowCount() > 0) {
        QScopedValueRollback guard(syncing_, true);
        view_.focusRow(0);
        // Recorded as if reported, so a later currentRowChanged() for the same record emits
        // nothing.
        lastEmitted_ = model_.sourceRow(0);
    }
}

// When the record already has the focus, its number is still recorded as reported. When it is
// filtered out, lastEmitted_ stays unchanged.
bool GridFocusKeeper::focusSourceRow(int sourceRow) {
    if (sourceRow < 0 || sourceRow == currentSourceRow()) {
        if (sourceRow >= 0) {
            lastEmitted_ = sourceRow;
        }
        return false;
    }
    QScopedValueRollback guard(syncing_, true);
    const int row = model_.revealSourceRow(sourceRow);
    if (row < 0) {
        return false;
    }
    view_.focusRow(row);
    lastEmitted_ = sourceRow;
    return true;
}

// Affects only a restoreCurrent() that runs inside `change`; one that runs later opens the groups
// again.
void GridFocusKeeper::withoutRevealing(const std::function<void()>& change) {
    QScopedValueRollback guard(revealOnRestore_, false);
    change();
}

void GridFocusKeeper::currentRowChanged(int row) {
    if (syncing_) {
        return;
    }
    const int source = model_.sourceRow(row);
    // A row without a source row neither emits nor resets lastEmitted_, so going from record 5 to
    // such a row and back to 5 reports nothing new.
    if (source >= 0 && source != lastEmitted_) {
        lastEmitted_ = source;
        Q_EMIT currentSourceRowChanged(source);
    }
}

void GridFocusKeeper::rememberCurrent() {
    // A call that arrives during restoreCurrent() would overwrite the very state being restored.
    if (restoring_) {
        return;
    }
    savedRow_ = focusedRow();
    savedSource_ = currentSourceRow();
    savedColumn_ = view_.currentIndex().isValid() ? view_.currentIndex().column() : -1;
    savedSelection_.clear();
    const QItemSelection selection = view_.selectionModel()->selection();
    qsizetype selected = 0;
    for (const QItemSelectionRange& range : selection) {
        selected += range.height();
    }
    // A single selected row needs no list, because restoring the focus selects its row anyway.
    if (selected > 1 && selected <= kMaxKeptSelection) {
        savedSelection_ = selectedSourceRows();
    }
}

// For rows group, data, group and a start at 2, the downward search runs off the end and the
// upward one finds 1. Without any data row the start itself is returned.
int GridFocusKeeper::nearestDataRow(int row) const {
    // The nearest record to where the focus was: below it, else above it.
    const int count = model_.rowCount();
    int record = row;
    while (record < count && model_.rowKind(record) != GridRowKind::Data) {
        ++record;
    }
    if (record >= count) {
        record = row;
        while (record >= 0 && model_.rowKind(record) != GridRowKind::Data) {
            --record;
        }
    }
    return record >= 0 ? record : row;
}

void GridFocusKeeper::restoreCurrent() {
    if (restoring_ || model_.rowCount() == 0) {
        return;
    }
    QScopedValueRollback guard(restoring_, true);
    // The focused record stays focused, its groups opened; when it is filtered out the focus
    // goes to the nearest row.
    int row = -1;
    if (savedSource_ >= 0) {
        row = revealOnRestore_ ? model_.revealSourceRow(savedSource_)
                               : model_.visibleRowContaining(savedSource_);
    }
    if (row < 0) {
        // The clamp turns a missing focus (-1) into row 0 and row 12 of a grid now 5 rows long
        // into row 4. It needs the non-empty model checked at the top.
        row = nearestDataRow(std::clamp(savedRow_, 0, model_.rowCount() - 1));
    }
    // The furthest row needed, focus or selection, decides whether the held rows must be shown
    // before any index is made; an index past rowCount() would be invalid.
    int lastWanted = row;
    for (int source : savedSelection_) {
        lastWanted = std::max(lastWanted, model_.rowOfSourceRow(source));
    }
    if (lastWanted >= model_.rowCount()) {
        model_.showAllRows();  // rows held from the view until it first paints
    }
    const bool columnShown = savedColumn_ >= 0 && savedColumn_ < model_.sourceColumnCount() &&
                             !view_.isColumnHidden(savedColumn_);
    const int column = columnShown ? savedColumn_ : view_.firstVisibleColumn();
    QItemSelection selection;
    for (int source : savedSelection_) {
        const int shown = model_.rowOfSourceRow(source);
        if (shown >= 0) {
            selection.select(model_.index(shown, 0), model_.index(shown, 0));
        }
    }
    const QModelIndex current = model_.index(row, std::max(column, 0));
    // Must come before the saved selection is added, since ClearAndSelect would wipe it. syncing_
    // is not set here, so if the focus lands on another record, currentRowChanged() can report it;
    // the same record is held back by lastEmitted_.
    view_.selectionModel()->setCurrentIndex(
        current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        view_.selectionModel()->select(selection,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    scrollIntoSight(current);
    savedSelection_.clear();
}

void GridFocusKeeper::scrollIntoSight(const QModelIndex& current) {
    // A row that went out of sight comes back in the middle, with rows around it, once the
    // table has laid out its new rows.
    const bool inSight = view_.viewport()->rect().contains(view_.visualRect(current).center());
    view_.scrollTo(current);
    if (!inSight) {
        // The rows may change again before the queued call runs; a persistent index follows its
        // row or turns invalid. With the view as context, the call is dropped if the view is
        // destroyed first.
        const QPersistentModelIndex target(current);
        QMetaObject::invokeMethod(
            &view_,
            [view = &view_, target] {
                if (target.isValid()) {
                    view->scrollTo(target, QAbstractItemView::PositionAtCenter);
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace tarsell
