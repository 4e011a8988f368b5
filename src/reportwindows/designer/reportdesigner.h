// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportlimits.h"
#include "reportwindows/designer/reportdocument.h"

#include <QDialog>
#include <QPointer>

class QAbstractItemModel;
class QActionGroup;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;

namespace tarsell {
class DocumentOpener;
}

namespace tarsell::reports {

class DesignCanvas;
class ElementEditor;
class ReportDataSource;
class ReportPreview;

// What the designer works with, set by whoever opens it.
struct DesignerSettings {
    QString folder;  // where Open and Save start
    QString defaultExtension = QStringLiteral("QR2");
    QString filter = QStringLiteral("Reports (*.QR2 *.qr2)");
    QString helpFile;                          // the designer's help document
    QString tarsellDatabase;                   // the SQLite file of the "tarsell" database
    const QAbstractItemModel* data = nullptr;  // the declarations the report walks ("hacienda")
    // Where previews read the data set the report names (`data` for "hacienda", its own
    // queries read-only) within `limits`; without it they read `data` whatever it names.
    ReportDataSource* source = nullptr;
    ReportLimits limits;
};

// The report designer: a modal window over a report document. The page at scale with its
// bands and rulers, the palette of elements, the field list, the property panel, and the
// menus for files, editing, arranging, bands, data sets, view and help.
class ReportDesigner : public QDialog {
    Q_OBJECT

public:
    ReportDesigner(ReportDocument& document, DesignerSettings settings, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    ReportDocument& document() { return document_; }
    DesignCanvas* canvas() const { return canvas_; }
    QAction* action(const QString& name) const;

    // File commands; false when the user cancelled or the file could not be written.
    void newReport();
    void openReport();
    bool saveReport();
    bool saveReportAs();
    // Writes under this path (a name without folder goes into the report folder).
    bool saveReportTo(const QString& path);
    // Runs the report and opens its preview; the error of the run is kept for the editors.
    ReportPreview* preview();
    QString lastRunError() const { return lastRunError_; }
    void showHelp();

    // The fields offered by the field list, and a field's format mask.
    QStringList fieldNames() const;
    QString fieldFormat(const QString& field) const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The menus, the file bar and the palette (reportdesignermenus.cpp), one function a menu.
    void buildMenus();
    void buildFileMenu(QMenu* menu);
    void buildEditMenu(QMenu* menu);
    void buildArrangeMenu(QMenu* menu);
    void buildBandsMenu(QMenu* menu);
    void buildDataSetsMenu(QMenu* menu);
    void buildViewMenu(QMenu* menu);
    void buildHelpMenu(QMenu* menu);
    void buildFileBar();
    void buildPalette();
    void buildDocks();
    void fillFieldList();
    void updateTitle();
    void showSelection();
    void editElement(const ElementRef& ref);
    void editBand(const BandRef& band);
    void editPage();
    void addGroup();
    void addDataSet(bool query);
    void editDataSet(int index);
    void removeDataSet(int index);
    void editDataSource();
    void cutSelection();
    void copySelection();
    void paste();
    void setZoomPercent(int percent);
    // Asks to save a changed report; false when the user cancels.
    bool maybeSave();
    QAction* addAction(QMenu* menu, const QString& name, const QString& text,
                       const QKeySequence& keys, const std::function<void()>& handler);
    QList<ElementRef> selection() const;

    ReportDocument& document_;
    DesignerSettings settings_;
    QMainWindow* frame_ = nullptr;
    DesignCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ElementEditor* editor_ = nullptr;
    QStackedWidget* properties_ = nullptr;
    QLabel* noSelection_ = nullptr;
    QTreeWidget* fields_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QActionGroup* palette_ = nullptr;
    QMenu* dataSetsMenu_ = nullptr;
    QString lastRunError_;
    DocumentOpener* help_ = nullptr;
    bool closing_ = false;
};

}  // namespace tarsell::reports
