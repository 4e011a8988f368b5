// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportscript.h"

#include "core/error.h"
#include "reports/engine/scriptengine.h"

#ifdef TARSELL_SCRIPT_MODULE
#include "core/privatemodule.h"
#endif

namespace tarsell::reports {

namespace {

using EngineFactory = ScriptEngine* (*)(const ScriptData*);

// Evaluates report expressions and band scripts by forwarding them to an engine made by a factory
// function. The factory is either linked in or looked up in a separate module, depending on
// TARSELL_SCRIPT_MODULE, and a module that cannot be used ends in a TarsellError. Each
// ReportScript creates its own engine over the ScriptData it is given, and condition adds a truth
// test to evaluate.
EngineFactory engineFactory() {
#ifdef TARSELL_SCRIPT_MODULE
    // Looked up once per process. A failed lookup is remembered as well, so later calls throw
    // again without retrying.
    static const PrivateModuleEntry entry =
        LoadPrivateModule(TARSELL_SCRIPT_MODULE, "tarsell_script_engine_new");
    if (entry.path.isEmpty()) {
        throw TarsellError(QStringLiteral("Falta el módulo de guiones %1 junto al programa. "
                                          "Vuelva a instalar Tarsell.")
                               .arg(QLatin1String(TARSELL_SCRIPT_MODULE)));
    }
    if (entry.function == nullptr) {
        throw TarsellError(QStringLiteral("El módulo de guiones %1 no se puede cargar (%2). "
                                          "Vuelva a instalar Tarsell.")
                               .arg(entry.path, entry.error));
    }
    // The compiler cannot check this cast; the module's function must have exactly the
    // EngineFactory signature.
    return reinterpret_cast<EngineFactory>(entry.function);
#else
    return &tarsell_script_engine_new;
#endif
}

}  // namespace

ReportScript::ReportScript(const ScriptData& data) : engine_(engineFactory()(&data)) {}

ReportScript::~ReportScript() = default;

void ReportScript::setLimits(const ReportLimits& limits) {
    engine_->setLimits(limits);
}

bool ReportScript::evaluate(const QString& expression, QVariant* result, QString* error) {
    return engine_->evaluate(expression, result, error);
}

// The return value says whether the script ran, and the answer goes to result, which is left
// untouched on failure.
bool ReportScript::condition(const QString& expression, bool* result, QString* error) {
    QVariant value;
    if (!evaluate(expression, &value, error)) {
        return false;
    }
    *result = Truthy(value);
    return true;
}

bool ReportScript::runBandScript(const QString& script, QHash<QString, ElementState>& elements,
                                 QString* error) {
    return engine_->runBandScript(script, elements, error);
}

bool ReportScript::Truthy(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::QString: {
            // Text counts as true only as "S" or "true" in any case, or "1". So " s " is true,
            // while "2" is false although the number 2 is true.
            const QString text = value.toString().trimmed();
            return text.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ||
                   text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                   text == QLatin1String("1");
        }
        default:
            break;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? number != 0 : value.toBool();
}

}  // namespace tarsell::reports
