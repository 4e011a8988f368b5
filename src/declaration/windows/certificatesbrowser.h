// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<DeclarationTableModel> table_;
    bool shown_ = false;
};

}  // namespace tarsell
