// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace tarsell {

// The fields of the declaration table, in the dataset's order.
enum class FieldId : int {
    Codnin,
    Fecha,
    Nombre,
    Padres,
    Nif,
    Baseimponible,
    Ano,
    Serie,
    B1,
    B2,
    B3,
    B4,
    Fijos,
    Vari,
    Come,
    Subv,
    Tg,
    Mens,
    Segu,
    Insc,
    Mate,
    Auto,
    Ene,
    Feb,
    Mar,
    Abr,
    May,
    Jun,
    Jul,
    Ago,
    Sep,
    Oct,
    Nov,
    Dic,
    total,
    Ene1,
    Feb1,
    Mar1,
    Abr1,
    May1,
    Jun1,
    Jul1,
    Ago1,
    Sep1,
    Oct1,
    Nov1,
    Dic1,
    Nifm,
    Nifp,
    nombrem,
    apell1p,
    apell2p,
    nombrep,
    apell1,
    apell2,
    nombren,
    nifn,
    apell1m,
    apell2m,
    fecnac,
    edad,
    isatisfecho,
    ncompleton,
    ncompletop,
    ncompletom,
};

inline constexpr int kFieldCount = static_cast<int>(FieldId::ncompletom) + 1;

enum class FieldType { Number, Date, Text, Counter };

struct FieldDef {
    FieldId id;
    const char16_t* name;  // as the table and every caller spell it, e.g. "1apellp"
    FieldType type;
    bool calculated;
    bool money;
    int size;  // characters of a text field, 0 otherwise
    int slot;  // index inside the record's array for its type; -1 for calculated fields
};

const std::array<FieldDef, kFieldCount>& Fields();
inline const FieldDef& Field(FieldId id) {
    return Fields()[static_cast<std::size_t>(id)];
}
inline QString FieldName(FieldId id) {
    return QString::fromUtf16(Field(id).name);
}

// Looks a field up by name, ignoring letter case.
std::optional<FieldId> FindField(QStringView name);

// A stored field takes part in the table; Auto is stored but assigned by the table.
inline bool IsStored(FieldId id) {
    return !Field(id).calculated;
}
inline bool IsWritable(FieldId id) {
    return IsStored(id) && id != FieldId::Auto;
}

inline constexpr int kNumberSlots = 28;
inline constexpr int kDateSlots = 2;
inline constexpr int kTextSlots = 28;

// The twelve monthly amounts and complete-month flags, January first.
const std::array<FieldId, 12>& MonthAmountFields();
const std::array<FieldId, 12>& MonthFlagFields();

}  // namespace tarsell
