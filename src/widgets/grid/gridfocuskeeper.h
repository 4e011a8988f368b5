// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <functional>

namespace tarsell {

class GridModel;
class GridTableView;

// Keeps the grid's focused record (and a small selection) when the rows are laid out again by
// sorting, grouping or filtering, and tells which record the user focused. Focus moves made by
// the program are not reported back.
class GridFocusKeeper : public QObject {
    Q_OBJECT

public:
    GridFocusKeeper(GridModel& model, GridTableView& view, QObject* parent = nullptr);

    int focusedRow() const;
    int currentSourceRow() const;
    QList<int> selectedSourceRows() const;

    // Runs `change`, which replaces the rows, without keeping or reporting the focus.
    void replaceRows(const std::function<void()>& change);
    // Focuses the first row without reporting it.
    void focusFirstRow();
    // Focuses the row of a source row, opening its groups, without reporting it; false when
    // nothing moved (already focused, or filtered out).
    bool focusSourceRow(int sourceRow);
    // Runs `change` keeping the focused record's groups as they are (closing groups keeps the
    // focus on the closed group instead of opening it again).
    void withoutRevealing(const std::function<void()>& change);

    // The view's focused row moved.
    void currentRowChanged(int row);
    // Around a reset of the grid's rows.
    void rememberCurrent();
    void restoreCurrent();

Q_SIGNALS:
    // The user (not the program) focused another record.
    void currentSourceRowChanged(int sourceRow);

private:
    int nearestDataRow(int row) const;
    void scrollIntoSight(const QModelIndex& current);

    GridModel& model_;
    GridTableView& view_;
    int lastEmitted_ = -1;
    bool syncing_ = false;
    bool restoring_ = false;
    bool revealOnRestore_ = true;
    int savedSource_ = -1;
    int savedRow_ = -1;
    int savedColumn_ = -1;
    QList<int> savedSelection_;
};

}  // namespace tarsell
