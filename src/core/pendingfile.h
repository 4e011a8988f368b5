// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace tarsell {

// A private folder beside a write's target, for the files the write makes before they take
// their final names: ".tarsell-XXXXXX", with the lock ".tarsell-XXXXXX.lock" beside it held
// for the folder's life. A folder whose lock nobody holds was left by a killed run; making a
// new one first removes those of the same parent folder, so a killed write leaves nothing
// behind once the next one runs there.
class PendingFolder {
public:
    // Throws TarsellError naming `targetName` when the folder cannot be made in `parent`.
    PendingFolder(const QString& parent, const QString& targetName);
    // Removes the folder and what it holds, unless it became the target.
    ~PendingFolder();
    PendingFolder(const PendingFolder&) = delete;
    PendingFolder& operator=(const PendingFolder&) = delete;

    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;

    // The folder itself becomes `target`, which must be missing or an empty folder.
    void commitAs(const QString& target);
    // Removes the folder (unless it became the target) and its lock now.
    void release();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool committed_ = false;
    bool released_ = false;
};

// Removes what killed writes left in `folder`: pending folders and locks nobody holds.
void RemoveStalePendingFolders(const QString& folder);

// For writers through QSaveFile, before they open `target`: removes what killed writes left in
// its folder, and the "name.XXXXXX" files QSaveFile leaves beside the target when killed where
// the file system gives it no unnamed file (network folders, Windows). Another write of the
// same target running meanwhile is one that loses anyway (the last rename wins); on Windows its
// open file cannot be removed.
void ClearKilledWrites(const QString& target);

// A file being written under a temporary name in a pending folder beside its target, for
// libraries that write by path. commit() moves it over the target in one rename; until then
// the target is untouched, and destroying an uncommitted PendingFile removes what it wrote.
class PendingFile {
public:
    // The temporary name ends in suffix, for libraries that look at the extension.
    explicit PendingFile(const QString& target, const QString& suffix = {});
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& target() const { return target_; }
    // The temporary file's path, for the library to write to.
    const QString& path() const { return path_; }
    // Local 8-bit form of path(), for C libraries.
    QByteArray nativePath() const;
    // A path for a working file of the write, removed with the pending folder.
    QString scratchPath(const QString& name) const { return folder_.filePath(name); }

    void commit();

private:
    QString target_;
    PendingFolder folder_;
    QString path_;
};

// Gives a file made under a temporary name the permissions any new file of the user gets (the
// temporary name is private to its owner): on POSIX 0666 less the process's umask.
void GiveNewFilePermissions(const QString& path);
// The same for a file or a folder (0777 less the mask).
void GiveNewPermissions(const QString& path, bool folder);

}  // namespace tarsell
