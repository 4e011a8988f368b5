// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridstyle.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QListWidget;

namespace tarsell {

// The application's one set of grid style sheets ("Testilo"): the repository `Estilos` that owns
// them, the shared style list `lb` that pairs each caption with its sheet, and the style file
// they are loaded from and saved to. A hidden window that lives for the whole run; browsers
// pick a sheet by its position in `lb`.
class StyleRepository : public QWidget {
    Q_OBJECT

public:
    // The style file of the application folder: application + "ini/estilos.ini".
    static QString DefaultStyleFile();

    // Forms the style file name from the application folder and loads it.
    explicit StyleRepository(QWidget* parent = nullptr);
    // The same over a given style file.
    explicit StyleRepository(QString styleFile, QWidget* parent = nullptr);
    ~StyleRepository() override;

    // The most recently created repository still alive; nullptr before start-up creates it.
    static StyleRepository* instance();

    const QString& styleFile() const { return styleFile_; }

    // The repository: the parent of every style sheet, in file order.
    QObject* Estilos() const { return sheets_; }
    QList<GridStyleSheet*> styleSheets() const;

    // The shared style list: entry i shows the caption of sheet i and holds the sheet itself
    // (item data Qt::UserRole, a QObject*). Never shown.
    QListWidget* lb() const { return lb_; }
    int count() const;
    QString caption(int index) const;
    GridStyleSheet* styleSheet(int index) const;  // nullptr outside the list
    int selectedIndex() const;                    // -1 when nothing is selected
    void setSelectedIndex(int index);
    GridStyleSheet* selectedStyleSheet() const;

    // Destroys every style sheet (grids using one fall back to their own look), reads the style
    // file again and selects the first entry. A missing or damaged file never fails: what can be
    // read is loaded.
    void LoadStyleSheets();
    // Writes every style sheet into the style file. Throws TarsellError when the file cannot be
    // written; the sheets in memory are unchanged then.
    void SaveStyleSheets() const;
    // Opens the "StyleSheet Editor" on the selected style sheet; true when the user accepted,
    // which changes the sheet at once everywhere it is applied. Throws TarsellError when no
    // style sheet is selected.
    bool EditStyleSheet(QWidget* owner = nullptr);

Q_SIGNALS:
    // Every earlier style sheet is gone and the list holds the new ones.
    void styleSheetsLoaded();

private:
    QString styleFile_;
    QObject* sheets_;
    QListWidget* lb_;
};

}  // namespace tarsell
