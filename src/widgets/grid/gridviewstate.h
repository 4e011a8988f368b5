// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/summary.h"

#include <Qt>

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSettings;

namespace tarsell {

// One column of a saved view, found again by its name.
struct GridColumnViewState {
    QString name;
    int position = -1;  // among the columns, 0 = leftmost
    int width = -1;
    bool visible = true;
    std::optional<Qt::Alignment> alignment;  // nothing: the column's own
    std::optional<Qt::SortOrder> sortOrder;
    int sortIndex = -1;
    int groupIndex = -1;
    bool visibleBeforeGrouping = true;
    SummaryKind footerSummary = SummaryKind::None;
    SummaryKind groupSummary = SummaryKind::None;

    bool operator==(const GridColumnViewState&) const = default;
};

// Everything a saved view keeps of a grid.
struct GridViewState {
    bool footerVisible = true;
    bool groupByBoxVisible = true;
    bool groupFootersVisible = false;
    bool newItemRowVisible = false;
    QString filter;  // serialized; empty for none
    bool filterActive = true;
    QStringList recentFilters;  // serialized, newest first
    std::vector<GridColumnViewState> columns;

    bool operator==(const GridViewState&) const = default;
};

inline const QString kDefaultViewName = QStringLiteral("Grid1");

// Writes the view under the group `viewName`, replacing whatever was stored there.
void WriteGridViewState(const GridViewState& state, QSettings& settings,
                        const QString& viewName = kDefaultViewName);
// Reads what can be read of a stored view: damaged values are left at their defaults and
// damaged columns are skipped. Nothing when no view is stored under that name.
std::optional<GridViewState> ReadGridViewState(QSettings& settings,
                                               const QString& viewName = kDefaultViewName);

}  // namespace tarsell
