#pragma once

#include "framework/browser/tbrw2007.h"

#include <memory>

namespace tarsell {

class DeclarationTableModel;
class FieldColumnsModel;

// "Certificados de hacienda": the declaration records with every amount, read only, from which
// the families' certificates are printed.
class Tbrwaeat2018 : public Tbrw2007 {
    Q_OBJECT

public:
    explicit Tbrwaeat2018(QWidget* parent = nullptr);
    ~Tbrwaeat2018() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<DeclarationTableModel> table_;
    std::unique_ptr<FieldColumnsModel> columns_;
    bool shown_ = false;
};

}  // namespace tarsell
