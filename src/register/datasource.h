// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"

#include <QObject>

namespace tarsell {

// What views bind to: it passes on the dataset's notifications, and can hold them back while
// the dataset is re-read so bound controls repaint once.
class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(DeclarationDataset& dataset, QObject* parent = nullptr);

    DeclarationDataset& dataset() const { return dataset_; }

    void disableControls();
    // Resumes notifications; when any was held back, views are told to re-read everything.
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

Q_SIGNALS:
    void currentChanged();
    void stateChanged(tarsell::DatasetState state);
    void fieldChanged(tarsell::FieldId id);
    void rowsReset();

private:
    template <typename Signal, typename... Args>
    void forward(Signal signal, Args... args);

    DeclarationDataset& dataset_;
    int disabled_ = 0;
    bool missed_ = false;
};

}  // namespace tarsell
