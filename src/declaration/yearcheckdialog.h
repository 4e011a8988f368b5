// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/yearcheck.h"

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

    QLineEdit* ejercicio() const { return ejercicio_; }
    QPushButton* bcomprobar() const { return bcomprobar_; }
    QComboBox* orden() const { return orden_; }
    QTableView* problemas() const { return problemas_; }
    QLabel* resumen() const { return resumen_; }
    // The whole message and advice of the current row, which the columns may cut.
    QLabel* detalle() const { return detalle_; }
    QPushButton* bcorregir() const { return bcorregir_; }
    QPushButton* bnumerar() const { return bnumerar_; }
    QPushButton* cerrar() const { return cerrar_; }
    ProblemListModel& model() const { return *model_; }
    const YearCheckResult& result() const { return result_; }

    // The list as a printable document: title, summary and one table row per problem.
    std::unique_ptr<QTextDocument> reportDocument() const;
    // Writes the list as CSV (the project's CSV form); a failure is shown, answers false.
    bool exportTo(const QString& path);

public Q_SLOTS:
    void bcomprobarClick();
    // Opens the record of the row in the editor, as "Modificar" does, then checks again.
    void openRow(int row);
    void bcorregirClick();
    void bnumerarClick();
    void bimprimirClick();
    void bexportarClick();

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
    QLineEdit* ejercicio_ = nullptr;
    QPushButton* bcomprobar_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* orden_ = nullptr;
    QTableView* problemas_ = nullptr;
    QLabel* resumen_ = nullptr;
    QLabel* detalle_ = nullptr;
    QPushButton* bcorregir_ = nullptr;
    QPushButton* bnumerar_ = nullptr;
    QPushButton* bimprimir_ = nullptr;
    QPushButton* bexportar_ = nullptr;
    QPushButton* cerrar_ = nullptr;
    ProblemListModel* model_ = nullptr;
    YearCheckResult result_;
};

}  // namespace tarsell
