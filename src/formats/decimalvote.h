// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace tarsell {

// Which decimal separator the numbers of a file use, told from its texts: "1182,00" and
// "1.182,50" vote for the comma, "1182.5" for the point ("1.182" alone says nothing). A file
// whose numbers with decimals all use one of them proposes it; a mixed or number-less one
// proposes nothing.
class DecimalSeparatorVote {
public:
    void add(QString cell);
    std::optional<QChar> result() const;

private:
    int commas_ = 0;
    int points_ = 0;
};

}  // namespace tarsell
