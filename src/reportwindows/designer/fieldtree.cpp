// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/fieldtree.h"

#include <QMimeData>

namespace tarsell::reports {

namespace {

// Packs a dragged field's name twice, as UTF-8 under a private type and as plain text.
const QString kFieldMime = QStringLiteral("application/x-tarsell-field");

}  // namespace

QMimeData* FieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Top-level nodes have no parent; null here means no drag starts.
    if (items.isEmpty() || !items.first()->parent()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(kFieldMime, items.first()->text(0).toUtf8());
    data->setText(items.first()->text(0));
    return data;
}

}  // namespace tarsell::reports
