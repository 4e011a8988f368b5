// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/taxid.h"

#include <optional>

namespace tarsell {

namespace {

// Brings tax identifiers to fixed positions and checks their control character. NormalizeTaxId
// gives the shape that IsValidTaxId reads by index: separators gone, zeros filled in, letters in
// upper case. The first character then selects the check: a digit, X, Y or Z leads to the DNI
// letter over eight digits, K, L or M to the same letter over seven, and the other accepted
// letters to the entity sum. The functions keep no state between calls.
constexpr QStringView kDniLetters = u"TRWAGMYFPDXBNJZSQVHLCKET";
constexpr QStringView kFirstLetters = u"ABCDEFGHJPQRSUVNWLKMXYZ";
constexpr QStringView kPersonalLetters = u"LKM";
constexpr QStringView kLetterControlled = u"PQRS";

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The value of a run of decimal digits; nothing when any character is not a digit.
std::optional<int> digitsValue(QStringView text) {
    // The emptiness test is needed because IsAllDigits is true for empty text.
    if (text.isEmpty() || !IsAllDigits(text)) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar c : text) {
        // The callers here pass at most eight digits, so the value stays within an int.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString padLeft(QStringView text, qsizetype width) {
    // Text already longer than `width` is kept whole: the count of zeros stops at 0.
    QString result(qMax<qsizetype>(0, width - text.size()), u'0');
    result += text;
    return result;
}

// The entity sum over positions 2 to 8: a value from 1 to 10.
std::optional<int> entityControl(QStringView t) {
    int sum = 0;
    for (int position = 2; position <= 8; ++position) {
        const auto digit = digitsValue(t.mid(position - 1, 1));
        if (!digit) {
            return std::nullopt;
        }
        if (position % 2 == 1) {
            sum += *digit;
        } else {
            const int doubled = *digit * 2;
            // Adds the two digits of the doubled value: 7 gives 14, which counts as 4 + 1 = 5.
            sum += doubled % 10 + doubled / 10;
        }
    }
    // A sum ending in 0 gives 10, not 0; the caller turns 10 into the letter J or the digit 0.
    return 10 - sum % 10;
}

// Seven digits in positions 2 to 8 and, in position 9, the DNI letter of those seven.
bool checkPersonalLetter(QStringView t) {
    const auto number = digitsValue(t.mid(1, 7));
    return number && t[8] == kDniLetters[*number % 23];
}

}  // namespace

bool IsAllDigits(QStringView text) {
    for (QChar c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

bool ContainsDigit(QStringView text) {
    for (QChar c : text) {
        if (isDigit(c)) {
            return true;
        }
    }
    return false;
}

QString NormalizeTaxId(QStringView text) {
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'-' && c != u'/' && c != u'.') {
            compact += c;
        }
    }
    if (compact.isEmpty()) {
        return {};
    }
    QString result;
    const QStringView view(compact);
    if (ContainsDigit(view.first(1))) {
        // For example "1234567-L" is compacted to "1234567L" and becomes "01234567L".
        result = padLeft(view, 9);
    } else if (view.size() >= 2 && ContainsDigit(view.mid(1, 1))) {
        // "B-123" becomes "B00000123"; digits past the ninth position are dropped.
        result = view.first(1).toString() + padLeft(view.mid(1, 8), 8);
    } else {
        // A single letter counts as a letter followed by an empty second part.
        result =
            view.first(qMin<qsizetype>(2, view.size())).toString() + padLeft(view.mid(2, 9), 9);
    }
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
    }
    return result;
}

bool CheckDniLetter(QStringView text) {
    if (text.size() < 9) {
        return false;
    }
    const auto number = digitsValue(text.first(8));
    // The remainder runs from 0 to 22: 12345678 leaves 14, which selects Z. Characters after the
    // ninth are not looked at.
    return number && text[8] == kDniLetters[*number % 23];
}

bool IsValidTaxId(QStringView t) {
    if (t.size() < 9) {
        return false;
    }
    const QChar first = t[0];
    if (!isDigit(first) && !isDigit(t[1])) {
        return true;
    }
    if (isDigit(first)) {
        return CheckDniLetter(t);
    }
    if (!kFirstLetters.contains(first)) {
        return false;
    }
    if (kPersonalLetters.contains(first)) {
        return checkPersonalLetter(t);
    }
    if (first == u'X' || first == u'Y' || first == u'Z') {
        // X, Y and Z stand for a leading 0, 1 and 2: "Y1234567X" is checked as "11234567X".
        const QChar prefix = QChar(u'0' + (first.unicode() - u'X'));
        return CheckDniLetter(QString(prefix) + t.mid(1, 8).toString());
    }
    const auto control = entityControl(t);
    if (!control) {
        return false;
    }
    if (kLetterControlled.contains(first)) {
        // Control 1 is A and control 10 is J.
        return t[8] == QChar(u'A' + *control - 1);
    }
    const auto digit = digitsValue(t.mid(8, 1));
    return digit && *digit == *control % 10;
}

}  // namespace tarsell
