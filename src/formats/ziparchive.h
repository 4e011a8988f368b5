// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

namespace tarsell {

// The parts of a spreadsheet or document are zip entries; these wrap libzip for reading and
// writing them. Errors are TarsellError naming the file.

// One entry being read, as a sequential device that stops with an error past `limit` bytes
// (a small compressed entry can expand without end).
class ZipEntryDevice : public QIODevice {
public:
    ZipEntryDevice(zip_file* file, qint64 limit);
    ~ZipEntryDevice() override;

    bool isSequential() const override { return true; }
    bool overLimit() const { return overLimit_; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* file_;
    qint64 limit_;
    qint64 total_ = 0;
    bool overLimit_ = false;
    bool failed_ = false;
};

class ZipReader {
public:
    // `what` names the kind of file for the errors ("libro de Excel 2007").
    ZipReader(const QString& fileName, const QString& what);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(const QString& entry) const;
    // The entry's declared uncompressed size, -1 when missing.
    qint64 size(const QString& entry) const;
    std::unique_ptr<ZipEntryDevice> open(const QString& entry, qint64 limit) const;
    // The whole entry; throws when it is missing or larger than `limit`.
    QByteArray read(const QString& entry, qint64 limit) const;

    const QString& fileName() const { return fileName_; }

    // What kind of office file the parts say this is ("libro de Excel 2007 (xlsx)", "hoja de
    // cálculo OpenDocument (ods)", "documento de Word (docx)"), or empty when none: a file of
    // another kind than the one asked for is told as such, not as damaged.
    QString officeKind() const;

private:
    QString fileName_;
    zip* archive_ = nullptr;
};

// Throws "El fichero X es un K, no un W: elija su tipo al importarlo." when the zip is an
// office file of another kind than `wanted`; returns when it is of that kind or of none known.
void RefuseOtherOfficeKind(const ZipReader& zip, const QString& wanted);

// Builds a zip at a path (a PendingFile's temporary path). Nothing is written until close().
class ZipWriter {
public:
    ZipWriter(const QString& path, const QString& targetName);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `data` is kept until close(). Stored entries are not compressed (the OpenDocument
    // "mimetype" must be).
    void add(const QString& entry, const QByteArray& data, bool stored = false);
    // Adds the contents of a file on disk, read at close().
    void addFile(const QString& entry, const QString& path);
    void close();

private:
    void fail(const QString& why);

    QString targetName_;
    zip* archive_ = nullptr;
    std::vector<QByteArray> buffers_;
};

}  // namespace tarsell
