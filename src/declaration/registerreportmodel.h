// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/record.h"

#include <QAbstractTableModel>
#include <QDate>
#include <vector>

namespace tarsell {

class DeclarationStore;

// The data set "hacienda" as reports read it: every record of the declaration table in its
// default order (ascending Codnin), read once inside one read transaction without moving the
// shared cursor, so that a report's pages show one state of the table however long they stay
// open. One column per field, derived fields included, under the field's name; both the
// display and the edit role give typed values (double, QDate, QString; nothing when empty)
// that the report formats itself.
class RegisterReportModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Reads the records now; throws TarsellError when the table cannot be read.
    RegisterReportModel(DeclarationStore& store, const QDate& today, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<DeclarationRecord> records_;
};

}  // namespace tarsell
