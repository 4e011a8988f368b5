// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridcolumnnames.h"

#include "widgets/grid/gridmodel.h"

namespace tarsell {

// A column's name is its caption, and the lookup goes through the same function, so both
// directions agree. Of several columns with equal captions, the lowest number wins.
QString GridColumnName(const GridModel& model, int column) {
    return model.columnCaption(column);
}

int GridColumnByName(const GridModel& model, const QString& name) {
    for (int column = 0; column < model.sourceColumnCount(); ++column) {
        if (GridColumnName(model, column).compare(name, Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    return -1;
}

}  // namespace tarsell
