/*
 * Checks the declaration records of one fiscal year and turns what is wrong with them into a list
 * of problems with Spanish messages and advice. CheckYear walks the store in batches, fills in the
 * derived fields of each record and hands it to YearCheck::add, which reports a record of another
 * year and stops there, or runs the single checks in a fixed order. The checks append to the
 * shared result_ through report, and finish moves that result out at the end. Duplicates are found
 * against the records added earlier, so the order of adding decides which one is called the
 * repeat. CorrectTaxIds takes the problems of such a result and writes the normalised identifiers
 * back, all or none.
 */
#include "declaration/yearcheck.h"

#include "data/error.h"
#include "data/numeric.h"
#include "data/taxid.h"
#include "formats/windows1252.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <span>

namespace tarsell {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

// `month` must be 1 to 12: the name is read at index month - 1 without a range check.
QString monthName(int month) {
    return QString::fromUtf8(kMonthNames[static_cast<std::size_t>(month - 1)]);
}

// The month names are kept in lower case for the middle of a sentence; this serves the captions
// and messages that begin with one.
QString capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// "enero", "enero y marzo", "enero a marzo, mayo y julio": runs of months joined.
QString monthList(const std::vector<int>& months) {
    // The months must come in ascending order without repeats, which the callers ensure by
    // collecting them in a loop from 1 to 12. For {1, 2, 3, 5, 7} the first run ends at index 2
    // and gives "enero a marzo", then 5 and 7 stand alone, so the result is "enero a marzo, mayo y
    // julio".
    QStringList runs;
    for (std::size_t i = 0; i < months.size();) {
        std::size_t j = i;
        while (j + 1 < months.size() && months[j + 1] == months[j] + 1) {
            ++j;
        }
        if (j == i) {
            runs << monthName(months[i]);
        } else if (j == i + 1) {
            // Two neighbouring months go in as two entries, so {1, 2} reads "enero y febrero" and
            // not "enero a febrero".
            runs << monthName(months[i]) << monthName(months[j]);
        } else {
            runs << monthName(months[i]) + QStringLiteral(" a ") + monthName(months[j]);
        }
        i = j + 1;
    }
    // Nothing to join with "y" for none or one; this also keeps takeLast below from running on an
    // empty list.
    if (runs.size() <= 1) {
        return runs.join(QString());
    }
    const QString last = runs.takeLast();
    return runs.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

// One person of the record: the identifier and the names that go into the file.
struct Person {
    FieldId taxId;
    FieldId surname1;
    FieldId surname2;
    FieldId givenName;
    // Carries its own preposition and article, so that a message can put it straight after a noun:
    // "El NIF %1" becomes "El NIF de la madre".
    const char* who;  // "de la madre", "del padre", "del alumno"
};

constexpr Person kMother{FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem,
                         "de la madre"};
constexpr Person kFather{FieldId::Nifp, FieldId::apell1p, FieldId::apell2p, FieldId::nombrep,
                         "del padre"};
// The checks tell the child from the parents by comparing addresses with &kChild, so they must
// loop over pointers to these constants and not over copies.
constexpr Person kChild{FieldId::nifn, FieldId::apell1, FieldId::apell2, FieldId::nombren,
                        "del alumno"};

// The stored texts that go into the presentation file, in its order.
constexpr std::array<FieldId, 24> kFileTexts = {
    FieldId::Nifm,    FieldId::apell1m, FieldId::apell2m, FieldId::nombrem, FieldId::Nifp,
    FieldId::apell1p, FieldId::apell2p, FieldId::nombrep, FieldId::nifn,    FieldId::apell1,
    FieldId::apell2,  FieldId::nombren, FieldId::Ene1,    FieldId::Feb1,    FieldId::Mar1,
    FieldId::Abr1,    FieldId::May1,    FieldId::Jun1,    FieldId::Jul1,    FieldId::Ago1,
    FieldId::Sep1,    FieldId::Oct1,    FieldId::Nov1,    FieldId::Dic1};

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// One filled field is enough to count as declared, even the second surname alone; the other checks
// then ask for the identifier, first surname and given name that are missing.
bool hasPerson(const DeclarationRecord& record, const Person& person) {
    return !isBlank(record.text(person.taxId)) || !isBlank(record.text(person.surname1)) ||
           !isBlank(record.text(person.surname2)) || !isBlank(record.text(person.givenName));
}

// Names compared as a person would: case, accents' letter case and repeated blanks aside.
QString nameKey(const QString& text) {
    // Accents stay significant: " ana  maría" and "Ana María" give the same key, "Ana Maria"
    // another one.
    return text.simplified().toUpper();
}

// Characters as a person counts them: composed, one per code point.
int characterCount(const QString& text) {
    // Composing first makes an "e" followed by a combining accent count as one character, like a
    // ready-made "é".
    const QString composed = text.normalized(QString::NormalizationForm_C);
    int count = 0;
    for (qsizetype i = 0; i < composed.size(); ++i) {
        // A character outside the basic plane takes two units; skipping the low half counts the
        // pair once.
        if (!composed[i].isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

// Takes both halves of a surrogate pair, so that the message shows the whole character. `at` must
// be an index inside the text.
QString shown(QStringView text, qsizetype at) {
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    return text.mid(at, length).toString();
}

// Codes are stored as floating point; with 15 significant digits a whole code such as 12 prints as
// "12", without decimals.
QString codeText(double code) {
    return QString::number(code, 'g', 15);
}

// Whether the child is under three at the end of the month, or in the months before the
// second cycle of infant education can begin (September of the year the child turns three),
// where the deduction still applies.
bool deductibleMonth(const QDate& birth, int year, int month) {
    // The last day of the month, reached from the first day of the next one, so month lengths and
    // leap years need no table.
    const QDate monthEnd = QDate(year, month, 1).addMonths(1).addDays(-1);
    // Only a birth after the month's last day rules the month out; the month of birth itself
    // counts.
    if (birth > monthEnd) {
        return false;
    }
    if (AgeInYears(birth, monthEnd) < 3) {
        return true;
    }
    // Reached from the third birthday's month on. For a birth on 10 May 2021 and the year 2024,
    // April passes above with age 2; May to August have age 3 but pass here, since 2024 == 2021 +
    // 3; September fails both tests. In the year of the third birthday January to August therefore
    // always pass, and in later years no month does.
    return year == birth.year() + 3 && month <= 8;
}

}  // namespace

int YearCheckResult::errors() const {
    return static_cast<int>(std::count_if(problems.begin(), problems.end(),
                                          [](const YearProblem& p) { return p.isError(); }));
}

// Whatever is not an error counts as a warning, so the two numbers always add up to the size of
// the list.
int YearCheckResult::warnings() const {
    return static_cast<int>(problems.size()) - errors();
}

QString LevelText(ProblemLevel level) {
    return level == ProblemLevel::Error ? QStringLiteral("Error") : QStringLiteral("Aviso");
}

QString KindText(ProblemKind kind) {
    // Without a default label a compiler that warns about unhandled enumerators can point to a
    // kind added without a text; such a kind would show an empty one.
    switch (kind) {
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
    return {};
}

QString FieldCaption(FieldId id) {
    // Gives the month from 1 to 12 by the field's position, or 0 when it is not in the list, which
    // the conditions below read as false. Both month lists must therefore run from January to
    // December.
    const auto monthOf = [](FieldId field, const std::array<FieldId, 12>& months) {
        const auto found = std::find(months.begin(), months.end(), field);
        return found == months.end() ? 0 : static_cast<int>(found - months.begin()) + 1;
    };
    if (const int month = monthOf(id, MonthFlagFields())) {
        return capitalised(monthName(month)) + QStringLiteral(" (S/N)");
    }
    if (const int month = monthOf(id, MonthAmountFields())) {
        return capitalised(monthName(month)) + QStringLiteral(" (importe)");
    }
    switch (id) {
        case FieldId::Ano:
            return QStringLiteral("Ejercicio");
        case FieldId::Codnin:
            return QStringLiteral("Código");
        case FieldId::Nifm:
            return QStringLiteral("NIF de la madre");
        case FieldId::apell1m:
            return QStringLiteral("1ºApellido de la madre");
        case FieldId::apell2m:
            return QStringLiteral("2ºApellido de la madre");
        case FieldId::nombrem:
            return QStringLiteral("Nombre de la madre");
        case FieldId::Nifp:
            return QStringLiteral("NIF del padre");
        case FieldId::apell1p:
            return QStringLiteral("1ºApellido del padre");
        case FieldId::apell2p:
            return QStringLiteral("2ºApellido del padre");
        case FieldId::nombrep:
            return QStringLiteral("Nombre del padre");
        case FieldId::nifn:
            return QStringLiteral("NIF del alumno");
        case FieldId::apell1:
            return QStringLiteral("1ºApellido del alumno");
        case FieldId::apell2:
            return QStringLiteral("2ºApellido del alumno");
        case FieldId::nombren:
            return QStringLiteral("Nombre del alumno");
        case FieldId::fecnac:
            return QStringLiteral("Fecha Nacimiento");
        case FieldId::isatisfecho:
            return QStringLiteral("Importe total satisfecho");
        case FieldId::Subv:
            return QStringLiteral("Subvenciones");
        case FieldId::Insc:
            return QStringLiteral("Matrícula / Preinscripción");
        case FieldId::Mens:
            return QStringLiteral("Mensualidad");
        case FieldId::Fijos:
            return QStringLiteral("Horario ampliado");
        case FieldId::Come:
            return QStringLiteral("Comedor");
        default:
            // A field without a caption of its own is shown under its field name.
            return FieldName(id);
    }
}

// Prefers the separate name parts and falls back to the single Nombre field when they are all
// blank.
QString ChildName(const DeclarationRecord& record) {
    const QString name = FullName(record.text(FieldId::nombren), record.text(FieldId::apell1),
                                  record.text(FieldId::apell2))
                             .simplified();
    return name.isEmpty() ? record.text(FieldId::Nombre).simplified() : name;
}

QString RecordCodeText(const DeclarationRecord& record) {
    // An absent code gives an empty text, so it cannot be mistaken for a number.
    return record.isNull(FieldId::Codnin) ? QString() : codeText(record.number(FieldId::Codnin));
}

// The year is kept only in the result; the checks read it from there.
YearCheck::YearCheck(int year) {
    result_.year = year;
}

// Copies what identifies the record into the problem, so the list stays usable after the record is
// gone: CheckYear reuses its batch for the next records. The fields `normalised` and `stored` are
// left unset here; checkTaxIds fills them in for an identifier that can be corrected.
void YearCheck::report(const DeclarationRecord& record, ProblemLevel level, ProblemKind kind,
                       FieldId field, QString message, QString advice) {
    YearProblem problem;
    problem.level = level;
    problem.kind = kind;
    problem.autoId = record.autoId;
    problem.code = RecordCodeText(record);
    problem.childName = ChildName(record);
    problem.field = field;
    problem.fieldCaption = FieldCaption(field);
    problem.message = std::move(message);
    problem.advice = std::move(advice);
    result_.problems.push_back(std::move(problem));
}

void YearCheck::add(const DeclarationRecord& record) {
    ++result_.recordsChecked;
    // A record without a year is treated like one of another year, with its own message, because
    // the file would declare both under the checked year.
    const bool sameYear =
        !record.isNull(FieldId::Ano) && record.number(FieldId::Ano) == result_.year;
    if (!sameYear) {
        report(record, ProblemLevel::Error, ProblemKind::OtherYear, FieldId::Ano,
               record.isNull(FieldId::Ano)
                   ? QStringLiteral("El registro no tiene ejercicio; el fichero lo declarará en "
                                    "%1.")
                         .arg(result_.year)
                   : QStringLiteral("El registro es del ejercicio %1; el fichero lo declarará "
                                    "en %2.")
                         .arg(codeText(record.number(FieldId::Ano)))
                         .arg(result_.year),
               QStringLiteral("El fichero lleva todos los registros de la tabla: elimine este "
                              "o corrija su ejercicio antes de generar el fichero."));
        // The other checks measure against result_.year, so they are skipped. The record counts in
        // recordsChecked but not in recordsOfYear, and it is not remembered for the duplicate
        // check either.
        return;
    }
    ++result_.recordsOfYear;
    checkRecord(record);
}

// To be called once, after the last add: the result is moved out, not copied.
YearCheckResult YearCheck::finish() {
    return std::move(result_);
}

// The order here is the order of a record's problems in the list. No check relies on what another
// one found; checkDuplicate alone depends on the records added before.
void YearCheck::checkRecord(const DeclarationRecord& record) {
    checkTaxIds(record);
    checkNames(record);
    checkBirthAndMonths(record);
    checkAmounts(record);
    checkTexts(record);
    checkDuplicate(record);
}

void YearCheck::checkTaxIds(const DeclarationRecord& record) {
    // Kept for the test after the loop, which needs to know whether either parent has data.
    const bool mother = hasPerson(record, kMother);
    const bool father = hasPerson(record, kFather);
    for (const Person* person : {&kMother, &kFather, &kChild}) {
        const QString& stored = record.text(person->taxId);
        const QString normalised = NormalizeTaxId(stored);
        const QString who = QString::fromUtf8(person->who);
        if (normalised.isEmpty()) {
            // A child under three often has no identifier yet; a declared parent must have one.
            if (person != &kChild && hasPerson(record, *person)) {
                report(record, ProblemLevel::Error, ProblemKind::MissingTaxId, person->taxId,
                       QStringLiteral("Figura el nombre %1 pero no su NIF.").arg(who),
                       QStringLiteral("Escriba el NIF %1 o borre sus datos si no se declara.")
                           .arg(who));
            }
            continue;
        }
        // An invalid identifier ends here without a normalised form, so CorrectTaxIds has nothing
        // to write for it and the user must type the right one.
        if (!IsValidTaxId(normalised)) {
            report(record, ProblemLevel::Error, ProblemKind::InvalidTaxId, person->taxId,
                   QStringLiteral("El NIF %1 «%2» no es válido.").arg(who, stored),
                   QStringLiteral("Compruebe el documento y escriba el NIF correcto."));
            continue;
        }
        const QChar first = normalised[0];
        // Reading the second character relies on the validity test above having ruled out shorter
        // texts. A text starting with "FR" gets the warning, one starting with "X1" does not.
        // There is no `continue`: the same identifier can also be reported below for the way it is
        // written.
        if (!first.isDigit() && !normalised[1].isDigit()) {
            report(record, ProblemLevel::Warning, ProblemKind::UncheckedTaxId, person->taxId,
                   QStringLiteral("El NIF %1 «%2» empieza por dos letras: no es un NIF español "
                                  "y su control no se puede comprobar.")
                       .arg(who, stored),
                   QStringLiteral("Compruebe que es el NIF que la Agencia Tributaria conoce."));
        }
        // An exact comparison: any difference from the normalised form counts as an error, even
        // though the identifier itself is valid.
        if (normalised != stored) {
            report(record, ProblemLevel::Error, ProblemKind::TaxIdNotWritten, person->taxId,
                   QStringLiteral("El NIF %1 «%2» es válido pero no está escrito como lo pide "
                                  "la Agencia Tributaria (%3).")
                       .arg(who, stored, normalised),
                   QStringLiteral("Use «Corregir identificadores» para escribirlo como %1.")
                       .arg(normalised));
            // back() is the problem that report has just appended, so nothing may be added in
            // between. A filled `normalised` marks the problem as correctable, and `stored` lets
            // CorrectTaxIds notice that the field has changed since the check.
            YearProblem& problem = result_.problems.back();
            problem.normalised = normalised;
            problem.stored = stored;
        }
    }
    // The loop passes over a parent without data in silence, so a record that names neither of
    // them is caught here. The problem is attached to the mother's identifier to give it a field.
    if (!mother && !father) {
        report(record, ProblemLevel::Error, ProblemKind::MissingTaxId, FieldId::Nifm,
               QStringLiteral("No se declara ni a la madre ni al padre."),
               QStringLiteral("Escriba el NIF y el nombre del progenitor que declara el "
                              "gasto."));
    }
}

void YearCheck::checkNames(const DeclarationRecord& record) {
    for (const Person* person : {&kMother, &kFather, &kChild}) {
        // A parent left entirely blank is simply not declared, while the child's names are
        // demanded in every case.
        if (person != &kChild && !hasPerson(record, *person)) {
            continue;
        }
        const QString who = QString::fromUtf8(person->who);
        // The second surname is left out on purpose of the list of required names: not everybody
        // has one.
        for (FieldId field : {person->surname1, person->givenName}) {
            if (isBlank(record.text(field))) {
                report(record, ProblemLevel::Error, ProblemKind::MissingName, field,
                       QStringLiteral("Falta el %1 %2.")
                           .arg(field == person->givenName ? QStringLiteral("nombre")
                                                           : QStringLiteral("primer apellido"),
                                who),
                       QStringLiteral("Escríbalo tal como figura en su documento."));
            }
        }
    }
}

void YearCheck::checkBirthAndMonths(const DeclarationRecord& record) {
    const int year = result_.year;
    // Months marked S or with an amount, in ascending order as monthList needs them.
    std::vector<int> attended;
    for (int month = 1; month <= 12; ++month) {
        const FieldId flag = MonthFlagFields()[static_cast<std::size_t>(month - 1)];
        const FieldId amount = MonthAmountFields()[static_cast<std::size_t>(month - 1)];
        const QString& marked = record.text(flag);
        // Only an exact capital "S" counts. A lower case "s" is a bad flag and also an unmarked
        // month, so with an amount it gets both that error and the AmountWithoutMonth warning. An
        // empty flag is accepted as unmarked.
        const bool isAttended = marked == u"S";
        if (!marked.isEmpty() && marked != u"S" && marked != u"N") {
            report(record, ProblemLevel::Error, ProblemKind::BadMonthFlag, flag,
                   QStringLiteral("La marca de %1 es «%2»; el fichero solo admite S o N.")
                       .arg(monthName(month), marked),
                   QStringLiteral("Escriba S si el mes es completo y N si no lo es."));
        }
        const double billed = record.number(amount);
        if (isAttended && billed == 0) {
            report(record, ProblemLevel::Warning, ProblemKind::MonthWithoutAmount, amount,
                   QStringLiteral("%1 está marcado como mes completo pero no tiene importe.")
                       .arg(capitalised(monthName(month))),
                   QStringLiteral("Escriba el importe facturado en %1 o quite la marca.")
                       .arg(monthName(month)));
        } else if (!isAttended && billed != 0) {
            report(record, ProblemLevel::Warning, ProblemKind::AmountWithoutMonth, flag,
                   QStringLiteral("%1 tiene importe facturado pero no está marcado como mes "
                                  "completo.")
                       .arg(capitalised(monthName(month))),
                   QStringLiteral("Marque %1 con S si el alumno asistió el mes completo.")
                       .arg(monthName(month)));
        }
        // A month with an amount but no mark is kept too, so that the age check below covers it as
        // well.
        if (isAttended || billed != 0) {
            attended.push_back(month);
        }
    }

    const DateValue birth = record.dateValue(FieldId::fecnac);
    // The month flags and amounts have been checked by now, so they are reported even when the
    // birth date is missing. What follows needs a date, hence the return.
    if (birth.isEmpty()) {
        report(record, ProblemLevel::Error, ProblemKind::MissingBirthDate, FieldId::fecnac,
               QStringLiteral("Falta la fecha de nacimiento del alumno."),
               QStringLiteral("Escriba la fecha de nacimiento: la deducción depende de la edad."));
        return;
    }
    const QDate born = birth.date();
    // `born` is compared only when the date is valid. A birth on 31 December of the checked year
    // still passes.
    if (!birth.isValid() || born > QDate(year, 12, 31)) {
        report(record, ProblemLevel::Error, ProblemKind::ImpossibleBirthDate, FieldId::fecnac,
               birth.isValid()
                   ? QStringLiteral("La fecha de nacimiento %1 es posterior al ejercicio %2.")
                         .arg(born.toString(QStringLiteral("dd/MM/yyyy")))
                         .arg(year)
                   : QStringLiteral("La fecha de nacimiento no es una fecha válida."),
               QStringLiteral("Escriba la fecha de nacimiento correcta."));
        return;
    }
    // `deductible` holds all the months of the year that qualify and feeds the advice;
    // `notDeductible` holds just the attended ones that do not.
    std::vector<int> deductible;
    std::vector<int> notDeductible;
    for (int month = 1; month <= 12; ++month) {
        if (deductibleMonth(born, year, month)) {
            deductible.push_back(month);
        }
    }
    for (int month : attended) {
        if (!deductibleMonth(born, year, month)) {
            notDeductible.push_back(month);
        }
    }
    // Happens when the birth lies four or more calendar years back: a child born in 2020 has no
    // month left in 2024, one born in 2021 still has January to August. This error takes the place
    // of the warning by months.
    if (deductible.empty()) {
        report(record, ProblemLevel::Error, ProblemKind::NotUnderThree, FieldId::fecnac,
               QStringLiteral("Nacido el %1: no es menor de tres años en ningún mes de %2.")
                   .arg(born.toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(year),
               QStringLiteral("Compruebe la fecha de nacimiento; si es correcta, el alumno no "
                              "se declara en el modelo 233 de %1.")
                   .arg(year));
    } else if (!notDeductible.empty()) {
        // One explanation fits the whole list, because months before the birth fall in the birth
        // year and months past the age limit three years later. For a birth on 10 May 2024 with
        // March to May attended in 2024, the list is "marzo y abril", the suffix speaks of the
        // birth, and the advice names "mayo a diciembre".
        const bool beforeBirth = std::any_of(
            notDeductible.begin(), notDeductible.end(),
            [&](int month) { return born > QDate(year, month, 1).addMonths(1).addDays(-1); });
        report(record, ProblemLevel::Warning, ProblemKind::MonthsNotDeductible, FieldId::fecnac,
               QStringLiteral("Nacido el %1: la deducción puede no aplicarse en %2%3.")
                   .arg(born.toString(QStringLiteral("dd/MM/yyyy")), monthList(notDeductible),
                        beforeBirth ? QStringLiteral(" (meses anteriores al nacimiento)")
                                    : QStringLiteral(" (ya ha cumplido tres años)")),
               QStringLiteral("Compruebe la fecha de nacimiento y los meses marcados; la "
                              "deducción se aplica a los meses de %1 en que es menor de tres "
                              "años (hasta agosto del año en que los cumple).")
                   .arg(monthList(deductible)));
    }
}

void YearCheck::checkAmounts(const DeclarationRecord& record) {
    // The total comes from the derived fields and not from the stored record, so they must be
    // calculated before the record is added, as CheckYear does.
    const double paid = record.derived.isatisfecho;
    const double subsidy = record.number(FieldId::Subv);
    for (FieldId field :
         {FieldId::Insc, FieldId::Mens, FieldId::Fijos, FieldId::Come, FieldId::Subv}) {
        if (record.number(field) < 0) {
            report(record, ProblemLevel::Error, ProblemKind::NegativeAmount, field,
                   QStringLiteral("El importe %1 es negativo.")
                       .arg(FormatGrouped(record.number(field), 2)),
                   QStringLiteral("Escriba el importe sin signo."));
        }
    }
    bool anyAttended = false;
    for (FieldId flag : MonthFlagFields()) {
        // Only months marked S count here; an amount without the mark does not, unlike in
        // checkBirthAndMonths.
        anyAttended = anyAttended || record.text(flag) == u"S";
    }
    if (paid == 0 && anyAttended) {
        report(record, ProblemLevel::Warning, ProblemKind::NothingPaid, FieldId::isatisfecho,
               QStringLiteral("Tiene meses completos pero el importe total satisfecho es 0,00."),
               QStringLiteral("Escriba lo pagado en matrícula, mensualidad, horario ampliado "
                              "y comedor."));
    }
    // The second condition matters when the total is negative: with 0 of subsidy and -10 paid the
    // first one holds, but there is no subsidy to complain about, and negative amounts have their
    // own error above.
    if (subsidy > paid && subsidy > 0) {
        report(record, ProblemLevel::Error, ProblemKind::SubsidyAbovePaid, FieldId::Subv,
               QStringLiteral("Las subvenciones (%1) superan el importe total satisfecho (%2).")
                   .arg(FormatGrouped(subsidy, 2), FormatGrouped(paid, 2)),
               QStringLiteral("Compruebe los dos importes: la subvención no puede ser mayor "
                              "que lo pagado."));
    }
}

void YearCheck::checkTexts(const DeclarationRecord& record) {
    // The tests are independent, so one text can yield up to three problems: a character that
    // cannot be encoded, one that breaks the line, and excess length.
    for (FieldId field : kFileTexts) {
        const QString& text = record.text(field);
        if (text.isEmpty()) {
            continue;
        }
        // Gives the position of the first such character, negative when there is none. Only that
        // one is reported; a further one shows up in the next check once the first is replaced.
        const qsizetype bad = Windows1252::firstUnencodable(text);
        if (bad >= 0) {
            report(record, ProblemLevel::Error, ProblemKind::CharacterNotWritable, field,
                   QStringLiteral("Contiene el carácter «%1», que el fichero no puede llevar "
                                  "(juego de caracteres Windows-1252).")
                       .arg(shown(text, bad)),
                   QStringLiteral("Cámbielo por la letra más parecida; sin corregirlo el "
                                  "fichero no se puede generar."));
        }
        const auto breaking = std::find_if(text.begin(), text.end(), [](QChar c) {
            // The control category includes tab, carriage return and line feed.
            return c == u';' || c.category() == QChar::Other_Control;
        });
        if (breaking != text.end()) {
            report(record, ProblemLevel::Error, ProblemKind::TextBreaksLine, field,
                   *breaking == u';'
                       ? QStringLiteral("Contiene «;», que en el fichero separa los datos: la "
                                        "línea quedaría rota.")
                       : QStringLiteral("Contiene un salto de línea u otro carácter de control: "
                                        "la línea del fichero quedaría rota."),
                   QStringLiteral("Quite ese carácter del texto."));
        }
        // Composing never lengthens a text, so only a long one needs counting.
        const int size = Field(field).size;
        // 0 stands for "not counted". With a size of 4, "José" written with a separate accent has
        // 5 units and is counted, but comes to 4 characters and gives no warning.
        const int length = text.size() > size ? characterCount(text) : 0;
        if (length > size) {
            report(
                record, ProblemLevel::Warning, ProblemKind::TextTooLong, field,
                QStringLiteral("Tiene %1 caracteres y el campo admite %2.").arg(length).arg(size),
                QStringLiteral("Acórtelo a %1 caracteres.").arg(size));
        }
    }
}

void YearCheck::checkDuplicate(const DeclarationRecord& record) {
    // The code that the message of a later repeat will name as the record already present.
    const QString code = RecordCodeText(record);
    const QString taxId = NormalizeTaxId(record.text(FieldId::nifn));
    // A child without an identifier goes straight to the comparison by name and birth date.
    if (!taxId.isEmpty()) {
        const auto found = byTaxId_.constFind(taxId);
        if (found != byTaxId_.constEnd()) {
            report(record, ProblemLevel::Error, ProblemKind::DuplicateChild, FieldId::nifn,
                   QStringLiteral("El alumno con NIF %1 ya figura en el registro %2.")
                       .arg(taxId, *found),
                   QStringLiteral("Deje un solo registro por alumno y ejercicio."));
            // One report per repeat is enough. The first record's entry stays, so a third copy is
            // also said to repeat the first.
            return;
        }
        // A new identifier does not end the check: the same child entered twice, once without an
        // identifier or with a different one, is still found below, as a warning because namesakes
        // may share a birth date.
        byTaxId_.insert(taxId, code);
    }
    const DateValue birth = record.dateValue(FieldId::fecnac);
    // The bars keep the parts apart: without them "ANA" with "BRUIZ" and "ANAB" with "RUIZ" would
    // give the same key.
    const QString names = nameKey(record.text(FieldId::nombren)) + u'|' +
                          nameKey(record.text(FieldId::apell1)) + u'|' +
                          nameKey(record.text(FieldId::apell2));
    // "||" is what three blank names leave. Such records, or those without a valid date, would
    // otherwise be taken for repeats of one another.
    if (!birth.isValid() || names == u"||") {
        return;
    }
    const QString key = names + u'|' + QString::number(birth.julianDay);
    const auto found = byNameAndBirth_.constFind(key);
    if (found != byNameAndBirth_.constEnd()) {
        report(record, ProblemLevel::Warning, ProblemKind::DuplicateChild, FieldId::nombren,
               QStringLiteral("Un alumno con el mismo nombre y fecha de nacimiento ya figura en "
                              "el registro %1.")
                   .arg(*found),
               QStringLiteral("Si es el mismo alumno, deje un solo registro."));
        return;
    }
    byNameAndBirth_.insert(key, code);
}

YearCheckResult CheckYear(DeclarationStore& store, int year) {
    YearCheck check(year);
    // A transaction that is never committed: the walk sees one committed state of the table.
    StoreTransaction readTransaction(store);
    const std::vector<std::int64_t> ids = store.loadOrder();
    // The records are read in slices to bound the memory in use: 2500 ids give slices of 1024,
    // 1024 and 452.
    constexpr std::size_t kBatch = 1024;
    std::vector<DeclarationRecord> batch;
    // Taken once, so that all records are calculated with the same date even if the walk passes
    // midnight.
    const QDate today = QDate::currentDate();
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, ids.size() - start);
        store.fetch(std::span(ids).subspan(start, count), batch);
        for (DeclarationRecord& record : batch) {
            // An autoId of 0 marks an entry for which no record was found; CorrectTaxIds tests for
            // the same.
            if (record.autoId == 0) {
                continue;
            }
            // Must come before add: checkAmounts reads the total paid from these derived fields.
            record.derived = haciendaCalcFields(record, today);
            check.add(record);
        }
    }
    return check.finish();
}

int CorrectTaxIds(DeclarationStore& store, const std::vector<YearProblem>& problems) {
    // One transaction for the whole list. Either exception below leaves before the commit, which
    // is why its message can say that no identifier has been corrected.
    StoreTransaction transaction(store);
    int rewritten = 0;
    std::vector<DeclarationRecord> found;
    for (const YearProblem& problem : problems) {
        // Problems of other kinds have no normalised form and are passed over, so the list need
        // not be filtered first.
        if (problem.normalised.isEmpty()) {
            continue;
        }
        const std::int64_t id[] = {problem.autoId};
        // Read anew for each problem: a record with both parents' identifiers to correct comes up
        // twice, and the second update has to start from the result of the first.
        store.fetch(id, found);
        if (found.empty() || found.front().autoId == 0) {
            throw TarsellError(
                QStringLiteral("El registro %1 ya no existe; no se ha corregido ningún NIF.")
                    .arg(problem.code));
        }
        DeclarationRecord& record = found.front();
        // The correction was worked out from the text seen by the check; if the field holds
        // something else now, writing it would overwrite a newer entry.
        if (record.text(problem.field) != problem.stored) {
            throw TarsellError(
                QStringLiteral("El %1 del registro %2 ha cambiado desde la comprobación; no se "
                               "ha corregido ningún NIF. Vuelva a comprobar los datos.")
                    .arg(problem.fieldCaption, problem.code));
        }
        record.setText(problem.field, problem.normalised);
        store.update(record);
        ++rewritten;
    }
    transaction.commit();
    // Counts identifiers, not records: one record with two corrections adds 2.
    return rewritten;
}

// Answers 0 for anything but four digits, blanks around them aside: " 2024 " gives 2024, "24"
// gives 0. Callers must treat 0 as "no year".
int ParseFiscalYear(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 4 || !IsAllDigits(trimmed)) {
        return 0;
    }
    return trimmed.toInt();
}

// Leaves out a count of zero: 1 and 3 give "1 error y 3 avisos", 0 and 2 give "2 avisos", and 0
// and 0 give an empty text.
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
