// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/windows/datadialog.h"
#include "register/fields.h"

#include <array>
#include <map>

class QGroupBox;
class QLabel;
class QTabWidget;

namespace tarsell {

class BoundEdit;
class DataSource;
class DeclarationDataset;
class FieldExitWatcher;

// "Modelo 233. Edición": edits the current declaration record, which the caller has already
// appended or put into edit state; closing with OK posts it, any other close cancels it after
// asking (FinishEdit). Each edit writes its field when the focus leaves it.
class RecordEditor : public DataDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 1008;

    // Bound to the running data module's `dshacienda`; fails when there is none.
    explicit RecordEditor(QWidget* parent = nullptr);
    explicit RecordEditor(DataSource& source, QWidget* parent = nullptr);
    ~RecordEditor() override;

    // The edit bound to a field, or nullptr when the dialog shows none.
    BoundEdit* editFor(FieldId field) const;

    BoundEdit* ANO() const { return editFor(FieldId::Ano); }
    BoundEdit* vnifm() const { return editFor(FieldId::Nifm); }
    BoundEdit* vnifp() const { return editFor(FieldId::Nifp); }
    BoundEdit* vnifn() const { return editFor(FieldId::nifn); }

protected:
    bool FormCloseQuery(int result) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The focus starts in the year.
    void FormActivate();
    // Leaving the year by keyboard lands in the mother's identifier.
    void ANOExit(QWidget* now, Qt::FocusReason reason);
    void vnifmExit();
    void vnifpExit();
    void vnifnExit();

private:
    DeclarationDataset& hacienda() const;

    void build();
    QWidget* buildTopLine();
    QTabWidget* buildPage();
    QGroupBox* buildParent(QWidget* parent, const QString& objectName, const QString& caption,
                           const std::array<FieldId, 4>& fields,
                           const std::array<const char*, 4>& names);
    QGroupBox* buildChild(QWidget* parent);
    QGroupBox* buildYearlyAmounts(QWidget* parent);
    QGroupBox* buildMonths();
    QGroupBox* buildSubsidies();
    BoundEdit* addEdit(FieldId field, const QString& objectName, QWidget* parent);
    void setFocusOrder();
    void onExited(BoundEdit* edit, QWidget* now, Qt::FocusReason reason);
    void checkTaxId(BoundEdit& edit);
    // True when the record being stored would repeat another record's code.
    bool codeTakenByAnotherRecord() const;

    DataSource& source_;
    FieldExitWatcher* watcher_ = nullptr;
    QWidget* content_ = nullptr;
    std::map<FieldId, BoundEdit*> edits_;
    bool activated_ = false;
};

}  // namespace tarsell
