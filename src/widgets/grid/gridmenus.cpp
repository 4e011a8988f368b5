// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridmenus.h"

#include "widgets/grid/columnchooser.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"
#include "widgets/grid/gridtexts.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarsell {

// Builds the context menus for column headers, footers and grouping, and opens the two column
// pickers. The builders return a new menu whose checks and enabled states are read from the grid
// and its model at that moment; the actions call back into them when triggered. showForCell()
// chooses a builder by the kind of row and runs the result through exec(). The column chooser is
// kept and reused, whereas the quick customization popup is built for one showing. The grid is
// held by reference and must outlive this object.
GridMenus::GridMenus(DataGrid& grid) : grid_(grid) {}

GridMenus::~GridMenus() = default;

// QMenu::exec() runs its own event loop until the menu closes, so a chosen action has been
// triggered by the time it returns. The menu is then destroyed with the pointer; a null one is
// ignored.
void GridMenus::exec(std::unique_ptr<QMenu> menu, const QPoint& globalPos) {
    if (menu) {
        menu->exec(globalPos);
    }
}

// A column outside the grid, such as -1, is allowed: the entries about a column are disabled,
// while those about the whole grid, such as the footer and best fit for all columns, still work.
std::unique_ptr<QMenu> GridMenus::headerMenu(int column) {
    DataGrid* grid = &grid_;
    GridModel* model = grid->gridModel();
    auto menu = std::make_unique<QMenu>(grid);
    menu->setObjectName(QStringLiteral("headerMenu"));
    const bool valid = column >= 0 && column < grid->columnCount();
    // Unsorted is no order at all, never a made-up value of Qt::SortOrder.
    const std::optional<Qt::SortOrder> sortOrder =
        valid ? model->sortOrder(column) : std::optional<Qt::SortOrder>();
    const bool sorted = sortOrder.has_value();
    // The fallback merely fills the variable. The checks below test sorted first, so an unsorted
    // column shows neither direction as checked.
    const Qt::SortOrder order = sortOrder.value_or(Qt::AscendingOrder);
    const bool grouped = valid && grid->groupColumns().contains(column);

    QAction* ascending = menu->addAction(GridTexts::SortAscending, grid, [grid, column] {
        grid->sortByColumn(column, Qt::AscendingOrder);
    });
    ascending->setCheckable(true);
    ascending->setChecked(sorted && order == Qt::AscendingOrder);
    ascending->setEnabled(valid);
    QAction* descending = menu->addAction(GridTexts::SortDescending, grid, [grid, column] {
        grid->sortByColumn(column, Qt::DescendingOrder);
    });
    descending->setCheckable(true);
    descending->setChecked(sorted && order == Qt::DescendingOrder);
    descending->setEnabled(valid);
    // Enabled for a column that is sorted and not grouped. A grouped column has to leave the
    // grouping before its order can be cleared here.
    menu->addAction(GridTexts::ClearSorting, grid, [grid, column] { grid->clearSorting(column); })
        ->setEnabled(sorted && !grouped);
    menu->addSeparator();
    menu->addAction(GridTexts::GroupByThisField, grid,
                    [grid, column] { grid->groupByColumn(column); })
        ->setEnabled(valid && !grouped);
    menu->addAction(GridTexts::RemoveFromGroup, grid,
                    [grid, column] { grid->ungroupColumn(column); })
        ->setEnabled(grouped);
    // A checkable action flips before it triggers, so checked is the new state and can be passed
    // straight on.
    QAction* box = menu->addAction(GridTexts::GroupByBox, grid,
                                   [grid](bool checked) { grid->setGroupByBoxVisible(checked); });
    box->setCheckable(true);
    // setChecked() emits toggled, not triggered, so showing the current state does not run the
    // handler.
    box->setChecked(grid->isGroupByBoxVisible());
    menu->addSeparator();
    QAction* footer = menu->addAction(GridTexts::Footer, grid,
                                      [grid](bool checked) { grid->setFooterVisible(checked); });
    footer->setCheckable(true);
    footer->setChecked(grid->isFooterVisible());
    QAction* groupFooters = menu->addAction(GridTexts::GroupFooters, grid, [grid](bool checked) {
        grid->setGroupFootersVisible(checked);
    });
    groupFooters->setCheckable(true);
    groupFooters->setChecked(grid->groupFootersVisible());
    menu->addSeparator();
    // Counted so that the last visible column cannot be removed: with three columns of which one
    // is shown the count is 1, and the removal entry is disabled.
    int visibleColumns = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        visibleColumns += grid->isColumnVisible(c) ? 1 : 0;
    }
    menu->addAction(GridTexts::RemoveThisColumn, grid,
                    [grid, column] { grid->setColumnVisible(column, false); })
        ->setEnabled(valid && grid->isColumnVisible(column) && visibleColumns > 1);
    // This handler captures this object rather than the grid, so the object must still exist when
    // the entry is chosen.
    menu->addAction(GridTexts::FieldChooser, grid, [this] { showColumnChooser(); });
    menu->addSeparator();
    QMenu* alignment = menu->addMenu(GridTexts::Alignment);
    alignment->setEnabled(valid);
    // Action groups are exclusive by default, so the three entries act as radio buttons. The group
    // belongs to the submenu and is deleted with it.
    auto* alignments = new QActionGroup(alignment);
    const auto current = valid ? model->columnAlignment(column) : std::nullopt;
    for (const auto& [text, flag] : {std::pair{GridTexts::AlignLeft, Qt::AlignLeft},
                                     std::pair{GridTexts::AlignRight, Qt::AlignRight},
                                     std::pair{GridTexts::AlignCenter, Qt::AlignHCenter}}) {
        // A structured binding cannot be captured by a lambda before C++20, so the flag is copied
        // into a plain local, which also turns it into the flags type.
        const Qt::Alignment value = flag;
        QAction* action = alignment->addAction(
            text, grid, [grid, column, value] { grid->setColumnAlignment(column, value); });
        action->setCheckable(true);
        // Tests the bit rather than equality, because an alignment may carry a vertical flag as
        // well: AlignRight with AlignVCenter still checks the right entry. With no alignment
        // known, no entry is checked.
        action->setChecked(current && (*current & value));
        alignments->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(GridTexts::BestFit, grid, [grid, column] { grid->bestFit(column); })
        ->setEnabled(valid);
    menu->addAction(GridTexts::BestFitAllColumns, grid, [grid] { grid->bestFitAll(); });
    return menu;
}

// For groupFooterRow just the sign counts: zero or more means the summary of group footers, a
// negative value that of the grid's footer. The choice is stored by column, not for the one row. A
// column outside the grid gives an empty menu, not a null pointer.
std::unique_ptr<QMenu> GridMenus::footerMenu(int column, int groupFooterRow) {
    DataGrid* grid = &grid_;
    auto menu = std::make_unique<QMenu>(grid);
    menu->setObjectName(QStringLiteral("footerMenu"));
    if (column < 0 || column >= grid->columnCount()) {
        return menu;
    }
    const bool group = groupFooterRow >= 0;
    const SummaryKind current = group ? grid->groupSummary(column) : grid->footerSummary(column);
    // Sum and Average are enabled for number columns; Min, Max, Count and None are open to all
    // types.
    const bool numeric = grid->gridModel()->columnType(column) == ColumnKeyType::Number;
    auto* kinds = new QActionGroup(menu.get());
    // This lambda may capture by reference because it is used within the function. The handler
    // inside it runs after the function has returned, so it takes copies.
    const auto add = [&](SummaryKind kind, bool enabled) {
        QAction* action =
            menu->addAction(SummaryKindMenuText(kind), grid, [grid, column, kind, group] {
                if (group) {
                    grid->setGroupSummary(column, kind);
                } else {
                    grid->setFooterSummary(column, kind);
                }
            });
        action->setCheckable(true);
        action->setChecked(current == kind);
        action->setEnabled(enabled);
        kinds->addAction(action);
    };
    add(SummaryKind::Sum, numeric);
    add(SummaryKind::Min, true);
    add(SummaryKind::Max, true);
    add(SummaryKind::Count, true);
    add(SummaryKind::Average, numeric);
    menu->addSeparator();
    // Stands apart below the separator but joins the same exclusive group, so it is the checked
    // entry when the column has no summary.
    add(SummaryKind::None, true);
    return menu;
}

// For a column that is not grouped, or -1, the sorting and removal entries are left out and the
// menu starts with those for the whole grouping.
std::unique_ptr<QMenu> GridMenus::groupByBoxMenu(int column) {
    DataGrid* grid = &grid_;
    GridModel* model = grid->gridModel();
    auto menu = std::make_unique<QMenu>(grid);
    menu->setObjectName(QStringLiteral("groupByBoxMenu"));
    if (column >= 0 && grid->groupColumns().contains(column)) {
        const Qt::SortOrder order = model->sortOrder(column).value_or(Qt::AscendingOrder);
        // Goes to the model's group order, whereas the header menu sorts through the grid's
        // sortByColumn().
        QAction* ascending = menu->addAction(GridTexts::SortAscending, grid, [model, column] {
            model->setGroupOrder(column, Qt::AscendingOrder);
        });
        ascending->setCheckable(true);
        ascending->setChecked(order == Qt::AscendingOrder);
        QAction* descending = menu->addAction(GridTexts::SortDescending, grid, [model, column] {
            model->setGroupOrder(column, Qt::DescendingOrder);
        });
        descending->setCheckable(true);
        descending->setChecked(order == Qt::DescendingOrder);
        menu->addAction(GridTexts::RemoveFromGroup, grid,
                        [grid, column] { grid->ungroupColumn(column); });
        menu->addSeparator();
    }
    // Expanding, collapsing and clearing need at least one grouped column; without one they are
    // shown disabled.
    const bool grouped = !grid->groupColumns().isEmpty();
    menu->addAction(GridTexts::ExpandAll, grid, [grid] { grid->expandAll(); })->setEnabled(grouped);
    menu->addAction(GridTexts::CollapseAll, grid, [grid] { grid->collapseAll(); })
        ->setEnabled(grouped);
    menu->addAction(GridTexts::ClearGrouping, grid, [grid] { grid->clearGrouping(); })
        ->setEnabled(grouped);
    menu->addSeparator();
    QAction* box = menu->addAction(GridTexts::GroupByBox, grid,
                                   [grid](bool checked) { grid->setGroupByBoxVisible(checked); });
    box->setCheckable(true);
    box->setChecked(grid->isGroupByBoxVisible());
    return menu;
}

// Returns true when a menu was run for the cell. Data rows give false, which leaves them to the
// caller.
bool GridMenus::showForCell(const QModelIndex& index, const QPoint& globalPos) {
    GridModel* model = grid_.gridModel();
    switch (model->rowKind(index.row())) {
        case GridRowKind::GroupFooter:
            // The row of a valid index is zero or more, which makes footerMenu() work on the group
            // summaries.
            exec(footerMenu(index.column(), index.row()), globalPos);
            return true;
        case GridRowKind::Group:
            // The column clicked in a group row says nothing about the grouping, so the grouped
            // column is read from the row's first cell.
            exec(groupByBoxMenu(
                     model->index(index.row(), 0).data(GridModel::GroupColumnRole).toInt()),
                 globalPos);
            return true;
        case GridRowKind::Data:
            break;
    }
    return false;
}

ColumnChooser* GridMenus::showColumnChooser() {
    // Created and placed on the first call. Later calls show the same chooser again without moving
    // it, so it reappears where it was left.
    if (!chooser_) {
        chooser_ = new ColumnChooser(&grid_, &grid_);
        // The right edge ends 24 pixels inside the grid's and the top is 40 below it: a grid 800
        // wide and a chooser 200 wide give x 576, mapped to the screen.
        const QPoint corner = grid_.mapToGlobal(QPoint(grid_.width() - chooser_->width() - 24, 40));
        chooser_->move(corner);
    }
    chooser_->show();
    chooser_->raise();
    return chooser_;
}

void GridMenus::showQuickCustomization() {
    // A popup window closes on a click outside it, and WA_DeleteOnClose then deletes it together
    // with its layout and list. That is why no pointer is kept.
    auto* popup = new QFrame(&grid_, Qt::Popup);
    popup->setObjectName(QStringLiteral("quickCustomizationPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* list = new ColumnListWidget(&grid_, popup);
    list->setDragEnabled(false);
    layout->addWidget(list);
    // Allows 22 pixels for each column plus 24, up to 360: five columns give 134, and from 16
    // columns on, where the sum would be 376, the limit applies.
    popup->resize(200, std::min(360, 24 + grid_.columnCount() * 22));
    QToolButton* button = grid_.view()->quickCustomizeButton();
    // The popup is a window of its own, so the button's lower left corner is mapped to screen
    // coordinates. Size and position are set before show() so that it opens in place.
    popup->move(button->mapToGlobal(QPoint(0, button->height())));
    popup->show();
}

}  // namespace tarsell
