// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/decimalvote.h"

#include <QRegularExpression>

namespace tarsell {

void DecimalSeparatorVote::add(QString cell) {
    static const QRegularExpression comma(QStringLiteral(R"(^[-+]?(\d{1,3}(\.\d{3})+|\d*),\d+$)"));
    static const QRegularExpression point(QStringLiteral(R"(^[-+]?\d*\.\d+$)"));
    static const QRegularExpression thousands(QStringLiteral(R"(^[-+]?\d{1,3}(\.\d{3})+$)"));
    static const QRegularExpression currency(QStringLiteral(R"(^[$€]\s*|\s*[$€]$)"));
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
