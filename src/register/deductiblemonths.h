// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>

namespace tarsell {

// The months of `year` in which the deduction for a child applies, bit 0 for January: those
// the child has been born by and is under three at their end, and in the year the child turns
// three the months before the second cycle of infant education can begin (September). The one
// rule the year check and the certificates both count by.
int DeductibleMonths(int birthYear, int birthMonth, int birthDay, int year);
// The same for a birth date; none for an invalid date.
int DeductibleMonths(const QDate& birth, int year);

}  // namespace tarsell
