// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/browser/browserwindow.h"

#include <QString>
#include <memory>

class QAbstractItemModel;
class QStandardItemModel;

namespace tarsell {

namespace reports {
class ModelDataSource;
class ReportDesignerDialog;
}  // namespace reports

// "Generador de informes y plantillas": every report of the report folder with its title,
// file name and date; new reports and changes in the designer, preview and deletion.
class ReportTemplatesBrowser : public BrowserWindow {
    Q_OBJECT

public:
    explicit ReportTemplatesBrowser(QWidget* parent = nullptr);
    ~ReportTemplatesBrowser() override;

    // The list's columns, as the table names its fields.
    enum Column { Titulo, Fichero, Fecha };
    static constexpr int kFieldSize = 50;
    static const QString kUntitled;  // "Informe sin Titulo"

    QStandardItemModel* Tabla() const { return table_.get(); }
    reports::ReportDesignerDialog* rdd() const { return rdd_; }
    QString reportFolder() const { return reportFolder_; }

    void FillReportList();
    // Opens the designer on a report file wherever it is (a file given to the program); once
    // saved into the report folder, the report's row is updated, or added when it has none.
    void designFile(const QString& path);

public Q_SLOTS:
    void NuevoExecute();
    void ModificarExecute();
    void EliminarExecute();
    void vistapreviaExecute();
    void rddSaveReport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* addCommand(const QString& name, const QString& caption,
                        void (ReportTemplatesBrowser::*handler)());
    // The focused row of the table; -1 when none.
    int focusedRow() const;
    // Writes a row after a save in the designer (row -1: a new one); false when it fails.
    bool postRow(int row, const QString& fileName);
    void focusGrid();

    std::unique_ptr<QStandardItemModel> table_;
    std::unique_ptr<QAbstractItemModel> declarations_;
    std::unique_ptr<reports::ModelDataSource> reportData_;  // what previews read
    reports::ReportDesignerDialog* rdd_ = nullptr;
    QString reportFolder_;
    QString savedReport_;
    bool listed_ = false;
};

}  // namespace tarsell
