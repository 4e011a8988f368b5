// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/presentationfile.h"

#include <QDate>
#include <QFrame>
#include <QTimer>

class QLabel;

namespace tarsell {

class DeclarationStore;

// What the presentation file of the year being typed will carry, shown before it is written:
// its lines, the records of other years and what the year check finds, with a link that opens
// the check. The records are read once per year typed, after typing pauses, inside one read
// transaction and without moving the shared cursor.
class PresentationPreviewPanel : public QFrame {
    Q_OBJECT

public:
    // How long typing must pause before the records are read again.
    static constexpr int kPauseMs = 300;

    PresentationPreviewPanel(DeclarationStore& store, QWidget* parent = nullptr);

    // The year typed changed: the counts are read again once typing pauses.
    void setYearText(const QString& yearText);
    // The records may have changed (an edit, another seat, the check's corrections).
    void recordsChanged();
    // Reads now what a pause would have read.
    void refreshNow();

    QLabel* linesLabel() const { return lines_; }
    QLabel* otherYearsLabel() const { return otherYears_; }
    QLabel* checkLabel() const { return check_; }
    // What was last read, for the year it was read for.
    const PresentationPreview& preview() const { return preview_; }
    bool pending() const { return pause_.isActive(); }

Q_SIGNALS:
    // The link after the check's counts: open the year check of the year typed.
    void checkRequested();

private:
    void display(const PresentationPreview& preview);

    DeclarationStore& store_;
    QString yearText_;
    QTimer pause_;
    PresentationPreview preview_;
    QLabel* lines_ = nullptr;
    QLabel* otherYears_ = nullptr;
    QLabel* check_ = nullptr;
};

}  // namespace tarsell
