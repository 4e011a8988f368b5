// SPDX-License-Identifier: GPL-3.0-or-later
// The words the year check shows about its problems, the records they are on and their count.
#include "declaration/core/yearchecktexts.h"

#include "register/taxid.h"

#include <QStringList>
#include <cmath>

namespace tarsell {

// Turns the check's results into the Spanish words shown to the user, and reads a typed year back
// into a number. Record names are built in steps: the code or the child's name is first made into
// text, an empty string meaning there is none, and the sentence forms then choose their wording by
// testing for that empty string. Nothing here keeps state or touches the store, so the functions
// can be called in any order.
QString LevelText(ProblemLevel level) {
    return level == ProblemLevel::Error ? QStringLiteral("Error") : QStringLiteral("Aviso");
}

// The switch has no default, so a compiler that checks enum switches can point out a new kind that
// has no text yet.
QString KindText(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::MissingCode:
            return QStringLiteral("Sin código");
        case ProblemKind::OtherYear:
            return QStringLiteral("Otro ejercicio");
        case ProblemKind::InvalidTaxId:
            return QStringLiteral("NIF no válido");
        case ProblemKind::TaxIdNotWritten:
            return QStringLiteral("NIF mal escrito");
        case ProblemKind::UncheckedTaxId:
            return QStringLiteral("NIF sin comprobar");
        case ProblemKind::MissingTaxId:
            return QStringLiteral("Falta el NIF");
        case ProblemKind::MissingName:
            return QStringLiteral("Falta el nombre");
        case ProblemKind::MissingBirthDate:
            return QStringLiteral("Falta la fecha de nacimiento");
        case ProblemKind::ImpossibleBirthDate:
            return QStringLiteral("Fecha de nacimiento imposible");
        case ProblemKind::NotUnderThree:
            return QStringLiteral("No es menor de tres años");
        case ProblemKind::MonthsNotDeductible:
            return QStringLiteral("Meses sin deducción");
        case ProblemKind::BadMonthFlag:
            return QStringLiteral("Marca de mes no válida");
        case ProblemKind::MonthWithoutAmount:
            return QStringLiteral("Mes sin importe");
        case ProblemKind::AmountWithoutMonth:
            return QStringLiteral("Importe en mes no marcado");
        case ProblemKind::NothingPaid:
            return QStringLiteral("Importe satisfecho cero");
        case ProblemKind::NegativeAmount:
            return QStringLiteral("Importe negativo");
        case ProblemKind::SubsidyAbovePaid:
            return QStringLiteral("Subvención mayor que lo pagado");
        case ProblemKind::DuplicateChild:
            return QStringLiteral("Alumno repetido");
        case ProblemKind::CharacterNotWritable:
            return QStringLiteral("Carácter no admitido");
        case ProblemKind::TextBreaksLine:
            return QStringLiteral("Texto que rompe la línea");
        case ProblemKind::TextTooLong:
            return QStringLiteral("Texto demasiado largo");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// Prefers the name built from its separate parts and falls back on `Nombre` when they give
// nothing. Simplifying trims the ends and joins runs of spaces, so parts holding only blanks count
// as empty.
QString ChildName(const DeclarationRecord& record) {
    const QString name = FullName(record.text(FieldId::nombren), record.text(FieldId::apell1),
                                  record.text(FieldId::apell2))
                             .simplified();
    return name.isEmpty() ? record.text(FieldId::Nombre).simplified() : name;
}

QString RecordCodeText(const DeclarationRecord& record) {
    return record.isNull(FieldId::Codnin) ? QString() : CodeText(record.number(FieldId::Codnin));
}

QString CodeText(double code) {
    // Fifteen significant digits show whole codes in full: 1234567 stays "1234567", where the
    // default of six would give "1.23457e+06". NaN is caught first, as it would otherwise print as
    // "nan".
    return std::isnan(code) ? QString() : QString::number(code, 'g', 15);
}

// Starts in lower case because it is placed inside sentences, as after "El" in the correction
// errors.
QString RecordName(const YearProblem& problem) {
    if (!problem.code.isEmpty()) {
        return QStringLiteral("registro %1").arg(problem.code);
    }
    return problem.childName.isEmpty()
               ? QStringLiteral("registro sin código")
               : QStringLiteral("registro sin código de %1").arg(problem.childName);
}

QString RecordLabel(const YearProblem& problem) {
    QString label = RecordName(problem);
    // Indexing the first letter needs a text that is not empty, which each branch of `RecordName`
    // gives.
    label[0] = label[0].toUpper();
    return label;
}

// Answers 0 for anything but four digits once the outer spaces are gone: " 2023 " gives 2023 and
// "23" gives 0. The digit test matters because `toInt` alone would accept a sign, as in "+202".
int ParseFiscalYear(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 4 || !IsAllDigits(trimmed)) {
        return 0;
    }
    return trimmed.toInt();
}

// A count of zero is left out, and the joining word appears only when both remain: 1 and 3 give "1
// error y 3 avisos", 0 and 1 give "1 aviso", and 0 and 0 give an empty text.
QString ProblemCountText(int errors, int warnings) {
    QStringList parts;
    if (errors > 0) {
        parts << (errors == 1 ? QStringLiteral("1 error")
                              : QStringLiteral("%1 errores").arg(errors));
    }
    if (warnings > 0) {
        parts << (warnings == 1 ? QStringLiteral("1 aviso")
                                : QStringLiteral("%1 avisos").arg(warnings));
    }
    return parts.join(QStringLiteral(" y "));
}

}  // namespace tarsell
