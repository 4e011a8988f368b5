// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QLabel;
class QListWidget;
class QGroupBox;
class QMdiArea;
class QSplitter;

namespace tarsell {

class DataGrid;
class GridStyleSheet;
class TaskPaneGroup;

// The base of every record browser: a child window of the main window with a side panel of
// commands ("Opciones", "Personalizar" with the grid styles and views) and the data grid. It
// keeps, per window name, a placement file and a view file (with a backup) in the user's
// temporary folder.
class BrowserWindow : public QWidget {
    Q_OBJECT

public:
    // `windowName` names the window's files ("brwmod233" gives brwmod233_pos.ini, …).
    explicit BrowserWindow(const QString& windowName, QWidget* parent = nullptr);
    ~BrowserWindow() override;

    // Restores placement, style and saved view. ShowBrowser runs it once the derived browser
    // has set up its record source and columns and the window has its place in the frame.
    void FormCreate();

    DataGrid* cxGrid1() const { return grid_; }
    QWidget* Panel1() const { return panel1_; }
    TaskPaneGroup* mopciones() const { return mopciones_; }
    TaskPaneGroup* mperso() const { return mperso_; }
    QWidget* pperso() const { return pperso_; }
    QListWidget* lbestilos() const { return lbestilos_; }
    QLabel* estiloactual() const { return estiloactual_; }

    // Adds a derived browser's command to "Opciones", before "&Salir".
    void addOption(QAction* action);

    QString placementFile() const;
    // Whether the window took a position and size from its placement file when it opened.
    bool placementRestored() const { return placementRestored_; }
    QString viewFile() const;
    QString viewBackupFile() const;

    void SaveView();
    void RestoreView();
    void ApplyStyleSheet(GridStyleSheet* sheet);

    // The window as the frame shows it: its MDI sub-window when it has one.
    QWidget* frameWindow();

    // The application-wide sorted-column index shared by every browser.
    static int sortedColumnIndex();

public Q_SLOTS:
    void lbestilosClick();
    void ModificarestiloExecute();
    void GuardarestilosExecute();
    void RestaurarestilosExecute();
    void GuardarvistaExecute();
    void RestaurarvistaExecute();
    void ResetvistaExecute();
    void cerrarformularioExecute();
    void JvxSplitter1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A browser opens ready for its keys: the grid holds the focus.
    void showEvent(QShowEvent* event) override;

private:
    QAction* makeAction(const QString& name, const QString& caption,
                        void (BrowserWindow::*handler)());
    void buildSidePanel();
    void loadPlacement();
    void savePlacement();
    void selectCurrentStyle();
    void refillStyles();
    // The position in the shared style list of the sheet with this caption; -1 when none.
    int repositoryIndexOf(const QString& caption) const;
    void mpersoAfterCollapsedChange(bool collapsed);
    void Grid1ColumnHeaderClick(int visualColumn);
    void Grid1DataControllerSortingChanged();

    QString windowName_;
    QString viewFile_;
    QString viewBackupFile_;
    QWidget* panel1_ = nullptr;
    TaskPaneGroup* mopciones_ = nullptr;
    TaskPaneGroup* mperso_ = nullptr;
    QWidget* pperso_ = nullptr;
    QGroupBox* gbestilos_ = nullptr;
    QListWidget* lbestilos_ = nullptr;
    QLabel* estiloactual_ = nullptr;
    QSplitter* JvxSplitter1_ = nullptr;
    DataGrid* grid_ = nullptr;
    QAction* cerrarformulario_ = nullptr;
    QPointer<GridStyleSheet> appliedSheet_;
    bool opened_ = false;
    bool placementRestored_ = false;
};

// Moves the window into the area, made no larger than it, keeping as much of its place as it
// can; for a window with no stored placement, which the frame would put wherever it likes.
void FitInside(QWidget& window, const QRect& area);

// Where browsers open: the main window's MDI area. Without one (tests, tools) a browser opens
// as a window of its own.
void SetBrowserHost(QMdiArea* area);
QMdiArea* BrowserHost();

// Brings the open browser of the class T back and to the front, or creates one with `create`.
// Answers the browser shown.
BrowserWindow* ShowBrowser(const QMetaObject& browserClass,
                           const std::function<std::unique_ptr<BrowserWindow>()>& create);
template <typename T>
BrowserWindow* ShowBrowser() {
    return ShowBrowser(T::staticMetaObject, [] { return std::make_unique<T>(); });
}

}  // namespace tarsell
