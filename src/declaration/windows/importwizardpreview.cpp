// SPDX-License-Identifier: GPL-3.0-or-later
// The import wizard's look before importing: the first rows as they will be stored, and the
// summary of what the import will do.
#include "declaration/windows/importwizard.h"

#include "core/error.h"
#include "declaration/windows/importwizardparts.h"
#include "register/dataset.h"
#include "widgets/base/messages.h"
#include "widgets/base/waitcursor.h"

#include <QLabel>
#include <QTableWidget>

namespace tarsell {

using namespace ImportWizardParts;

// Reads the first rows as the import would store them, shows them in a table and puts the whole
// import into words. makePreview() turns the current choices into options and fills preview_; it
// returns false, with the message already shown, when no field is mapped or the reading fails.
// showPreview() draws preview_ without opening the file again, so it needs a successful
// makePreview() first. showSummary() works from the current choices alone and does not touch
// preview_.
bool ImportWizard::makePreview() {
    const RegisterImportOptions chosen = options();
    if (chosen.mapping.empty()) {
        Messages::showError(QStringLiteral("Elija la columna del fichero de al menos un campo."),
                            this);
        return false;
    }
    try {
        // Declared inside the try block so that it is destroyed before the handler opens its
        // message.
        WaitCursor wait;
        std::unique_ptr<TableReader> reader = openSource();
        // If opening or reading throws, the assignment does not happen and preview_ keeps its
        // earlier content.
        preview_ = PreviewRegisterImport(*reader, data_.store(), chosen, kPreviewRows);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), this);
        return false;
    }
    return true;
}

void ImportWizard::showPreview() {
    // clear() removes items and headers but keeps the table's size, so both counts are set again
    // below.
    previewTable_->clear();
    const bool withKeys = !keyFields().isEmpty();
    QStringList captions{preview_.rowLabel};
    if (withKeys)
        captions << QStringLiteral("Acción");
    for (FieldId field : preview_.fields)
        captions << FieldName(field);
    // The first column that holds a field. With keys and two fields the captions are the row
    // label, "Acción" and the two names, four columns, so cell 1 goes to column 2 + 1 = 3; without
    // keys it goes to column 2.
    const int first = withKeys ? 2 : 1;
    previewTable_->setColumnCount(int(captions.size()));
    previewTable_->setHorizontalHeaderLabels(captions);
    previewTable_->setRowCount(int(preview_.rows.size()));
    int problems = 0;
    for (int r = 0; r < int(preview_.rows.size()); ++r) {
        const ImportPreviewRow& row = preview_.rows[size_t(r)];
        // The number the preview gives the row, which is not taken from its position r in this
        // table.
        previewTable_->setItem(r, 0, readOnlyItem(QString::number(row.number)));
        if (withKeys) {
            previewTable_->setItem(r, 1,
                                   readOnlyItem(row.updates ? QStringLiteral("Actualizar")
                                                            : QStringLiteral("Añadir")));
        }
        // The cells run parallel to preview_.fields: cell c belongs to field c, so a row must not
        // have more cells than there are fields.
        for (int c = 0; c < int(row.cells.size()); ++c) {
            const ImportPreviewCell& cell = row.cells[size_t(c)];
            QTableWidgetItem* item = readOnlyItem(cell.text);
            if (Field(preview_.fields[size_t(c)]).type == FieldType::Number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Counted by cell, not by row: a row with two bad values adds 2 to the total in the
            // note.
            if (!cell.problem.isEmpty()) {
                ++problems;
                item->setBackground(QColor(0xff, 0xd6, 0xd6));
                item->setForeground(QColor(0xa0, 0x00, 0x00));
                item->setToolTip(cell.problem);
            }
            previewTable_->setItem(r, first + c, item);
        }
    }
    previewTable_->resizeColumnsToContents();
    QString text;
    if (preview_.rows.empty()) {
        text = QStringLiteral("El fichero no tiene filas de datos: no se importará nada.");
    } else {
        text = preview_.rows.size() == 1
                   ? QStringLiteral("La primera fila del fichero.")
                   : QStringLiteral("Las %1 primeras filas del fichero.").arg(preview_.rows.size());
    }
    // The span makes the label read the note as rich text. The inner arg() is resolved first, so 3
    // problems become "Hay 3 valores" before that phrase takes the place of %1 in the sentence.
    if (problems > 0) {
        text += QStringLiteral(
                    " <span style='color:#a00000'><b>%1 con problemas</b></span> (en rojo; "
                    "deje el ratón encima para ver el motivo). La importación se detendría en "
                    "el primero sin importar nada: corríjalo en el fichero o cambie las columnas.")
                    .arg(problems == 1 ? QStringLiteral("Hay 1 valor")
                                       : QStringLiteral("Hay %1 valores").arg(problems));
    }
    previewNote_->setText(text);
}

void ImportWizard::showSummary() {
    const RegisterImportOptions chosen = options();
    QStringList lines;
    QString from = QStringLiteral("Fichero: %1").arg(shown(fileName()));
    // The sheet or table is named only when the source has more than one; otherwise the file name
    // already says it all. canChooseHeaderRow_ decides which of the two words is used.
    if (tables_.size() > 1) {
        from +=
            (canChooseHeaderRow_ ? QStringLiteral(", hoja «%1»") : QStringLiteral(", tabla «%1»"))
                .arg(chosenTable());
    }
    lines << from;
    if (canChooseHeaderRow_) {
        lines << (headerRow() > 0
                      ? QStringLiteral("Nombres de las columnas en la fila %1.").arg(headerRow())
                      : QStringLiteral("Sin fila de nombres: todas las filas son datos."));
    }
    // Only the comma is mentioned; with a point the summary says nothing about decimals.
    if (chosen.decimal == u',')
        lines << QStringLiteral("Números con coma decimal (1182,00 o 1.182,00).");
    lines << (chosen.mapping.size() == 1
                  ? QStringLiteral("Se importa 1 campo.")
                  : QStringLiteral("Se importan %1 campos.").arg(chosen.mapping.size()));
    if (chosen.keyFields.isEmpty()) {
        lines << QStringLiteral("Sin campos clave: cada fila se añade como un registro nuevo.");
    } else {
        lines << QStringLiteral(
                     "Campos clave: %1. Las filas que coinciden con un registro "
                     "existente lo actualizan; las demás se añaden.")
                     .arg(chosen.keyFields.join(QStringLiteral(", ")));
    }
    // The empty string gives a blank line that sets the closing warning apart from the choices.
    lines << QString()
          << QStringLiteral(
                 "La importación se hace de una vez: si la cancela o alguna fila "
                 "tiene un problema, no se importa ningún registro.");
    summary_->setText(lines.join(u'\n'));
}

}  // namespace tarsell
