// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tarsell {

// What the import wizard remembers under a name, so the same kind of file is imported again
// without choosing everything anew.
struct ImportSpecification {
    QString name;
    QString format;      // a key of TableFormats()
    QString table;       // the sheet or table; empty for the first one
    int headerRow = -1;  // spreadsheets: the row with the column names, 0 for none; -1 elsewhere
    std::vector<std::pair<QString, QString>> mapping;  // field name → column name
    QStringList keyFields;
    QChar decimal = u'.';  // of numbers written as text

    bool operator==(const ImportSpecification&) const = default;
};

// The import specifications of one user, kept in one INI file. Names are matched without
// regard to letter case. Every change rewrites the file atomically; a damaged entry is skipped.
class ImportSpecifications {
public:
    explicit ImportSpecifications(QString fileName);

    // In alphabetical order.
    QStringList names() const;
    std::optional<ImportSpecification> find(const QString& name) const;
    // Replaces a specification of the same name. Throws TarsellError when it cannot be written.
    void save(const ImportSpecification& specification);
    // Throws TarsellError when it cannot be written; a name not kept is no error.
    void remove(const QString& name);

private:
    std::vector<ImportSpecification> readAll() const;
    void writeAll(const std::vector<ImportSpecification>& specifications);

    QString fileName_;
};

}  // namespace tarsell
