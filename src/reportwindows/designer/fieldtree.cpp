// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/fieldtree.h"

#include <QMimeData>

namespace tarsell::reports {

namespace {

const QString kFieldMime = QStringLiteral("application/x-tarsell-field");

}  // namespace

QMimeData* FieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    if (items.isEmpty() || !items.first()->parent()) {
        return nullptr;
    }
    const QString qualified = items.first()->data(0, kFieldNameRole).toString();
    const QString name = qualified.isEmpty() ? items.first()->text(0) : qualified;
    auto* data = new QMimeData;
    data->setData(kFieldMime, name.toUtf8());
    data->setText(name);
    return data;
}

}  // namespace tarsell::reports
