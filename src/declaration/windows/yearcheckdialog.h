// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/yearcheck.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPrinter;
class QPushButton;
class QTableView;
class QTextDocument;

namespace tarsell {

class DeclarationDataset;
class DeclarationStore;

// The problems of a check as rows, in the table's order or grouped by kind.
class ProblemListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Order { ByRecord, ByKind };
    enum Column {
        Level,
        Kind,
        Code,
        Child,
        FieldCaption,
        Message,
        Advice,
        Normalised,
        ColumnCount
    };

    explicit ProblemListModel(QObject* parent = nullptr);

    void setProblems(std::vector<YearProblem> problems);
    void setOrder(Order order);
    Order order() const { return order_; }
    const YearProblem& problemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString columnTitle(int column);
    static QString cellText(const YearProblem& problem, int column);

private:
    void arrange();

    std::vector<YearProblem> problems_;
    std::vector<int> rows_;  // index into problems_ for each shown row
    Order order_ = Order::ByRecord;
};

// "Comprobar datos": checks the records for the presentation file of a fiscal year and lists
// what is wrong. A double click opens the record in the editor, "Corregir identificadores"
// writes the selected identifiers in the agency's form, "Numerar registros" gives the records
// without a code the next free codes, and the list prints and exports.
class YearCheckDialog : public QDialog {
    Q_OBJECT

public:
    // Works on the running data module; fails when there is none. Checks `year` at once.
    explicit YearCheckDialog(int year, QWidget* parent = nullptr);
    ~YearCheckDialog() override;

    QLineEdit* yearEdit() const { return yearEdit_; }
    QPushButton* checkButton() const { return checkButton_; }
    QComboBox* orderBox() const { return orderBox_; }
    QTableView* problemView() const { return problemView_; }
    QLabel* summaryLabel() const { return summaryLabel_; }
    // The whole message and advice of the current row, which the columns may cut.
    QLabel* detailLabel() const { return detailLabel_; }
    QPushButton* correctButton() const { return correctButton_; }
    QPushButton* numberButton() const { return numberButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    ProblemListModel& model() const { return *model_; }
    const YearCheckResult& result() const { return result_; }

    // The list as a printable document: title, summary and one table row per problem.
    std::unique_ptr<QTextDocument> reportDocument() const;
    // Writes the list as CSV (the project's CSV form); a failure is shown, answers false.
    bool exportTo(const QString& path);

public Q_SLOTS:
    void runCheck();
    // Opens the record of the row in the editor, as "Modificar" does, then checks again.
    void openRow(int row);
    void correctSelected();
    void numberUncoded();
    void printList();
    void exportList();

protected:
    // Enter on a line of the list opens its record, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void showResult();
    void updateButtons();
    void showDetail();
    std::vector<YearProblem> selectedCorrections() const;
    // The "Sin código" problems of the check, in the order the records were added.
    std::vector<YearProblem> uncodedRecords() const;
    bool askToNumber(const std::vector<YearProblem>& uncoded);
    DeclarationDataset& hacienda() const;
    DeclarationStore& store() const;

    QLabel* label1_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* orderBox_ = nullptr;
    QTableView* problemView_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    QPushButton* correctButton_ = nullptr;
    QPushButton* numberButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    ProblemListModel* model_ = nullptr;
    YearCheckResult result_;
};

}  // namespace tarsell
