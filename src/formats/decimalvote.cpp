// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/decimalvote.h"

#include <QRegularExpression>

namespace tarsell {

void DecimalSeparatorVote::add(QString cell) {
    static const QRegularExpression comma(QStringLiteral(R"(^[-+]?(\d{1,3}(\.\d{3})+|\d*),\d+$)"));
    static const QRegularExpression point(QStringLiteral(R"(^[-+]?\d*\.\d+$)"));
    static const QRegularExpression thousands(QStringLiteral(R"(^[-+]?\d{1,3}(\.\d{3})+$)"));
    static const QRegularExpression currency(QStringLiteral(R"(^[$€]\s*|\s*[$€]$)"));
    // Only digits, signs, marks, blanks and currency signs can make up a voting number: most
    // cells (names, identifiers, flags) are left before any pattern runs.
    bool mark = false;
    for (const QChar c : std::as_const(cell)) {
        if (c == u'.' || c == u',')
            mark = true;
        else if (!c.isDigit() && !c.isSpace() && c != u'-' && c != u'+' && c != u'$' &&
                 c != QChar(0x20AC))
            return;
    }
    if (!mark)
        return;
    cell.remove(currency);
    if (comma.match(cell).hasMatch())
        ++commas_;
    else if (point.match(cell).hasMatch() && !thousands.match(cell).hasMatch())
        ++points_;
}

std::optional<QChar> DecimalSeparatorVote::result() const {
    if (commas_ > 0 && points_ == 0)
        return u',';
    if (points_ > 0 && commas_ == 0)
        return u'.';
    return std::nullopt;
}

}  // namespace tarsell
