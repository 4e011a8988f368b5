// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/presentationfile.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "core/numeric.h"
#include "declaration/core/yearcheck.h"
#include "declaration/core/yearchecktexts.h"
#include "formats/windows1252.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarsell {

namespace {

const QString kDefaultAuthorisationEnd = QStringLiteral("20301231");
const QString kUnreadableBirthDate = QStringLiteral("20181226");

// The file errors the user sees, in Spanish, naming the file.
[[noreturn]] void fileError(int code, const QString& path) {
    const QString file = QDir::toNativeSeparators(path);
    switch (code) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            throw TarsellError(QStringLiteral("Nombre de fichero no válido: %1").arg(file));
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            throw TarsellError(
                QStringLiteral("No se puede escribir el fichero %1: acceso denegado.").arg(file));
        default:
            throw TarsellError(
                QStringLiteral("Error de entrada y salida %1 al escribir el fichero %2.")
                    .arg(code)
                    .arg(file));
    }
}

// yyyymmdd, the date's dd/mm/yyyy text rearranged.
void appendYyyymmdd(QByteArray& out, const QDate& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999) {
        out += date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        return;
    }
    const char digits[8] = {
        static_cast<char>('0' + year / 1000),    static_cast<char>('0' + year / 100 % 10),
        static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10),
        static_cast<char>('0' + month / 10),     static_cast<char>('0' + month % 10),
        static_cast<char>('0' + day / 10),       static_cast<char>('0' + day % 10),
    };
    out.append(digits, 8);
}

void appendBirthDate(QByteArray& out, const PackedRecord& record) {
    const DateValue birth = record.dateValue(FieldId::fecnac);
    if (birth.isValid()) {
        appendYyyymmdd(out, birth.date());
    } else if (!birth.isEmpty()) {
        out += kUnreadableBirthDate.toLatin1();
    }
}

// Fields 5 to 16: the parents' and the child's identities, as stored.
constexpr FieldId kIdentityFields[] = {
    FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem,
    FieldId::Nifp, FieldId::apell1p, FieldId::apell2p, FieldId::nombrep,
    FieldId::nifn, FieldId::apell1,  FieldId::apell2,  FieldId::nombren,
};

// What a line is made of: the code (for messages), the identities, the birth date, the month
// flags and the amounts the file carries.
const std::vector<FieldId>& readFields() {
    static const std::vector<FieldId> fields = [] {
        std::vector<FieldId> ids{FieldId::Codnin};
        ids.insert(ids.end(), std::begin(kIdentityFields), std::end(kIdentityFields));
        ids.push_back(FieldId::fecnac);
        ids.insert(ids.end(), MonthFlagFields().begin(), MonthFlagFields().end());
        ids.insert(ids.end(),
                   {FieldId::Insc, FieldId::Mens, FieldId::Fijos, FieldId::Come, FieldId::Subv});
        return ids;
    }();
    return fields;
}

QString recordName(const PackedRecord& record) {
    return record.isNull(FieldId::Codnin)
               ? QStringLiteral("sin código")
               : QStringLiteral("con código %1").arg(record.number(FieldId::Codnin), 0, 'g', 15);
}

// Control characters and ";" would break the line into other lines or fields.
void checkCarried(QStringView value, const auto& describe) {
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            throw TarsellError(
                QStringLiteral("%1 contiene un carácter de control (U+%2: salto de línea, "
                               "tabulador u otro invisible), que rompería la línea del fichero del "
                               "modelo 233. Corríjalo y vuelva a generar el fichero.")
                    .arg(describe(),
                         QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper()));
        }
        if (u == u';') {
            throw TarsellError(
                QStringLiteral("%1 contiene un punto y coma («;»), que separa los campos del "
                               "fichero del modelo 233. Corríjalo y vuelva a generar el fichero.")
                    .arg(describe()));
        }
    }
}

void appendField(QByteArray& line, QStringView value, const auto& describe) {
    checkCarried(value, describe);
    const qsizetype bad = Windows1252::firstUnencodable(value);
    if (bad >= 0) {
        throw TarsellError(
            QStringLiteral("%1 contiene el carácter «%2», que no se puede escribir en el fichero "
                           "del modelo 233 (juego de caracteres Windows-1252). Corríjalo y vuelva "
                           "a generar el fichero.")
                .arg(describe(), value.mid(bad, value[bad].isHighSurrogate() ? 2 : 1).toString()));
    }
    Windows1252::append(value, line);
    line += ';';
}

// A stored text: ASCII without control characters or ";" (nearly every value) goes as it is,
// which in Windows-1252 it is; anything else is checked and encoded as text, read as the
// record reader reads stored texts.
void appendStoredText(QByteArray& line, const PackedRecord& record, FieldId id) {
    const QByteArrayView text = record.text(id);
    bool plain = IsAscii(text);
    for (const char c : text) {
        plain &= c >= 0x20 && c != 0x7F && c != ';';
    }
    if (plain) {
        const qsizetype at = line.size();
        line.resize(at + text.size() + 1);
        char* out = std::copy_n(text.data(), text.size(), line.data() + at);
        *out = ';';
        return;
    }
    appendField(line, QString::fromUtf8(text), [&] {
        return QStringLiteral("El campo «%1» del registro %2")
            .arg(FieldCaption(id), recordName(record));
    });
}

// An amount stored before the entry checks existed may be too large to write; the message
// then names the record and the field, so that one record can be corrected.
void appendAmount(QByteArray& line, const PackedRecord& record, FieldId id, double value) {
    try {
        AppendAmount(line, value);
        line += ';';
    } catch (const TarsellError&) {
        throw TarsellError(QStringLiteral("El campo «%1» del registro %2 tiene el importe %3, que "
                                          "no se puede escribir en el fichero del modelo 233. "
                                          "Corríjalo y vuelva a generar el fichero.")
                               .arg(FieldCaption(id), recordName(record))
                               .arg(value, 0, 'g', 17));
    }
}

void checkInput(const QString& value, const QString& label) {
    QByteArray scratch;  // appendField checks what the file can carry
    appendField(scratch, value, [&] { return QStringLiteral("El dato «%1»").arg(label); });
}

}  // namespace

const QStringList& CommunityItems() {
    static const QStringList items = {
        QStringLiteral("01 Andalucía."),
        QStringLiteral("02 Aragón."),
        QStringLiteral("03 Asturias, Principado de."),
        QStringLiteral("04 Illes Balears."),
        QStringLiteral("05 Canarias."),
        QStringLiteral("06 Cantabria."),
        QStringLiteral("07 Castilla y León."),
        QStringLiteral("08 Castilla-La Mancha."),
        QStringLiteral("09 Cataluña."),
        QStringLiteral("10 Comunidad Valenciana."),
        QStringLiteral("11 Extremadura."),
        QStringLiteral("12 Galicia."),
        QStringLiteral("13 Madrid, Comunidad de."),
        QStringLiteral("14 Murcia, Región de."),
        QStringLiteral("15 Navarra, Comunidad Foral de."),
        QStringLiteral("16 País Vasco."),
        QStringLiteral("17 Rioja, La."),
        QStringLiteral("18 Ministerio de Educación"),
    };
    return items;
}

PresentationFileWriter::PresentationFileWriter(DeclarationDataset& dataset, QString modelsFolder)
    : store_(dataset.store()), dataset_(&dataset), modelsFolder_(std::move(modelsFolder)) {}

PresentationFileWriter::PresentationFileWriter(DeclarationStore& store, QString modelsFolder)
    : store_(store), modelsFolder_(std::move(modelsFolder)) {}

PresentationFileWriter::FixedParts PresentationFileWriter::fixedParts(
    const PresentationInputs& inputs) {
    FixedParts fixed;
    fixed.head = "2;233;";
    Windows1252::append(inputs.yearText, fixed.head);
    fixed.head += ';';
    Windows1252::append(inputs.authorisationCode, fixed.tail);
    fixed.tail += ';';
    Windows1252::append(QStringView(inputs.communityItem).left(2), fixed.tail);
    fixed.tail += ';';
    if (inputs.authorisationEnd.isValid()) {
        appendYyyymmdd(fixed.tail, inputs.authorisationEnd);
    } else {
        fixed.tail += kDefaultAuthorisationEnd.toLatin1();
    }
    fixed.tail += ";\r\n";
    return fixed;
}

void PresentationFileWriter::appendLine(QByteArray& out, const PackedRecord& record, int sequence,
                                        const FixedParts& fixed) {
    out += fixed.head;
    char digits[16];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), sequence);
    Q_UNUSED(error);
    out.append(digits, end - digits);
    out += ';';
    for (FieldId id : kIdentityFields) {
        appendStoredText(out, record, id);
    }
    appendBirthDate(out, record);
    out += ';';
    for (FieldId id : MonthFlagFields()) {
        appendStoredText(out, record, id);
    }
    appendAmount(out, record, FieldId::isatisfecho,
                 AmountPaid(record.number(FieldId::Insc), record.number(FieldId::Mens),
                            record.number(FieldId::Fijos), record.number(FieldId::Come)));
    appendAmount(out, record, FieldId::Subv, record.number(FieldId::Subv));
    out += fixed.tail;
}

QString PresentationFileNameProblem(const QString& fileName) {
    const auto refuse = [&](const QString& why) {
        return QStringLiteral(
                   "El nombre de fichero «%1» no vale: %2. Escriba solo el nombre del "
                   "fichero, por ejemplo TARSELL_2024.CSV; se guarda en la carpeta de "
                   "modelos.")
            .arg(ValueForMessage(fileName), why);
    };
    if (fileName.contains(u'/') || fileName.contains(u'\\')) {
        return refuse(QStringLiteral("no puede llevar carpetas («/» ni «\\»)"));
    }
    if (fileName.contains(u':')) {
        return refuse(QStringLiteral("no puede llevar unidad ni «:»"));
    }
    if (fileName == u"." || fileName == u"..") {
        return refuse(QStringLiteral("«.» y «..» son carpetas"));
    }
    for (const QChar c : fileName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return refuse(QStringLiteral("lleva caracteres de control"));
        }
    }
    return {};
}

namespace {

// QSaveFile writes beside the final name as "name.XXXXXX"; a run killed before the rename
// leaves that file behind. Only names of that shape for presentation files are touched.
void removeStaleTemporaries(const QDir& folder, const QString& fileName) {
    const QRegularExpression ours(QStringLiteral("^(%1|TARSELL_[^./\\\\]*\\.CSV)\\.[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(fileName)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (ours.match(entry).hasMatch()) {
            QFile::remove(folder.filePath(entry));
        }
    }
}

// Data of the file on the disk before it takes the final name: a crash after the rename must
// not leave a complete name over incomplete contents.
bool syncToDisk(QSaveFile& file) {
    if (!file.flush() || FaultPoint("presentation-sync-error")) {
        return false;
    }
#if defined(Q_OS_WIN)
    return _commit(file.handle()) == 0;
#elif defined(Q_OS_LINUX)
    return fdatasync(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}

}  // namespace

PresentationResult PresentationFileWriter::write(const PresentationInputs& inputs) {
    checkInput(inputs.yearText, QStringLiteral("Ejercicio"));
    checkInput(inputs.authorisationCode, QStringLiteral("Código autorización centro"));
    checkInput(QStringView(inputs.communityItem).left(2).toString(), QStringLiteral("CCAA"));
    if (const QString problem = PresentationFileNameProblem(inputs.fileName); !problem.isEmpty()) {
        throw TarsellError(problem);
    }

    const QString path = QDir(modelsFolder_).filePath(inputs.fileName);
    const QFileInfo target(path);
    if (inputs.fileName.trimmed().isEmpty()) {
        throw TarsellError(
            QStringLiteral("Escriba el nombre del fichero; se guarda en la carpeta de modelos %1.")
                .arg(QDir::toNativeSeparators(QDir(modelsFolder_).absolutePath())));
    }
    if (!target.absoluteDir().exists()) {
        throw TarsellError(
            QStringLiteral("No existe la carpeta de modelos %1: el fichero %2 no se ha creado.")
                .arg(QDir::toNativeSeparators(target.absolutePath()), target.fileName()));
    }
    // A read-only file is refused by its attribute, as it would be for an administrator too,
    // even though the atomic rename could replace it.
    if (target.exists() && (target.isDir() || !(target.permissions() & QFile::WriteOwner))) {
        fileError(EACCES, path);
    }

    // A pending edit is stored first, as moving the cursor would; then the records are read
    // as one committed state, and a locked table fails here, before any file is touched.
    if (dataset_) {
        dataset_->checkBrowseMode();
    }
    PackedWalk walk(store_, readFields());
    removeStaleTemporaries(target.absoluteDir(), target.fileName());

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int code = errno;
        if (!QFileInfo(target.absolutePath()).isWritable()) {
            fileError(EACCES, path);
        }
        fileError(code != 0 ? code : EIO, path);
    }

    PresentationResult result{QDir::toNativeSeparators(target.absoluteFilePath()), 0};
    const FixedParts fixed = fixedParts(inputs);
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray chunk;
    chunk.reserve(kChunk + 1024);
    const auto writeChunk = [&] {
        errno = 0;
        if (file.write(chunk) != chunk.size()) {
            const int code = errno;
            fileError(code != 0 ? code : EIO, path);
        }
        chunk.resize(0);
    };
    while (const PackedRecord* record = walk.next()) {
        appendLine(chunk, *record, ++result.lines, fixed);
        if (chunk.size() >= kChunk) {
            writeChunk();
        }
    }
    writeChunk();
    errno = 0;
    if (!syncToDisk(file)) {
        const int code = errno;
        fileError(code != 0 ? code : EIO, path);
    }
    FaultPoint("presentation-before-rename");
    errno = 0;
    if (!file.commit()) {
        const int code = errno;
        fileError(code != 0 ? code : EIO, path);
    }
    if (dataset_ && !dataset_->isEmpty()) {
        dataset_->last();
    }
    return result;
}

QString DefaultPresentationFileName(const QString& yearText) {
    return QStringLiteral("TARSELL_") + yearText + QStringLiteral(".CSV");
}

int PresentationPreview::otherYearRecords() const {
    int count = 0;
    for (const auto& entry : otherYears) {
        count += entry.second;
    }
    return count;
}

PresentationPreview PreviewPresentation(const std::vector<DeclarationRecord>& records,
                                        const QString& yearText) {
    PresentationPreview preview;
    preview.year = ParseFiscalYear(yearText);
    preview.lines = static_cast<int>(records.size());
    if (preview.year == 0) {
        return preview;
    }
    YearCheck check(preview.year);
    check.reserve(records.size());
    for (const DeclarationRecord& record : records) {
        check.add(record);
        const double year = record.number(FieldId::Ano);
        if (year != preview.year) {
            ++preview.otherYears[year >= 1 && year <= 9999 ? static_cast<int>(year) : 0];
        }
    }
    const YearCheckResult result = check.finish();
    preview.errors = result.errors();
    preview.warnings = result.warnings();
    return preview;
}

QString OtherYearsText(const PresentationPreview& preview) {
    const int count = preview.otherYearRecords();
    if (count == 0) {
        return {};
    }
    std::vector<std::pair<int, int>> years(preview.otherYears.begin(), preview.otherYears.end());
    std::stable_sort(years.begin(), years.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    QStringList parts;
    for (const auto& [year, records] : years) {
        parts << QStringLiteral("%1 (%2)")
                     .arg(year == 0 ? QStringLiteral("sin ejercicio") : QString::number(year))
                     .arg(records);
    }
    return (count == 1 ? QStringLiteral("1 registro de otro ejercicio: ")
                       : QStringLiteral("%1 registros de otros ejercicios: ").arg(count)) +
           parts.join(QStringLiteral(", "));
}

}  // namespace tarsell
