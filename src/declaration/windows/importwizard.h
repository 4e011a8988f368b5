// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/importspecs.h"
#include "formats/registerimport.h"
#include "formats/tablefile.h"

#include <QString>
#include <QWizard>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace tarsell {

class DeclarationDataset;

// What a browser gives the import wizard.
struct ImportSettings {
    QString startFolder;         // where the file dialog opens
    QString proposedFile;        // the file offered first
    QString specificationsFile;  // where the user's import specifications are kept
};

// The import wizard (`smi`): reads a table file into the declaration table. The user picks the
// format and the file, the sheet or table, the row with the column names (spreadsheets), which
// column goes to which field and which fields recognise an existing record, sees the first rows
// as they will be stored and confirms. Rows whose key fields match a record update it; the
// others are appended. One transaction: a cancel or the first problem imports nothing.
class ImportWizard : public QWizard {
    Q_OBJECT

public:
    enum PageId { SourcePage, TablePage, HeaderPage, MappingPage, PreviewPage, ConfirmPage };
    static constexpr int kPreviewRows = 20;
    static constexpr int kHeaderSampleRows = 10;
    // The row proposed for the column names of a spreadsheet (row 1 instead when it holds the
    // table's field names and this one does not).
    static constexpr int kProposedHeaderRow = 2;

    ImportWizard(DeclarationDataset& data, ImportSettings settings, QWidget* parent = nullptr);
    ~ImportWizard() override;

    // Source page.
    QStringList formatKeys() const;
    QString chosenFormat() const;
    void chooseFormat(const QString& key);
    QString fileName() const;
    void setFileName(const QString& fileName);

    // Sheet or table page.
    QStringList tableNames() const;
    QString chosenTable() const;
    void chooseTable(const QString& name);

    // Column-name row page (spreadsheets): the sheet's row number, 0 for none.
    int headerRow() const;
    void setHeaderRow(int row);

    // Mapping page.
    QStringList sourceColumns() const;
    // The column that goes to `field`; empty when none does.
    QString columnFor(const QString& field) const;
    void mapField(const QString& field, const QString& column);
    QStringList keyFields() const;
    void setKeyField(const QString& field, bool key);
    // The decimal separator of numbers written as text, "." or ","; proposed from the file
    // where it tells.
    QChar decimalSeparator() const;
    void setDecimalSeparator(QChar decimal);

    // Import specifications, offered on the mapping page.
    QStringList specificationNames() const;
    // Asks before replacing one of the same name; false when not saved.
    bool saveSpecification(const QString& name);
    // Applies the sheet, column-name row, mapping and keys kept under `name`.
    bool loadSpecification(const QString& name);
    // Asks first; false when not deleted.
    bool deleteSpecification(const QString& name);

    const ImportPreview& preview() const { return preview_; }

protected:
    int nextId() const override;
    void initializePage(int id) override;
    bool validateCurrentPage() override;
    // "Cancelar", Escape or closing the window: asks first once the user has chosen columns.
    void reject() override;

private:
    // The pages' widgets (importwizardpages.cpp).
    void buildSourcePage();
    void buildTablePage();
    void buildHeaderPage();
    void buildMappingPage();
    void buildPreviewPage();
    void buildConfirmPage();

    // The source file, its format and its sheet or table (importwizard.cpp).
    void browse();
    void followFormat();
    // Opens the file as chosen so far: format, sheet and, where it can be chosen, the row
    // with the column names. Throws TarsellError.
    std::unique_ptr<TableReader> openSource() const;
    bool examineSource();
    // The column-name row and the mapping (importwizardcolumns.cpp).
    void showFirstRows();
    void markHeaderRow();
    // Row 2, or row 1 when it holds the table's field names and row 2 does not; says why.
    void proposeHeaderRow();
    // The field names among the cells of the shown row with this sheet number.
    QStringList fieldNamesInRow(int number, int& filledCells) const;
    // Reads the columns of the source and, when they changed, matches them to the fields.
    void refreshColumns(bool rematch);
    void proposeDecimalSeparator(const TableReader& reader);
    void fillMapping(const std::vector<TableColumn>& columns);
    int mappingRow(const QString& field) const;
    QComboBox* columnBox(int row) const;
    void keyMarksFollowMapping();
    RegisterImportOptions options() const;
    // The preview and the summary (importwizardpreview.cpp).
    bool makePreview();
    void showPreview();
    void showSummary();
    bool importNow();  // importwizard.cpp
    // Import specifications (importwizardspecifications.cpp).
    void fillSpecificationNames(const QString& current);
    // The specification kept under `name`; says so to the user when there is none.
    std::optional<ImportSpecification> findSpecification(const QString& name);

    DeclarationDataset& data_;
    ImportSettings settings_;
    ImportSpecifications specifications_;
    std::vector<TableFormat> formats_;
    // What the file holds, as examined when leaving the source page.
    QStringList tables_;
    bool canChooseHeaderRow_ = false;
    // The user changed a column, a key or the decimal separator on the mapping page.
    bool choicesChanged_ = false;
    QString examinedSource_;  // format and file the sheet list belongs to
    QString headerSource_;    // format, file and sheet the proposed header row belongs to
    QString decimalSource_;   // format, file and sheet the proposed decimal separator belongs to
    QStringList columns_;     // the source's columns as the mapping shows them
    std::vector<FieldId> fields_;
    ImportPreview preview_;

    QListWidget* formatList_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QToolButton* browseButton_ = nullptr;
    QListWidget* tableList_ = nullptr;
    QSpinBox* headerRowBox_ = nullptr;
    QLabel* headerNote_ = nullptr;
    QTableWidget* firstRows_ = nullptr;
    QTableWidget* mapping_ = nullptr;
    QComboBox* decimalBox_ = nullptr;
    QLabel* decimalNote_ = nullptr;
    QComboBox* specificationBox_ = nullptr;
    QLabel* specificationNote_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QTableWidget* previewTable_ = nullptr;
    QLabel* summary_ = nullptr;
};

// "Importar" of the declaration browser: runs the wizard from the application folder,
// proposing "recibos.xls" there, with the user's import specifications. Given a file (one the
// program was asked to open), the wizard starts with that file chosen, in the format its
// extension names.
void ImportDeclarations(DeclarationDataset& data, QWidget* parent, const QString& file = {});

}  // namespace tarsell
