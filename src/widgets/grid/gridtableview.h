// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTableView>

class QToolButton;

namespace tarsell {

class GridModel;
class GridLook;
class GridHeader;
class GridIndicator;

// The table of the grid: whole-row selection of several rows, a focused column, the record
// indicator, incremental search in the focused column, group rows that open and close with
// the mouse or the keyboard, and the empty-grid text.
class GridTableView : public QTableView {
    Q_OBJECT

public:
    GridTableView(GridModel* model, GridLook* look, QWidget* parent = nullptr);

    GridModel* gridModel() const { return model_; }
    GridLook* look() const { return look_; }
    GridHeader* gridHeader() const { return header_; }
    GridIndicator* indicator() const { return indicator_; }
    QToolButton* quickCustomizeButton() const { return quickCustomize_; }

    int indentWidth() const { return 18; }
    int rowHeight() const;

    // The focused column (a source column), or -1 when no column is visible.
    int focusedColumn() const;
    void setFocusedColumn(int column);
    // The first visible data column in the header's order.
    int firstVisibleColumn() const;

    // Incremental search: what has been typed, and where it matched.
    const QString& incSearchText() const { return incText_; }
    int incSearchRow() const { return incRow_; }
    int incSearchColumn() const { return incColumn_; }
    void clearIncSearch();

    void toggleGroup(int row);
    // Moves the focus to a row, selecting only it.
    void focusRow(int row);
    void selectAll() override;

    int sizeHintForColumn(int column) const override;
    // Row height, background and fonts after a change of look.
    void applyLook();

Q_SIGNALS:
    void currentRowChanged(int row);
    void incSearchChanged();
    void quickCustomizationRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    bool incSearch(const QString& typed);
    bool onExpandButton(const QModelIndex& index, const QPoint& pos) const;
    int searchColumn() const;

    GridModel* model_;
    GridLook* look_;
    GridHeader* header_ = nullptr;
    GridIndicator* indicator_ = nullptr;
    QToolButton* quickCustomize_ = nullptr;
    QString incText_;
    int incRow_ = -1;
    int incColumn_ = -1;
    bool searching_ = false;
    int groupFocus_ = -1;
};

}  // namespace tarsell
