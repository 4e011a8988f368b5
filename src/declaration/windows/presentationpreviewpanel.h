// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/presentationfile.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QTimer>
#include <memory>
#include <vector>

class QLabel;

namespace tarsell {

class DeclarationStore;

// What the presentation file of the year being typed will carry, shown before it is written:
// its lines, the records of other years and what the year check finds, with a link that opens
// the check. The records are read once (inside one read transaction, without moving the shared
// cursor) and again only when they change; each year typed is checked over them on a worker
// thread once typing pauses, so typing never waits for a large register.
class PresentationPreviewPanel : public QFrame {
    Q_OBJECT

public:
    // How long typing must pause before the year typed is checked.
    static constexpr int kPauseMs = 300;

    PresentationPreviewPanel(DeclarationStore& store, QWidget* parent = nullptr);
    ~PresentationPreviewPanel() override;

    // The year typed changed: it is checked once typing pauses.
    void setYearText(const QString& yearText);
    // The records may have changed (an edit, another seat, the check's corrections): they are
    // read again once typing pauses.
    void recordsChanged();
    // Reads and checks now, on this thread, what a pause would have.
    void refreshNow();

    QLabel* linesLabel() const { return lines_; }
    QLabel* otherYearsLabel() const { return otherYears_; }
    QLabel* checkLabel() const { return check_; }
    // What was last shown, for the year it was checked for.
    const PresentationPreview& preview() const { return preview_; }
    // A pause or a check still running: what is shown may not be the year typed yet.
    bool pending() const { return pause_.isActive() || running_; }

Q_SIGNALS:
    // The link after the check's counts: open the year check of the year typed.
    void checkRequested();

private:
    using Records = std::shared_ptr<const std::vector<DeclarationRecord>>;

    // The records as committed now, read once until they change; false after showing why they
    // cannot be read.
    bool readRecordsIfChanged();
    void startCheck();
    void checkFinished();
    void display(const PresentationPreview& preview);

    DeclarationStore& store_;
    QString yearText_;
    QTimer pause_;
    Records records_;
    bool recordsChanged_ = true;
    // Each check carries the number of its request; only the latest one is shown.
    int request_ = 0;
    int runningRequest_ = 0;
    bool running_ = false;
    QFutureWatcher<PresentationPreview> watcher_;
    PresentationPreview preview_;
    int centreWarnings_ = 0;  // what the centre's data lacks, read with the records
    QLabel* lines_ = nullptr;
    QLabel* otherYears_ = nullptr;
    QLabel* check_ = nullptr;
};

}  // namespace tarsell
