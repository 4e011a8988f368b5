// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/registercheck.h"

#include "core/error.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cmath>

namespace tarsell {

namespace {

// Decides whether values may go into the register and words each refusal in Spanish.
// CheckRecordFitsRegister hands numbers to NumberProblem and texts to TextProblem; both answer
// with an empty string when the value fits, and the first message that is not empty becomes a
// TarsellError. A text first gets a quick scan, and only a suspect one goes on to the checks that
// build a message. Lengths are counted on the composed text in characters as a reader sees them,
// and ValueForMessage shortens the refused text by the same measure.
bool isControl(char16_t c) {
    // Takes in the C0 controls, DEL and the C1 controls up to 0x9F. The blank, 0x20, is the first
    // character that passes.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A control character made visible: its Unicode control picture where there is one.
QChar visible(char16_t c) {
    if (c < 0x20) {
        // The control pictures follow the order of the controls from U+2400 on, so a tab, 0x09,
        // shows as U+2409.
        return QChar(char16_t(0x2400 + c));
    }
    // DEL has its picture apart from that row, at U+2421. The C1 controls have none and show as
    // the replacement character.
    return c == 0x7F ? QChar(char16_t(0x2421)) : QChar(QChar::ReplacementCharacter);
}

QString numberForMessage(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("infinito") : QStringLiteral("-infinito");
    }
    // Seventeen significant digits tell any two doubles apart, so a value just outside a rule is
    // not shown rounded to one that would fit. The price is that 0.1 reads 0.10000000000000001,
    // while 5 stays 5.
    return QString::number(value, 'g', 17);
}

QString outOfRange(FieldId id, double value, const QString& rule) {
    // One arg call fills all three places at once, so a "%1" inside an argument is not taken for a
    // place to fill.
    return QStringLiteral("«%1» no vale como «%2»: %3")
        .arg(numberForMessage(value), FieldCaption(id), rule);
}

}  // namespace

QString FieldCaption(FieldId id) {
    // Without a default branch the compiler can warn when a new field has no caption here; at run
    // time such a field falls back to its FieldName.
    switch (id) {
        case FieldId::Codnin:
            return QStringLiteral("Código");
        case FieldId::Fecha:
            return QStringLiteral("Fecha");
        case FieldId::Nombre:
            return QStringLiteral("Nombre");
        case FieldId::Padres:
            return QStringLiteral("Padres");
        case FieldId::Nif:
            return QStringLiteral("NIF");
        case FieldId::Baseimponible:
            return QStringLiteral("Base imponible");
        case FieldId::Ano:
            return QStringLiteral("Ejercicio");
        case FieldId::Serie:
            return QStringLiteral("Serie");
        case FieldId::B1:
            return QStringLiteral("B1");
        case FieldId::B2:
            return QStringLiteral("B2");
        case FieldId::B3:
            return QStringLiteral("B3");
        case FieldId::B4:
            return QStringLiteral("B4");
        case FieldId::Fijos:
            return QStringLiteral("Asistencia en horario ampliado (Extra escolar)");
        case FieldId::Vari:
            return QStringLiteral("Varios");
        case FieldId::Come:
            return QStringLiteral("Comedor");
        case FieldId::Subv:
            return QStringLiteral("Subvenciones");
        case FieldId::Tg:
            return QStringLiteral("Ticket guardería");
        case FieldId::Mens:
            return QStringLiteral("Asistencia horario general (Mensualidad)");
        case FieldId::Segu:
            return QStringLiteral("Seguro");
        case FieldId::Insc:
            return QStringLiteral("Matrícula / Preinscripción");
        case FieldId::Mate:
            return QStringLiteral("Material");
        case FieldId::Auto:
            return QStringLiteral("Número");
        case FieldId::Ene:
            return QStringLiteral("Enero (importe)");
        case FieldId::Feb:
            return QStringLiteral("Febrero (importe)");
        case FieldId::Mar:
            return QStringLiteral("Marzo (importe)");
        case FieldId::Abr:
            return QStringLiteral("Abril (importe)");
        case FieldId::May:
            return QStringLiteral("Mayo (importe)");
        case FieldId::Jun:
            return QStringLiteral("Junio (importe)");
        case FieldId::Jul:
            return QStringLiteral("Julio (importe)");
        case FieldId::Ago:
            return QStringLiteral("Agosto (importe)");
        case FieldId::Sep:
            return QStringLiteral("Septiembre (importe)");
        case FieldId::Oct:
            return QStringLiteral("Octubre (importe)");
        case FieldId::Nov:
            return QStringLiteral("Noviembre (importe)");
        case FieldId::Dic:
            return QStringLiteral("Diciembre (importe)");
        case FieldId::total:
            return QStringLiteral("TOTAL");
        case FieldId::Ene1:
            return QStringLiteral("Enero (S/N)");
        case FieldId::Feb1:
            return QStringLiteral("Febrero (S/N)");
        case FieldId::Mar1:
            return QStringLiteral("Marzo (S/N)");
        case FieldId::Abr1:
            return QStringLiteral("Abril (S/N)");
        case FieldId::May1:
            return QStringLiteral("Mayo (S/N)");
        case FieldId::Jun1:
            return QStringLiteral("Junio (S/N)");
        case FieldId::Jul1:
            return QStringLiteral("Julio (S/N)");
        case FieldId::Ago1:
            return QStringLiteral("Agosto (S/N)");
        case FieldId::Sep1:
            return QStringLiteral("Septiembre (S/N)");
        case FieldId::Oct1:
            return QStringLiteral("Octubre (S/N)");
        case FieldId::Nov1:
            return QStringLiteral("Noviembre (S/N)");
        case FieldId::Dic1:
            return QStringLiteral("Diciembre (S/N)");
        case FieldId::Nifm:
            return QStringLiteral("NIF de la madre");
        case FieldId::Nifp:
            return QStringLiteral("NIF del padre");
        case FieldId::nombrem:
            return QStringLiteral("Nombre de la madre");
        case FieldId::apell1p:
            return QStringLiteral("1º apellido del padre");
        case FieldId::apell2p:
            return QStringLiteral("2º apellido del padre");
        case FieldId::nombrep:
            return QStringLiteral("Nombre del padre");
        case FieldId::apell1:
            return QStringLiteral("1º apellido del alumno/a");
        case FieldId::apell2:
            return QStringLiteral("2º apellido del alumno/a");
        case FieldId::nombren:
            return QStringLiteral("Nombre del alumno/a");
        case FieldId::nifn:
            return QStringLiteral("NIF del alumno/a");
        case FieldId::apell1m:
            return QStringLiteral("1º apellido de la madre");
        case FieldId::apell2m:
            return QStringLiteral("2º apellido de la madre");
        case FieldId::fecnac:
            return QStringLiteral("Fecha de nacimiento");
        case FieldId::edad:
            return QStringLiteral("Edad");
        case FieldId::isatisfecho:
            return QStringLiteral("Importe total satisfecho en el ejercicio");
        case FieldId::ncompleton:
            return QStringLiteral("Nombre completo del alumno/a");
        case FieldId::ncompletop:
            return QStringLiteral("Nombre completo del padre");
        case FieldId::ncompletom:
            return QStringLiteral("Nombre completo de la madre");
    }
    return FieldName(id);
}

bool AmountFits(double value) {
    // The limit holds for the absolute value, so negative amounts are accepted down to
    // -kMaxAmount.
    return std::isfinite(value) && std::fabs(value) <= kMaxAmount;
}

WholeNumberRange StoredRange(FieldId id) {
    // `Ano` ends at four digits, the other whole numbers at 2147483647, the largest signed 32-bit
    // integer. Both ranges begin at 0, so NumberProblem refuses a negative whole number.
    return {0, id == FieldId::Ano ? 9999.0 : 2147483647.0};
}

QString WholeNumberText(double value) {
    QString text = QString::number(value, 'f', 0);
    // Skips the sign, so that it neither counts as a digit nor gets a point right after it.
    const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
    // Numbers of up to four digits stay ungrouped: 9999 is left as it is, 10000 becomes 10.000.
    if (text.size() - digitsStart > 4) {
        // Works from right to left, so a point put in does not shift the places still to come. For
        // 2147483647 the points go in at 7, 4 and 1, which gives 2.147.483.647.
        for (qsizetype at = text.size() - 3; at > digitsStart; at -= 3) {
            text.insert(at, u'.');
        }
    }
    return text;
}

QString NumberProblem(FieldId id, double value) {
    const FieldDef& f = Field(id);
    if (f.type != FieldType::Number) {
        return {};
    }
    // Must come before the money test, which would refuse NaN and infinity too, but with the
    // message about the largest amount.
    if (!std::isfinite(value)) {
        return outOfRange(id, value, QStringLiteral("no es un número"));
    }
    if (f.money) {
        if (!AmountFits(value)) {
            return outOfRange(id, value,
                              QStringLiteral("un importe no puede pasar de 999.999.999.999,99 "
                                             "en valor absoluto"));
        }
        return {};
    }
    const WholeNumberRange range = StoredRange(id);
    // Both ends of the range are allowed. For `Ano`, 2020.5 fails the test for whole numbers and
    // 10000 the upper end, while 0 and 9999 pass.
    if (value != std::trunc(value) || value < range.lowest || value > range.highest) {
        return outOfRange(id, value,
                          QStringLiteral("debe ser un número entero de %1 a %2")
                              .arg(WholeNumberText(range.lowest), WholeNumberText(range.highest)));
    }
    return {};
}

bool IsPresentationFileText(FieldId id) {
    switch (id) {
        case FieldId::Nifm:
        case FieldId::apell1m:
        case FieldId::apell2m:
        case FieldId::nombrem:
        case FieldId::Nifp:
        case FieldId::apell1p:
        case FieldId::apell2p:
        case FieldId::nombrep:
        case FieldId::nifn:
        case FieldId::apell1:
        case FieldId::apell2:
        case FieldId::nombren:
            return true;
        default:
            break;
    }
    // The month flags are taken from their own list, so the switch above does not have to name
    // them.
    for (FieldId flag : MonthFlagFields()) {
        if (flag == id) {
            return true;
        }
    }
    return false;
}

namespace {

// Control characters anywhere, ";" where the presentation file carries the text.
QString characterProblem(QStringView text, const QString& caption, bool inFile) {
    for (const QChar c : text) {
        // The first offending character ends the check and is named by its code, in at least four
        // hexadecimal digits: a tab gives U+0009.
        if (isControl(c.unicode())) {
            return QStringLiteral(
                       "«%1» no vale como «%2»: lleva un carácter de control "
                       "(U+%3: tabulador, salto de línea u otro invisible)")
                .arg(
                    ValueForMessage(text), caption,
                    QStringLiteral("%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper());
        }
        // A semicolon is refused only where the text goes into the file, since there it would
        // split one field into two. Elsewhere it is an ordinary character.
        if (inFile && c == u';') {
            return QStringLiteral(
                       "«%1» no vale como «%2»: el punto y coma («;») separa los "
                       "campos del fichero del modelo 233")
                .arg(ValueForMessage(text), caption);
        }
    }
    return {};
}

// Whether a text surely passes the character and length rules, looked at without building
// anything: nearly every text does, and only the others get a message made.
bool surelyFits(const FieldDef& field, QStringView text, bool inFile) {
    bool suspect = false;  // no early exit: lets the compiler vectorize the loop
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The bitwise operators add no branch of their own, which serves the same end as the
        // missing early exit.
        suspect |= isControl(u) | (inFile & (u == u';'));
    }
    // A size of 0 or less means no limit. The length is in UTF-16 units, so a text that passes is
    // surely short enough, while one that fails may still fit once TextProblem counts its
    // characters.
    return !suspect && (field.size <= 0 || text.size() <= field.size);
}

}  // namespace

QString TextProblem(FieldId id, QStringView text) {
    const FieldDef& f = Field(id);
    // The caption is built only after this test, so a text that fits costs no message work. Fields
    // of other types pass unchecked.
    if (f.type != FieldType::Text || surelyFits(f, text, IsPresentationFileText(id))) {
        return {};
    }
    return TextProblem(id, text, FieldCaption(id));
}

QString TextProblem(FieldId id, QStringView text, const QString& caption) {
    const FieldDef& f = Field(id);
    if (f.type != FieldType::Text) {
        return {};
    }
    // Characters are checked before the length, so a text that breaks both rules is reported for
    // the character.
    QString problem = characterProblem(text, caption, IsPresentationFileText(id));
    if (!problem.isEmpty()) {
        return problem;
    }
    if (f.size > 0 && text.size() > f.size) {  // cheap test first: UTF-16 units >= characters
        // Counts what a reader sees: an "e" followed by a combining accent is two units but one
        // character, so a field of size 10 accepts ten of them, 20 units in all.
        const qsizetype count = CharacterCount(text);
        if (count > f.size) {
            return QStringLiteral(
                       "«%1» no vale como «%2»: tiene %3 y el campo admite como "
                       "máximo %4")
                .arg(ValueForMessage(text), caption,
                     count == 1 ? QStringLiteral("1 carácter")
                                : QStringLiteral("%1 caracteres").arg(count))
                .arg(f.size);
        }
    }
    return {};
}

QString FileTextProblem(const QString& label, QStringView text) {
    // For texts that come with a label instead of a field: the semicolon is always refused, and no
    // length is checked because no field size is known.
    return characterProblem(text, label, true);
}

// Begins in lower case so that it can stand inside a sentence; CheckRecordFitsRegister raises the
// first letter because its message starts with it.
QString RecordDescription(const DeclarationRecord& record) {
    if (record.isNull(FieldId::Codnin)) {
        return QStringLiteral("el registro sin código");
    }
    return QStringLiteral("el registro con código %1")
        .arg(numberForMessage(record.number(FieldId::Codnin)));
}

// Throws for the first field that does not fit, in the order of Fields(), and so reports one
// problem at a time. The record itself is not changed.
void CheckRecordFitsRegister(const DeclarationRecord& record) {
    for (const FieldDef& f : Fields()) {
        // Empty values fit every field, and fields that are not writable are not judged.
        if (!IsWritable(f.id) || record.isNull(f.id)) {
            continue;
        }
        // Only numbers and texts have rules here; a date gets an empty string and so passes, even
        // an unreadable one.
        const QString problem = f.type == FieldType::Number
                                    ? NumberProblem(f.id, record.number(f.id))
                                : f.type == FieldType::Text ? TextProblem(f.id, record.text(f.id))
                                                            : QString();
        if (!problem.isEmpty()) {
            QString where = RecordDescription(record);
            where[0] = where[0].toUpper();
            throw TarsellError(QStringLiteral("%1 no se puede guardar: %2.").arg(where, problem));
        }
    }
}

namespace {

// Nothing below the combining marks (U+0300) composes with anything: such a text, the usual
// one, is already composed.
bool surelyComposed(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

}  // namespace

QString ComposedText(QStringView text) {
    // Composition joins a letter and its combining accent into one code point where Unicode has
    // one, so both spellings of "é" end up as the same text.
    return surelyComposed(text) ? text.toString()
                                : text.toString().normalized(QString::NormalizationForm_C);
}

QString ComposedText(const QString& text) {
    // A text already composed comes back as it is, sharing its data, whereas the overload for
    // views has to build a new string.
    return surelyComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

qsizetype CharacterCount(QStringView text) {
    const QString composed = ComposedText(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composed);
    qsizetype count = 0;
    // toNextBoundary gives -1 once the end is passed, which stops the loop; an empty text gives it
    // at once and counts 0.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString ValueForMessage(QStringView text, qsizetype maxCharacters) {
    // Only the start is looked at, so a value of megabytes costs no more than a short one.
    const qsizetype window = maxCharacters * 4 + 16;
    const QString composed = ComposedText(text.left(window));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composed);
    qsizetype characters = 0;
    qsizetype end = 0;
    // `end` moves from boundary to boundary, so the cut never falls inside a character made of
    // several units. A text that runs out first is kept up to its last boundary.
    while (characters < maxCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            break;
        }
        end = next;
        ++characters;
    }
    QString shown = composed.left(end);
    // Each control character is replaced by exactly one other unit, so the length stays the same
    // and line breaks cannot tear the message apart.
    for (QChar& c : shown) {
        if (isControl(c.unicode())) {
            c = visible(c.unicode());
        }
    }
    // The ellipsis marks anything left out. The second test is needed when the whole window was
    // shown, because the text may go on beyond it.
    if (end < composed.size() || text.size() > window) {
        shown += QChar(u'…');
    }
    return shown;
}

}  // namespace tarsell
