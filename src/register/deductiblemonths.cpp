// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/deductiblemonths.h"

namespace tarsell {

// Dates are compared as yyyymmdd numbers: this runs for every record of a check.
int DeductibleMonths(int birthYear, int birthMonth, int birthDay, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The third birthday; one born on 29 February gains the year on 1 March in common years.
    const bool leapDay = birthMonth == 2 && birthDay == 29;
    const int third = leapDay && !QDate::isLeapYear(birthYear + 3)
                          ? (birthYear + 3) * 10000 + 301
                          : (birthYear + 3) * 10000 + birthMonth * 100 + birthDay;
    int mask = 0;
    for (int month = 1; month <= 12; ++month) {
        if (year < birthYear || (year == birthYear && month < birthMonth)) {
            continue;  // not born yet at the end of the month
        }
        const int days = month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1];
        const int monthEnd = year * 10000 + month * 100 + days;
        if (monthEnd < third || (year == birthYear + 3 && month <= 8)) {
            mask |= 1 << (month - 1);
        }
    }
    return mask;
}

int DeductibleMonths(const QDate& birth, int year) {
    if (!birth.isValid()) {
        return 0;
    }
    return DeductibleMonths(birth.year(), birth.month(), birth.day(), year);
}

}  // namespace tarsell
