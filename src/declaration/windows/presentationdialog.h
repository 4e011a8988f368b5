// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/windows/datadialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tarsell {

class OptionalDateEdit;
class RecordGrid;
class DataModule;

// "Presentación modelo 233": the user gives the year, the file name and the three items the
// table does not hold, and writes the presentation file into the models folder. The dialog
// stays open after each generation (its close rule refuses the OK close in browse state), so
// the user can correct an input and generate again; the status band tells what was written.
class PresentationDialog : public DataDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 1008;
    static constexpr int kHeight = 600;

    // Works on the running data module; fails when there is none.
    explicit PresentationDialog(QWidget* parent = nullptr);
    ~PresentationDialog() override;

    QLineEdit* ano() const { return ano_; }
    QLineEdit* fichero() const { return fichero_; }
    QCheckBox* cabesn() const { return cabesn_; }
    QLineEdit* codauto() const { return codauto_; }
    OptionalDateEdit* ffa() const { return ffa_; }
    QComboBox* ccaa() const { return ccaa_; }
    RecordGrid* DBGrid1() const { return dbgrid1_; }
    QPushButton* bgenerar() const { return bgenerar_; }
    // "Comprobar datos": checks the records of the year typed in `ano`.
    QPushButton* checkButton() const { return checkButton_; }
    // The status band's text: what the last generation wrote.
    QLabel* resultLabel() const { return resultLabel_; }
    // Beside it: what the check of the year finds after a generation, empty when nothing.
    QLabel* checkLabel() const { return checkLabel_; }

public Q_SLOTS:
    // Writes the presentation file, then attempts to close with OK, as the button carries
    // that result; a write error is shown and the dialog stays open.
    void bgenerarClick();
    void runCheck();

protected:
    bool FormCloseQuery(int result) override;

private:
    void buildLayout();
    void buildGrid();
    void bindGridToCurrentRecord();
    void followCurrentRecord();
    void FormCreate();
    // "La comprobación encuentra …" for the status band; empty when it finds nothing.
    QString checkSummary(const QString& yearText);

    DataModule& module_;
    QLabel* label1_ = nullptr;
    QLineEdit* ano_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label15_ = nullptr;
    QLineEdit* fichero_ = nullptr;
    QCheckBox* cabesn_ = nullptr;
    QLabel* image1_ = nullptr;
    QGroupBox* groupBox1_ = nullptr;
    QLabel* label16_ = nullptr;
    QLineEdit* codauto_ = nullptr;
    QLabel* label17_ = nullptr;
    OptionalDateEdit* ffa_ = nullptr;
    QLabel* label18_ = nullptr;
    QComboBox* ccaa_ = nullptr;
    RecordGrid* dbgrid1_ = nullptr;
    QPushButton* bgenerar_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QLabel* checkLabel_ = nullptr;
    bool followingDataset_ = false;
    bool generating_ = false;
};

}  // namespace tarsell
