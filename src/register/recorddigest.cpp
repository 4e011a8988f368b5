// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/recorddigest.h"

#include "register/sqlschema.h"

#include <QtEndian>
#include <cstring>

namespace tarsell {

namespace {

// Feeds the stored values of records into a running SHA-256. Columns are written in the order of
// DataColumns and records in the order of the calls to add, so either order changes the digest.
void addInteger(QCryptographicHash& hash, qint64 value) {
    // A fixed byte order keeps the digest the same on every machine: 1 is written as 01 and seven
    // zero bytes.
    const qint64 little = qToLittleEndian(value);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&little), sizeof little));
}

}  // namespace

RecordDigest::RecordDigest() : hash_(QCryptographicHash::Sha256) {}

void RecordDigest::add(const DeclarationRecord& record) {
    // Each value is tagged with its kind and texts with their length, so no two different
    // records can be written the same way.
    for (FieldId id : DataColumns()) {
        if (record.isNull(id)) {
            hash_.addData("n");
            continue;
        }
        switch (Field(id).type) {
            case FieldType::Number: {
                qint64 bits = 0;
                const double value = record.number(id);
                // The exact bits count, so 0.0 and -0.0 give different digests although they
                // compare equal.
                std::memcpy(&bits, &value, sizeof bits);
                hash_.addData("f");
                addInteger(hash_, bits);
                break;
            }
            case FieldType::Date: {
                const DateValue date = record.dateValue(id);
                hash_.addData(date.isValid() ? "d" : "x");
                // All unreadable dates are written alike, as "x" and 0.
                addInteger(hash_, date.isValid() ? date.date().toJulianDay() : 0);
                break;
            }
            case FieldType::Text: {
                const QByteArray text = record.text(id).toUtf8();
                hash_.addData("t");
                // The length, in UTF-8 bytes, keeps "ab", "c" apart from "a", "bc".
                addInteger(hash_, text.size());
                hash_.addData(text);
                break;
            }
            case FieldType::Counter:
                break;
        }
    }
    ++count_;
}

QString RecordDigest::hex() const {
    return QString::fromLatin1(hash_.resultView().toByteArray().toHex());
}

}  // namespace tarsell
