/*
 * Splits an INI text into lines grouped by section, and joins them again after edits. Each line
 * keeps its raw text beside the parsed key and value: lookups use the parsed part, toText writes
 * the raw one, so untouched lines come back as they were read. Edits go through find and
 * indexOfKey, which return the first match.
 */
#include "framework/styles/inidocument.h"

namespace tarsell {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniDocument IniDocument::fromText(const QString& text) {
    IniDocument document;
    QList<Line>* target = &document.preamble_;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the end of the last line, not an empty line
    }
    // Line ends are dropped here, the carriage return included, and toText puts back a single kind
    // for the whole text.
    for (QString raw : lines) {
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
        }
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0) {
            // Whatever follows the closing bracket is ignored: "[ Blue ] x" names the section
            // "Blue" and is written back as "[Blue]".
            const QString name = trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
            Section* existing = document.find(name);
            if (existing == nullptr) {
                document.sections_.append(Section{name, {}});
                existing = &document.sections_.last();
            }
            // Appending to sections_ can move the sections in memory, so the target is taken again
            // at each heading and never used across an append. For a repeated heading it is the
            // first section of that name, which gathers the later lines.
            target = &existing->lines;
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype equals = trimmed.indexOf(u'=');
        const bool comment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        // The first equals sign divides the line: "a = b=c" gives key "a" and value "b=c". A line
        // that starts with one has no name before it and stays keyless.
        if (!comment && equals > 0) {
            line.key = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        target->append(line);
    }
    return document;
}

QString IniDocument::toText(const QString& lineEnd) const {
    QString text;
    for (const Line& line : preamble_) {
        text += line.text + lineEnd;
    }
    for (const Section& section : sections_) {
        text += u'[' + section.name + u']' + lineEnd;
        for (const Line& line : section.lines) {
            text += line.text + lineEnd;
        }
    }
    return text;
}

QStringList IniDocument::sections() const {
    QStringList names;
    for (const Section& section : sections_) {
        names.append(section.name);
    }
    return names;
}

// A key that appears twice is listed twice, although value only returns its first copy.
QStringList IniDocument::keys(const QString& section) const {
    QStringList names;
    if (const Section* found = find(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.isEmpty()) {
                names.append(line.key);
            }
        }
    }
    return names;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* found = find(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    const qsizetype index = indexOfKey(*found, key);
    if (index < 0) {
        return std::nullopt;
    }
    return found->lines.at(index).value;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value,
                           const QString& after) {
    Section* target = find(section);
    if (target == nullptr) {
        // A blank line before a new section keeps the file readable by hand.
        QList<Line>& previous = sections_.isEmpty() ? preamble_ : sections_.last().lines;
        // The reference is used only before the append below, which may move the list it points
        // into. An empty document gets no leading blank line.
        if (!previous.isEmpty() && !previous.last().text.trimmed().isEmpty()) {
            previous.append(Line{});
        }
        sections_.append(Section{section, {}});
        target = &sections_.last();
    }
    // The line is rebuilt whole, so the caller's spelling of the key and no spaces around the sign
    // replace what was there.
    const Line line{key + u'=' + value, key, value};
    const qsizetype existing = indexOfKey(*target, key);
    if (existing >= 0) {
        target->lines[existing] = line;
        // Later copies of the key would only confuse the next reader.
        for (qsizetype i = target->lines.size() - 1; i > existing; --i) {
            // Going from the end down keeps the indices still to be visited valid after a removal.
            if (sameName(target->lines.at(i).key, key)) {
                target->lines.removeAt(i);
            }
        }
        return;
    }
    // An empty name must not be looked up, because keyless lines have an empty key and would match
    // it.
    qsizetype position = after.isEmpty() ? -1 : indexOfKey(*target, after);
    if (position < 0) {
        // After the last key, so that blank lines and comments closing the section stay last.
        for (qsizetype i = target->lines.size() - 1; i >= 0; --i) {
            if (!target->lines.at(i).key.isEmpty()) {
                position = i;
                break;
            }
        }
    }
    // For the lines "A=1", a comment, "B=2" and a blank, position is 2 and the new key lands
    // before the blank. Without any key it is -1, and the key becomes the section's first line.
    target->lines.insert(position + 1, line);
}

// Removes every copy of the key; a missing section is left missing. The key must not be empty, or
// it would match the keyless lines.
void IniDocument::removeKey(const QString& section, const QString& key) {
    if (Section* target = find(section)) {
        target->lines.removeIf([&key](const Line& line) { return sameName(line.key, key); });
    }
}

// The pointer holds only until a section is added to sections_.
IniDocument::Section* IniDocument::find(const QString& section) {
    for (Section& candidate : sections_) {
        if (sameName(candidate.name, section)) {
            return &candidate;
        }
    }
    return nullptr;
}

const IniDocument::Section* IniDocument::find(const QString& section) const {
    // The other overload only searches, and its result is handed out as const again.
    return const_cast<IniDocument*>(this)->find(section);
}

qsizetype IniDocument::indexOfKey(const Section& section, const QString& key) {
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (sameName(section.lines.at(i).key, key)) {
            return i;
        }
    }
    return -1;
}

}  // namespace tarsell
