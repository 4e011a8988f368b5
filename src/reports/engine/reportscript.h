// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportlimits.h"
#include "tabular/summary.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

namespace tarsell::reports {

class ScriptEngine;

// What a script reads: the fields of the record in context and the aggregates of the group or
// report in context. The run answers these for the band being laid out or painted.
class ScriptData {
public:
    virtual ~ScriptData() = default;
    virtual bool hasField(const QString& name) const = 0;
    virtual QVariant fieldValue(const QString& name) const = 0;
    // Empty optional: no such field.
    virtual std::optional<QVariant> aggregate(SummaryKind kind, const QString& field) const = 0;
};

// The properties of an element a band script may change.
struct ElementState {
    bool visible = true;
    std::optional<QString> text;  // replaces the element's text or value
    QColor color;                 // invalid: the element's own
    bool operator==(const ElementState&) const = default;
};

// Expressions and band scripts in JavaScript. The engine has only the language itself and our
// helpers: no files, network, processes, timers or module loading. Every evaluation runs under
// a time limit and the scripts under a memory limit, so an endless loop or an endless
// allocation ends with an error instead of hanging or exhausting the program.
//
// In scripts: field values by name (`total`, `ncompleton`), or `campo("nombre")`; aggregates
// `sum("total")`, `count(...)`, `avg`, `min`, `max` over the group or the report in context;
// `formato(valor, "#,0.00")`, `fecha(valor, "dd/mm/yyyy")`; `hoy()`; and in band scripts the
// band's named elements (`aviso.visible = false`, `aviso.text = "..."`, `aviso.color = "#c00000"`).
//
// ReportRun's own helper, used by nothing outside the engine: an error is false and a Spanish
// cause, which the run's layout steps pass on and the run completes with the band and the
// element before it throws.
//
// The language lives in a module of its own ("tarsell-guiones"), loaded with the first script
// a report runs (core/privatemodule.h): a program that never runs one never maps the engine.
class ReportScript {
public:
    // Fails with a Spanish TarsellError when the scripts' module is missing or unloadable.
    explicit ReportScript(const ScriptData& data);
    ~ReportScript();
    ReportScript(const ReportScript&) = delete;
    ReportScript& operator=(const ReportScript&) = delete;

    // The time one evaluation may take and the memory the scripts may take together.
    void setLimits(const ReportLimits& limits);

    // The value of an expression; false and a Spanish cause on an error.
    bool evaluate(const QString& expression, QVariant* result, QString* error);
    // The expression's value as a condition: true, "S", non-zero numbers and non-empty texts.
    bool condition(const QString& expression, bool* result, QString* error);
    // Runs a band script over the states of the band's named elements.
    bool runBandScript(const QString& script, QHash<QString, ElementState>& elements,
                       QString* error);

    // Whether a value counts as true for a print-when or a check mark.
    static bool Truthy(const QVariant& value);

private:
    std::unique_ptr<ScriptEngine> engine_;
};

}  // namespace tarsell::reports
