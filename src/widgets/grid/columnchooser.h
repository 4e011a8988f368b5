// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QListWidget>

namespace tarsell {

class DataGrid;

// The grid's columns with a check each for showing or hiding them. Columns are dragged from
// here onto the header to show them there, and from the header onto here to hide them.
class ColumnListWidget : public QListWidget {
    Q_OBJECT

public:
    ColumnListWidget(DataGrid* grid, QWidget* parent = nullptr);
    void refresh();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DataGrid* grid_;
    bool filling_ = false;
};

// "Personalización": the column customisation window with its page "Columnas".
class ColumnChooser : public QDialog {
    Q_OBJECT

public:
    explicit ColumnChooser(DataGrid* grid, QWidget* parent = nullptr);
    ColumnListWidget* list() const { return list_; }

private:
    ColumnListWidget* list_;
};

}  // namespace tarsell
