// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportscript.h"

namespace tarsell::reports {

// The language behind ReportScript, as its module makes it: the same contract as
// ReportScript's functions of the same names.
class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;
    virtual void setLimits(const ReportLimits& limits) = 0;
    virtual bool evaluate(const QString& expression, QVariant* result, QString* error) = 0;
    virtual bool runBandScript(const QString& script, QHash<QString, ElementState>& elements,
                               QString* error) = 0;
};

}  // namespace tarsell::reports

// The module's one entry: a new engine over the data, owned by the caller.
extern "C" tarsell::reports::ScriptEngine* tarsell_script_engine_new(
    const tarsell::reports::ScriptData* data);
