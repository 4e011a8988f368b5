// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/checkedsavefile.h"

#include "core/pendingfile.h"
#include "core/writefailure.h"

#include <cerrno>

namespace tarsell {

// Writes a file so that a failed write cannot end in a commit. The order is start(), then
// writeAll() or another writer on the device, then save(). A failure in writeData() sets failed_
// and keeps errno; later writes are then refused and save() throws through failWith().
CheckedSaveFile::CheckedSaveFile(const QString& path, const QString& target)
    : QSaveFile(path), target_(target.isEmpty() ? path : target) {}

void CheckedSaveFile::start() {
    ClearKilledWrites(fileName());
    // Cleared so that an old value is not reported as the reason for this failure.
    errno = 0;
    if (!open(QIODevice::WriteOnly))
        failWith(errno);
}

void CheckedSaveFile::writeAll(QByteArrayView data) {
    if (write(data.data(), data.size()) != data.size())
        fail();
}

qint64 CheckedSaveFile::writeData(const char* data, qint64 size) {
    if (failed_)
        return -1;
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, size);
    if (written != size) {
        // errno still holds the reason of the write that failed or stopped short.
        systemError_ = errno;
        failed_ = true;
        return -1;
    }
    return written;
}

void CheckedSaveFile::save() {
    if (failed_)
        failWith(systemError_);
    errno = 0;
    // Flushed apart from the commit, so that an error in writing the buffered bytes is recorded
    // with its own errno.
    if (!flush()) {
        failed_ = true;
        systemError_ = errno;
        failWith(systemError_);
    }
    errno = 0;
    if (!commit())
        failWith(errno);
}

void CheckedSaveFile::fail() {
    if (!failed_) {
        failed_ = true;
        systemError_ = errno;
    }
    failWith(systemError_);
}

void CheckedSaveFile::failWith(int systemError) const {
    ThrowWriteFailure(target_, WriteProblem(systemError));
}

}  // namespace tarsell
