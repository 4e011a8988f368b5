// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabular/filter.h"

#include "tabular/tabulartexts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace tarsell {

namespace {

// Describes the filter operators in one table and builds on it the filter's shown text, its JSON
// form and the reading back of that JSON. Each lookup by operator indexes the table with the
// enum's number, while saved filters refer to the stable key. SerializeFilter and ParseFilter
// mirror each other through valueToJson and valueFromJson, so a change to one side needs the same
// change on the other. FoldText stands apart: it yields the comparison form that column keys and
// searches share, and both sides of a comparison have to pass through it.
struct OperatorInfo {
    FilterOperator op;
    // Held as a pointer and read at each use, so the table does not keep its own copy of the
    // wording.
    const QString* name;
    const char* symbol;  // short form for the filter bar; nullptr when the name is used
    const char* key;     // stable name in saved filters
};

// The rows must follow the order of the FilterOperator enum, because info() uses the enum's number
// as an index. FilterOperators() also takes its order from here.
const std::vector<OperatorInfo>& operatorTable() {
    static const std::vector<OperatorInfo> table = {
        {FilterOperator::Equal, &TabularTexts::OpEqual, "=", "eq"},
        {FilterOperator::NotEqual, &TabularTexts::OpNotEqual, "<>", "ne"},
        {FilterOperator::Less, &TabularTexts::OpLess, "<", "lt"},
        {FilterOperator::LessEqual, &TabularTexts::OpLessEqual, "<=", "le"},
        {FilterOperator::Greater, &TabularTexts::OpGreater, ">", "gt"},
        {FilterOperator::GreaterEqual, &TabularTexts::OpGreaterEqual, ">=", "ge"},
        {FilterOperator::BeginsWith, &TabularTexts::OpBeginsWith, nullptr, "begins"},
        {FilterOperator::NotBeginsWith, &TabularTexts::OpNotBeginsWith, nullptr, "notbegins"},
        {FilterOperator::EndsWith, &TabularTexts::OpEndsWith, nullptr, "ends"},
        {FilterOperator::NotEndsWith, &TabularTexts::OpNotEndsWith, nullptr, "notends"},
        {FilterOperator::Contains, &TabularTexts::OpContains, nullptr, "contains"},
        {FilterOperator::NotContains, &TabularTexts::OpNotContains, nullptr, "notcontains"},
        {FilterOperator::Blank, &TabularTexts::OpBlank, nullptr, "blank"},
        {FilterOperator::NonBlank, &TabularTexts::OpNonBlank, nullptr, "nonblank"},
    };
    return table;
}

const OperatorInfo& info(FilterOperator op) {
    // Equal is 0 and finds the first row; Blank is 12 and finds the thirteenth. An enumerator
    // added without a table row in the same place would shift the lookups or run past the end.
    return operatorTable()[static_cast<std::size_t>(op)];
}

// Searches by key rather than position, so saved filters stay readable if the enum is reordered.
// An unknown key gives nothing, and ParseFilter then drops the condition.
std::optional<FilterOperator> operatorByKey(const QString& key) {
    for (const OperatorInfo& entry : operatorTable()) {
        if (key == QLatin1String(entry.key)) {
            return entry.op;
        }
    }
    return std::nullopt;
}

QString describeCondition(const QString& caption, const FilterCondition& condition) {
    const OperatorInfo& op = info(condition.op);
    if (!FilterOperatorTakesValue(condition.op)) {
        return caption + QLatin1Char(' ') + *op.name;
    }
    // Quotes depend on the type of the value, not on its text: the number 2024 is shown bare and
    // the string 2024 in quotes.
    const bool quoted = condition.value.typeId() == QMetaType::QString;
    const QString value =
        quoted ? QLatin1Char('\'') + condition.text + QLatin1Char('\'') : condition.text;
    const QString verb = op.symbol ? QString::fromLatin1(op.symbol) : *op.name;
    return caption + QLatin1Char(' ') + verb + QLatin1Char(' ') + value;
}

QJsonObject valueToJson(const QVariant& value) {
    QJsonObject json;
    switch (value.typeId()) {
        case QMetaType::Double:
            json[QStringLiteral("t")] = QStringLiteral("n");
            // Seventeen significant digits are enough for any finite double to come back
            // unchanged. The number is stored as a string, so the JSON number format plays no
            // part.
            json[QStringLiteral("v")] = QString::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QDate:
            json[QStringLiteral("t")] = QStringLiteral("d");
            json[QStringLiteral("v")] = value.toDate().toString(Qt::ISODate);
            break;
        default:
            json[QStringLiteral("t")] = QStringLiteral("s");
            json[QStringLiteral("v")] = value.toString();
            break;
    }
    return json;
}

// The tag in "t" selects how "v" is read. An unknown tag or a value that does not parse gives
// nothing, which is different from an empty string, a valid result for "s".
std::optional<QVariant> valueFromJson(const QJsonObject& json) {
    const QString type = json.value(QStringLiteral("t")).toString();
    const QString text = json.value(QStringLiteral("v")).toString();
    if (type == QLatin1String("n")) {
        bool ok = false;
        // The C locale matches what QString::number wrote, so a decimal comma in the user's locale
        // does not affect saved filters.
        const double number = QLocale::c().toDouble(text, &ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    if (type == QLatin1String("d")) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    if (type == QLatin1String("s")) {
        return QVariant(text);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<FilterOperator>& FilterOperators() {
    // The list is built once, at the first call, and the same vector is handed out afterwards.
    static const std::vector<FilterOperator> all = [] {
        std::vector<FilterOperator> ops;
        for (const OperatorInfo& entry : operatorTable()) {
            ops.push_back(entry.op);
        }
        return ops;
    }();
    return all;
}

QString FilterOperatorName(FilterOperator op) {
    return *info(op).name;
}

bool FilterOperatorTakesValue(FilterOperator op) {
    return op != FilterOperator::Blank && op != FilterOperator::NonBlank;
}

// ColumnKeys relies on this split twice: prepare() uses it to decide whether to convert the value,
// and matches() to choose between the display text and the typed key. A new textual operator needs
// a case in matches() as well.
bool FilterOperatorIsTextual(FilterOperator op) {
    switch (op) {
        case FilterOperator::BeginsWith:
        case FilterOperator::NotBeginsWith:
        case FilterOperator::EndsWith:
        case FilterOperator::NotEndsWith:
        case FilterOperator::Contains:
        case FilterOperator::NotContains:
            return true;
        default:
            return false;
    }
}

// The pointer leads into the columns vector, so it holds only until that vector is changed. A null
// result means that the column has no filter.
const ColumnFilter* GridFilter::forColumn(int column) const {
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [column](const ColumnFilter& f) { return f.column == column; });
    return found == columns.end() ? nullptr : &*found;
}

// Keeps at most one entry per column as long as entries are added through here. A replaced filter
// stays at its old position, so the description keeps its order; a new one goes to the end.
void GridFilter::setColumnFilter(ColumnFilter filter) {
    const auto found =
        std::find_if(columns.begin(), columns.end(),
                     [&filter](const ColumnFilter& f) { return f.column == filter.column; });
    if (filter.conditions.empty()) {
        if (found != columns.end()) {
            columns.erase(found);
        }
        return;
    }
    if (found != columns.end()) {
        *found = std::move(filter);
    } else {
        columns.push_back(std::move(filter));
    }
}

QString FoldText(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            // In ASCII the small letters lie 32 above the capitals: 'A' is 65 and 'a' is 97.
            // Digits and punctuation pass unchanged.
            folded.append(u >= 'A' && u <= 'Z' ? QChar(u + 32) : c);
            continue;
        }
        if (u == 0x00F1 || u == 0x00D1) {
            // "ñ" is a letter of its own: after every "n..." and before "o".
            folded.append(QLatin1Char('n'));
            // U+FFFF is the highest UTF-16 unit, so whatever follows a plain "n" sorts lower.
            // Comparing "caña" with "canto", the "n" ties and then U+FFFF beats "t", which puts
            // "caña" second.
            folded.append(QChar(0xFFFF));
            continue;
        }
        QChar base = c;
        // A canonical decomposition begins with the base letter: "É" splits into "E" and an
        // accent, and the front part becomes "e". Characters with a compatibility decomposition,
        // such as "ª", are not split.
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            if (!parts.isEmpty()) {
                base = parts.front();
            }
        }
        folded.append(base.toLower());
    }
    return folded;
}

QString DescribeFilter(const GridFilter& filter, const std::function<QString(int)>& caption) {
    QStringList parts;
    for (const ColumnFilter& column : filter.columns) {
        const QString name = caption(column.column);
        QStringList conditions;
        for (const FilterCondition& condition : column.conditions) {
            conditions << describeCondition(name, condition);
        }
        const QString joiner = column.matchAny ? QStringLiteral(" o ") : QStringLiteral(" y ");
        QString text = conditions.join(joiner);
        // Brackets are needed only where "o" inside a column could be confused with the "y"
        // between columns, as in (Ano = 2023 o Ano = 2024) y Mes = 5. With a single column the
        // text has nothing to separate.
        if (conditions.size() > 1 && filter.columns.size() > 1) {
            text = QLatin1Char('(') + text + QLatin1Char(')');
        }
        parts << text;
    }
    return parts.join(QStringLiteral(" y "));
}

QString SerializeFilter(const GridFilter& filter, const std::function<QString(int)>& name) {
    QJsonArray columns;
    for (const ColumnFilter& column : filter.columns) {
        QJsonObject json;
        // Columns are saved by name because their numbers depend on the model's layout;
        // ParseFilter maps the name back through its own callback.
        json[QStringLiteral("column")] = name(column.column);
        json[QStringLiteral("any")] = column.matchAny;
        QJsonArray conditions;
        for (const FilterCondition& condition : column.conditions) {
            QJsonObject c;
            c[QStringLiteral("op")] = QString::fromLatin1(info(condition.op).key);
            c[QStringLiteral("text")] = condition.text;
            // Blank tests are written without a value, and ParseFilter skips reading one under the
            // same condition.
            if (FilterOperatorTakesValue(condition.op)) {
                c[QStringLiteral("value")] = valueToJson(condition.value);
            }
            conditions.append(c);
        }
        json[QStringLiteral("conditions")] = conditions;
        columns.append(json);
    }
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

std::optional<GridFilter> ParseFilter(const QString& text,
                                      const std::function<int(const QString&)>& columnOf) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is not a JSON array gives no filter at all, while an empty array gives a valid
    // filter without columns. Callers can tell the two apart.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    GridFilter filter;
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject json = entry.toObject();
        ColumnFilter column;
        column.column = columnOf(json.value(QStringLiteral("column")).toString());
        // A column that columnOf reports as negative is skipped. Of two entries for the same
        // column the first one stored wins; an entry whose conditions were all dropped was never
        // stored and does not block a later one.
        if (column.column < 0 || filter.forColumn(column.column)) {
            continue;
        }
        column.matchAny = json.value(QStringLiteral("any")).toBool();
        for (const QJsonValue& c : json.value(QStringLiteral("conditions")).toArray()) {
            const QJsonObject cj = c.toObject();
            const auto op = operatorByKey(cj.value(QStringLiteral("op")).toString());
            if (!op) {
                continue;
            }
            FilterCondition condition;
            condition.op = *op;
            condition.text = cj.value(QStringLiteral("text")).toString();
            if (FilterOperatorTakesValue(*op)) {
                const auto value = valueFromJson(cj.value(QStringLiteral("value")).toObject());
                if (!value) {
                    // An unreadable value drops this condition alone, and the column's remaining
                    // conditions are kept.
                    continue;
                }
                condition.value = *value;
            }
            column.conditions.push_back(std::move(condition));
        }
        // When no condition survived, setColumnFilter finds nothing to remove and adds nothing, so
        // the column stays unfiltered.
        filter.setColumnFilter(std::move(column));
    }
    return filter;
}

}  // namespace tarsell
