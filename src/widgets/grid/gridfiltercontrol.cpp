// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridfiltercontrol.h"

#include "widgets/grid/customfilterdialog.h"
#include "widgets/grid/filterbar.h"
#include "widgets/grid/filterpopup.h"
#include "widgets/grid/gridcolumnnames.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"

#include <QListView>

namespace tarsell {

namespace {

// Carries filter requests from the filter bar, a column's drop-down and the dialogs into the
// model, and shows the model's filter back in the bar. setFilter() and setColumnFilter() touch
// only the model; filterChanged() is the return path that records the filter as recent, refreshes
// the bar and repaints the header, so it has to run after the model's filter has changed. Recent
// filters are kept as text with column names and parsed again on each use.
constexpr int kMaxRecentFilters = 10;

}  // namespace

GridFilterControl::GridFilterControl(GridModel& model, GridTableView& view, FilterBar& bar,
                                     QWidget* owner)
    : QObject(owner), model_(model), view_(view), bar_(bar), owner_(owner) {
    connect(&bar_, &FilterBar::clearRequested, this, [this] { setFilter(GridFilter{}); });
    connect(&bar_, &FilterBar::activeToggled, this, &GridFilterControl::setActive);
    connect(&bar_, &FilterBar::recentFilterChosen, this, &GridFilterControl::applyRecentFilter);
    connect(&bar_, &FilterBar::customizeRequested, this, &GridFilterControl::builderRequested);
}

void GridFilterControl::setFilter(const GridFilter& filter) {
    model_.setFilter(filter);
}

void GridFilterControl::setColumnFilter(const ColumnFilter& filter) {
    model_.setColumnFilter(filter);
}

// Refreshes the bar here directly, because switching the filter on or off leaves its text and the
// recent list as they are.
void GridFilterControl::setActive(bool active) {
    model_.setFilterActive(active);
    bar_.setFilter(text(), active);
}

QString GridFilterControl::text() const {
    return DescribeFilter(model_.filter(),
                          [this](int column) { return model_.columnCaption(column); });
}

void GridFilterControl::pushRecentFilter() {
    if (model_.filter().isEmpty()) {
        return;
    }
    const QString serialized = SerializeFilter(
        model_.filter(), [this](int column) { return GridColumnName(model_, column); });
    // Removing before prepending moves a repeated filter to the front instead of listing it twice:
    // C pushed onto [A, B, C] gives [C, A, B].
    recentFilters_.removeAll(serialized);
    recentFilters_.prepend(serialized);
    while (recentFilters_.size() > kMaxRecentFilters) {
        recentFilters_.removeLast();
    }
}

void GridFilterControl::setRecentFilters(const QStringList& filters) {
    recentFilters_.clear();
    for (const QString& filter : filters) {
        // Parsing is only a test here: entries that are unreadable, empty, repeated or beyond the
        // limit are dropped, and the text itself is stored in the order given.
        const auto parsed = ParseFilter(
            filter, [this](const QString& name) { return GridColumnByName(model_, name); });
        if (parsed && !parsed->isEmpty() && !recentFilters_.contains(filter) &&
            recentFilters_.size() < kMaxRecentFilters) {
            recentFilters_ << filter;
        }
    }
    // Also pushes the model's current filter to the front, so with ten entries loaded and a
    // different filter set, the tenth drops out.
    filterChanged();
}

void GridFilterControl::applyRecentFilter(int index) {
    if (index < 0 || index >= recentFilters_.size()) {
        return;
    }
    const auto parsed = ParseFilter(recentFilters_[index], [this](const QString& name) {
        return GridColumnByName(model_, name);
    });
    if (parsed) {
        // Switched on first, so a chosen filter takes effect even when filtering was off.
        setActive(true);
        setFilter(*parsed);
    }
}

void GridFilterControl::filterChanged() {
    pushRecentFilter();
    bar_.setFilter(text(), model_.isFilterActive());
    QStringList descriptions;
    for (const QString& recent : recentFilters_) {
        const auto parsed = ParseFilter(
            recent, [this](const QString& name) { return GridColumnByName(model_, name); });
        // An unreadable entry still adds an empty string, since the bar reports a choice by
        // position and applyRecentFilter() uses it as an index into recentFilters_.
        descriptions << (parsed ? DescribeFilter(*parsed,
                                                 [this](int c) { return model_.columnCaption(c); })
                                : QString());
    }
    bar_.setRecentFilters(descriptions);
    bar_.setVisible(!model_.filter().isEmpty());
    // The header draws a funnel on filtered columns, so it has to be repainted too.
    view_.gridHeader()->viewport()->update();
}

FilterPopup* GridFilterControl::showPopup(int column) {
    if (column < 0 || column >= model_.sourceColumnCount()) {
        return nullptr;
    }
    auto* popup = new FilterPopup(&model_, column, owner_);
    connect(popup, &FilterPopup::filterChosen, this, &GridFilterControl::setColumnFilter);
    connect(popup, &FilterPopup::customRequested, this, [this](int c) {
        // After the drop-down has closed.
        QMetaObject::invokeMethod(
            this, [this, c] { editCustomFilter(c); }, Qt::QueuedConnection);
    });
    GridHeader* header = view_.gridHeader();
    const QPoint below = header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(column), header->height()));
    popup->move(below);
    popup->show();
    popup->list()->setFocus();
    return popup;
}

bool GridFilterControl::editCustomFilter(int column) {
    CustomFilterDialog dialog(&model_, column, {}, owner_);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    setColumnFilter(dialog.columnFilter());
    return true;
}

// Returns false and leaves the model alone when there are no columns or the dialog is cancelled.
// With several filtered columns it starts at the first one.
bool GridFilterControl::showBuilder(const QList<int>& columns, int focusedColumn) {
    if (columns.isEmpty()) {
        return false;
    }
    const int column =
        model_.filter().isEmpty() ? focusedColumn : model_.filter().columns.front().column;
    CustomFilterDialog dialog(&model_, column, columns, owner_);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    setActive(true);
    setColumnFilter(dialog.columnFilter());
    return true;
}

}  // namespace tarsell
