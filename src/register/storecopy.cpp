// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/storecopy.h"

#include "core/error.h"

#include <algorithm>

namespace tarsell {

namespace {
// Copies the whole table between two stores in batches of this many records. The source is read
// inside a transaction that is never committed, so its destructor rolls it back, while the
// target's transaction covers emptying, inserting and a first count. Any exception before the
// target's commit therefore leaves that table as it was.
constexpr std::size_t kBatch = 512;
}

int CopyDeclarations(DeclarationStore& source, DeclarationStore& target, bool replaceExisting) {
    if (source.location() == target.location()) {
        throw TarsellError(
            QStringLiteral("El origen y el destino de la copia son la misma base de datos (%1).")
                .arg(target.location()));
    }
    // One read transaction on the source: the copy is one moment of it even while other
    // seats keep working.
    StoreTransaction reading(source);
    const std::vector<std::int64_t> ids = source.loadOrder();

    // Opened before the count, so that counting, emptying and filling share one rollback. Declared
    // after the source's transaction, it also ends first.
    StoreTransaction writing(target);
    const std::size_t before = target.loadOrder().size();
    if (before > 0) {
        if (!replaceExisting) {
            throw TarsellError(
                QStringLiteral("La base de datos de destino %1 ya contiene registros (%2); no se "
                               "ha copiado nada. Confirme que quiere sustituirlos.")
                    .arg(target.location())
                    .arg(before));
        }
        target.removeAll();
    }
    std::vector<DeclarationRecord> batch;
    std::size_t inserted = 0;
    // With 1000 counters the batches hold 512 and 488. With an empty source the loop never runs,
    // so a replaced target ends up empty and the answer is 0.
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, ids.size() - start);
        source.fetch(std::span(ids).subspan(start, count), batch);
        for (DeclarationRecord& record : batch) {
            if (record.autoId == 0) {
                continue;  // gone between the listing and the read: not part of this moment
            }
            // The version read counts changes to the source's row, not to the new one.
            record.version = 0;
            target.insert(record);
            ++inserted;
        }
    }
    // Counted while a mismatch can still undo everything.
    const std::size_t copied = target.loadOrder().size();
    if (copied != inserted) {
        throw TarsellError(
            QStringLiteral("La copia no cuadra: se leyeron %1 registros del origen y el destino "
                           "tendría %2. No se ha copiado nada.")
                .arg(inserted)
                .arg(copied));
    }
    // From here an exception no longer undoes the copy, which is why the next message asks for a
    // check instead.
    writing.commit();
    // After the commit, as others see it.
    const std::size_t committed = target.loadOrder().size();
    if (committed != inserted) {
        throw TarsellError(
            QStringLiteral("Tras la copia el destino tiene %1 registros y se copiaron %2: "
                           "revise la base de datos de destino %3.")
                .arg(committed)
                .arg(inserted)
                .arg(target.location()));
    }
    return static_cast<int>(inserted);
}

}  // namespace tarsell
