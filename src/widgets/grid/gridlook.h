// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridstyle.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tarsell {

// How one part of the grid is painted once its style and the grid's defaults are merged.
struct GridPaint {
    QBrush background;
    QColor text;
    QFont font;
    bool styled = false;  // the background comes from a style sheet
};

// The grid's look: its own defaults, with the elements of an optional style sheet over them.
// The sheet is not owned; when it changes the look says so, and when it is destroyed the grid
// falls back to its defaults.
class GridLook : public QObject {
    Q_OBJECT

public:
    // The host gives the default font and palette.
    explicit GridLook(QWidget* host);

    void setStyleSheet(const GridStyleSheet* sheet);
    const GridStyleSheet* styleSheet() const { return sheet_; }

    // The element's look: the sheet's style over the grid's default for it.
    GridPaint paint(GridStyleElement element) const;
    // A data row: Content, then ContentEven or ContentOdd over it.
    GridPaint content(bool even) const;
    // Selected rows, with the focus in the grid or elsewhere (Inactive).
    GridPaint selection(bool active) const;

    QColor gridLineColor() const;
    QColor groupLineColor() const;
    QFont baseFont() const;

Q_SIGNALS:
    void changed();

private:
    GridPaint defaults(GridStyleElement element) const;
    void apply(GridPaint& paint, GridStyleElement element) const;

    QWidget* host_;
    QPointer<GridStyleSheet> sheet_;
    QMetaObject::Connection changedConnection_;
    QMetaObject::Connection destroyedConnection_;
};

}  // namespace tarsell
