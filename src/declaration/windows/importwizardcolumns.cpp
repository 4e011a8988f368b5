// SPDX-License-Identifier: GPL-3.0-or-later
// The import wizard's columns: the sheet row that names them and which column goes to which
// field, with the fields that recognise an existing record.
#include "declaration/windows/importwizard.h"

#include "core/error.h"
#include "declaration/windows/importwizardparts.h"
#include "formats/cellvalues.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

namespace tarsell {

using namespace ImportWizardParts;

// ---- column-name row ----

int ImportWizard::headerRow() const {
    return headerRowBox_->value();
}

void ImportWizard::setHeaderRow(int row) {
    headerRowBox_->setValue(row);
}

void ImportWizard::showFirstRows() {
    // clear() empties cells and headers but keeps the row count, so the rows are removed apart;
    // otherwise the insertions below would push old empty rows down.
    firstRows_->clear();
    firstRows_->setRowCount(0);
    try {
        std::unique_ptr<TableReader> reader = OpenTableReader(chosenFormat(), fileName());
        if (!chosenTable().isEmpty())
            reader->selectTable(chosenTable());
        // Header row 0 means none, so the sheet's top rows come out as data. With the row chosen
        // so far, the names themselves would be missing from the sample.
        reader->chooseHeaderRow(0);
        const std::vector<TableColumn> columns = reader->columns();
        firstRows_->setColumnCount(int(columns.size()));
        QStringList captions;
        for (const TableColumn& column : columns)
            captions << column.name;
        firstRows_->setHorizontalHeaderLabels(captions);
        TableRow row;
        // The count is tested before reading, so no further row is read once kHeaderSampleRows are
        // shown. A shorter sheet ends the loop when readRow() answers false.
        for (int shown = 0; shown < kHeaderSampleRows && reader->readRow(row); ++shown) {
            firstRows_->insertRow(shown);
            auto* number = new QTableWidgetItem(QString::number(reader->rowNumber()));
            // The sheet's own row number is kept with the row, as its position in this table need
            // not match it. fieldNamesInRow() and markHeaderRow() look rows up by this number.
            number->setData(Qt::UserRole, reader->rowNumber());
            firstRows_->setVerticalHeaderItem(shown, number);
            for (int c = 0; c < int(row.size()); ++c) {
                // Years and codes as the sheet shows them, without a thousands mark.
                const QVariant& value = row[size_t(c)];
                const QString text = value.typeId() == QMetaType::Double
                                         ? SpanishNumberText(value.toDouble(), -1, false)
                                         : ExportText(value, {});
                firstRows_->setItem(shown, c, readOnlyItem(text));
            }
        }
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    firstRows_->resizeColumnsToContents();
    // The cells are new and carry no marks yet, so the current header row is marked again, also
    // when reading stopped halfway.
    markHeaderRow();
}

QStringList ImportWizard::fieldNamesInRow(int number, int& filledCells) const {
    QStringList names;
    // Set to zero first, so a row number that is not shown gives no names and no filled cells.
    filledCells = 0;
    for (int row = 0; row < firstRows_->rowCount(); ++row) {
        if (firstRows_->verticalHeaderItem(row)->data(Qt::UserRole).toInt() != number)
            continue;
        for (int column = 0; column < firstRows_->columnCount(); ++column) {
            // A row shorter than the table has no item in its last columns; such a cell counts as
            // empty.
            const QTableWidgetItem* item = firstRows_->item(row, column);
            const QString text = item ? item->text().trimmed() : QString();
            if (text.isEmpty())
                continue;
            ++filledCells;
            if (ImportFieldForColumn(text))
                names << text;
        }
    }
    return names;
}

void ImportWizard::proposeHeaderRow() {
    // A row names the fields when at least half its values are field names.
    const auto namesFields = [](const QStringList& names, int filled) {
        // Doubling avoids a division: with 6 filled cells, 3 names pass (6 >= 6) and 2 do not (4 <
        // 6). An empty row is ruled out first, since 0 >= 0 would pass.
        return filled > 0 && names.size() * 2 >= filled;
    };
    int filledFirst = 0;
    int filledSecond = 0;
    const QStringList first = fieldNamesInRow(1, filledFirst);
    const QStringList second = fieldNamesInRow(2, filledSecond);
    // Row 1 is proposed only when it alone names the fields. If both rows do, or neither does, the
    // usual row 2 stands.
    const bool firstRow = namesFields(first, filledFirst) && !namesFields(second, filledSecond);
    setHeaderRow(firstRow ? 1 : kProposedHeaderRow);
    headerNote_->setVisible(firstRow);
    if (firstRow) {
        QStringList shownNames = first.mid(0, 3);
        // Up to three names are shown, so five become the first three with "…" after the third.
        // last() has an element to work on, because firstRow requires at least one name.
        if (first.size() > 3)
            shownNames.last() += QStringLiteral("…");
        headerNote_->setText(
            QStringLiteral("Se propone la fila 1 porque sus valores son nombres de campos de la "
                           "tabla (%1) y los de la fila 2 no lo son.")
                .arg(shownNames.join(QStringLiteral(", "))));
    }
}

// The names' row in bold on a tint, the rows above it greyed: they are not imported.
void ImportWizard::markHeaderRow() {
    // The table is null until the header page has been built.
    if (!firstRows_)
        return;
    const int header = headerRow();
    const QPalette palette = firstRows_->palette();
    for (int row = 0; row < firstRows_->rowCount(); ++row) {
        const int number = firstRows_->verticalHeaderItem(row)->data(Qt::UserRole).toInt();
        for (int column = 0; column < firstRows_->columnCount(); ++column) {
            QTableWidgetItem* item = firstRows_->item(row, column);
            if (!item)
                continue;
            QFont font = item->font();
            font.setBold(number == header);
            item->setFont(font);
            // With header row 3, rows 1 and 2 turn grey, row 3 gets the tint and row 4 stays
            // plain. The empty brushes matter: they take away the marks of the row chosen before.
            item->setBackground(number == header ? QBrush(QColor(0xdd, 0xea, 0xf7)) : QBrush());
            item->setForeground(number < header ? palette.brush(QPalette::Disabled, QPalette::Text)
                                                : QBrush());
        }
    }
}

// ---- mapping ----

QStringList ImportWizard::sourceColumns() const {
    return columns_;
}

void ImportWizard::refreshColumns(bool rematch) {
    std::vector<TableColumn> columns;
    try {
        WaitCursor wait;
        const std::unique_ptr<TableReader> reader = openSource();
        columns = reader->columns();
        // Done while the reader is open, as the separator is detected from the source itself.
        proposeDecimalSeparator(*reader);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
    }
    QStringList names;
    for (const TableColumn& column : columns)
        names << column.name;
    // The same names in the same order mean the mapping still fits, so the user's columns and keys
    // are kept. `rematch` discards them and matches afresh.
    if (names == columns_ && !rematch)
        return;
    // Must be set before fillMapping(), which fills the boxes from columns_.
    columns_ = names;
    fillMapping(columns);
}

// Every field gets the column of its own name, if the file has one.
void ImportWizard::fillMapping(const std::vector<TableColumn>& columns) {
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        QComboBox* box = columnBox(row);
        // Refilling a box changes its current index; blocked, those changes do not reach the slots
        // as if the user had made them. The block lasts for this turn of the loop.
        const QSignalBlocker block(box);
        box->clear();
        // Index 0 stands for "not imported" in every box. The other methods rely on it: an index
        // above 0 means the field has a column.
        box->addItem(kNotImported);
        box->addItems(columns_);
        mapping_->item(row, kKeyColumn)->setCheckState(Qt::Unchecked);
    }
    for (const TableColumn& column : columns) {
        const std::optional<FieldId> field = ImportFieldForColumn(column.name);
        if (!field)
            continue;
        const int row = mappingRow(FieldName(*field));
        // Only a field still without a column takes one, so when two columns name the same field
        // the first in the file wins.
        if (row >= 0 && columnBox(row)->currentIndex() == 0)
            columnBox(row)->setCurrentText(column.name);
    }
    keyMarksFollowMapping();
}

// The result is a row of the mapping table as well as an index in fields_, so both must keep the
// same order. Case is ignored, and an unknown field gives -1, which callers must check before
// using the row.
int ImportWizard::mappingRow(const QString& field) const {
    for (int row = 0; row < int(fields_.size()); ++row) {
        if (FieldName(fields_[size_t(row)]).compare(field, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QComboBox* ImportWizard::columnBox(int row) const {
    // The cast gives null if the cell holds no combo box. Callers use the result unchecked, so
    // each row of the mapping must have its box in this column.
    return qobject_cast<QComboBox*>(mapping_->cellWidget(row, kColumnBoxColumn));
}

// Only a field that gets a column can be a key.
void ImportWizard::keyMarksFollowMapping() {
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        QTableWidgetItem* key = mapping_->item(row, kKeyColumn);
        const bool mapped = columnBox(row)->currentIndex() > 0;
        // The mark is removed and not just disabled, because keyFields() reads the check state
        // alone and would still report the field. Giving the field a column again does not bring
        // the mark back.
        if (!mapped)
            key->setCheckState(Qt::Unchecked);
        key->setFlags(mapped ? key->flags() | Qt::ItemIsEnabled
                             : key->flags() & ~Qt::ItemIsEnabled);
    }
}

QChar ImportWizard::decimalSeparator() const {
    return decimalBox_->currentData().toChar();
}

void ImportWizard::setDecimalSeparator(QChar decimal) {
    // findData() gives -1 for a separator that is not offered, and the first entry is then taken.
    decimalBox_->setCurrentIndex(std::max(decimalBox_->findData(decimal), 0));
}

// A new file or sheet gets the separator its numbers use, "." when they do not tell; coming
// back keeps the user's choice.
void ImportWizard::proposeDecimalSeparator(const TableReader& reader) {
    const QString source = examinedSource_ + u'\n' + chosenTable();
    if (source == decimalSource_)
        return;
    // Remembered before detecting, so the proposal is made once for each format, file and sheet,
    // even if nothing is detected.
    decimalSource_ = source;
    const std::optional<QChar> detected = reader.detectedDecimalSeparator();
    setDecimalSeparator(detected.value_or(u'.'));
    // A detected "." or no detection at all hides the note left by an earlier file.
    decimalNote_->setVisible(detected == u',');
    decimalNote_->setText(QStringLiteral(
        "Los números del fichero llevan coma decimal (como «1182,00»): se leen con la coma."));
}

QString ImportWizard::columnFor(const QString& field) const {
    const int row = mappingRow(field);
    // Covers both index 0, "not imported", and -1, a box with nothing selected.
    if (row < 0 || columnBox(row)->currentIndex() <= 0)
        return {};
    return columnBox(row)->currentText();
}

void ImportWizard::mapField(const QString& field, const QString& column) {
    const int row = mappingRow(field);
    if (row < 0)
        return;
    // An empty name clears the field's column. A name the file does not have gives -1, raised to 0
    // below, so it ends as "not imported" too.
    const int index = column.isEmpty() ? 0 : columnBox(row)->findText(column);
    columnBox(row)->setCurrentIndex(std::max(index, 0));
}

QStringList ImportWizard::keyFields() const {
    QStringList keys;
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        if (mapping_->item(row, kKeyColumn)->checkState() == Qt::Checked)
            keys << FieldName(fields_[size_t(row)]);
    }
    return keys;
}

void ImportWizard::setKeyField(const QString& field, bool key) {
    const int row = mappingRow(field);
    // A field without a column cannot become a key, so mapField() has to come before this call;
    // otherwise the request is ignored.
    if (row >= 0 && columnBox(row)->currentIndex() > 0)
        mapping_->item(row, kKeyColumn)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
}

RegisterImportOptions ImportWizard::options() const {
    RegisterImportOptions options;
    // Fields without a column are left out of the mapping altogether. If 3 of 10 fields have one,
    // the mapping holds 3 pairs of field and column, in the order of fields_.
    for (int row = 0; row < mapping_->rowCount(); ++row) {
        const QString column = columnFor(FieldName(fields_[size_t(row)]));
        if (!column.isEmpty())
            options.mapping.emplace_back(FieldName(fields_[size_t(row)]), column);
    }
    options.keyFields = keyFields();
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    options.mappedOnly = true;
    options.decimal = decimalSeparator();
    // The name without its folder.
    options.sourceName = QFileInfo(fileName()).fileName();
    return options;
}

}  // namespace tarsell
