// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridrecordnavigation.h"

#include "widgets/grid/gridfocuskeeper.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtableview.h"

#include <QToolButton>
#include <algorithm>

namespace tarsell {

// Carries out the navigator's buttons on the grid and keeps its record position up to date.
// navigate turns a button into a row for the view to focus, a bookmark to save or find, or a
// signal to pass on. The model, view, navigator and focus keeper are held by reference, so they
// must outlive this object. The bookmark is a key value and not a row number, so it still finds
// its record after the rows are sorted again.
GridRecordNavigation::GridRecordNavigation(GridModel& model, GridTableView& view,
                                           GridNavigator& navigator, const GridFocusKeeper& focus,
                                           QObject* parent)
    : QObject(parent), model_(model), view_(view), navigator_(navigator), focus_(focus) {
    navigator_.button(NavigatorButton::GotoBookmark)->setEnabled(false);
}

// One row less than fits, so a page move keeps a row in sight: a height of 400 with rows of 20
// gives 19. The result is at least 1, so a page move in a very low view still goes on.
int GridRecordNavigation::pageRows() const {
    return std::max(1, view_.viewport()->height() / std::max(1, view_.rowHeight()) - 1);
}

void GridRecordNavigation::navigate(NavigatorButton which, int keyColumn) {
    // Rows still held back have to be in rowCount first, or Last and the page moves would stop
    // short. With no rows, the targets below are rows that focusRow ignores.
    model_.showAllRows();
    const int rows = model_.rowCount();
    const int row = focus_.focusedRow();
    QAbstractItemModel* source = model_.sourceModel();
    switch (which) {
        case NavigatorButton::First:
            view_.focusRow(0);
            break;
        case NavigatorButton::Last:
            view_.focusRow(rows - 1);
            break;
        case NavigatorButton::Prior:
            view_.focusRow(std::max(0, row - 1));
            break;
        case NavigatorButton::Next:
            view_.focusRow(std::min(rows - 1, row + 1));
            break;
        case NavigatorButton::PriorPage:
            view_.focusRow(std::max(0, row - pageRows()));
            break;
        case NavigatorButton::NextPage:
            view_.focusRow(std::min(rows - 1, row + pageRows()));
            break;
        case NavigatorButton::Refresh:
            Q_EMIT refreshRequested();
            break;
        case NavigatorButton::SaveBookmark: {
            const int current = focus_.currentSourceRow();
            if (current >= 0 && source) {
                bookmark_ = source->data(source->index(current, keyColumn), Qt::EditRole);
                // A record whose key is an invalid value cannot be found again, so the button then
                // stays off.
                navigator_.button(NavigatorButton::GotoBookmark)->setEnabled(bookmark_.isValid());
            }
            break;
        }
        case NavigatorButton::GotoBookmark:
            if (bookmark_.isValid() && source) {
                for (int r = 0; r < source->rowCount(); ++r) {
                    // Compared in the edit role, as saved, and in the same key column. The first
                    // match wins if keys repeat; a record that cannot be shown leaves the focus
                    // where it is.
                    if (source->data(source->index(r, keyColumn), Qt::EditRole) == bookmark_) {
                        const int shown = model_.revealSourceRow(r);
                        if (shown >= 0) {
                            view_.focusRow(shown);
                        }
                        break;
                    }
                }
            }
            break;
        case NavigatorButton::Filter:
            Q_EMIT filterRequested();
            break;
        // Insert, Delete, Edit, Post and Cancel do nothing here.
        default:
            break;
    }
}

void GridRecordNavigation::forgetBookmark() {
    bookmark_ = QVariant();
    navigator_.button(NavigatorButton::GotoBookmark)->setEnabled(false);
}

void GridRecordNavigation::updateRecordInfo() {
    const int source = focus_.currentSourceRow();
    // The ordered position counts from 0 and the navigator from 1; 0 tells it that no record is
    // focused.
    const int position = source >= 0 ? model_.orderedPosition(source) + 1 : 0;
    navigator_.setRecordInfo(position, model_.filteredRowCount());
}

}  // namespace tarsell
