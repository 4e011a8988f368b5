// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reportwindows/designer/reportdesigner.h"

#include <QObject>
#include <functional>

namespace tarsell::reports {

class ReportPreview;

// The report designer as the windows that manage reports use it: opens the designer modally
// on a new report or on a file, previews a file, and says after every save which file was
// written.
class ReportDesignerDialog : public QObject {
    Q_OBJECT

public:
    explicit ReportDesignerDialog(QWidget* owner = nullptr);

    DesignerSettings& settings() { return settings_; }

    // Returns when the designer is closed.
    void designNew();
    // A file that does not exist opens as an empty new report under its name.
    void designFile(const QString& path);
    // Loads a file and opens its preview over the settings' data; a file that cannot be loaded
    // shows nothing. Over a data source, the run's error is said through the message service.
    ReportPreview* preview(const QString& path);

    // The designer's file name (full path) at this moment; empty when none is open.
    QString currentFileName() const { return current_ ? current_->fileName() : QString(); }

    // Instead of waiting for a person, runs this with the open designer (tests, tools).
    using Session = std::function<void(ReportDesigner&)>;
    void setSession(Session session) { session_ = std::move(session); }

Q_SIGNALS:
    // Raised after every save, while currentFileName() is the file just written.
    void reportSaved();

private:
    void run(ReportDocument& document);

    QWidget* owner_;
    DesignerSettings settings_;
    ReportDocument* current_ = nullptr;
    Session session_;
};

}  // namespace tarsell::reports
