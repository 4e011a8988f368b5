// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/pendingfile.h"
#include "formats/codepage.h"
#include "formats/tablefile.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <memory>

struct px_doc;
struct px_field;

namespace tarsell {

// A pxlib document, closed and freed when it goes: also when a constructor that made it throws,
// since its members are destroyed then.
struct PxCloser {
    void operator()(px_doc* px) const;
};
using PxDocument = std::unique_ptr<px_doc, PxCloser>;

// Reads a Paradox table (.db) of versions 3 to 7 with its memo file (.mb), in the table's code
// page (DOS 437 when the table names none). Every field type is read: alpha, numbers, money,
// short and long integers, autoincrement, BCD, dates, times, timestamps, logicals and memos;
// binary fields (bytes, blobs, graphics, OLE) are listed but carry no value.
class ParadoxTableReader : public TableReader {
public:
    explicit ParadoxTableReader(const QString& fileName);
    ~ParadoxTableReader() override;

    QStringList tables() const override { return {}; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return record_ + 1; }
    QString rowLabel() const override { return QStringLiteral("Registro"); }

    int codePage() const { return codePage_->number(); }
    // The version as the header says it: 30, 35, 40, 50 or 70.
    int version() const;

private:
    void checkHeader(const QByteArray& head, qint64 fileSize) const;
    void checkBlockChain(QFile& file, const QByteArray& head) const;
    void checkField(const px_field& field, const QString& name, int offset, int recordSize) const;
    [[noreturn]] void fail(const QString& problem) const;
    QVariant value(int field, char* raw);
    QByteArray memoBytes(int field, const char* raw, int length);

    QString displayName_;
    QString memoName_;  // the .mb beside the table, empty when there is none
    std::unique_ptr<QFile> memo_;
    PxDocument px_;
    std::unique_ptr<CodePage> codePage_;
    std::vector<TableColumn> columns_;
    std::vector<int> offsets_;
    QByteArray record_buffer_;
    int record_ = -1;
};

// Writes a Paradox 7 table in Windows-1252: text as alpha (up to 255 characters), numbers as
// number fields, dates, times, timestamps and logicals as such. The table is written beside
// the target under a temporary name and renamed in finish().
class ParadoxTableWriter : public TableWriter {
public:
    ParadoxTableWriter(const QString& fileName, const std::vector<TableColumn>& columns);
    ~ParadoxTableWriter() override;

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    [[noreturn]] void fail(const QString& problem) const;
    // The stdio stream pxlib writes the table through, when it has one.
    FILE* stream() const;
    [[noreturn]] void cellFail(int column, const QString& problem) const;

    QString fileName_;
    PendingFile pending_;  // before the document, so that it is closed before it is removed
    PxDocument px_;
    std::vector<TableColumn> columns_;
    std::vector<int> offsets_;
    std::vector<int> lengths_;
    QByteArray record_buffer_;
    CodePage codePage_{1252};
    int row_ = 0;
};

}  // namespace tarsell
