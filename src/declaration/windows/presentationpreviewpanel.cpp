// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/presentationpreviewpanel.h"

#include "core/error.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "register/recordwalk.h"

#include <QDate>
#include <QLabel>
#include <QPromise>
#include <QThreadPool>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Tells, before the file is generated, how many lines it will have, what other years turn up and
// what the check of the typed year finds. A change of year or records restarts one timer; when it
// runs out, the records are read again if they changed and the check runs on a pool thread, its
// result returning through the watcher. refreshNow does the same at once on the calling thread. A
// request counter decides whether a result still counts, and the records are shared, so a running
// check keeps its own list after the panel has moved on to another.
QLabel* previewLine(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);  // a long list of years is read whole, never cut at the edge
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString linesText(int lines) {
    return lines == 1 ? QStringLiteral("El fichero tendrá 1 línea, una por registro de la tabla.")
                      : QStringLiteral("El fichero tendrá %1 líneas, una por registro de la tabla.")
                            .arg(lines);
}

}  // namespace

PresentationPreviewPanel::PresentationPreviewPanel(DeclarationStore& store, QWidget* parent)
    : QFrame(parent), store_(store) {
    setObjectName(QStringLiteral("previsto"));
    setFrameShape(QFrame::StyledPanel);
    lines_ = previewLine("lineasprevistas", this);
    otherYears_ = previewLine("otrosejercicios", this);
    otherYears_->setStyleSheet(QStringLiteral("color: #b00000;"));
    check_ = previewLine("comprobacionprevista", this);
    check_->setTextFormat(Qt::RichText);
    // This replaces the flags given by previewLine, so text selection has to be named again beside
    // the links.
    check_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    connect(check_, &QLabel::linkActivated, this, [this] { Q_EMIT checkRequested(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(lines_);
    layout->addWidget(otherYears_);
    layout->addWidget(check_);

    // Each start begins the wait again, so four digits typed quickly lead to one check, kPauseMs
    // after the last.
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &PresentationPreviewPanel::startCheck);
    connect(&watcher_, &QFutureWatcher<PresentationPreview>::finished, this,
            &PresentationPreviewPanel::checkFinished);
}

PresentationPreviewPanel::~PresentationPreviewPanel() {
    // A check still running keeps its own records and result; nothing of this panel.
    watcher_.disconnect(this);
}

void PresentationPreviewPanel::setYearText(const QString& yearText) {
    yearText_ = yearText;
    pause_.start();
}

// Only marks the records as old; the table is read when the pause ends, so a run of changes costs
// one reading.
void PresentationPreviewPanel::recordsChanged() {
    recordsChanged_ = true;
    pause_.start();
}

bool PresentationPreviewPanel::readRecordsIfChanged() {
    if (!recordsChanged_ && records_) {
        return true;
    }
    try {
        // A new list is filled instead of the old one, which a worker may still be reading. A
        // failure in the walk leaves the old list in place.
        auto records = std::make_shared<std::vector<DeclarationRecord>>();
        RecordWalk walk(store_, QDate::currentDate());
        records->reserve(walk.size());
        while (const DeclarationRecord* record = walk.next()) {
            records->push_back(*record);
        }
        records_ = std::move(records);
        // The check window also tells what the centre's data lacks: counted here alike.
        YearCheckResult centre;
        AddCentreProblems(store_, centre);
        centreWarnings_ = centre.warnings();
        // Cleared last, so a change whose reading fails stays pending and is tried again at the
        // next call.
        recordsChanged_ = false;
        return true;
    } catch (const TarsellError& error) {
        // Only a view: the file and the check report a table they cannot read themselves.
        ++request_;  // a check still running is of records no longer shown
        running_ = false;
        preview_ = {};
        lines_->setText(
            QStringLiteral("No se pudieron leer los registros: %1").arg(error.message()));
        otherYears_->clear();
        otherYears_->hide();
        check_->clear();
        return false;
    }
}

void PresentationPreviewPanel::refreshNow() {
    // Drops a waiting check, and the new number makes the result of a running one count for
    // nothing.
    pause_.stop();
    ++request_;
    running_ = false;
    if (readRecordsIfChanged()) {
        display(PreviewPresentation(*records_, yearText_));
    }
}

void PresentationPreviewPanel::startCheck() {
    if (!readRecordsIfChanged()) {
        return;
    }
    // The number is taken after the reading has succeeded, so it stands for a check that really
    // starts.
    runningRequest_ = ++request_;
    running_ = true;
    // The promise is shared with the worker, which holds the records it checks.
    auto promise = std::make_shared<QPromise<PresentationPreview>>();
    watcher_.setFuture(promise->future());
    // The worker gets its own copy of the year and a share in the records, and touches no member
    // of the panel.
    QThreadPool::globalInstance()->start([promise, records = records_, yearText = yearText_] {
        promise->start();
        promise->addResult(PreviewPresentation(*records, yearText));
        promise->finish();
    });
}

void PresentationPreviewPanel::checkFinished() {
    // The watcher follows the latest check only; an earlier one finishing changes nothing.
    if (!running_ || runningRequest_ != request_ || watcher_.future().resultCount() == 0) {
        return;
    }
    running_ = false;
    display(watcher_.result());
}

void PresentationPreviewPanel::display(const PresentationPreview& preview) {
    preview_ = preview;
    lines_->setText(linesText(preview.lines));
    const QString others = OtherYearsText(preview);
    otherYears_->setText(others.isEmpty() ? QString() : others + u'.');
    otherYears_->setVisible(!others.isEmpty());
    // A year of 0 means the text is no year: the line asks for one and offers no link.
    if (preview.year == 0) {
        check_->setText(
            QStringLiteral("Escriba las cuatro cifras del ejercicio para comprobar sus datos."));
        return;
    }
    // The centre's warnings are counted apart from the records: 2 in the preview and 1 of the
    // centre show as 3.
    const QString counts = ProblemCountText(preview.errors, preview.warnings + centreWarnings_);
    const QString found =
        counts.isEmpty()
            ? QStringLiteral("La comprobación de %1 no encuentra problemas.").arg(preview.year)
            : QStringLiteral("La comprobación de %1 encuentra %2.").arg(preview.year).arg(counts);
    // The label reads rich text, so the sentence is escaped first and the link added afterwards,
    // or it would be escaped too.
    check_->setText(found.toHtmlEscaped() +
                    QStringLiteral(" <a href=\"comprobar\">Ver la comprobación</a>"));
}

}  // namespace tarsell
