#pragma once

#include "data/dataset.h"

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

// Writes the Modelo 233 presentation file: one line per declaration record in the table's
// default order, Windows-1252, CR LF, every field followed by ";". The file appears complete
// or not at all: it is written beside its final name and renamed into place at the end.
class PresentationFileWriter {
public:
    PresentationFileWriter(DeclarationDataset& dataset, QString modelsFolder);

    // Leaves the last record current, as the pass over the table ends there.
    PresentationResult write(const PresentationInputs& inputs);

    // The line of the current record; `sequence` counts lines from 1.
    QByteArray lineFor(const DeclarationRecord& record, int sequence,
                       const PresentationInputs& inputs) const;

private:
    DeclarationDataset& dataset_;
    QString modelsFolder_;
};

}  // namespace tarsell
