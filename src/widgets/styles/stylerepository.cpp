// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/styles/stylerepository.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "widgets/base/utilities.h"
#include "widgets/styles/stylefile.h"
#include "widgets/styles/stylesheeteditor.h"

#include <QApplication>
#include <QListWidget>

namespace tarsell {

namespace {

// The one registration shared by the constructor, the destructor and instance(). A QPointer turns
// null by itself once its object is destroyed.
QPointer<StyleRepository>& current() {
    static QPointer<StyleRepository> repository;
    return repository;
}

}  // namespace

QString StyleRepository::DefaultStyleFile() {
    return Folders().application + QStringLiteral("ini/estilos.ini");
}

StyleRepository::StyleRepository(QWidget* parent) : StyleRepository(DefaultStyleFile(), parent) {}

// The sheets' parent and the list are children of this widget, so Qt destroys them with it.
// Loading happens here, before anyone can connect to styleSheetsLoaded, so a creator reads the
// list directly the first time.
StyleRepository::StyleRepository(QString styleFile, QWidget* parent)
    : QWidget(parent, Qt::Window),
      styleFile_(std::move(styleFile)),
      sheets_(new QObject(this)),
      lb_(new QListWidget(this)) {
    setObjectName(QStringLiteral("Testilo"));
    setWindowTitle(QStringLiteral("estilo"));
    sheets_->setObjectName(QStringLiteral("Estilos"));
    lb_->setObjectName(QStringLiteral("lb"));
    lb_->setSelectionMode(QAbstractItemView::SingleSelection);
    current() = this;
    LoadStyleSheets();
}

StyleRepository::~StyleRepository() {
    // A repository created later may have taken the registration over, and destroying this one
    // must not clear it.
    if (current() == this) {
        current() = nullptr;
    }
}

StyleRepository* StyleRepository::instance() {
    return current();
}

QList<GridStyleSheet*> StyleRepository::styleSheets() const {
    QList<GridStyleSheet*> sheets;
    for (int i = 0; i < count(); ++i) {
        sheets.append(styleSheet(i));
    }
    return sheets;
}

int StyleRepository::count() const {
    return lb_->count();
}

QString StyleRepository::caption(int index) const {
    const QListWidgetItem* item = lb_->item(index);
    return item != nullptr ? item->text() : QString();
}

GridStyleSheet* StyleRepository::styleSheet(int index) const {
    const QListWidgetItem* item = lb_->item(index);
    return item != nullptr
               ? qobject_cast<GridStyleSheet*>(item->data(Qt::UserRole).value<QObject*>())
               : nullptr;
}

int StyleRepository::selectedIndex() const {
    return lb_->currentRow();
}

// An index outside the list clears the selection.
void StyleRepository::setSelectedIndex(int index) {
    lb_->setCurrentRow(index >= 0 && index < count() ? index : -1);
}

GridStyleSheet* StyleRepository::selectedStyleSheet() const {
    return styleSheet(selectedIndex());
}

void StyleRepository::LoadStyleSheets() {
    // The list goes first, so that it never holds a destroyed sheet.
    lb_->clear();
    // findChildren returns a separate list, so deleting the sheets, which removes them from their
    // parent, does not disturb the iteration.
    const QList<GridStyleSheet*> old =
        sheets_->findChildren<GridStyleSheet*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(old);

    for (std::unique_ptr<GridStyleSheet>& loaded : ReadStyleFile(styleFile_)) {
        // Ownership passes from the unique_ptr to the parent object; between these two lines
        // nothing owns the sheet.
        GridStyleSheet* sheet = loaded.release();
        sheet->setParent(sheets_);
        auto* item = new QListWidgetItem(sheet->caption(), lb_);
        // Stored explicitly as QObject*, the type that styleSheet() asks the variant for before
        // casting back.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(sheet));
    }
    // Selected before the signal, so receivers already find a current sheet.
    setSelectedIndex(count() > 0 ? 0 : -1);
    Q_EMIT styleSheetsLoaded();
}

void StyleRepository::SaveStyleSheets() const {
    // Copied one by one because a QList of plain pointers does not convert to a QList of const
    // pointers.
    QList<const GridStyleSheet*> sheets;
    for (const GridStyleSheet* sheet : styleSheets()) {
        sheets.append(sheet);
    }
    WriteStyleFile(styleFile_, sheets);
}

bool StyleRepository::EditStyleSheet(QWidget* owner) {
    GridStyleSheet* sheet = selectedStyleSheet();
    if (sheet == nullptr) {
        throw TarsellError(QStringLiteral("No hay ningún estilo seleccionado."));
    }
    QWidget* parent = owner != nullptr ? owner : QApplication::activeWindow();
    // The editor gets the sheet by reference and writes to it on acceptance, so cancelling leaves
    // it as it was.
    return ShowModalForm([sheet, parent] {
        return std::unique_ptr<QDialog>(std::make_unique<StyleSheetEditor>(*sheet, parent));
    });
}

}  // namespace tarsell
