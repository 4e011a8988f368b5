// SPDX-License-Identifier: GPL-3.0-or-later
// The import wizard's specifications: the choices of an import kept under a name, to save,
// apply and delete from the mapping page.
#include "declaration/windows/importwizard.h"

#include "core/error.h"
#include "declaration/windows/importwizardparts.h"
#include "widgets/base/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

namespace tarsell {

using namespace ImportWizardParts;

// Keeps an import's choices under a name in specifications_, and applies or deletes them later.
// Saving gathers what the wizard's pages hold now; loading puts it back from the table down to the
// separator. Loading and deleting share findSpecification(), which shows the error for an unknown
// name, so they just return false. After a success the names are listed again and the note says
// what was done; a failed save or deletion leaves both as they were.
QStringList ImportWizard::specificationNames() const {
    return specifications_.names();
}

void ImportWizard::fillSpecificationNames(const QString& current) {
    // Clearing, filling and setting the text would each send the box's signals; blocked, a refill
    // passes unnoticed by anything connected to it.
    const QSignalBlocker block(specificationBox_);
    specificationBox_->clear();
    specificationBox_->addItems(specifications_.names());
    specificationBox_->setCurrentText(current);
}

bool ImportWizard::saveSpecification(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        Messages::showError(QStringLiteral("Escriba un nombre para la especificación."), this);
        return false;
    }
    if (specifications_.find(trimmed) &&
        !Messages::askBeforeDestroying(
            QStringLiteral("Ya hay una especificación llamada «%1». ¿Reemplazarla?").arg(trimmed),
            kCaption, this)) {
        return false;
    }
    ImportSpecification spec;
    spec.name = trimmed;
    spec.format = chosenFormat();
    spec.table = chosenTable();
    // -1 records that the source had no row of names to choose. It differs from 0, the choice of
    // no such row, which loadSpecification() does restore.
    spec.headerRow = canChooseHeaderRow_ ? headerRow() : -1;
    const RegisterImportOptions chosen = options();
    spec.mapping = chosen.mapping;
    spec.keyFields = chosen.keyFields;
    spec.decimal = chosen.decimal;
    try {
        specifications_.save(spec);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    fillSpecificationNames(trimmed);
    specificationNote_->setText(QStringLiteral("Especificación «%1» guardada.").arg(trimmed));
    return true;
}

std::optional<ImportSpecification> ImportWizard::findSpecification(const QString& name) {
    std::optional<ImportSpecification> spec = specifications_.find(name);
    if (!spec) {
        Messages::showError(
            QStringLiteral("No hay ninguna especificación llamada «%1».").arg(name.trimmed()),
            this);
    }
    return spec;
}

// Applies whatever fits the open file and reports the rest in the note. Only an unknown name makes
// it return false; missing columns or another file type do not.
bool ImportWizard::loadSpecification(const QString& name) {
    const std::optional<ImportSpecification> spec = findSpecification(name);
    if (!spec)
        return false;
    // The table and the row of names come first because the column names looked up below depend on
    // both.
    if (!spec->table.isEmpty())
        chooseTable(spec->table);
    if (canChooseHeaderRow_ && spec->headerRow >= 0)
        setHeaderRow(spec->headerRow);
    refreshColumns(true);
    // Every box goes back to "not imported", so a field absent from the specification does not
    // keep an earlier choice.
    for (int row = 0; row < mapping_->rowCount(); ++row)
        columnBox(row)->setCurrentIndex(0);
    QStringList missing;
    for (const auto& [field, column] : spec->mapping) {
        const int row = mappingRow(field);
        // -1 means that the field has no row or the box lacks the column, and 0 is the "not
        // imported" entry. In a box with that entry, "NIF" and "Importe", a stored "Importe" gives
        // 2 and is selected, while "Fecha" gives -1 and is listed as missing.
        const int index = row < 0 ? -1 : columnBox(row)->findText(column);
        if (index <= 0)
            missing << QStringLiteral("«%1»").arg(column);
        else
            columnBox(row)->setCurrentIndex(index);
    }
    // Marked after the columns, since each change of a box runs keyMarksFollowMapping(), which
    // could alter marks set earlier.
    for (const QString& key : spec->keyFields)
        setKeyField(key, true);
    setDecimalSeparator(spec->decimal);
    QString text = QStringLiteral("Especificación «%1» aplicada.").arg(spec->name);
    if (spec->format != chosenFormat()) {
        if (const auto format = FindTableFormat(spec->format))
            text += QStringLiteral(" Se guardó para otro tipo de fichero (%1).")
                        .arg(format->description);
    }
    if (!missing.isEmpty()) {
        text += QStringLiteral(" El fichero no tiene %1: esos campos quedan sin importar.")
                    .arg(missing.join(QStringLiteral(", ")));
    }
    fillSpecificationNames(spec->name);
    specificationNote_->setText(text);
    return true;
}

bool ImportWizard::deleteSpecification(const QString& name) {
    const std::optional<ImportSpecification> spec = findSpecification(name);
    if (!spec)
        return false;
    if (!Messages::askBeforeDestroying(
            QStringLiteral("¿Eliminar la especificación «%1»?").arg(spec->name), kCaption, this))
        return false;
    try {
        specifications_.remove(spec->name);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    fillSpecificationNames(QString());
    specificationNote_->setText(QStringLiteral("Especificación «%1» eliminada.").arg(spec->name));
    return true;
}

}  // namespace tarsell
