// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/browser/browserwindow.h"

#include <memory>

class QAction;

namespace tarsell {

class DeclarationTableModel;
class DeclarationDataset;

// "Modelo 233": every declaration record in a grid, and the commands that add, correct,
// delete and empty them and write the presentation file.
class DeclarationBrowser : public BrowserWindow {
    Q_OBJECT

public:
    explicit DeclarationBrowser(QWidget* parent = nullptr);
    ~DeclarationBrowser() override;

public Q_SLOTS:
    void NuevoExecute();
    void ModificarExecute();
    void EliminarExecute();
    void ExportarExecute();
    void importarExecute();
    // "Imprimir informe": the preview of the listing of the register.
    void imprimirExecute();
    void generar233Execute();
    // "Comprobar datos": the check of a fiscal year before filing.
    void openYearCheck();
    void VaciarExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* addCommand(const QString& name, const QString& caption,
                        void (DeclarationBrowser::*handler)());
    // Makes the record focused in the grid the table's current one; false when the grid
    // focuses no record (empty, or a group row). Throws when the grid and the table disagree.
    bool moveToFocusedRecord();
    // Insert and keypad plus add, Enter modifies, Delete and keypad minus delete.
    void addGridKeys();
    void focusGrid();
    DeclarationDataset& hacienda() const;

    std::unique_ptr<DeclarationTableModel> table_;
    bool shown_ = false;
};

}  // namespace tarsell
