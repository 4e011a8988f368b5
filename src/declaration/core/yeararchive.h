// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/archivemark.h"
#include "register/recorddigest.h"
#include "register/store.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tarsell {

class PendingFolder;
class SqlDeclarationStore;

// The archives of closed fiscal years live in "archivo" in the application folder, beside the
// data folder: archivo/AÑO/ is a data folder of its own (tarsell.sqlite, marked as an archive,
// so it opens read-only wherever it is copied) with the presentation files of that year.
QString ArchiveRoot(const QString& applicationFolder);
QString ArchiveFolder(const QString& applicationFolder, int year);

struct ArchivedYear {
    int year = 0;
    QString folder;
    ArchiveMark mark;
};

// The archives of the application folder, newest year first; folders that hold no archive
// are left out.
std::vector<ArchivedYear> ListArchivedYears(const QString& applicationFolder);

// The archive of `folder`, or nothing when it holds no archived database.
std::optional<ArchiveMark> ReadArchiveFolder(const QString& folder);

// The refusal to overwrite the archive of `year` in `folder`.
QString ExistingArchiveMessage(int year, const QString& folder);

// Whether the file is a presentation file of `year`: its first line is one of that year
// ("2;233;AÑO;"), or it is empty and has the name proposed for that year.
bool IsPresentationFileOf(const QString& path, int year);

// Makes the archive of one year: the records copied into a database in a pending folder beside
// the final one, marked, the year's presentation files copied too, everything read back and
// compared, and only then the folder renamed into place. Until commit() nothing is seen; a
// failure or a kill before it leaves no trace once the next write runs there.
class YearArchiveWriter {
public:
    // Fails when the archive of that year already exists: an archive is never overwritten.
    YearArchiveWriter(const QString& applicationFolder, const QString& modelsFolder, int year);
    ~YearArchiveWriter();
    YearArchiveWriter(const YearArchiveWriter&) = delete;
    YearArchiveWriter& operator=(const YearArchiveWriter&) = delete;

    const QString& target() const { return target_; }

    // Copies every record of `source`, read in the caller's transaction there, showing each to
    // `seen` and adding it to `read`.
    void copyRecords(DeclarationStore& source, RecordDigest& read,
                     const std::function<void(const DeclarationRecord&)>& seen);
    // Marks the copy, adds the presentation files and reads everything back: a copy that does
    // not give back the records read or the files' bytes fails here.
    void finishAndVerify(const RecordDigest& read);
    // The folder takes its final name.
    void commit();
    // After commit(), when what was to follow failed: the archive goes again.
    void withdraw();

private:
    void copyPresentationFiles();
    void verifyFiles();

    QString modelsFolder_;
    QString target_;
    int year_ = 0;
    std::unique_ptr<PendingFolder> pending_;
    std::unique_ptr<SqlDeclarationStore> copy_;
    std::unique_ptr<StoreTransaction> copying_;
    QStringList files_;  // the presentation files copied, by name
    bool committed_ = false;
};

}  // namespace tarsell
