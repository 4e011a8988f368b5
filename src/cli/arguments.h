// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/commandhelp.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace tarsell::cli {

// The words after an order's name, read against that order's row of the table of orders: an
// option the table does not list, or one without its value, is refused (TarsellError) before
// the order does anything. What the help shows is therefore exactly what the order accepts.
class OrderArguments {
public:
    OrderArguments(const QString& order, const QStringList& words);

    // The words that are no option, in the order given.
    const QStringList& positional() const { return positional_; }
    // Fails with `what` and the tool's usage unless exactly `count` such words were given.
    void expectPositional(qsizetype count, const QString& what) const;

    // The value of "--name VALUE" (the last one, when given twice); nothing when not given.
    std::optional<QString> value(const QString& option) const;
    // The value of an option the order cannot go without; `missing` says so.
    QString required(const QString& option, const QString& missing) const;
    // Whether the flag "--name" was given.
    bool flag(const QString& option) const;

private:
    QStringList positional_;
    std::map<QString, QString> values_;
    QStringList flags_;
};

}  // namespace tarsell::cli
