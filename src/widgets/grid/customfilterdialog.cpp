// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/customfilterdialog.h"

#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridtexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Lets the user edit up to two conditions on one column and hands them back as a ColumnFilter. The
// constructor builds the widgets once, and loadColumn then fills them from the model's values and
// the filter already set on the column. When a list of columns is given, picking another one runs
// loadColumn again, which replaces what was entered. Nothing here writes to the model: the filter
// is built from the widgets when columnFilter is called. Operators travel as integers in the item
// data of their boxes, with -1 for no condition.
constexpr int kMaxListedValues = 500;

}  // namespace

CustomFilterDialog::CustomFilterDialog(GridModel* model, int column, const QList<int>& columns,
                                       QWidget* parent)
    : QDialog(parent), model_(model), column_(column), columns_(columns) {
    setObjectName(QStringLiteral("customFilter"));
    setWindowTitle(columns.isEmpty() ? GridTexts::CustomFilterCaption
                                     : GridTexts::FilterBuilderCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    if (!columns_.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(GridTexts::FilterColumn, this));
        columnBox_ = new QComboBox(this);
        columnBox_->setObjectName(QStringLiteral("column"));
        for (int c : columns_) {
            columnBox_->addItem(model_->columnCaption(c), c);
        }
        row->addWidget(columnBox_, 1);
        layout->addLayout(row);
        // A starting column outside the offered list falls back to the first one, so that indexOf
        // below finds an entry.
        if (!columns_.contains(column_)) {
            column_ = columns_.front();
        }
        columnBox_->setCurrentIndex(static_cast<int>(columns_.indexOf(column_)));
        // Connected after the first selection is set, because loadColumn needs the caption,
        // operator and value widgets, which are created further down. The first load is the
        // constructor's last step.
        connect(columnBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
            column_ = columnBox_->itemData(index).toInt();
            loadColumn();
        });
    }

    layout->addWidget(new QLabel(GridTexts::ShowRowsWhere, this));
    caption_ = new QLabel(this);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(caption_);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < 2; ++i) {
        operators_[i] = new QComboBox(this);
        operators_[i]->setObjectName(QStringLiteral("operator%1").arg(i + 1));
        // Only the second row gets the blank entry, whose -1 condition() reads as no condition.
        if (i == 1) {
            operators_[i]->addItem(QString(), -1);
        }
        for (FilterOperator op : FilterOperators()) {
            operators_[i]->addItem(FilterOperatorName(op), static_cast<int>(op));
        }
        values_[i] = new QComboBox(this);
        values_[i]->setObjectName(QStringLiteral("value%1").arg(i + 1));
        values_[i]->setEditable(true);
        // Text typed and confirmed with Enter is kept out of the list, which offers only values
        // from the model.
        values_[i]->setInsertPolicy(QComboBox::NoInsert);
        values_[i]->setMinimumWidth(200);
        values_[i]->setMaxVisibleItems(16);
        QComboBox* value = values_[i];
        QComboBox* op = operators_[i];
        connect(op, &QComboBox::currentIndexChanged, this, [op, value] {
            const int data = op->currentData().toInt();
            // The sign is tested before the cast, so the blank entry's -1 is not turned into an
            // operator.
            value->setEnabled(data >= 0 &&
                              FilterOperatorTakesValue(static_cast<FilterOperator>(data)));
        });
    }
    grid->addWidget(operators_[0], 0, 0);
    grid->addWidget(values_[0], 0, 1);
    auto* joiners = new QHBoxLayout;
    // Both buttons have the dialog as parent, which makes them exclude each other: checking one
    // unchecks the other. That is why columnFilter need only ask or_.
    and_ = new QRadioButton(GridTexts::FilterAnd, this);
    and_->setObjectName(QStringLiteral("andButton"));
    or_ = new QRadioButton(GridTexts::FilterOr, this);
    or_->setObjectName(QStringLiteral("orButton"));
    and_->setChecked(true);
    joiners->addSpacing(24);
    joiners->addWidget(and_);
    joiners->addSpacing(16);
    joiners->addWidget(or_);
    joiners->addStretch();
    grid->addLayout(joiners, 1, 0, 1, 2);
    grid->addWidget(operators_[1], 2, 0);
    grid->addWidget(values_[1], 2, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton(GridTexts::Accept, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("aceptar"));
    accept->setDefault(true);
    buttons->addButton(GridTexts::Cancel, QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(4);
    layout->addWidget(buttons);

    loadColumn();
}

void CustomFilterDialog::fillValues(QComboBox* box) {
    box->clear();
    const auto values = model_->distinctValues(column_);
    // Caps the list for columns with many distinct values: of 2000 values the first 500 are
    // listed, and the others can still be typed.
    const std::size_t count = std::min<std::size_t>(values.size(), kMaxListedValues);
    for (std::size_t i = 0; i < count; ++i) {
        box->addItem(values[i].text);
    }
    // Adding the first item to an empty box selects it and puts its text in the edit field.
    // Clearing the text keeps that value from becoming a condition unasked.
    box->setEditText(QString());
}

void CustomFilterDialog::loadColumn() {
    caption_->setText(model_->columnCaption(column_));
    fillValues(values_[0]);
    fillValues(values_[1]);
    // Everything goes back to the defaults first, so that nothing of the previously loaded column
    // stays when the new one has no filter or just one condition.
    setCondition(0, FilterOperator::Equal, QString());
    setCondition(1, std::nullopt, QString());
    and_->setChecked(true);
    const ColumnFilter* present = model_->filter().forColumn(column_);
    // The dialog has two rows, so a filter with three or more conditions is not loaded and the
    // defaults stay.
    if (present && present->conditions.size() <= 2) {
        for (std::size_t i = 0; i < present->conditions.size(); ++i) {
            const FilterCondition& c = present->conditions[i];
            // A condition that carries only a string value and no text is shown by that value.
            setCondition(static_cast<int>(i), c.op,
                         c.text.isEmpty() && c.value.typeId() == QMetaType::QString
                             ? c.value.toString()
                             : c.text);
        }
        setMatchAny(present->matchAny);
    }
}

void CustomFilterDialog::setCondition(int which, std::optional<FilterOperator> op,
                                      const QString& value) {
    if (which < 0 || which > 1) {
        return;
    }
    const int data = op ? static_cast<int>(*op) : -1;
    const int index = operators_[which]->findData(data);
    // An operator that is not in the box gives index -1 and selects the first entry instead.
    operators_[which]->setCurrentIndex(index < 0 ? 0 : index);
    values_[which]->setEditText(value);
    // Set here as well as in the signal handler, since currentIndexChanged is not sent when the
    // index stays the same.
    values_[which]->setEnabled(op && FilterOperatorTakesValue(*op));
}

void CustomFilterDialog::setMatchAny(bool any) {
    (any ? or_ : and_)->setChecked(true);
}

std::optional<FilterCondition> CustomFilterDialog::condition(int which) const {
    const int data = operators_[which]->currentData().toInt();
    if (data < 0) {
        return std::nullopt;
    }
    FilterCondition c;
    c.op = static_cast<FilterOperator>(data);
    if (!FilterOperatorTakesValue(c.op)) {
        return c;
    }
    c.text = values_[which]->currentText();
    if (c.text.isEmpty()) {
        // Empty cells are asked for with "está vacío"; an empty value asks for nothing.
        return std::nullopt;
    }
    // Comparisons use the column's own type when the text reads as one; textual tests and
    // texts that do not read compare as text.
    const QVariant typed =
        FilterOperatorIsTextual(c.op) ? QVariant() : model_->typedValue(column_, c.text);
    // The text is kept as typed beside the typed value, and loadColumn shows that text when the
    // dialog is opened again.
    c.value = typed.isValid() ? typed : QVariant(c.text);
    return c;
}

ColumnFilter CustomFilterDialog::columnFilter() const {
    ColumnFilter filter{column_, or_->isChecked(), {}};
    for (int i = 0; i < 2; ++i) {
        if (const auto c = condition(i)) {
            filter.conditions.push_back(*c);
        }
    }
    // With fewer than two conditions there is nothing to join, so the joiner is reset. One
    // condition with O checked gives the same filter as with Y checked. If only the second row is
    // filled in, its condition becomes the first in the list.
    if (filter.conditions.size() < 2) {
        filter.matchAny = false;
    }
    return filter;
}

}  // namespace tarsell
