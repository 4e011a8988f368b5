// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"

#include <QCryptographicHash>
#include <QString>

namespace tarsell {

// A SHA-256 of the stored values of a run of records, in the order given: two databases whose
// records give the same digest hold the same data. The counters and row versions, which every
// database gives its own, take no part; an empty value differs from a zero or an empty text.
class RecordDigest {
public:
    RecordDigest();
    void add(const DeclarationRecord& record);
    qint64 count() const { return count_; }
    // The digest in hexadecimal.
    QString hex() const;

private:
    QCryptographicHash hash_;
    qint64 count_ = 0;
};

}  // namespace tarsell
