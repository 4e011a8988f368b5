// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QSaveFile>

namespace tarsell {

// A QSaveFile for a writer's target that notices every failed write and says why in the
// user's words, naming the target. QSaveFile takes the bytes of a write cut short by a full
// disk or a size limit as written and would commit the file cut short; here a short write
// fails the file, and the system's reason of the first failure is kept for the message.
// Until save() the target is untouched; destroying the file unsaved leaves nothing.
class CheckedSaveFile : public QSaveFile {
public:
    // `path` is the target itself or a working file of its write (messages name `target`).
    explicit CheckedSaveFile(const QString& path, const QString& target = {});

    // Removes what killed writes of the target left and opens it for writing.
    void start();
    void writeAll(QByteArrayView data);
    // Replaces the target with what was written.
    void save();
    // After a failure seen by whoever writes to the device (a QXmlStreamWriter's error).
    [[noreturn]] void fail();

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    [[noreturn]] void failWith(int systemError) const;

    QString target_;
    int systemError_ = 0;
    bool failed_ = false;
};

}  // namespace tarsell
