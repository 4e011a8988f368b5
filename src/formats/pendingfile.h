#pragma once

#include <QString>

namespace tarsell {

// A file being written under a temporary name beside its target, for libraries that write by
// path. commit() moves it over the target in one rename; until then the target is untouched,
// and destroying an uncommitted PendingFile removes the temporary file.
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

    void commit();

private:
    QString target_;
    QString path_;
    bool committed_ = false;
};

// Gives a file made under a temporary name the permissions any new file of the user gets (the
// temporary name is private to its owner): on POSIX 0666 less the process's umask.
void GiveNewFilePermissions(const QString& path);

}  // namespace tarsell
