// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/presentationfile.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "core/numeric.h"
#include "formats/windows1252.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarsell {

namespace {

// Written as yyyyMMdd text, the same form yyyymmdd() produces, because it goes into the line in
// place of a formatted date.
const QString kDefaultAuthorisationEnd = QStringLiteral("20301231");
const QString kUnreadableBirthDate = QStringLiteral("20181226");

// The file errors the user sees, in Spanish, naming the file.
[[noreturn]] void fileError(int code, const QString& path) {
    const QString file = QDir::toNativeSeparators(path);
    // Groups the system's codes by what the user can do: choose another name, obtain access, or
    // report the number. The function never returns, so callers need no code after it.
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

QString yyyymmdd(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Keeps three cases apart: no birth date gives an empty field, a readable one its yyyyMMdd form,
// and one that is stored but unreadable the fixed date above.
QString birthDateField(const DeclarationRecord& record) {
    const DateValue birth = record.dateValue(FieldId::fecnac);
    if (birth.isEmpty()) {
        return {};
    }
    return birth.isValid() ? yyyymmdd(birth.date()) : kUnreadableBirthDate;
}

QString authorisationEndField(const QDate& date) {
    return date.isValid() ? yyyymmdd(date) : kDefaultAuthorisationEnd;
}

// Fields 5 to 16: the parents' and the child's identities, as stored.
constexpr FieldId kIdentityFields[] = {
    FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem,
    FieldId::Nifp, FieldId::apell1p, FieldId::apell2p, FieldId::nombrep,
    FieldId::nifn, FieldId::apell1,  FieldId::apell2,  FieldId::nombren,
};

// Names the record for error messages. The code is stored as a double; format 'g' with 15 digits
// prints 1234 as "1234", without decimals.
QString recordName(const DeclarationRecord& record) {
    return record.isNull(FieldId::Codnin)
               ? QStringLiteral("sin código")
               : QStringLiteral("con código %1").arg(record.number(FieldId::Codnin), 0, 'g', 15);
}

// Control characters and ";" would break the line into other lines or fields.
void checkCarried(QStringView value, const auto& describe) {
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Covers the control characters below U+0020, DEL and the range U+0080 to U+009F. Some of
        // these could be encoded, so the encoding check in appendField would not stop them.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            // The code is shown as four hexadecimal digits in capitals, so a line feed appears as
            // U+000A.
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

// Runs both checks before touching the line, then adds the value and its closing ";". The describe
// callback is called only when a message is needed, so building the field's name costs nothing for
// good values.
void appendField(QByteArray& line, QStringView value, const auto& describe) {
    checkCarried(value, describe);
    const qsizetype bad = Windows1252::firstUnencodable(value);
    if (bad >= 0) {
        // A character outside the basic plane, such as an emoji, takes two UTF-16 units; both are
        // copied so that the message shows the whole character and not half of it.
        throw TarsellError(
            QStringLiteral("%1 contiene el carácter «%2», que no se puede escribir en el fichero "
                           "del modelo 233 (juego de caracteres Windows-1252). Corríjalo y vuelva "
                           "a generar el fichero.")
                .arg(describe(), value.mid(bad, value[bad].isHighSurrogate() ? 2 : 1).toString()));
    }
    Windows1252::append(value, line);
    line += ';';
}

// An amount stored before the entry checks existed may be too large to write; the message
// then names the record and the field, so that one record can be corrected.
QByteArray amountField(const DeclarationRecord& record, FieldId id, double value) {
    // FormatAmount receives only the number and cannot say where it came from, so its error is
    // replaced by one that names the record and field. Seventeen significant digits identify the
    // stored double exactly.
    try {
        return FormatAmount(value).toLatin1();
    } catch (const TarsellError&) {
        throw TarsellError(QStringLiteral("El campo «%1» del registro %2 tiene el importe %3, que "
                                          "no se puede escribir en el fichero del modelo 233. "
                                          "Corríjalo y vuelva a generar el fichero.")
                               .arg(FieldCaption(id), recordName(record))
                               .arg(value, 0, 'g', 17));
    }
}

// A trial run into a buffer that is thrown away. lineFor later appends these same inputs without
// checking them, so write() must call this for each one first.
void checkInput(const QString& value, const QString& label) {
    QByteArray scratch;  // appendField checks what the file can carry
    appendField(scratch, value, [&] { return QStringLiteral("El dato «%1»").arg(label); });
}

}  // namespace

// Each item must begin with its two-digit code, because the file takes just the first two
// characters: "09 Cataluña." is written as "09". The list is built once, on first use.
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
    : dataset_(dataset), modelsFolder_(std::move(modelsFolder)) {}

// Builds one complete line, with ";" after every field including the last. The record's texts are
// checked here as they are added, but the inputs are taken as already checked by write().
QByteArray PresentationFileWriter::lineFor(const DeclarationRecord& record, int sequence,
                                           const PresentationInputs& inputs) const {
    QByteArray line;
    line.reserve(256);
    // The first two fields are the same on every line; the year and the sequence number follow as
    // the third and fourth, which is why the identities start at field 5.
    line += "2;233;";
    Windows1252::append(inputs.yearText, line);
    line += ';';
    line += QByteArray::number(sequence);
    line += ';';
    for (FieldId id : kIdentityFields) {
        appendField(line, record.text(id), [&] {
            return QStringLiteral("El campo «%1» del registro %2")
                .arg(FieldCaption(id), recordName(record));
        });
    }
    line += birthDateField(record).toLatin1();
    line += ';';
    for (FieldId id : MonthFlagFields()) {
        appendField(line, record.text(id), [&] {
            return QStringLiteral("El campo «%1» del registro %2")
                .arg(FieldCaption(id), recordName(record));
        });
    }
    // This amount comes from the record's derived values, whereas Subv below is read from the
    // stored field. The field id passed along serves only to name the amount in an error.
    line += amountField(record, FieldId::isatisfecho, record.derived.isatisfecho);
    line += ';';
    line += amountField(record, FieldId::Subv, record.number(FieldId::Subv));
    line += ';';
    Windows1252::append(inputs.authorisationCode, line);
    line += ';';
    Windows1252::append(QStringView(inputs.communityItem).left(2), line);
    line += ';';
    line += authorisationEndField(inputs.authorisationEnd).toLatin1();
    line += ";\r\n";
    return line;
}

// Answers an empty text when the name can be used. An empty name passes too: write() refuses it
// separately, with a message that shows the folder.
QString PresentationFileNameProblem(const QString& fileName) {
    const auto refuse = [&](const QString& why) {
        return QStringLiteral(
                   "El nombre de fichero «%1» no vale: %2. Escriba solo el nombre del "
                   "fichero, por ejemplo TARSELL_2024.CSV; se guarda en la carpeta de "
                   "modelos.")
            .arg(ValueForMessage(fileName), why);
    };
    // Both slashes are refused on every platform, so the same names are valid everywhere and the
    // file cannot land outside the models folder.
    if (fileName.contains(u'/') || fileName.contains(u'\\')) {
        return refuse(QStringLiteral("no puede llevar carpetas («/» ni «\\»)"));
    }
    // On Windows a colon marks a drive or a named stream of a file, so the name would not mean a
    // plain file in the folder.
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
    // The name is escaped so that its dot matches only a dot. "TARSELL_2024.CSV.a1B2c3" matches,
    // while the finished "TARSELL_2024.CSV" does not, for lack of the six-character ending. The
    // second alternative also catches leftovers of other years.
    const QRegularExpression ours(QStringLiteral("^(%1|TARSELL_[^./\\\\]*\\.CSV)\\.[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(fileName)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (ours.match(entry).hasMatch()) {
            // The result is not looked at: a leftover that cannot be deleted stays there and does
            // not stop the new file from being written.
            QFile::remove(folder.filePath(entry));
        }
    }
}

// Data of the file on the disk before it takes the final name: a crash after the rename must
// not leave a complete name over incomplete contents.
bool syncToDisk(QSaveFile& file) {
    // Qt's own buffer has to reach the system first, since the calls below sync only what the
    // system has already received.
    if (!file.flush() || FaultPoint("presentation-sync-error")) {
        return false;
    }
#if defined(Q_OS_WIN)
    return _commit(file.handle()) == 0;
#elif defined(Q_OS_LINUX)
    // fdatasync writes the contents and the metadata needed to read them back, such as the size,
    // but can skip the rest, such as the modification time.
    return fdatasync(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}

}  // namespace

// Everything that can be refused without the table is checked first. The lines then go to a
// temporary file, which is synced and renamed over the target, so an error at any earlier step
// leaves a previous file of that name as it was.
PresentationResult PresentationFileWriter::write(const PresentationInputs& inputs) {
    checkInput(inputs.yearText, QStringLiteral("Ejercicio"));
    checkInput(inputs.authorisationCode, QStringLiteral("Código autorización centro"));
    // Only the two characters that lineFor writes are checked; the rest of the item never reaches
    // the file.
    checkInput(QStringView(inputs.communityItem).left(2).toString(), QStringLiteral("CCAA"));
    // Must come before the path is built: QDir::filePath returns an absolute name unchanged, which
    // would ignore the models folder.
    if (const QString problem = PresentationFileNameProblem(inputs.fileName); !problem.isEmpty()) {
        throw TarsellError(problem);
    }

    const QString path = QDir(modelsFolder_).filePath(inputs.fileName);
    const QFileInfo target(path);
    // An empty name would make the path that of the folder itself, so it is refused before the
    // target is examined.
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
        // There is no failed system call here; the code is passed by hand to give the same "access
        // denied" message as a real refusal.
        fileError(EACCES, path);
    }

    // A pending edit is stored first, as moving the cursor would; then the records are read
    // as one committed state, and a locked table fails here, before any file is touched.
    dataset_.checkBrowseMode();
    RecordWalk walk(dataset_.store(), dataset_.today());
    removeStaleTemporaries(target.absoluteDir(), target.fileName());

    QSaveFile file(path);
    // Cleared because errno keeps the value of an earlier failure. If it is still 0 after this
    // call fails, the cause was not reported and EIO stands in for it. The write, sync and commit
    // below do the same.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Copied at once, as the folder query on the next line may itself change errno.
        const int code = errno;
        // A folder without write permission is reported as denied access whatever code the open
        // left behind.
        if (!QFileInfo(target.absolutePath()).isWritable()) {
            fileError(EACCES, path);
        }
        fileError(code != 0 ? code : EIO, path);
    }

    PresentationResult result{QDir::toNativeSeparators(target.absoluteFilePath()), 0};
    while (const DeclarationRecord* record = walk.next()) {
        // Counted before the line is built, so the first record gets sequence number 1 and the
        // final count equals the last number written. An empty table gives a file without lines
        // and a count of 0.
        ++result.lines;
        // May throw for a value the file cannot carry. The QSaveFile is then destroyed
        // uncommitted, which discards the lines already written.
        const QByteArray line = lineFor(*record, result.lines, inputs);
        errno = 0;
        // A write shorter than the line counts as a failure too, since it would leave a cut record
        // in the file.
        if (file.write(line) != line.size()) {
            const int code = errno;
            fileError(code != 0 ? code : EIO, path);
        }
    }
    errno = 0;
    if (!syncToDisk(file)) {
        const int code = errno;
        fileError(code != 0 ? code : EIO, path);
    }
    FaultPoint("presentation-before-rename");
    errno = 0;
    // Renames the temporary file to its final name. Until this succeeds the target still has its
    // earlier contents, or does not exist.
    if (!file.commit()) {
        const int code = errno;
        fileError(code != 0 ? code : EIO, path);
    }
    // Leaves the dataset's cursor on the last record; an empty dataset has none to move to.
    if (!dataset_.isEmpty()) {
        dataset_.last();
    }
    return result;
}

// For "2024" this gives "TARSELL_2024.CSV", the shape that removeStaleTemporaries recognises. The
// year text is not checked here; write() examines the resulting name.
QString DefaultPresentationFileName(const QString& yearText) {
    return QStringLiteral("TARSELL_") + yearText + QStringLiteral(".CSV");
}

}  // namespace tarsell
