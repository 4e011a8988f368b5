// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/datasource.h"

namespace tarsell {

// Relays dataset signals to bound views through forward(), which drops them while controls are
// disabled and only notes that something was missed. The enableControls() call that ends the pause
// then makes views re-read everything.
DataSource::DataSource(DeclarationDataset& dataset, QObject* parent)
    : QObject(parent), dataset_(dataset) {
    connect(&dataset, &DeclarationDataset::currentChanged, this,
            [this] { forward(&DataSource::currentChanged); });
    connect(&dataset, &DeclarationDataset::stateChanged, this,
            [this](DatasetState state) { forward(&DataSource::stateChanged, state); });
    connect(&dataset, &DeclarationDataset::fieldChanged, this,
            [this](FieldId id) { forward(&DataSource::fieldChanged, id); });
    connect(&dataset, &DeclarationDataset::rowsReset, this,
            [this] { forward(&DataSource::rowsReset); });
}

template <typename Signal, typename... Args>
void DataSource::forward(Signal signal, Args... args) {
    if (disabled_ > 0) {
        missed_ = true;
        return;
    }
    (this->*signal)(args...);
}

void DataSource::disableControls() {
    ++disabled_;
}

void DataSource::enableControls() {
    // Calls nest: after two disables only the second enable resumes. An enable without a matching
    // disable does nothing, so the counter cannot go negative.
    if (disabled_ == 0 || --disabled_ > 0) {
        return;
    }
    if (missed_) {
        missed_ = false;
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
    }
}

}  // namespace tarsell
