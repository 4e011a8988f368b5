// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QString>
#include <QWizard>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace tarsell {

class DataGrid;
class DataSource;

// What a browser gives the export wizard.
struct ExportSettings {
    QString proposedFile;         // the file offered first, with the Excel extension
    QString title;                // the title line of text exports and the PDF's heading
    bool offerExcel2007 = false;  // the record browsers add Excel 2007 to the formats
};

// The export wizard (`SME1`): writes what a grid view holds (its visible columns in their
// order, under their captions, and its rows as the view orders, filters and groups them) to
// a table file or to the clipboard. The grid must show a DeclarationTableModel.
class ExportWizard : public QWizard {
    Q_OBJECT

public:
    // The key of the clipboard among the formats offered.
    static const QString kClipboard;

    ExportWizard(DataGrid& grid, DataSource& source, ExportSettings settings,
                 QWidget* parent = nullptr);

    // The keys of the formats offered, in their order, the clipboard last.
    QStringList formatKeys() const;
    QString chosenFormat() const;
    void chooseFormat(const QString& key);
    QString fileName() const;
    void setFileName(const QString& fileName);

    // How the written file is opened when done; the desktop's program unless a test sets one.
    void setFileOpener(std::function<void(const QString&)> opener);

protected:
    bool validateCurrentPage() override;

private:
    enum PageId { FormatPage, FilePage };

    void buildFormatPage();
    void buildFilePage();
    void showFilePage();
    void browse();
    // Runs the export; true when the wizard may close.
    bool exportNow();
    bool exportToFile(const QString& fileName);
    bool exportToClipboard();
    // The desktop's program for the written file; the user is told when there is none.
    void openWithTheDesktop(const QString& file);

    DataGrid& grid_;
    DataSource& source_;
    ExportSettings settings_;
    std::vector<TableFormat> formats_;
    std::function<void(const QString&)> opener_;

    QListWidget* formatList_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QToolButton* browseButton_ = nullptr;
    QCheckBox* openWhenDone_ = nullptr;
    QLabel* clipboardNote_ = nullptr;
};

// "Exportar" of a record browser: runs the wizard over the browser's grid, proposing
// `fileInExportFolder` in the "exportar" folder of the application folder, and gives the focus
// back to the grid.
void ExportGrid(DataGrid& grid, DataSource& source, const QString& fileInExportFolder,
                const QString& title, QWidget* parent);

}  // namespace tarsell
