// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarsell {

// What the user types in the presentation dialog; the table holds none of it.
struct PresentationInputs {
    QString yearText;           // `ano`, written as typed
    QString fileName;           // `fichero`, inside the models folder
    QString authorisationCode;  // `codauto`
    QString communityItem;      // the chosen `ccaa` item, empty when none
    QDate authorisationEnd;     // `ffa`; a null date when left empty
};

struct PresentationResult {
    QString path;
    int lines = 0;
};

// The autonomous communities offered by the dialog, in order; the first two characters of an
// item are the code the file carries.
const QStringList& CommunityItems();

// Why `fileName` cannot name a presentation file, or an empty text when it can. The name is a
// bare file name inside the models folder: no folder separators ("/" or "\\"), no "." or
// "..", no drive letter or other ":", nothing that could leave the folder.
QString PresentationFileNameProblem(const QString& fileName);

// The file name proposed for a fiscal year as the user typed it: "TARSELL_" + year + ".CSV".
QString DefaultPresentationFileName(const QString& yearText);

// Writes the Modelo 233 presentation file: one line per declaration record in the table's
// default order, Windows-1252, CR LF, every field followed by ";". The file appears complete
// or not at all: it is written beside its final name, made durable and renamed into place at
// the end; a temporary file left by an interrupted earlier run is removed.
class PresentationFileWriter {
public:
    PresentationFileWriter(DeclarationDataset& dataset, QString modelsFolder);

    // Reads the records in one read transaction (one committed state of the table), checks
    // every value first against what the file can carry (Windows-1252, no control characters,
    // no ";"), then moves the shared cursor to the last record, as the pass over the table
    // ends there. Nothing is written when a check fails.
    PresentationResult write(const PresentationInputs& inputs);

    // The line of the current record; `sequence` counts lines from 1.
    QByteArray lineFor(const DeclarationRecord& record, int sequence,
                       const PresentationInputs& inputs) const;

private:
    DeclarationDataset& dataset_;
    QString modelsFolder_;
};

}  // namespace tarsell
