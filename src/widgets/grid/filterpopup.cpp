// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/filterpopup.h"

#include "widgets/grid/gridtexts.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// The drop-down's entries: the four fixed ones, set apart in colour, then the values.
class EntriesModel : public QAbstractListModel {
public:
    // Lists four fixed entries and then a column's distinct values, and turns the picked row into
    // a filter. The popup's constructor reads the values from the grid's model, fills the list
    // model and selects the entry that matches the present filter. Clicks, activation and Enter
    // all lead to choose(), which closes the popup and emits one of two signals. Row numbers tie
    // the parts together: value i stands at row kFirstValue + i, so the texts and the stored
    // values must keep the same order.
    EntriesModel(QStringList texts, int rowHeight, QObject* parent)
        : QAbstractListModel(parent), texts_(std::move(texts)), rowHeight_(rowHeight) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: a valid parent is an entry, and entries have no children.
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= texts_.size()) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return texts_[index.row()];
            case Qt::ForegroundRole:
                return index.row() < FilterPopup::kFirstValue ? QVariant(QColor(41, 105, 189))
                                                              : QVariant();
            case Qt::SizeHintRole:
                // The width is left at 0 because the popup works out its own width; only the
                // height matters here.
                return QSize(0, rowHeight_);
            default:
                return {};
        }
    }

    const QStringList& texts() const { return texts_; }

private:
    QStringList texts_;
    int rowHeight_;
};

}  // namespace

FilterPopup::FilterPopup(GridModel* model, int column, QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model), column_(column) {
    setObjectName(QStringLiteral("filterPopup"));
    // close() also deletes the popup, but through deleteLater(), so choose() can still emit after
    // closing. Callers must not keep the pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    // Kept as a member because choose() needs the values themselves, not just the texts shown.
    values_ = model->distinctValues(column);
    QStringList texts{GridTexts::FilterAll, GridTexts::FilterCustom, GridTexts::FilterBlanks,
                      GridTexts::FilterNonBlanks};
    texts.reserve(static_cast<qsizetype>(values_.size()) + kFirstValue);
    for (const GridModel::DistinctValue& value : values_) {
        texts << value.text;
    }
    const int rowHeight = QFontMetrics(font()).height() + 5;
    entries_ = new EntriesModel(texts, rowHeight, this);
    list_ = new QListView(this);
    list_->setModel(entries_);
    // Lets the view take one size for all rows instead of asking for each, which matters with many
    // values.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list_);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &QListView::activated, this,
            [this](const QModelIndex& index) { choose(index.row()); });

    // The entry that matches the column's present filter is the current one.
    int current = kAll;
    if (const ColumnFilter* filter = model->filter().forColumn(column)) {
        // Any filter counts as custom until a simpler entry is found to match. Several conditions,
        // another operator or an Equal text that is not among the values leave it so. An Equal on
        // the third value (i = 2) selects row 6.
        current = kCustom;
        if (filter->conditions.size() == 1) {
            const FilterCondition& condition = filter->conditions.front();
            if (condition.op == FilterOperator::Blank) {
                current = kBlanks;
            } else if (condition.op == FilterOperator::NonBlank) {
                current = kNonBlanks;
            } else if (condition.op == FilterOperator::Equal) {
                for (std::size_t i = 0; i < values_.size(); ++i) {
                    if (values_[i].text == condition.text) {
                        current = kFirstValue + static_cast<int>(i);
                        break;
                    }
                }
            }
        }
    }
    list_->setCurrentIndex(entries_->index(current));

    const QFontMetrics metrics(list_->font());
    int width = 170;
    // Measuring stops after 300 entries, so a column with very many values still opens quickly. A
    // longer text further down may therefore be cut off.
    for (int i = 0; i < std::min<int>(static_cast<int>(texts.size()), 300); ++i) {
        width = std::max(width, metrics.horizontalAdvance(texts[i]) + 44);
    }
    // At most 16 rows show at once and the rest scroll: 50 entries of 20 pixels give a height of
    // 16 * 20 + 6 = 326. The width stays between 170 and 420.
    const int rows = std::min<int>(static_cast<int>(texts.size()), 16);
    resize(std::min(width, 420), rows * rowHeight + 6);
}

QStringList FilterPopup::entries() const {
    // The cast holds because the constructor assigns an EntriesModel and nothing replaces it.
    return static_cast<EntriesModel*>(entries_)->texts();
}

void FilterPopup::choose(int row) {
    const int column = column_;
    // A custom filter can't be built here, so only the column is passed on and the receiver goes
    // on from there.
    if (row == kCustom) {
        close();
        Q_EMIT customRequested(column);
        return;
    }
    // Left without conditions for kAll, which tells the receiver to remove the column's filter.
    ColumnFilter filter{column, false, {}};
    if (row == kBlanks) {
        filter.conditions.push_back({FilterOperator::Blank, {}, {}});
    } else if (row == kNonBlanks) {
        filter.conditions.push_back({FilterOperator::NonBlank, {}, {}});
    } else if (row >= kFirstValue && row - kFirstValue < static_cast<int>(values_.size())) {
        const GridModel::DistinctValue& value =
            values_[static_cast<std::size_t>(row - kFirstValue)];
        filter.conditions.push_back({FilterOperator::Equal, value.value, value.text});
    } else if (row != kAll) {
        // A row outside the list, such as the -1 of an invalid current index, changes nothing and
        // leaves the popup open.
        return;
    }
    close();
    Q_EMIT filterChosen(filter);
}

void FilterPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose(list_->currentIndex().row());
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace tarsell
