// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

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
    // Afterwards the last record is the dataset's current record, as the pass over the table
    // ends there.
    PresentationFileWriter(DeclarationDataset& dataset, QString modelsFolder);
    // Straight from the store, for a program without a shared cursor (the command-line tool).
    PresentationFileWriter(DeclarationStore& store, QString modelsFolder);

    // Reads the records in one read transaction (one committed state of the table), checks
    // every value first against what the file can carry (Windows-1252, no control characters,
    // no ";"), then moves the shared cursor to the last record. Nothing is written when a
    // check fails.
    PresentationResult write(const PresentationInputs& inputs);

private:
    // What every line carries from the dialog, encoded once per file.
    struct FixedParts {
        QByteArray head;  // "2;233;" and the year, up to the sequence number
        QByteArray tail;  // the authorisation code, the community and the end date
    };
    static FixedParts fixedParts(const PresentationInputs& inputs);
    // Appends the line of a record; `sequence` counts lines from 1.
    static void appendLine(QByteArray& out, const PackedRecord& record, int sequence,
                           const FixedParts& fixed);

    DeclarationStore& store_;
    DeclarationDataset* dataset_ = nullptr;
    QString modelsFolder_;
};

// What the presentation file of a year would carry, told before it is written: its lines,
// the records that carry another year than the one typed, and what the year check finds.
struct PresentationPreview {
    int year = 0;   // the year checked; 0 when the text typed is no four-digit year
    int lines = 0;  // one per record of the table, whatever its year
    // Records whose `Ano` is not `year`, by their year (0: no year); empty when `year` is 0.
    std::map<int, int> otherYears;
    int errors = 0;  // found by the year check of `year`
    int warnings = 0;

    int otherYearRecords() const;
};

// What the file of `yearText` would carry for these records (every record of the table, in its
// order, with their derived fields), checked as the year check of that year does. A text that
// is no four-digit year counts the lines only. Reads nothing: it may run on any thread.
PresentationPreview PreviewPresentation(const std::vector<DeclarationRecord>& records,
                                        const QString& yearText);

// "30 registros de otros ejercicios: 2025 (28), 2024 (2)": the most frequent years first
// (the later of equally frequent ones), records without a year as "sin ejercicio"; "" when
// every record carries the year.
QString OtherYearsText(const PresentationPreview& preview);

}  // namespace tarsell
