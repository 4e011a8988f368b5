// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/yearcheck.h"

#include "core/numeric.h"
#include "declaration/core/yearchecktexts.h"
#include "formats/windows1252.h"
#include "register/registercheck.h"
#include "register/taxid.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarsell {

namespace {

// Checks the records of one fiscal year before its presentation file is made and gathers what it
// finds as errors and warnings for the user. Records go one by one through add(), which looks at
// code and year and passes those of the right year to checkRecord(); finish() hands over the
// result at the end. Most checks judge a record by itself, but checkDuplicate() remembers earlier
// children in byTaxId_ and byNameAndBirth_, so one YearCheck has to see the whole table. Findings
// reach result_ through report(), in the order they are met.
constexpr std::array<const char*, 12> kMonthNames = {
    "enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

// Months count from 1 here and in the functions below, so `month` must be 1 to 12; the array is
// indexed without a check.
QString monthName(int month) {
    return QString::fromUtf8(kMonthNames[static_cast<std::size_t>(month - 1)]);
}

QString capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// "enero", "enero y marzo", "enero a marzo, mayo y julio": runs of months joined.
QString monthList(const std::vector<int>& months) {
    QStringList runs;
    for (std::size_t i = 0; i < months.size();) {
        std::size_t j = i;
        // The months must come in ascending order, as monthsOf() gives them. For 1, 2, 3, 5, 7 the
        // first run ends at 3, and 5 and 7 are runs of their own.
        while (j + 1 < months.size() && months[j + 1] == months[j] + 1) {
            ++j;
        }
        if (j == i) {
            runs << monthName(months[i]);
        } else if (j == i + 1) {
            // Two neighbouring months stay separate entries, so 1, 2 reads "enero y febrero"; a
            // range with "a" starts at three.
            runs << monthName(months[i]) << monthName(months[j]);
        } else {
            runs << monthName(months[i]) + QStringLiteral(" a ") + monthName(months[j]);
        }
        i = j + 1;
    }
    // No months give an empty text and a single run needs no "y"; takeLast() below needs at least
    // one entry.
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
    const char* who;  // "de la madre", "del padre", "del alumno"
};

constexpr Person kMother{FieldId::Nifm, FieldId::apell1m, FieldId::apell2m, FieldId::nombrem,
                         "de la madre"};
constexpr Person kFather{FieldId::Nifp, FieldId::apell1p, FieldId::apell2p, FieldId::nombrep,
                         "del padre"};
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
    if (!text.isEmpty() && !text.front().isSpace()) {
        return false;  // the usual case, decided by the first character
    }
    // An empty text has no character to fail the test, so it counts as blank too.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool hasPerson(const DeclarationRecord& record, const Person& person) {
    // One filled field is enough. A parent known only by a second surname therefore counts as
    // declared, and the missing identifier and names are then reported.
    return !isBlank(record.text(person.taxId)) || !isBlank(record.text(person.surname1)) ||
           !isBlank(record.text(person.surname2)) || !isBlank(record.text(person.givenName));
}

// Characters as a person counts them: composed, one per code point.
int characterCount(const QString& text) {
    // An "e" followed by a combining acute accent becomes one character, and a surrogate pair
    // counts once because its low half is skipped.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    int count = 0;
    for (qsizetype i = 0; i < composed.size(); ++i) {
        if (!composed[i].isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

QString shown(QStringView text, qsizetype at) {
    // A character outside the basic plane takes two UTF-16 units; showing only the first would put
    // half a character in the message.
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    return text.mid(at, length).toString();
}

// "el registro 7", or "un registro sin código" for a first record that has none.
QString firstRecordText(double code) {
    return std::isnan(code) ? QStringLiteral("un registro sin código")
                            : QStringLiteral("el registro %1").arg(CodeText(code));
}

double codeOf(const DeclarationRecord& record) {
    // A record without a code is remembered as NaN, which no real code can equal;
    // firstRecordText() turns it back into words.
    return record.isNull(FieldId::Codnin) ? std::nan("") : record.number(FieldId::Codnin);
}

// Printable ASCII without ";": nothing in it can trouble the file.
bool isPlainText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        // This is stricter than what the file can carry: "ñ" fails here although Windows-1252 has
        // it. Failing only sends the text to the full checks in checkTexts().
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u';';
    });
}

// The months of `year` in which the deduction applies, bit 0 for January: those the child
// has been born by and is under three at their end, and in the year the child turns three the
// months before the second cycle of infant education can begin (September). Dates are compared
// as yyyymmdd numbers: this runs for every record.
int deductibleMonths(int birthYear, int birthMonth, int birthDay, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The third birthday; one born on 29 February gains the year on 1 March in common years.
    const bool leapDay = birthMonth == 2 && birthDay == 29;
    // Born on 29 February 2020, the third birthday becomes 2023 * 10000 + 301 = 20230301. Written
    // as yyyymmdd, dates compare in calendar order as plain integers.
    const int third = leapDay && !QDate::isLeapYear(birthYear + 3)
                          ? (birthYear + 3) * 10000 + 301
                          : (birthYear + 3) * 10000 + birthMonth * 100 + birthDay;
    int mask = 0;
    for (int month = 1; month <= 12; ++month) {
        // The month of birth itself counts, whatever the day: a child born on 31 March has March.
        if (year < birthYear || (year == birthYear && month < birthMonth)) {
            continue;  // not born yet at the end of the month
        }
        const int days = month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1];
        const int monthEnd = year * 10000 + month * 100 + days;
        // For a birth on 15 March 2021, the year 2024 gives January to August through the second
        // condition, mask 255. For 15 October 2021 the first condition adds September, as 20240930
        // is below 20241015, but not October.
        if (monthEnd < third || (year == birthYear + 3 && month <= 8)) {
            mask |= 1 << (month - 1);
        }
    }
    return mask;
}

// The identifier in the agency's form. Most are stored that way already: nine upper-case
// letters and digits with a digit in one of the first two places come back unchanged, so
// they skip the copying of NormalizeTaxId.
QString normalisedTaxId(const QString& stored) {
    const auto plain = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); };
    // The digit test only picks the common shape; validity is left to IsValidTaxId(). Whatever
    // does not fit exactly, such as lower case or another length, takes the slow way.
    if (stored.size() == 9 && (stored[0].isDigit() || stored[1].isDigit()) &&
        std::all_of(stored.begin(), stored.end(), plain)) {
        return stored;
    }
    return NormalizeTaxId(stored);
}

// Appends a name as a person compares it: upper case, blanks at the ends dropped and runs of
// blanks taken as one; one pass, as it runs for every record.
void appendNameKey(QString& key, const QString& name) {
    bool pendingBlank = false;
    bool started = false;
    for (QChar c : name) {
        if (c.isSpace()) {
            // A blank is only noted here and written when another character follows. " Ana  Gil "
            // thus becomes "ANA GIL|": leading blanks fall away because nothing has started,
            // trailing ones because nothing follows.
            pendingBlank = started;
            continue;
        }
        if (pendingBlank) {
            key += u' ';
            pendingBlank = false;
        }
        const char16_t unit = c.unicode();
        // ASCII letters are raised by arithmetic and other ASCII characters stay as they are; only
        // the rest, such as "ñ", pays for the Unicode lookup.
        key += unit >= u'a' && unit <= u'z' ? QChar(unit - (u'a' - u'A'))
               : unit < 0x80                ? c
                                            : c.toUpper();
        started = true;
    }
    // The bar closes even an empty name, so the parts cannot run together: "GIL RUIZ||" and
    // "GIL|RUIZ|" stay different keys.
    key += u'|';
}

std::vector<int> monthsOf(int mask) {
    std::vector<int> months;
    for (int month = 1; month <= 12; ++month) {
        if (mask & (1 << (month - 1))) {
            months.push_back(month);
        }
    }
    return months;
}

}  // namespace

int YearCheckResult::errors() const {
    return static_cast<int>(std::count_if(problems.begin(), problems.end(),
                                          [](const YearProblem& p) { return p.isError(); }));
}

int YearCheckResult::warnings() const {
    // Whatever is not an error counts as a warning, so the two figures always add up to the number
    // of problems.
    return static_cast<int>(problems.size()) - errors();
}

YearCheck::YearCheck(int year) {
    result_.year = year;
}

// Every finding is built here, so code, child's name and field caption are filled in the same way
// for all kinds. The record's id and version go along, tying the problem to the state of the
// record that was checked.
void YearCheck::report(const DeclarationRecord& record, ProblemLevel level, ProblemKind kind,
                       FieldId field, QString message, QString advice) {
    YearProblem problem;
    problem.level = level;
    problem.kind = kind;
    problem.autoId = record.autoId;
    problem.version = record.version;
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
    // This comes before the test of the year, so a record of another year is told about its
    // missing code as well.
    if (record.isNull(FieldId::Codnin)) {
        checkMissingCode(record);
    }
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
                         .arg(CodeText(record.number(FieldId::Ano)))
                         .arg(result_.year),
               QStringLiteral("El fichero lleva todos los registros de la tabla: elimine este "
                              "o corrija su ejercicio antes de generar el fichero."));
        // The remaining checks measure against the year being declared, and a record of another
        // year would draw findings that make no sense. It counts in recordsChecked but not in
        // recordsOfYear, and is not remembered for duplicates.
        return;
    }
    ++result_.recordsOfYear;
    checkRecord(record);
}

void YearCheck::checkMissingCode(const DeclarationRecord& record) {
    // The child's name stands for the code: the command line's lines have no name column.
    const QString child = ChildName(record);
    report(record, ProblemLevel::Warning, ProblemKind::MissingCode, FieldId::Codnin,
           (child.isEmpty() ? QStringLiteral("Un registro sin nombre del alumno")
                            : QStringLiteral("El registro de %1").arg(child)) +
               QStringLiteral(" no tiene código: aparece antes que todos los demás y no se le "
                              "puede nombrar por su código."),
           QStringLiteral("Use «Numerar registros» para darle el siguiente código libre; los "
                          "registros sin código se numeran en el orden en que se añadieron."));
}

void YearCheck::reserve(std::size_t records) {
    // Most children have names and a birth date; few have an identifier yet.
    byNameAndBirth_.reserve(records);
}

YearCheckResult YearCheck::finish() {
    // The result is moved out, not copied, so this is the last call on the object.
    return std::move(result_);
}

void YearCheck::checkRecord(const DeclarationRecord& record) {
    // Whether each parent is declared is settled once, so that checkTaxIds() and checkNames()
    // cannot disagree about it.
    const bool mother = hasPerson(record, kMother);
    const bool father = hasPerson(record, kFather);
    checkTaxIds(record, mother, father);
    checkNames(record, mother, father);
    checkBirthAndMonths(record);
    checkAmounts(record);
    checkTexts(record);
    checkDuplicate(record);
}

void YearCheck::checkTaxIds(const DeclarationRecord& record, bool mother, bool father) {
    // The three persons share one loop, and the address of the constant tells which one it is;
    // that is how the rules for parents and child differ below.
    for (const Person* person : {&kMother, &kFather, &kChild}) {
        const QString& stored = record.text(person->taxId);
        const QString normalised = normalisedTaxId(stored);
        const QString who = QString::fromUtf8(person->who);
        if (normalised.isEmpty()) {
            // A child under three often has no identifier yet; a declared parent must have one.
            if ((person == &kMother && mother) || (person == &kFather && father)) {
                report(record, ProblemLevel::Error, ProblemKind::MissingTaxId, person->taxId,
                       QStringLiteral("Figura el nombre %1 pero no su NIF.").arg(who),
                       QStringLiteral("Escriba el NIF %1 o borre sus datos si no se declara.")
                           .arg(who));
            }
            continue;
        }
        if (!IsValidTaxId(normalised)) {
            report(record, ProblemLevel::Error, ProblemKind::InvalidTaxId, person->taxId,
                   QStringLiteral("El NIF %1 «%2» no es válido.").arg(who, stored),
                   QStringLiteral("Compruebe el documento y escriba el NIF correcto."));
            // An invalid identifier gets this one finding; advice on its spelling would be of no
            // use until it is corrected.
            continue;
        }
        const QChar first = normalised[0];
        // A digit in either of the first two places avoids this warning, so one leading letter
        // followed by a digit is not affected. There is no `continue`, as the spelling still has
        // to be looked at.
        if (!first.isDigit() && !normalised[1].isDigit()) {
            report(record, ProblemLevel::Warning, ProblemKind::UncheckedTaxId, person->taxId,
                   QStringLiteral("El NIF %1 «%2» empieza por dos letras: no es un NIF español "
                                  "y su control no se puede comprobar.")
                       .arg(who, stored),
                   QStringLiteral("Compruebe que es el NIF que la Agencia Tributaria conoce."));
        }
        // Reached only by valid identifiers: the number is right but its stored form differs, for
        // instance in lower case. It is an error all the same, since the stored text goes into the
        // file.
        if (normalised != stored) {
            report(record, ProblemLevel::Error, ProblemKind::TaxIdNotWritten, person->taxId,
                   QStringLiteral("El NIF %1 «%2» es válido pero no está escrito como lo pide "
                                  "la Agencia Tributaria (%3).")
                       .arg(who, stored, normalised),
                   QStringLiteral("Use «Corregir identificadores» para escribirlo como %1.")
                       .arg(normalised));
            // report() has just appended this problem, so back() is the right one. The reference
            // must not be kept past the next report(), which may move the elements.
            YearProblem& problem = result_.problems.back();
            problem.normalised = normalised;
            problem.stored = stored;
        }
    }
    // With neither parent present the loop has asked for no parent's identifier, so this is the
    // finding that covers the case. It is attached to the mother's field.
    if (!mother && !father) {
        report(record, ProblemLevel::Error, ProblemKind::MissingTaxId, FieldId::Nifm,
               QStringLiteral("No se declara ni a la madre ni al padre."),
               QStringLiteral("Escriba el NIF y el nombre del progenitor que declara el "
                              "gasto."));
    }
}

void YearCheck::checkNames(const DeclarationRecord& record, bool mother, bool father) {
    for (const Person* person : {&kMother, &kFather, &kChild}) {
        // A parent who is not declared needs no names, but the child is always checked.
        if ((person == &kMother && !mother) || (person == &kFather && !father)) {
            continue;
        }
        const QString who = QString::fromUtf8(person->who);
        // The second surname is left out of the list, so a person with a single surname raises no
        // finding.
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
    int attended = 0;  // bit 0 for January
    for (int month = 1; month <= 12; ++month) {
        const FieldId flag = MonthFlagFields()[static_cast<std::size_t>(month - 1)];
        const FieldId amount = MonthAmountFields()[static_cast<std::size_t>(month - 1)];
        const QString& marked = record.text(flag);
        const bool isAttended = marked == u"S";
        // An empty mark is accepted and means not attended. A lower-case "s" is reported, and as
        // it does not count as attended either, a month with an amount also gets the warning
        // below.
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
        // A month counts if it is marked or has an amount, so a forgotten mark does not hide a
        // month outside the deductible ones.
        if (isAttended || billed != 0) {
            attended |= 1 << (month - 1);
        }
    }

    const DateValue birth = record.dateValue(FieldId::fecnac);
    if (birth.isEmpty()) {
        report(record, ProblemLevel::Error, ProblemKind::MissingBirthDate, FieldId::fecnac,
               QStringLiteral("Falta la fecha de nacimiento del alumno."),
               QStringLiteral("Escriba la fecha de nacimiento: la deducción depende de la edad."));
        // The findings on marks and amounts above are already reported; only the comparison with
        // the child's age needs the date.
        return;
    }
    const QDate born = birth.date();
    // 31 December is still accepted, as that child has December. Past this point the birth is
    // never after the year, which the reading of an empty mask below depends on.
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
    int birthYear = 0;
    int birthMonth = 0;
    int birthDay = 0;
    born.getDate(&birthYear, &birthMonth, &birthDay);
    const int deductible = deductibleMonths(birthYear, birthMonth, birthDay, year);
    // Keeps the bits that are attended but not deductible. With January to March attended (7) and
    // March to December deductible (4092), January and February remain (3).
    const int notDeductible = attended & ~deductible;
    // Since births after the year are already out, no deductible month means that the child is too
    // old: the year is at least four after that of the birth.
    if (deductible == 0) {
        report(record, ProblemLevel::Error, ProblemKind::NotUnderThree, FieldId::fecnac,
               QStringLiteral("Nacido el %1: no es menor de tres años en ningún mes de %2.")
                   .arg(born.toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(year),
               QStringLiteral("Compruebe la fecha de nacimiento; si es correcta, el alumno no "
                              "se declara en el modelo 233 de %1.")
                   .arg(year));
    } else if (notDeductible != 0) {
        // Months missing before the first deductible one are months before the birth.
        const int firstDeductible = deductible & -deductible;
        // The lowest set bit minus one covers all earlier months: for a first deductible month of
        // March, 4 - 1 = 3 stands for January and February. In the year of the third birthday the
        // first bit is January, 1 - 1 = 0, so the other explanation is chosen.
        const bool beforeBirth = (notDeductible & (firstDeductible - 1)) != 0;
        report(record, ProblemLevel::Warning, ProblemKind::MonthsNotDeductible, FieldId::fecnac,
               QStringLiteral("Nacido el %1: la deducción puede no aplicarse en %2%3.")
                   .arg(born.toString(QStringLiteral("dd/MM/yyyy")),
                        monthList(monthsOf(notDeductible)),
                        beforeBirth ? QStringLiteral(" (meses anteriores al nacimiento)")
                                    : QStringLiteral(" (ya ha cumplido tres años)")),
               QStringLiteral("Compruebe la fecha de nacimiento y los meses marcados; la "
                              "deducción se aplica a los meses de %1 en que es menor de tres "
                              "años (hasta agosto del año en que los cumple).")
                   .arg(monthList(monthsOf(deductible))));
    }
}

void YearCheck::checkAmounts(const DeclarationRecord& record) {
    // The total paid is the figure derived for the record, not one added up here, so the checks
    // below compare against the same value the record carries.
    const double paid = record.derived.isatisfecho;
    const double subsidy = record.number(FieldId::Subv);
    for (FieldId field :
         {FieldId::Insc, FieldId::Mens, FieldId::Fijos, FieldId::Come, FieldId::Subv}) {
        // Each negative field gets its own finding, since a negative amount could be hidden by the
        // others in the total.
        if (record.number(field) < 0) {
            report(record, ProblemLevel::Error, ProblemKind::NegativeAmount, field,
                   QStringLiteral("El importe %1 es negativo.")
                       .arg(FormatGrouped(record.number(field), 2)),
                   QStringLiteral("Escriba el importe sin signo."));
        }
    }
    bool anyAttended = false;
    for (FieldId flag : MonthFlagFields()) {
        anyAttended = anyAttended || record.text(flag) == u"S";
    }
    // This is about what was paid in the whole year, whereas checkBirthAndMonths() compares each
    // mark with the amount billed that month; a record can have either finding without the other.
    if (paid == 0 && anyAttended) {
        report(record, ProblemLevel::Warning, ProblemKind::NothingPaid, FieldId::isatisfecho,
               QStringLiteral("Tiene meses completos pero el importe total satisfecho es 0,00."),
               QStringLiteral("Escriba lo pagado en matrícula, mensualidad, horario ampliado "
                              "y comedor."));
    }
    // The second condition matters when the total itself is negative: a subsidy of 0 is above -10,
    // but the negative amount is the real problem and is reported above.
    if (subsidy > paid && subsidy > 0) {
        report(record, ProblemLevel::Error, ProblemKind::SubsidyAbovePaid, FieldId::Subv,
               QStringLiteral("Las subvenciones (%1) superan el importe total satisfecho (%2).")
                   .arg(FormatGrouped(subsidy, 2), FormatGrouped(paid, 2)),
               QStringLiteral("Compruebe los dos importes: la subvención no puede ser mayor "
                              "que lo pagado."));
    }
}

void YearCheck::checkTexts(const DeclarationRecord& record) {
    for (FieldId field : kFileTexts) {
        const QString& text = record.text(field);
        // Most texts end here. size() counts UTF-16 units, which are never fewer than the
        // characters counted below, so a text that fits by this measure fits by the other. Both
        // conditions must hold, or a short text with a ";" would slip through.
        if (text.size() <= Field(field).size && isPlainText(text)) {
            continue;
        }
        // The three tests that follow are independent, so one text can give up to three findings,
        // each with its own advice.
        const qsizetype bad = Windows1252::firstUnencodable(text);
        if (bad >= 0) {
            report(record, ProblemLevel::Error, ProblemKind::CharacterNotWritable, field,
                   QStringLiteral("Contiene el carácter «%1», que el fichero no puede llevar "
                                  "(juego de caracteres Windows-1252).")
                       .arg(shown(text, bad)),
                   QStringLiteral("Cámbielo por la letra más parecida; sin corregirlo el "
                                  "fichero no se puede generar."));
        }
        // Only the first offending character is looked for; it decides which of the two messages
        // appears, and a field gets one such finding however many it holds.
        const auto breaking = std::find_if(text.begin(), text.end(), [](QChar c) {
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
        // A text stored with separate accents can exceed the size in units and still fit once
        // composed, so it is counted before it is called too long. Zero stands for no need to
        // count.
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
    const double code = codeOf(record);
    const QString taxId = normalisedTaxId(record.text(FieldId::nifn));
    if (!taxId.isEmpty()) {
        // The lookup also records the child when the identifier is new, so a later record with it
        // is reported against this one's code. The normalised form is used, so two spellings of
        // one identifier meet.
        if (const auto found = byTaxId_.findOrInsert(taxId, code)) {
            report(record, ProblemLevel::Error, ProblemKind::DuplicateChild, FieldId::nifn,
                   QStringLiteral("El alumno con NIF %1 ya figura en %2.")
                       .arg(taxId, firstRecordText(*found)),
                   QStringLiteral("Deje un solo registro por alumno y ejercicio."));
            // An equal identifier is already an error, and a second, weaker finding on the name
            // would add nothing.
            return;
        }
    }
    const DateValue birth = record.dateValue(FieldId::fecnac);
    // Without a valid date the name alone would have to decide, and two children may share a name.
    if (!birth.isValid()) {
        return;
    }
    QString& key = keyBuffer_;
    key.resize(0);  // keeps its capacity from record to record
    for (FieldId field : {FieldId::nombren, FieldId::apell1, FieldId::apell2}) {
        appendNameKey(key, record.text(field));
    }
    // Three bars are what appendNameKey() leaves when all three names are blank. Such records
    // would otherwise match one another on the birth date alone.
    if (key == u"|||") {
        return;
    }
    // The day as two UTF-16 units: no number formatting for every record.
    const auto day = static_cast<std::uint32_t>(birth.julianDay);
    // A day number of 2451545 is split into 37 and 26713, as 37 * 65536 + 26713 gives it back.
    // Both halves are needed for different dates to give different keys.
    key += QChar(static_cast<char16_t>(day >> 16));
    key += QChar(static_cast<char16_t>(day & 0xffff));
    // A match here is only a warning, unlike one on the identifier, because two different children
    // can share name and birth date.
    if (const auto found = byNameAndBirth_.findOrInsert(key, code)) {
        report(record, ProblemLevel::Warning, ProblemKind::DuplicateChild, FieldId::nombren,
               QStringLiteral("Un alumno con el mismo nombre y fecha de nacimiento ya figura en "
                              "%1.")
                   .arg(firstRecordText(*found)),
               QStringLiteral("Si es el mismo alumno, deje un solo registro."));
    }
}

}  // namespace tarsell
