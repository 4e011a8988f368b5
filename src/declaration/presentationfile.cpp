/*
 * Turns the declaration table into semicolon-separated lines and saves them as one file. write()
 * checks the dialog's values first, then the target path, and only then walks the shared dataset,
 * asking lineFor() for the line of each record. Record text goes through appendField(), which
 * throws a TarsellError naming the field when a character has no Windows-1252 form; file failures
 * go through fileError(). A throw before commit() leaves the QSaveFile uncommitted, so a file
 * already at the target keeps its content.
 */
#include "declaration/presentationfile.h"

#include "data/error.h"
#include "data/numeric.h"
#include "formats/windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace tarsell {

namespace {

const QString kDefaultAuthorisationEnd = QStringLiteral("20301231");
const QString kUnreadableBirthDate = QStringLiteral("20181226");

// The file errors the user sees, worded as the rest of the system's run-time errors.
[[noreturn]] void fileError(int code) {
    // Each branch throws, so callers need no return after the call. Codes outside the two groups
    // reach the user as a number.
    switch (code) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            throw TarsellError(QStringLiteral("Invalid filename"));
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            throw TarsellError(QStringLiteral("File access denied"));
        default:
            throw TarsellError(QStringLiteral("I/O error %1").arg(code));
    }
}

QString yyyymmdd(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString birthDateField(const DeclarationRecord& record) {
    const DateValue birth = record.dateValue(FieldId::fecnac);
    if (birth.isEmpty()) {
        return {};
    }
    // An empty date leaves the field blank, but a stored value that is not a real date still gets
    // eight digits. 7 March 2024 gives "20240307".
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

QString recordName(const DeclarationRecord& record) {
    return record.isNull(FieldId::Codnin)
               ? QStringLiteral("sin código")
               : QStringLiteral("con código %1").arg(record.number(FieldId::Codnin), 0, 'g', 15);
}

// `describe` is a callable, so the field's description is built only when a character is refused,
// not for each field of each line.
void appendField(QByteArray& line, QStringView value, const auto& describe) {
    const qsizetype bad = Windows1252::firstUnencodable(value);
    if (bad >= 0) {
        // A character outside the basic plane takes two UTF-16 units; both are quoted, as half a
        // pair would not be readable in the message.
        throw TarsellError(
            QStringLiteral("%1 contiene el carácter «%2», que no se puede escribir en el fichero "
                           "del modelo 233 (juego de caracteres Windows-1252). Corríjalo y vuelva "
                           "a generar el fichero.")
                .arg(describe(), value.mid(bad, value[bad].isHighSurrogate() ? 2 : 1).toString()));
    }
    Windows1252::append(value, line);
    line += ';';
}

// Runs the field check into a buffer that is then dropped, so a bad character in the dialog's
// values is reported before the file is opened. lineFor() appends these values without checking
// them again.
void checkInput(const QString& value, const QString& label) {
    QByteArray scratch;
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
    : dataset_(dataset), modelsFolder_(std::move(modelsFolder)) {}

QByteArray PresentationFileWriter::lineFor(const DeclarationRecord& record, int sequence,
                                           const PresentationInputs& inputs) const {
    // The order of the appends is the order of the fields in the line, so moving one shifts the
    // fields after it.
    QByteArray line;
    line.reserve(256);
    line += "2;233;";
    Windows1252::append(inputs.yearText, line);
    line += ';';
    line += QByteArray::number(sequence);
    line += ';';
    for (FieldId id : kIdentityFields) {
        appendField(line, record.text(id), [&] {
            return QStringLiteral("El campo «%1» del registro %2")
                .arg(FieldName(id), recordName(record));
        });
    }
    line += birthDateField(record).toLatin1();
    line += ';';
    for (FieldId id : MonthFlagFields()) {
        appendField(line, record.text(id), [&] {
            return QStringLiteral("El campo «%1» del registro %2")
                .arg(FieldName(id), recordName(record));
        });
    }
    line += FormatAmount(record.derived.isatisfecho).toLatin1();
    line += ';';
    line += FormatAmount(record.number(FieldId::Subv)).toLatin1();
    line += ';';
    Windows1252::append(inputs.authorisationCode, line);
    line += ';';
    // "13 Madrid, Comunidad de." gives "13"; with no item chosen the field stays empty.
    Windows1252::append(QStringView(inputs.communityItem).left(2), line);
    line += ';';
    line += authorisationEndField(inputs.authorisationEnd).toLatin1();
    line += ";\r\n";
    return line;
}

PresentationResult PresentationFileWriter::write(const PresentationInputs& inputs) {
    checkInput(inputs.yearText, QStringLiteral("Ejercicio"));
    checkInput(inputs.authorisationCode, QStringLiteral("Código autorización centro"));
    checkInput(QStringView(inputs.communityItem).left(2).toString(), QStringLiteral("CCAA"));

    const QString path = QDir(modelsFolder_).filePath(inputs.fileName);
    const QFileInfo target(path);
    // An empty name would make the path the models folder itself, so it is refused here together
    // with a folder that does not exist.
    if (inputs.fileName.trimmed().isEmpty() || !target.absoluteDir().exists()) {
        fileError(ENOENT);
    }
    // A read-only file is refused by its attribute, as it would be for an administrator too,
    // even though the atomic rename could replace it.
    if (target.exists() && (target.isDir() || !(target.permissions() & QFile::WriteOwner))) {
        fileError(EACCES);
    }

    QSaveFile file(path);
    // Cleared first, so that a value left by an earlier call is not taken for the cause of this
    // failure. If errno is still 0 after a failure, EIO stands in for it.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Saved at once, because the folder check below may change errno.
        const int code = errno;
        // QSaveFile creates its temporary file in the target's folder, so a folder that cannot be
        // written counts as denied access whatever errno says.
        if (!QFileInfo(target.absolutePath()).isWritable()) {
            fileError(EACCES);
        }
        fileError(code != 0 ? code : EIO);
    }

    PresentationResult result{QDir::toNativeSeparators(target.absoluteFilePath()), 0};
    for (dataset_.first(); !dataset_.eof(); dataset_.next()) {
        // Counted before the line is built, so the same number serves as the sequence, starting at
        // 1, and as the total in the result.
        ++result.lines;
        const QByteArray line = lineFor(dataset_.current(), result.lines, inputs);
        errno = 0;
        // A short write counts as a failure too, not only the -1 that write() returns on error.
        if (file.write(line) != line.size()) {
            const int code = errno;
            fileError(code != 0 ? code : EIO);
        }
    }
    errno = 0;
    // The rename happens here, and buffered data may reach the disk only now, so a full disk can
    // show up this late.
    if (!file.commit()) {
        const int code = errno;
        fileError(code != 0 ? code : EIO);
    }
    return result;
}

}  // namespace tarsell
