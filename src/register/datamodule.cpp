// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/datamodule.h"

#include "core/error.h"

#include <QtGlobal>

namespace tarsell {

namespace {
// Keeps the declarations dataset open on a store it owns and makes the running module reachable
// from anywhere through one global pointer. A change made elsewhere arrives through the store's
// watch and re-reads the dataset at once if it is browsing; during an edit it is only noted, and
// the return to Browse triggers the re-read. The store can be replaced while the module lives, and
// the former one comes back if the new one can't be opened.
DataModule* g_instance = nullptr;
}

DataModule* dm1() {
    return g_instance;
}

DataModule& RunningDataModule() {
    if (g_instance == nullptr) {
        throw TarsellError(QStringLiteral("La tabla de declaraciones no está abierta."));
    }
    return *g_instance;
}

DataModule::DataModule(std::unique_ptr<DeclarationStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)), hacienda_(this), dshacienda_(hacienda_, this) {
    setObjectName(QStringLiteral("dm1"));
    hacienda_.setObjectName(QStringLiteral("hacienda"));
    dshacienda_.setObjectName(QStringLiteral("dshacienda"));
    DataModuleCreate();
    // Set last: if DataModuleCreate throws, no destructor runs, and the pointer would be left on a
    // dead object.
    g_instance = this;
}

DataModule::~DataModule() {
    hacienda_.close();
    // A module built later may have taken the pointer over; that one must stay reachable.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void DataModule::DataModuleCreate() {
    if (!store_) {
        throw TarsellError(QStringLiteral("No hay base de datos para la tabla de declaraciones."));
    }
    // Each statement commits on its own; readers see committed rows only, which is as close
    // to reading other users' changes at once as the engines allow.
    hacienda_.open(*store_);
    store_->watchChanges(this, [this] { storeChangedElsewhere(); });
    connect(&hacienda_, &DeclarationDataset::stateChanged, this, [this](DatasetState state) {
        if (state == DatasetState::Browse && refreshPending_) {
            storeChangedElsewhere();
        }
    });
}

void DataModule::switchStore(std::unique_ptr<DeclarationStore> store) {
    if (!store) {
        throw TarsellError(QStringLiteral("No hay base de datos para la tabla de declaraciones."));
    }
    hacienda_.checkBrowseMode();
    dshacienda_.disableControls();
    hacienda_.close();
    // The old store stays alive in the parameter until the function returns, so the catch can swap
    // it back. Its watch was set earlier and needs no new call.
    std::swap(store_, store);  // `store` now holds the one being left
    try {
        hacienda_.open(*store_);
    } catch (...) {
        std::swap(store_, store);
        hacienda_.open(*store_);
        dshacienda_.enableControls();
        throw;
    }
    refreshPending_ = false;
    store_->watchChanges(this, [this] { storeChangedElsewhere(); });
    dshacienda_.enableControls();
}

void DataModule::storeChangedElsewhere() {
    if (hacienda_.state() != DatasetState::Browse) {
        refreshPending_ = true;
        return;
    }
    // Cleared before the re-read, so a Browse state signalled during it doesn't start another.
    refreshPending_ = false;
    try {
        refreshKeepingControls();
    } catch (const std::exception& error) {
        // Nobody asked for this re-read; a lost connection is reported by the user's next
        // action, which reconnects.
        qWarning("tarsell: no se pudo releer la tabla tras un cambio de otro puesto: %s",
                 error.what());
    }
}

void DataModule::refreshKeepingControls() {
    dshacienda_.disableControls();
    try {
        hacienda_.refresh();
    } catch (...) {
        dshacienda_.enableControls();
        throw;
    }
    dshacienda_.enableControls();
}

// Flushes the store in any state but re-reads only when browsing. Unlike storeChangedElsewhere, it
// lets errors reach the caller, who asked for this.
void DataModule::FlushAndRefresh() {
    store_->flush();
    if (hacienda_.state() != DatasetState::Browse) {
        return;
    }
    refreshKeepingControls();
}

}  // namespace tarsell
