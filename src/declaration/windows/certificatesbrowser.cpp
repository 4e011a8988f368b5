// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/certificatesbrowser.h"

#include "core/error.h"
#include "declaration/windows/declarationmodel.h"
#include "declaration/windows/exportwizard.h"
#include "declaration/windows/reportcommand.h"
#include "declaration/windows/tablerefresh.h"
#include "register/datamodule.h"
#include "widgets/grid/datagrid.h"

#include <QAction>

namespace tarsell {

namespace {

// Shows the register's declarations in a grid, with actions to preview the detailed or summary
// certificate report and to export the grid. The constructor wraps the data module's dataset in a
// table model with the columns listed here, gives it to the grid and ties the grid to the
// dataset's current record. The columns run in a fixed order: identification, month amounts,
// total, the other amounts, month flags and the remaining fields. The actions fetch the data
// module again through dm1(), so it has to stay alive as long as the window does.
std::vector<DeclarationTableModel::Column> certificateColumns() {
    using F = FieldId;
    std::vector<DeclarationTableModel::Column> columns = {{F::Ano, QStringLiteral("Año")},
                                                          {F::Codnin, QStringLiteral("Código")},
                                                          {F::Nombre, {}},
                                                          {F::Nif, {}}};
    for (FieldId month : MonthAmountFields()) {
        columns.push_back({month, {}});
    }
    columns.push_back({F::total, QStringLiteral("Total")});
    for (FieldId id : {F::Fijos, F::Vari, F::Come, F::Subv, F::Tg, F::Mens, F::Segu, F::Insc,
                       F::Mate, F::B1, F::B2, F::B3, F::B4}) {
        columns.push_back({id, {}});
    }
    for (FieldId flag : MonthFlagFields()) {
        columns.push_back({flag, {}});
    }
    for (FieldId id : {F::Nifm, F::Nifp, F::nombrem, F::apell1p, F::apell2p, F::nombrep, F::apell1,
                       F::apell2, F::nombren, F::nifn, F::apell1m, F::apell2m, F::fecnac, F::edad,
                       F::isatisfecho, F::ncompleton, F::ncompletop, F::ncompletom}) {
        columns.push_back({id, {}});
    }
    return columns;
}

}  // namespace

// Refuses to open without a data module, which is why the other methods use dm1() without checking
// it. The window owns the table model through table_; the grid gets only a pointer to it. The
// actions are children of the window and go with it.
CertificatesBrowser::CertificatesBrowser(QWidget* parent)
    : BrowserWindow(QStringLiteral("brwaeat2018"), parent) {
    setWindowTitle(QStringLiteral("Certificados de hacienda"));
    DataModule* data = dm1();
    if (!data) {
        throw TarsellError(QStringLiteral("La tabla de declaraciones no está abierta."));
    }
    table_ = std::make_unique<DeclarationTableModel>(data->dshacienda(), certificateColumns());
    cxGrid1()->setSourceModel(table_.get(), table_->columnOf(FieldId::Codnin));
    BindCurrentRecord(*cxGrid1(), data->dshacienda());
    RefreshTableOnRequest(*cxGrid1(), *data, this);

    auto* detallado = new QAction(QStringLiteral("Imprimir certificado detallado"), this);
    detallado->setObjectName(QStringLiteral("esmsemail"));
    connect(detallado, &QAction::triggered, this, &CertificatesBrowser::esmsemailExecute);
    addOption(detallado);
    auto* resumido = new QAction(QStringLiteral("Imprimir certificado resumido"), this);
    resumido->setObjectName(QStringLiteral("resumido"));
    connect(resumido, &QAction::triggered, this, &CertificatesBrowser::resumidoExecute);
    addOption(resumido);

    auto* exportar = new QAction(QStringLiteral("Exportar"), this);
    exportar->setObjectName(QStringLiteral("Exportar"));
    connect(exportar, &QAction::triggered, this, &CertificatesBrowser::ExportarExecute);
    addOption(exportar);
}

// Previews the detailed certificate, whatever the name suggests, then gives the focus back to the
// grid so the user can carry on from there.
void CertificatesBrowser::esmsemailExecute() {
    PreviewRegisterReport(QString::fromUtf16(kDetailedCertificateReport), *dm1(), window());
    cxGrid1()->setFocus();
}

void CertificatesBrowser::resumidoExecute() {
    PreviewRegisterReport(QString::fromUtf16(kSummaryCertificateReport), *dm1(), window());
    cxGrid1()->setFocus();
}

void CertificatesBrowser::ExportarExecute() {
    ExportGrid(*cxGrid1(), dm1()->dshacienda(), QStringLiteral("certificados_hacienda.xls"),
               windowTitle(), this);
}

CertificatesBrowser::~CertificatesBrowser() {
    // The grid goes before the models it shows.
    cxGrid1()->setSourceModel(nullptr);
}

void CertificatesBrowser::showEvent(QShowEvent* event) {
    BrowserWindow::showEvent(event);
    // Goes to the first record only the first time the window is shown. A window can be shown
    // again after being hidden, and without the flag the user would lose the current record each
    // time. The dataset belongs to the data module, so the move is not private to this window.
    if (!shown_) {
        shown_ = true;
        dm1()->hacienda().first();
    }
}

}  // namespace tarsell
