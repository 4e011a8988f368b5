// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridviewstate.h"

#include <QSettings>

namespace tarsell {

namespace {

// Stores the state of a grid view in QSettings and reads it back. A view is one settings group
// holding single values and two arrays, one for the recent filters and one for the columns.
// Enumerations are written as short words, and small helpers translate them in both directions.
// Reading checks each boolean and number and falls back to a default, so one damaged value does
// not spoil the rest. Both directions must use the same key names, and each group or array that is
// opened has to be closed again in reverse order.
QString alignmentKey(const std::optional<Qt::Alignment>& alignment) {
    if (!alignment) {
        return QStringLiteral("default");
    }
    // Tests single flags because an alignment may also carry a vertical part: AlignRight with
    // AlignVCenter still gives "right". Whatever has neither of the two tested flags is stored as
    // "left".
    if (*alignment & Qt::AlignRight) {
        return QStringLiteral("right");
    }
    if (*alignment & Qt::AlignHCenter) {
        return QStringLiteral("center");
    }
    return QStringLiteral("left");
}

// Returns the horizontal flag alone, so a vertical part does not survive saving. "default", a
// missing value and unknown words all give nothing, which means the column's own alignment.
std::optional<Qt::Alignment> alignmentFromKey(const QString& key) {
    if (key == QLatin1String("right")) {
        return Qt::AlignRight;
    }
    if (key == QLatin1String("center")) {
        return Qt::AlignHCenter;
    }
    if (key == QLatin1String("left")) {
        return Qt::AlignLeft;
    }
    return std::nullopt;
}

QString orderKey(const std::optional<Qt::SortOrder>& order) {
    if (!order) {
        return QStringLiteral("none");
    }
    return *order == Qt::AscendingOrder ? QStringLiteral("ascending")
                                        : QStringLiteral("descending");
}

// The match is exact, so "none", a missing value or "Ascending" with a capital letter all mean
// unsorted.
std::optional<Qt::SortOrder> orderFromKey(const QString& key) {
    if (key == QLatin1String("ascending")) {
        return Qt::AscendingOrder;
    }
    if (key == QLatin1String("descending")) {
        return Qt::DescendingOrder;
    }
    return std::nullopt;
}

// A stored boolean; anything unreadable keeps the default.
bool readBool(const QSettings& settings, const QString& key, bool fallback) {
    // Goes through text because a settings backend may hand back either a real boolean or a
    // string. " TRUE " is accepted, while "yes" or a missing key gives the fallback.
    const QString text = settings.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    return fallback;
}

// Gives the stored number if it parses and lies within minimum and maximum, both included. The
// fallback is returned unchecked, so it may lie outside that range, as -1 does for position and
// width.
int readInt(const QSettings& settings, const QString& key, int fallback, int minimum, int maximum) {
    bool ok = false;
    const int value = settings.value(key).toString().trimmed().toInt(&ok);
    return ok && value >= minimum && value <= maximum ? value : fallback;
}

}  // namespace

void WriteGridViewState(const GridViewState& state, QSettings& settings, const QString& viewName) {
    // Removes the old group first, because a shorter list would otherwise leave the surplus
    // entries of the previous one in the settings.
    settings.remove(viewName);
    settings.beginGroup(viewName);
    settings.setValue(QStringLiteral("Version"), 1);
    settings.setValue(QStringLiteral("Footer"), state.footerVisible);
    settings.setValue(QStringLiteral("GroupByBox"), state.groupByBoxVisible);
    settings.setValue(QStringLiteral("GroupFooters"), state.groupFootersVisible);
    settings.setValue(QStringLiteral("NewItemRow"), state.newItemRowVisible);
    settings.setValue(QStringLiteral("Filter"), state.filter);
    settings.setValue(QStringLiteral("FilterActive"), state.filterActive);
    settings.beginWriteArray(QStringLiteral("RecentFilters"),
                             static_cast<int>(state.recentFilters.size()));
    for (int i = 0; i < state.recentFilters.size(); ++i) {
        settings.setArrayIndex(i);
        // Does not clash with the view's own "Filter": inside the array the key gets a numbered
        // prefix, and index 0 is stored as RecentFilters/1/Filter.
        settings.setValue(QStringLiteral("Filter"), state.recentFilters[i]);
    }
    settings.endArray();
    settings.beginWriteArray(QStringLiteral("Columns"), static_cast<int>(state.columns.size()));
    for (int i = 0; i < static_cast<int>(state.columns.size()); ++i) {
        const GridColumnViewState& c = state.columns[static_cast<std::size_t>(i)];
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Name"), c.name);
        settings.setValue(QStringLiteral("Position"), c.position);
        settings.setValue(QStringLiteral("Width"), c.width);
        settings.setValue(QStringLiteral("Visible"), c.visible);
        settings.setValue(QStringLiteral("Alignment"), alignmentKey(c.alignment));
        settings.setValue(QStringLiteral("SortOrder"), orderKey(c.sortOrder));
        settings.setValue(QStringLiteral("SortIndex"), c.sortIndex);
        settings.setValue(QStringLiteral("GroupIndex"), c.groupIndex);
        settings.setValue(QStringLiteral("VisibleBeforeGrouping"), c.visibleBeforeGrouping);
        settings.setValue(QStringLiteral("FooterSummary"), SummaryKindKey(c.footerSummary));
        settings.setValue(QStringLiteral("GroupSummary"), SummaryKindKey(c.groupSummary));
    }
    settings.endArray();
    settings.endGroup();
}

std::optional<GridViewState> ReadGridViewState(QSettings& settings, const QString& viewName) {
    // Only direct child groups are listed, so the name must be a single level without a slash.
    // Returning before beginGroup leaves the caller's current group unchanged.
    if (!settings.childGroups().contains(viewName)) {
        return std::nullopt;
    }
    GridViewState state;
    settings.beginGroup(viewName);
    // The new state already holds the defaults, so passing its own field as the fallback keeps the
    // default when the value is unreadable.
    state.footerVisible = readBool(settings, QStringLiteral("Footer"), state.footerVisible);
    state.groupByBoxVisible =
        readBool(settings, QStringLiteral("GroupByBox"), state.groupByBoxVisible);
    state.groupFootersVisible =
        readBool(settings, QStringLiteral("GroupFooters"), state.groupFootersVisible);
    state.newItemRowVisible =
        readBool(settings, QStringLiteral("NewItemRow"), state.newItemRowVisible);
    // Taken as raw text; parsing waits until the view is applied, when the grid's column names are
    // known.
    state.filter = settings.value(QStringLiteral("Filter")).toString();
    state.filterActive = readBool(settings, QStringLiteral("FilterActive"), state.filterActive);

    // Limits the loops when a damaged array size is huge: a stored size of 50000 reads only the
    // first 10000 entries.
    constexpr int kMaxEntries = 10000;
    const int recent =
        std::min(settings.beginReadArray(QStringLiteral("RecentFilters")), kMaxEntries);
    for (int i = 0; i < recent; ++i) {
        settings.setArrayIndex(i);
        const QString filter = settings.value(QStringLiteral("Filter")).toString();
        // Empty entries are dropped, so the list may end up shorter than the stored size.
        if (!filter.isEmpty()) {
            state.recentFilters << filter;
        }
    }
    settings.endArray();

    const int columns = std::min(settings.beginReadArray(QStringLiteral("Columns")), kMaxEntries);
    for (int i = 0; i < columns; ++i) {
        settings.setArrayIndex(i);
        GridColumnViewState c;
        c.name = settings.value(QStringLiteral("Name")).toString();
        // Without a name the entry could not be matched to a column of the grid.
        if (c.name.isEmpty()) {
            continue;
        }
        // Here -1 means unknown, and such a column is placed after those with a known position.
        c.position = readInt(settings, QStringLiteral("Position"), -1, 0, kMaxEntries);
        // 250 is kept, while 100001 or "wide" becomes -1, which leaves the grid's width alone when
        // the view is applied.
        c.width = readInt(settings, QStringLiteral("Width"), -1, 0, 100000);
        c.visible = readBool(settings, QStringLiteral("Visible"), true);
        c.alignment = alignmentFromKey(settings.value(QStringLiteral("Alignment")).toString());
        c.sortOrder = orderFromKey(settings.value(QStringLiteral("SortOrder")).toString());
        // The minimum is -1 here because that is a regular stored value, meaning the column takes
        // no part in the sorting; the group index works the same way.
        c.sortIndex = readInt(settings, QStringLiteral("SortIndex"), -1, -1, kMaxEntries);
        c.groupIndex = readInt(settings, QStringLiteral("GroupIndex"), -1, -1, kMaxEntries);
        c.visibleBeforeGrouping = readBool(settings, QStringLiteral("VisibleBeforeGrouping"), true);
        c.footerSummary =
            SummaryKindFromKey(settings.value(QStringLiteral("FooterSummary")).toString());
        c.groupSummary =
            SummaryKindFromKey(settings.value(QStringLiteral("GroupSummary")).toString());
        state.columns.push_back(std::move(c));
    }
    settings.endArray();
    // Leaves the settings in the group the caller had open, so further reads by the caller resolve
    // as before.
    settings.endGroup();
    return state;
}

}  // namespace tarsell
