// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"

#include <QDialog>
#include <functional>
#include <memory>

class QKeyEvent;
class QPushButton;
class QStatusBar;

namespace tarsell {

// Base of the modal dialogs that work on declaration records: a fixed-size dialog with a
// bottom band holding `aceptar` (OK, the default button) and `cancelar` (Cancel, Escape).
// Enter in a record grid of the dialog moves to the grid's next column instead of closing.
// Every way of closing (the buttons, Escape, the window's close box) asks FormCloseQuery.
class DataDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 427;
    static constexpr int kClientHeight = 267;
    static constexpr int kBandHeight = 41;

    explicit DataDialog(QWidget* parent = nullptr);
    ~DataDialog() override;

    QWidget* Panel1() const { return panel1_; }
    QStatusBar* StatusBar1() const { return statusBar1_; }
    QPushButton* aceptar() const { return aceptar_; }
    QPushButton* cancelar() const { return cancelar_; }

    // Closes with the result (Accepted for OK, Rejected for Cancel) when FormCloseQuery
    // allows it; otherwise the dialog stays open.
    void done(int result) override;

protected:
    // Whether the dialog may close with that result; the derived dialogs apply FinishEdit.
    virtual bool FormCloseQuery(int result);

    // Widens (or narrows) the fixed-size dialog; the band follows the new width.
    void setDialogWidth(int width);
    void setDialogSize(int width, int height);

    // Enter in a record grid selects its next column (the first after the last) and is
    // consumed; true when the key was consumed.
    bool FormKeyPress(QKeyEvent& key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBand();

    QWidget* panel1_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
};

// Opens a fresh dialog centred on the screen, modally, and destroys it when it closes (also
// when showing it fails); answers its modal result. An error while creating it reaches the
// caller with nothing shown.
int ShowDataDialog(const std::function<std::unique_ptr<QDialog>()>& create);
template <typename Dialog>
int ShowDataDialog() {
    return ShowDataDialog([] { return std::unique_ptr<QDialog>(std::make_unique<Dialog>()); });
}

// The close rule of the record dialogs: with OK the pending record is posted, otherwise it is
// cancelled, after asking "¿ Cancelar edición ?" when it has unsaved changes. False keeps the
// dialog open (a failed post, or No to the question).
bool FinishEdit(QDialog& dialog, int result, DeclarationDataset& table);

}  // namespace tarsell
