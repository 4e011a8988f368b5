// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace tarsell {

class DataModule;

// "Certificado de las familias seleccionadas": the detailed certificate previewed over the
// records in the given rows of the shared dataset only (the rows selected in a grid), in the
// table's order. No row, or a record without a code, is said and nothing is previewed.
void PreviewSelectedFamilies(DataModule& data, const QList<int>& rows, QWidget* parent);

// Where "Guardar un PDF por familia..." writes: the folder the user chooses, empty when the
// choice is cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

// "Guardar un PDF por familia...": the detailed certificate of every record, one PDF each
// named as `tarsell-cli informe --por-registro` names them, into a folder the user chooses.
// All or nothing: the files are written in a pending folder and moved in only when every one
// was written; cancelling ("Cancelar" beside the progress) or a failure leaves the folder as
// it was. Files of the folder with the same names are replaced only when the user says so.
// Answers how many PDFs were saved (0 when none).
int SavePdfPerFamily(DataModule& data, QWidget* parent, const FolderChooser& chooseFolder);

// The folder dialog of the platform.
QString ChooseFolderWithDialog(QWidget* parent, const QString& proposed);

}  // namespace tarsell
