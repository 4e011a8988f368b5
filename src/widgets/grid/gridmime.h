// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tarsell {

// Where a dragged column comes from.
enum class ColumnDragOrigin { Header, GroupByBox, Chooser };

// The result of ReadColumnDrag. The column is an index in the grid where the drag began, and -1
// means none was set.
struct ColumnDrag {
    int column = -1;
    ColumnDragOrigin origin = ColumnDragOrigin::Header;
};

inline const QString kColumnDragMime = QStringLiteral("application/x-tarsell-gridcolumn");

// A column dragged inside one grid; other grids ignore it.
inline std::unique_ptr<QMimeData> MakeColumnDrag(const void* grid, int column,
                                                 ColumnDragOrigin origin) {
    auto mime = std::make_unique<QMimeData>();
    // The grid's address goes first so that the reader can tell its own drags from another grid's;
    // column 3 dragged from the group-by box travels as the address followed by ";3;1".
    const QString payload = QStringLiteral("%1;%2;%3")
                                .arg(reinterpret_cast<quintptr>(grid))
                                .arg(column)
                                .arg(static_cast<int>(origin));
    mime->setData(kColumnDragMime, payload.toLatin1());
    return mime;
}

inline std::optional<ColumnDrag> ReadColumnDrag(const QMimeData* mime, const void* grid) {
    if (!mime || !mime->hasFormat(kColumnDragMime)) {
        return std::nullopt;
    }
    const QStringList parts =
        QString::fromLatin1(mime->data(kColumnDragMime)).split(QLatin1Char(';'));
    // The address is only compared, not followed, so a payload from another grid just reads as no
    // drag.
    if (parts.size() != 3 || parts[0].toULongLong() != reinterpret_cast<quintptr>(grid)) {
        return std::nullopt;
    }
    ColumnDrag drag;
    drag.column = parts[1].toInt();
    // Clamping keeps the cast inside the three enumerators: 7 becomes 2, and text that is no
    // number reads as 0, which is Header.
    drag.origin = static_cast<ColumnDragOrigin>(std::clamp(parts[2].toInt(), 0, 2));
    return drag;
}

}  // namespace tarsell
