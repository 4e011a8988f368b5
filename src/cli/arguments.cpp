// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/arguments.h"

#include "core/error.h"

#include <stdexcept>

namespace tarsell::cli {

OrderArguments::OrderArguments(const QString& order, const QStringList& words) {
    const OrderHelp* help = FindOrder(order);
    // A missing row is a mistake in the program, not in what the user typed, hence logic_error and
    // not TarsellError.
    if (help == nullptr) {
        throw std::logic_error("an order missing from the table of orders");
    }
    const auto optionNamed = [help](const QString& word) -> const OptionHelp* {
        for (const OptionHelp& option : help->options) {
            if (option.name == word) {
                return &option;
            }
        }
        return nullptr;
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // Only two dashes mark an option: "-x" is kept as a positional word.
        if (!word.startsWith(u"--")) {
            positional_ << word;
            continue;
        }
        const OptionHelp* option = optionNamed(word);
        if (option == nullptr) {
            throw TarsellError(QStringLiteral("opción desconocida «%1».").arg(word));
        }
        if (option->kind == ValueKind::None) {
            flags_ << word;
            continue;
        }
        if (i + 1 >= words.size()) {
            throw TarsellError(QStringLiteral("falta el valor de la opción «%1».").arg(word));
        }
        // The next word is the value whatever it looks like, even one starting with "--", and the
        // increment keeps it from being read again as an option or positional word.
        values_[word] = words.at(++i);
    }
}

void OrderArguments::expectPositional(qsizetype count, const QString& what) const {
    if (positional_.size() != count) {
        throw TarsellError(QStringLiteral("%1\n%2").arg(what, Usage()));
    }
}

std::optional<QString> OrderArguments::value(const QString& option) const {
    // An option given with an empty value yields an empty string, which differs from nullopt for
    // one not given.
    const auto found = values_.find(option);
    return found == values_.end() ? std::nullopt : std::optional<QString>(found->second);
}

QString OrderArguments::required(const QString& option, const QString& missing) const {
    const std::optional<QString> given = value(option);
    // Only absence fails here; an empty value passes and is left to the caller to judge.
    if (!given) {
        throw TarsellError(missing + u'\n' + Usage());
    }
    return *given;
}

bool OrderArguments::flag(const QString& option) const {
    return flags_.contains(option);
}

}  // namespace tarsell::cli
