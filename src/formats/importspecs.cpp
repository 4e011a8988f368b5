// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/importspecs.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace tarsell {

namespace {

// Keeps named import settings as a nested array in an INI file. readAll turns the file into a list
// and writeAll replaces its contents with a list; the public methods are built on these two.
// Nothing is cached, so a lookup reads the file anew, and a change reads the list, alters it and
// writes it back whole.
const QString kList = QStringLiteral("Especificaciones");

// Spaces around the names do not count either: " Ventas " and "ventas" are the same.
bool sameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

ImportSpecifications::ImportSpecifications(QString fileName) : fileName_(std::move(fileName)) {}

std::vector<ImportSpecification> ImportSpecifications::readAll() const {
    std::vector<ImportSpecification> all;
    // No file yet, as before the first save, means an empty list and no error.
    if (!QFileInfo::exists(fileName_))
        return all;
    QSettings settings(fileName_, QSettings::IniFormat);
    const int count = settings.beginReadArray(kList);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ImportSpecification spec;
        spec.name = settings.value(QStringLiteral("Nombre")).toString().trimmed();
        spec.format = settings.value(QStringLiteral("Formato")).toString();
        spec.table = settings.value(QStringLiteral("Tabla")).toString();
        bool ok = false;
        spec.headerRow = settings.value(QStringLiteral("FilaNombres"), -1).toInt(&ok);
        // Text that is no number reads as 0 with `ok` false, and 0 would mean "no row with names";
        // so "abc" becomes -1, while a written "0" stays 0.
        if (!ok || spec.headerRow < -1)
            spec.headerRow = -1;
        spec.keyFields = settings.value(QStringLiteral("Claves")).toStringList();
        // Anything but a comma, a missing key included, leaves the default point.
        if (settings.value(QStringLiteral("SeparadorDecimal")).toString() == u",")
            spec.decimal = u',';
        // This array lies inside the current entry of the outer one, so until its endArray() the
        // indexes and keys refer to the field pairs. The entry's own values must be read before it
        // or after that call.
        const int fields = settings.beginReadArray(QStringLiteral("Campos"));
        for (int f = 0; f < fields; ++f) {
            settings.setArrayIndex(f);
            const QString field = settings.value(QStringLiteral("Campo")).toString();
            const QString column = settings.value(QStringLiteral("Columna")).toString();
            // A pair lacking either side maps nothing and is dropped, while the rest of the entry
            // is kept.
            if (!field.isEmpty() && !column.isEmpty())
                spec.mapping.emplace_back(field, column);
        }
        settings.endArray();
        if (!spec.name.isEmpty() && !spec.format.isEmpty())
            all.push_back(std::move(spec));
    }
    settings.endArray();
    return all;
}

void ImportSpecifications::writeAll(const std::vector<ImportSpecification>& specifications) {
    // The result is not checked here: a folder that cannot be made shows up as a failed write
    // below.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    {
        // QSettings writes its file through a temporary one that replaces it whole.
        QSettings settings(fileName_, QSettings::IniFormat);
        // Without this, going from three entries to two would leave the keys of the third in the
        // file.
        settings.clear();
        // Giving the size at the start also records an empty list, for which the loop writes
        // nothing.
        settings.beginWriteArray(kList, int(specifications.size()));
        for (int i = 0; i < int(specifications.size()); ++i) {
            const ImportSpecification& spec = specifications[size_t(i)];
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("Nombre"), spec.name);
            settings.setValue(QStringLiteral("Formato"), spec.format);
            settings.setValue(QStringLiteral("Tabla"), spec.table);
            settings.setValue(QStringLiteral("FilaNombres"), spec.headerRow);
            settings.setValue(QStringLiteral("Claves"), spec.keyFields);
            settings.setValue(QStringLiteral("SeparadorDecimal"), QString(spec.decimal));
            settings.beginWriteArray(QStringLiteral("Campos"), int(spec.mapping.size()));
            for (int f = 0; f < int(spec.mapping.size()); ++f) {
                settings.setArrayIndex(f);
                settings.setValue(QStringLiteral("Campo"), spec.mapping[size_t(f)].first);
                settings.setValue(QStringLiteral("Columna"), spec.mapping[size_t(f)].second);
            }
            settings.endArray();
        }
        settings.endArray();
        // Writes now, while status() can still tell of a failure; left to the destructor, an error
        // would go unnoticed. On failure the block ends first and the exception follows.
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return;
    }
    throw TarsellError(QStringLiteral("No se pudieron guardar las especificaciones en %1.")
                           .arg(QDir::toNativeSeparators(fileName_)));
}

QStringList ImportSpecifications::names() const {
    QStringList names;
    for (const ImportSpecification& spec : readAll())
        names << spec.name;
    // The file keeps the order of saving, so the list is sorted here, by the rules of the user's
    // language.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return names;
}

std::optional<ImportSpecification> ImportSpecifications::find(const QString& name) const {
    // The list lives as long as the loop, so the match can be moved out of it. The first match
    // wins.
    for (ImportSpecification& spec : readAll()) {
        if (sameName(spec.name, name))
            return std::move(spec);
    }
    return std::nullopt;
}

void ImportSpecifications::save(const ImportSpecification& specification) {
    std::vector<ImportSpecification> all = readAll();
    // Takes out all entries of that name, in whatever case, before adding the new one at the end;
    // a changed specification thus moves to the last place in the file.
    std::erase_if(
        all, [&](const ImportSpecification& s) { return sameName(s.name, specification.name); });
    ImportSpecification stored = specification;
    stored.name = stored.name.trimmed();
    all.push_back(std::move(stored));
    writeAll(all);
}

void ImportSpecifications::remove(const QString& name) {
    std::vector<ImportSpecification> all = readAll();
    const auto removed =
        std::erase_if(all, [&](const ImportSpecification& s) { return sameName(s.name, name); });
    // An unknown name leaves the file untouched, so it cannot cause a write error.
    if (removed > 0)
        writeAll(all);
}

}  // namespace tarsell
