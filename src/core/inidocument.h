// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarsell {

// An INI text kept line by line, so that writing it back changes only the keys that were set:
// sections keep their order and their other keys, comments and unreadable lines stay where they
// were. Section and key names match without regard to letter case, as the platform's INI files
// do; a section that appears twice is read as one.
class IniDocument {
public:
    // Reads an INI text; never fails: lines that are neither a section nor a key are kept as
    // they are and otherwise ignored.
    static IniDocument fromText(const QString& text);

    // The text with every line ended by lineEnd.
    QString toText(const QString& lineEnd) const;

    // Section names in file order, as first spelled in the text.
    QStringList sections() const;
    // Key names of a section in file order; empty for a missing section.
    QStringList keys(const QString& section) const;
    // The value of a key (the first one when the key appears twice), trimmed.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Sets a key, creating the section at the end when missing. An existing key keeps its place;
    // a new one goes right after the key `after` when that exists, else after the section's
    // last key.
    void setValue(const QString& section, const QString& key, const QString& value,
                  const QString& after = QString());
    void removeKey(const QString& section, const QString& key);
    // Removes every key of the section named in `keys` (in any letter case).
    void removeKeys(const QString& section, const QStringList& keys);

private:
    struct Line {
        QString text;  // the line as read or written
        QString key;   // empty when the line holds no key
        QString value;
    };
    struct Section {
        QString name;
        QList<Line> lines;
        // First line of each key by its folded name; rebuilt after a change, so that lookups
        // stay constant in time however many keys a file brings.
        mutable QHash<QString, qsizetype> keyLines;
        mutable bool indexed = false;
    };

    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    static qsizetype indexOfKey(const Section& section, const QString& key);

    QList<Line> preamble_;  // lines before the first section
    QList<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_;  // by folded name
};

}  // namespace tarsell
