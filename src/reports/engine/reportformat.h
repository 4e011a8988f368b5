// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>

namespace tarsell::reports {

// A value as a field with this mask prints it. Number masks: "0", "0.00", "#,0.00" (a comma
// groups thousands; the decimals are the zeros after the point). Date masks use d, m and y
// ("dd/mm/yyyy"); "hh:nn" are hours and minutes. Numbers and dates are written the Spanish
// way; an empty mask writes the value as it comes (dates as dd/mm/yyyy).
QString FormatValue(const QVariant& value, const QString& mask);

}  // namespace tarsell::reports
