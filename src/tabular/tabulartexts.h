// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The Spanish texts of filters, groups and summaries, wherever rows are shown: the grid, the
// reports and the exports.
namespace tarsell::TabularTexts {

// Footer menu: summaries.
inline const QString SummarySum = QStringLiteral("Sumar");
inline const QString SummaryMin = QStringLiteral("Mínimo");
inline const QString SummaryMax = QStringLiteral("Máximo");
inline const QString SummaryCount = QStringLiteral("Contar");
inline const QString SummaryAverage = QStringLiteral("Promedio");
inline const QString SummaryNone = QStringLiteral("Ninguno");

// Group rows.
inline const QString EmptyGroupValue = QStringLiteral("(vacío)");
inline const QString RecordsSuffix = QStringLiteral("registros");
inline const QString OneRecordSuffix = QStringLiteral("registro");

// Summary labels as the footer and the group rows show them.
inline const QString SummaryLabelSum = QStringLiteral("Suma");
inline const QString SummaryLabelMin = QStringLiteral("Mín");
inline const QString SummaryLabelMax = QStringLiteral("Máx");
inline const QString SummaryLabelCount = QStringLiteral("Cuenta");
inline const QString SummaryLabelAverage = QStringLiteral("Promedio");

// Filter operators as the custom filter dialog lists them and the filter bar writes them.
inline const QString OpEqual = QStringLiteral("igual a");
inline const QString OpNotEqual = QStringLiteral("distinto de");
inline const QString OpLess = QStringLiteral("menor que");
inline const QString OpLessEqual = QStringLiteral("menor o igual que");
inline const QString OpGreater = QStringLiteral("mayor que");
inline const QString OpGreaterEqual = QStringLiteral("mayor o igual que");
inline const QString OpBeginsWith = QStringLiteral("empieza por");
inline const QString OpNotBeginsWith = QStringLiteral("no empieza por");
inline const QString OpEndsWith = QStringLiteral("termina en");
inline const QString OpNotEndsWith = QStringLiteral("no termina en");
inline const QString OpContains = QStringLiteral("contiene");
inline const QString OpNotContains = QStringLiteral("no contiene");
inline const QString OpBlank = QStringLiteral("está vacío");
inline const QString OpNonBlank = QStringLiteral("no está vacío");

}  // namespace tarsell::TabularTexts
