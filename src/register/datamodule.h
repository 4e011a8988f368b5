// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"
#include "register/datasource.h"
#include "register/store.h"

#include <QObject>
#include <memory>

namespace tarsell {

// The data module: owns the declaration table's store, the shared dataset `hacienda` and its
// data source `dshacienda` for the whole run. One instance at a time, reachable as dm1().
class DataModule : public QObject {
    Q_OBJECT

public:
    // Opens the dataset over the store; fails when the table cannot be read.
    explicit DataModule(std::unique_ptr<DeclarationStore> store, QObject* parent = nullptr);
    ~DataModule() override;

    DeclarationDataset& hacienda() { return hacienda_; }
    DataSource& dshacienda() { return dshacienda_; }
    DeclarationStore& store() { return *store_; }

    // Makes pending writes durable and re-reads the dataset when it is not being edited.
    void FlushAndRefresh();

    // Goes on with another database: a pending edit is stored in the present one first, then
    // the dataset is re-read from `store` and every bound view shows its records. When the new
    // one cannot be read, the present one stays in use and the error is thrown.
    void switchStore(std::unique_ptr<DeclarationStore> store);

private:
    void DataModuleCreate();
    // Another seat committed a change: re-read now, or once the edit in progress ends.
    void storeChangedElsewhere();
    void refreshKeepingControls();

    bool refreshPending_ = false;

    std::unique_ptr<DeclarationStore> store_;
    DeclarationDataset hacienda_;
    DataSource dshacienda_;
};

// The running data module, or nullptr when none exists.
DataModule* dm1();
// The running data module; a window that needs one fails with a message when none is open.
DataModule& RunningDataModule();

}  // namespace tarsell
