// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/inidocument.h"

namespace tarsell {

namespace {

// Splits an INI text into sections of lines, answers lookups and edits on them, and joins them
// again. Lines before the first header go to the preamble. Two indexes by case-folded name lead to
// the rest: sectionIndex_ gives a section's position and grows with sections_, while each
// section's keyLines is rebuilt by indexOfKey when `indexed` is false. An edit to the lines of a
// section must therefore clear that flag.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString folded(const QString& name) {
    return name.toCaseFolded();
}

}  // namespace

IniDocument IniDocument::fromText(const QString& text) {
    IniDocument document;
    // Where the next ordinary line goes. It is set again at each header, because appending to
    // sections_ may move the sections it pointed into.
    QList<Line>* target = &document.preamble_;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the end of the last line, not an empty line
    }
    for (QString raw : lines) {
        // Only the carriage return of a CRLF ending goes, since toText adds the line end; other
        // spaces stay in the kept text.
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
        }
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0) {
            const QString name = trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
            // A repeated header leads back to the first section of that name, so its lines follow
            // the earlier ones and toText writes one header for both.
            Section* existing = document.find(name);
            if (existing == nullptr) {
                document.sectionIndex_.insert(folded(name), document.sections_.size());
                document.sections_.append(Section{name, {}, {}, false});
                existing = &document.sections_.last();
            }
            target = &existing->lines;
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype equals = trimmed.indexOf(u'=');
        const bool comment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        // A line starting with "=" has no name and holds no key. The first sign divides the line:
        // "a = b=c" gives key "a" and value "b=c".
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

QStringList IniDocument::keys(const QString& section) const {
    QStringList names;
    if (const Section* found = find(section)) {
        for (const Line& line : found->lines) {
            // Repeated keys are listed as often as they occur; comments and blank lines are passed
            // over.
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
    // Nothing is returned for a missing key, whereas a line "k=" yields an empty string.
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
        if (!previous.isEmpty() && !previous.last().text.trimmed().isEmpty()) {
            previous.append(Line{});
        }
        // The size before the append is the position the new section takes, so this entry must
        // come first.
        sectionIndex_.insert(folded(section), sections_.size());
        sections_.append(Section{section, {}, {}, false});
        target = &sections_.last();
    }
    // The whole line is rewritten in the caller's spelling, without spaces around the sign.
    const Line line{key + u'=' + value, key, value};
    const qsizetype existing = indexOfKey(*target, key);
    if (existing >= 0) {
        target->lines[existing] = line;
        // Later copies of the key would only confuse the next reader.
        for (qsizetype i = target->lines.size() - 1; i > existing; --i) {
            // Going from the end keeps the positions still to be visited valid while lines are
            // removed.
            if (sameName(target->lines.at(i).key, key)) {
                target->lines.removeAt(i);
            }
        }
        target->indexed = false;
        return;
    }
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
    // For "a=1", "b=2" and a blank line, position is 1 and the new line goes in at 2, before the
    // blank. With no key in the section it is still -1, and the line goes to the top.
    target->lines.insert(position + 1, line);
    target->indexed = false;
}

void IniDocument::removeKey(const QString& section, const QString& key) {
    removeKeys(section, {key});
}

void IniDocument::removeKeys(const QString& section, const QStringList& keys) {
    if (Section* target = find(section)) {
        QSet<QString> gone;
        for (const QString& key : keys) {
            gone.insert(folded(key));
        }
        target->lines.removeIf([&gone](const Line& line) {
            // Lines without a key stay even if `keys` holds an empty name.
            return !line.key.isEmpty() && gone.contains(folded(line.key));
        });
        target->indexed = false;
    }
}

IniDocument::Section* IniDocument::find(const QString& section) {
    const qsizetype index = sectionIndex_.value(folded(section), -1);
    // The pointer holds only until sections_ changes, so look the section up again after adding
    // one.
    return index >= 0 ? &sections_[index] : nullptr;
}

const IniDocument::Section* IniDocument::find(const QString& section) const {
    return const_cast<IniDocument*>(this)->find(section);
}

qsizetype IniDocument::indexOfKey(const Section& section, const QString& key) {
    // The index is mutable, so even value() on a const document may rebuild it here.
    if (!section.indexed) {
        section.keyLines.clear();
        // From the end, so that the first line of a key, which holds its value, stays.
        for (qsizetype i = section.lines.size() - 1; i >= 0; --i) {
            const QString& name = section.lines.at(i).key;
            if (!name.isEmpty()) {
                section.keyLines.insert(folded(name), i);
            }
        }
        section.indexed = true;
    }
    return section.keyLines.value(folded(key), -1);
}

}  // namespace tarsell
