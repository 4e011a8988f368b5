// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QLabel>
#include <QString>
#include <QTableWidgetItem>

// What the import wizard's files share: its caption, the mapping table's layout and the small
// widgets every page builds the same way.
namespace tarsell::ImportWizardParts {

inline const QString kCaption = QStringLiteral("Importar");
inline const QString kNotImported = QStringLiteral("(no se importa)");
inline constexpr int kColumnBoxColumn = 1;
inline constexpr int kKeyColumn = 2;

inline QString shown(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

inline QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

inline QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace tarsell::ImportWizardParts
