// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/windows/familycertificates.h"
#include "widgets/browser/browserwindow.h"

#include <memory>

namespace tarsell {

class DeclarationTableModel;

// "Certificados de hacienda": the declaration records with every amount, read only, from which
// the families' certificates are printed.
class CertificatesBrowser : public BrowserWindow {
    Q_OBJECT

public:
    explicit CertificatesBrowser(QWidget* parent = nullptr);
    ~CertificatesBrowser() override;

public Q_SLOTS:
    // "Imprimir certificado detallado" and "Imprimir certificado resumido": their previews.
    void esmsemailExecute();
    void resumidoExecute();
    void ExportarExecute();
    // "Certificado de las familias seleccionadas": the detailed certificate of the selected
    // rows only. "Guardar un PDF por familia...": one PDF per record into a chosen folder.
    void seleccionadasExecute();
    void pdfPorFamiliaExecute();

public:
    // Where "Guardar un PDF por familia..." asks for its folder (the platform's dialog).
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void widenSidePanelForOptions();

    std::unique_ptr<DeclarationTableModel> table_;
    bool shown_ = false;
    FolderChooser chooseFolder_ = ChooseFolderWithDialog;
};

}  // namespace tarsell
