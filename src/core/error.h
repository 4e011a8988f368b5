// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <stdexcept>

namespace tarsell {

// Every failure of the system travels as a TarsellError carrying the text the user sees.
class TarsellError : public std::runtime_error {
public:
    explicit TarsellError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

// The engine refused a record for its values (a code another record holds), while the database
// itself works: the caller may blame the record, and the next one can be written.
class RecordRefusedError : public TarsellError {
public:
    using TarsellError::TarsellError;
};

}  // namespace tarsell
