// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace tarsell {

class FilterBar;
class FilterPopup;
class GridModel;
class GridTableView;
struct ColumnFilter;
struct GridFilter;

// The grid's filter controls wired to its model: the filter bar under the rows (with the
// recently used filters), the drop-down of a column's header button, the custom filter and the
// filter builder dialogs.
class GridFilterControl : public QObject {
    Q_OBJECT

public:
    // Dialogs and drop-downs open over `owner`.
    GridFilterControl(GridModel& model, GridTableView& view, FilterBar& bar, QWidget* owner);

    void setFilter(const GridFilter& filter);
    void setColumnFilter(const ColumnFilter& filter);
    void setActive(bool active);
    // The filter as the bar shows it.
    QString text() const;

    // Recently used filters, serialized, newest first.
    const QStringList& recentFilters() const { return recentFilters_; }
    // Keeps the ones this grid can read, up to the limit.
    void setRecentFilters(const QStringList& filters);
    void forgetRecentFilters() { recentFilters_.clear(); }
    void applyRecentFilter(int index);

    // The filter changed: remembered among the recent ones, shown in the bar.
    void filterChanged();

    FilterPopup* showPopup(int column);
    bool editCustomFilter(int column);
    // The builder offers `columns`, starting at the filtered column or else at `focusedColumn`.
    bool showBuilder(const QList<int>& columns, int focusedColumn);

Q_SIGNALS:
    // "Personalizar..." in the filter bar.
    void builderRequested();

private:
    void pushRecentFilter();

    GridModel& model_;
    GridTableView& view_;
    FilterBar& bar_;
    QWidget* owner_;
    QStringList recentFilters_;
};

}  // namespace tarsell
