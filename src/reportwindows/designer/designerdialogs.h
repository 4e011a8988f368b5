// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace tarsell::reports {

// "Configurar página": title, paper, orientation and margins of the report.
class PageSetupDialog : public QDialog {
    Q_OBJECT

public:
    PageSetupDialog(const QString& title, const PageSetup& page, QWidget* parent = nullptr);
    QString title() const;
    PageSetup page() const;

private:
    QLineEdit* title_;
    QComboBox* size_;
    QDoubleSpinBox* customWidth_;
    QDoubleSpinBox* customHeight_;
    QComboBox* orientation_;
    QDoubleSpinBox* margins_[4];
};

// "Configurar banda": height, growing, shrinking, keeping together, new page, print-when and
// the script run before the band, with the error of the last run; for a group band also the
// group's field or expression.
class BandSetupDialog : public QDialog {
    Q_OBJECT

public:
    BandSetupDialog(const QString& caption, const ReportBand& band, const ReportGroup* group,
                    const QString& lastError, QWidget* parent = nullptr);
    ReportBand band() const;
    QString groupField() const;
    bool groupNewPage() const;

private:
    ReportBand band_;
    QDoubleSpinBox* height_;
    QCheckBox* canGrow_;
    QCheckBox* canShrink_;
    QCheckBox* keepTogether_;
    QCheckBox* newPage_;
    QLineEdit* printWhen_;
    QPlainTextEdit* script_;
    QLineEdit* groupField_ = nullptr;
    QCheckBox* groupNewPage_ = nullptr;
};

// "Datos del informe": the data set the detail walks ("hacienda" or one of the report's own),
// the fields it is sorted by after the groups, and the filter expression that leaves records out.
class DataSourceDialog : public QDialog {
    Q_OBJECT

public:
    DataSourceDialog(const Report& report, QWidget* parent = nullptr);
    QString dataSet() const;
    QStringList sortFields() const;
    QString filter() const;

private:
    QComboBox* dataSet_;
    QString haciendaName_;  // how the report names "hacienda": empty, or as its file wrote it
    QLineEdit* sortFields_;
    QLineEdit* filter_;
};

// A table ("Tabla") or a read-only query ("Consulta") of the "tarsell" database or of another
// database file. "Probar" runs the query and shows its first rows or the database's error.
class DataSetDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Table, Query };
    // `tarsellDatabase`: the SQLite file of the "tarsell" database.
    DataSetDialog(Kind kind, const ReportDataSet& dataSet, const QString& tarsellDatabase,
                  QWidget* parent = nullptr);
    ReportDataSet dataSet() const;

    // Runs the data set read-only; the first rows, or an empty list and the error.
    void test();
    QTableView* results() const { return results_; }
    QString testError() const;

    void accept() override;

private:
    QString databaseFile() const;
    void chooseDatabase();
    void fillTables();

    Kind kind_;
    QString tarsellDatabase_;
    QLineEdit* name_;
    QLineEdit* database_;
    QComboBox* table_ = nullptr;
    QPlainTextEdit* sql_ = nullptr;
    QTableView* results_;
    QLabel* error_;
};

}  // namespace tarsell::reports
