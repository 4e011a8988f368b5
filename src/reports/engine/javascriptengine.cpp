// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/scriptengine.h"

#include "register/deductiblemonths.h"
#include "register/fields.h"
#include "reports/engine/processmemory.h"
#include "reports/engine/reportformat.h"

#include <QDate>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarsell::reports {

// Interrupts the engine from its own thread when an evaluation outlives its time limit, or when
// the program has grown past the scripts' memory limit since the engine first ran. The engine
// has no bound on its own heap; the program's resident memory is read every few milliseconds
// while a script runs, by this thread, so evaluations themselves pay nothing for it.
class ScriptWatchdog {
public:
    // Runs report expressions and band scripts in a QJSEngine under time and memory limits.
    // JavaScriptEngine wraps each source in a function, keeps the compiled function, and calls it
    // with the watchdog armed. Names in a script resolve through a proxy to ScriptBridge, which
    // reads the report's ScriptData. At a limit the watchdog's thread interrupts the engine, and
    // call() turns that into an error text. Bridge, watchdog and compiled functions all depend on
    // the one engine, so it has to outlive them.
    enum class Stop { None, Time, Memory };

    explicit ScriptWatchdog(QJSEngine& engine) : engine_(engine), thread_([this] { watch(); }) {}
    ~ScriptWatchdog() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so that the thread cannot miss it between testing its condition
            // and falling asleep. The join below then ends the thread before the members it uses
            // are destroyed.
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void setMemoryLimit(qint64 bytes) {
        std::lock_guard lock(mutex_);
        memoryLimit_ = bytes;
    }

    void arm(std::chrono::milliseconds limit) {
        {
            std::lock_guard lock(mutex_);
            // Negative means not measured yet. The baseline is not taken again for later
            // evaluations, so what they leave in memory adds up against the limit.
            if (baseline_ < 0) {
                baseline_ = ProcessMemoryBytes();
            }
            armed_ = true;
            stop_ = Stop::None;
            deadline_ = std::chrono::steady_clock::now() + limit;
            // Tells watch() that a new evaluation has begun even when it finds armed_ true both
            // before and after its wait.
            ++generation_;
            // Awake, the thread sees the new evaluation at its next tick: waking it for each
            // of a report's many short evaluations cost more than the evaluations themselves.
            if (!idle_) {
                return;
            }
        }
        // Reached only when the thread is idle, and after the lock is released, so the thread does
        // not wake just to wait for the mutex.
        wake_.notify_all();
    }
    // Why the evaluation just ended was stopped, if it was.
    Stop disarm() {
        // Under the mutex, either fire() has already run and stop_ says why, or armed_ becomes
        // false and it can no longer run for this evaluation. An interruption therefore cannot
        // arrive late and hit the next one.
        std::lock_guard lock(mutex_);
        armed_ = false;
        return stop_;
    }

private:
    // Also how long the thread stays awake after an evaluation before it goes idle.
    static constexpr std::chrono::milliseconds kMemoryTick{5};

    void watch() {
        std::unique_lock lock(mutex_);
        auto nextCheck = std::chrono::steady_clock::now();
        while (!stopping_) {
            if (!armed_) {
                // A tick more after an evaluation (the next one usually follows at once), then
                // asleep until one starts.
                if (!wake_.wait_for(lock, kMemoryTick, [&] { return stopping_ || armed_; })) {
                    // Written with the mutex held, which wait() releases only on falling asleep:
                    // arm() sees either an awake thread or one that its notification will reach.
                    idle_ = true;
                    wake_.wait(lock, [&] { return stopping_ || armed_; });
                    idle_ = false;
                }
                // Makes the first memory reading due at once when an evaluation starts.
                nextCheck = std::chrono::steady_clock::now();
                continue;
            }
            const auto generation = generation_;
            // Sleeps until the earlier of the two: with a 12 ms limit, memory is read at about 0,
            // 5 and 10 ms, and the deadline ends the wait at 12.
            const auto until = std::min(deadline_, nextCheck);
            // Evaluations start and end without waking the thread: it finds out at its tick.
            wake_.wait_until(lock, until, [&] { return stopping_; });
            // Another generation means that the deadline waited for belonged to an evaluation that
            // is over, so the loop begins again with the new one.
            if (stopping_ || !armed_ || generation_ != generation) {
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline_) {
                fire(Stop::Time);
            } else if (now >= nextCheck) {
                nextCheck = now + kMemoryTick;
                // A limit of zero or less turns the memory check off.
                if (memoryLimit_ > 0 && baseline_ >= 0) {
                    // arm() and disarm() need the mutex on the script's thread, so it is not held
                    // during the reading. The evaluation may end meanwhile, which is why armed_ is
                    // tested again afterwards.
                    lock.unlock();
                    const qint64 memory = ProcessMemoryBytes();
                    lock.lock();
                    if (armed_ && memory - baseline_ > memoryLimit_) {
                        fire(Stop::Memory);
                    }
                }
            }
        }
    }

    // Must be called with the mutex held. Clearing armed_ keeps it from firing twice for one
    // evaluation; setInterrupted may be called from a thread other than the engine's.
    void fire(Stop why) {
        stop_ = why;
        armed_ = false;
        engine_.setInterrupted(true);
    }

    QJSEngine& engine_;
    // Guards all the flags, numbers and times below, which both threads use.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool armed_ = false;
    bool idle_ = false;  // waiting for an evaluation with no tick to come
    Stop stop_ = Stop::None;
    qint64 memoryLimit_ = 0;
    qint64 baseline_ = -1;  // the program's memory when the engine first ran
    std::uint64_t generation_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    // Declared last because members are initialised in order: the thread starts running watch() at
    // once and needs the others ready.
    std::thread thread_;
};

// The functions scripts call into: fields, aggregates and formatting.
class ScriptBridge : public QObject {
    Q_OBJECT
public:
    ScriptBridge(QJSEngine& engine, const ScriptData& data) : engine_(engine), data_(data) {}

    Q_INVOKABLE bool hasField(const QString& name) const { return data_.hasField(name); }
    Q_INVOKABLE QVariant field(const QString& name) const {
        if (!data_.hasField(name)) {
            // The error becomes an exception in the script, which does not go on with the empty
            // value returned here.
            engine_.throwError(QStringLiteral("el campo «%1» no existe en los datos").arg(name));
            return {};
        }
        return scriptValue(name, data_.fieldValue(name));
    }
    Q_INVOKABLE QVariant aggregate(const QString& kind, const QString& field) const {
        static const QHash<QString, SummaryKind> kinds = {
            {QStringLiteral("sum"), SummaryKind::Sum},
            {QStringLiteral("count"), SummaryKind::Count},
            {QStringLiteral("avg"), SummaryKind::Average},
            {QStringLiteral("min"), SummaryKind::Min},
            {QStringLiteral("max"), SummaryKind::Max}};
        // The prelude passes only the five names above; value() would give any other name a
        // default SummaryKind without complaint.
        const std::optional<QVariant> value = data_.aggregate(kinds.value(kind), field);
        if (!value) {
            engine_.throwError(QStringLiteral("%1(\"%2\"): el campo «%2» no existe en los datos")
                                   .arg(kind, field));
            return {};
        }
        return scriptValue(field, *value);
    }
    Q_INVOKABLE QString format(const QVariant& value, const QString& mask) const {
        QVariant local = value;
        // A moment is turned into local time first so that the local day is printed: 22:00 UTC on
        // the 4th is already the 5th at UTC+2.
        if (value.metaType().id() == QMetaType::QDateTime) {
            local = value.toDateTime().toLocalTime();
        }
        return FormatValue(local, mask);
    }
    Q_INVOKABLE QDate today() const { return QDate::currentDate(); }
    // Whether the deduction counts `month` (1 to 12) of `year` for a child born on `birth`, by
    // the rule the year check uses.
    Q_INVOKABLE bool deductibleMonth(const QVariant& birth, const QVariant& year, int month) const {
        QDate born;
        // Taken in local time as in format(), so that the birth falls on the day a report prints.
        // A value that is neither a date nor a date with time leaves `born` invalid, and the
        // answer is false.
        if (birth.metaType().id() == QMetaType::QDateTime) {
            born = birth.toDateTime().toLocalTime().date();
        } else if (birth.metaType().id() == QMetaType::QDate) {
            born = birth.toDate();
        }
        bool ok = false;
        const int fiscalYear = year.toInt(&ok);
        if (!born.isValid() || !ok || month < 1 || month > 12) {
            return false;
        }
        // Bit 0 is January: for March the mask is 1 << 2, that is 4. The range test above keeps
        // the shift between 0 and 11.
        return (DeductibleMonths(born, fiscalYear) & (1 << (month - 1))) != 0;
    }
    // What one value made in a single call of the language's own functions may take.
    Q_INVOKABLE double memoryLimit() const { return static_cast<double>(memoryLimit_); }
    Q_INVOKABLE QString memoryMessage() const { return ScriptMemoryMessage(memoryLimit_); }
    // The prelude compares its estimates with this limit before making a large value:
    // "ab".repeat(1000) is reckoned as 2 × 2000 = 4000 bytes.
    void setMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }

    static QString ScriptMemoryMessage(qint64 limit) {
        return QStringLiteral(
                   "el guion ocupó más de %1 MB de memoria (el límite de memoria de los guiones)")
            .arg(MegabytesText(limit));
    }

private:
    // The records hold nothing as a null value whatever the field (FieldValue), which a field
    // element prints as nothing; a script reads it as the field's type has it: a text as "",
    // a number or a date as null (0 in arithmetic, nothing when printed), never undefined.
    QVariant scriptValue(const QString& field, const QVariant& value) const {
        if (value.isValid()) {
            return value;
        }
        // Remembers the answer for each name, so FindField runs once per spelling rather than for
        // every empty value.
        auto known = textFields_.constFind(field);
        if (known == textFields_.constEnd()) {
            const std::optional<FieldId> id = FindField(field);
            // A name that FindField does not know counts as not being text, so its empty value
            // reads as null.
            known = textFields_.insert(field, id && Field(*id).type == FieldType::Text);
        }
        return *known ? QVariant(QString()) : QVariant::fromValue(nullptr);
    }

    QJSEngine& engine_;
    // A reference, not a copy: the data must outlive the engine.
    const ScriptData& data_;
    // Mutable because it is filled from const methods that scripts call.
    mutable QHash<QString, bool> textFields_;  // by the name a script used
    qint64 memoryLimit_ = ReportLimits{}.scriptMemoryBytes;
};

namespace {

// Field names resolve through a proxy object the expressions run `with`; the helpers are
// globals. Nothing else is added to the bare language.
const char* const kPrelude = R"JS(
(function (bridge, g) {
    var helpers = {};
    var isHelper = function (k) { return Object.prototype.hasOwnProperty.call(helpers, k); };
    // Field names match in any case, so a helper as written is never taken for a field:
    // `fecha(...)` formats beside the field «Fecha».
    g.__campos = new Proxy({}, {
        has: function (t, k) { return typeof k === "string" && !isHelper(k) && bridge.hasField(k); },
        get: function (t, k) { return typeof k === "string" ? bridge.field(k) : undefined; }
    });
    helpers.campo = function (n) { return bridge.field(String(n)); };
    var agg = function (kind) { return function (f) { return bridge.aggregate(kind, String(f)); }; };
    helpers.sum = helpers.suma = agg("sum");
    helpers.count = helpers.cuenta = agg("count");
    helpers.avg = helpers.media = agg("avg");
    helpers.min = helpers.minimo = agg("min");
    helpers.max = helpers.maximo = agg("max");
    helpers.formato = function (v, m) { return bridge.format(v, m === undefined ? "" : String(m)); };
    helpers.fecha = function (v, m) { return bridge.format(v, m === undefined ? "dd/mm/yyyy" : String(m)); };
    helpers.hoy = function () { return bridge.today(); };
    helpers.mesdeducible = function (nacimiento, ejercicio, mes) {
        return bridge.deductibleMonth(nacimiento, ejercicio, Number(mes));
    };
    Object.keys(helpers).forEach(function (name) { g[name] = helpers[name]; });

    // The watchdog interrupts a script between steps; these make a large value in one call,
    // so they are refused beforehand when it would not fit in the memory limit.
    var check = function (bytes) {
        if (bytes > bridge.memoryLimit()) {
            var refused = new RangeError(bridge.memoryMessage());
            refused.limite = true;  // the cause is the limit, not a line of the prelude
            throw refused;
        }
    };
    var bounded = function (object, name, bytes) {
        var original = object[name];
        Object.defineProperty(object, name, {
            value: function () {
                check(bytes.apply(this, arguments));
                return original.apply(this, arguments);
            },
            writable: true, configurable: true
        });
    };
    var textBytes = function (n) { return Number(n) * 2; };
    bounded(String.prototype, "repeat", function (n) { return String(this).length * textBytes(n); });
    bounded(String.prototype, "padStart", textBytes);
    bounded(String.prototype, "padEnd", textBytes);
    var arrayBytes = function () { return Number(this.length) * 16; };
    bounded(Array.prototype, "fill", arrayBytes);
    bounded(Array.prototype, "map", arrayBytes);
    bounded(Array.prototype, "join", function (s) {
        return Number(this.length) * 2 * (s === undefined ? 1 : String(s).length + 1);
    });
    bounded(Array, "from", function (a) { return a ? Number(a.length || 0) * 16 : 0; });
    var sized = function (name, perElement) {
        var original = g[name];
        if (original) {
            g[name] = new Proxy(original, {
                construct: function (target, args) {
                    if (typeof args[0] === "number") {
                        check(args[0] * perElement);
                    }
                    return Reflect.construct(target, args);
                }
            });
        }
    };
    sized("ArrayBuffer", 1);
    ["Int8Array", "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array",
     "Uint32Array", "Float32Array", "Float64Array"].forEach(function (name) {
        sized(name, g[name] ? g[name].BYTES_PER_ELEMENT : 8);
    });
})
)JS";

}  // namespace

// Scripts in Qt's bare JavaScript engine.
class JavaScriptEngine final : public ScriptEngine {
public:
    explicit JavaScriptEngine(const ScriptData& data);
    ~JavaScriptEngine() override;
    JavaScriptEngine(const JavaScriptEngine&) = delete;
    JavaScriptEngine& operator=(const JavaScriptEngine&) = delete;

    void setLimits(const ReportLimits& limits) override;
    bool evaluate(const QString& expression, QVariant* result, QString* error) override;
    bool runBandScript(const QString& script, QHash<QString, ElementState>& elements,
                       QString* error) override;

private:
    QJSValue compiled(const QString& key, const QString& source, QString* error);
    bool call(QJSValue function, const QJSValueList& args, QJSValue* result, QString* error);
    QString describe(const QJSValue& error) const;

    // Declared first and therefore destroyed last: the compiled functions and the bridge are
    // released while their engine still exists.
    std::unique_ptr<QJSEngine> engine_;
    std::unique_ptr<ScriptBridge> bridge_;
    std::unique_ptr<ScriptWatchdog> watchdog_;
    // Compiled functions by kind and source; entries stay until the engine is destroyed.
    QHash<QString, QJSValue> functions_;
    ReportLimits limits_;
};

JavaScriptEngine::JavaScriptEngine(const ScriptData& data)
    : engine_(std::make_unique<QJSEngine>()) {
    bridge_ = std::make_unique<ScriptBridge>(*engine_, data);
    // The unique_ptr owns the bridge. Without this the engine's garbage collector could delete an
    // object that has no parent, and it would be destroyed twice.
    QJSEngine::setObjectOwnership(bridge_.get(), QJSEngine::CppOwnership);
    // The prelude evaluates to a function, which is called at once with the bridge and the global
    // object. This happens before the watchdog exists, so the limits do not apply to it.
    const QJSValue installed =
        engine_->evaluate(QString::fromUtf8(kPrelude))
            .call({engine_->newQObject(bridge_.get()), engine_->globalObject()});
    Q_ASSERT(!installed.isError());
    watchdog_ = std::make_unique<ScriptWatchdog>(*engine_);
    watchdog_->setMemoryLimit(limits_.scriptMemoryBytes);
}

// The limit lives in three places that must change together: limits_ gives the time limit and the
// figures in the messages, the bridge serves the prelude's checks beforehand, and the watchdog
// measures the program.
void JavaScriptEngine::setLimits(const ReportLimits& limits) {
    limits_ = limits;
    bridge_->setMemoryLimit(limits.scriptMemoryBytes);
    watchdog_->setMemoryLimit(limits.scriptMemoryBytes);
}

JavaScriptEngine::~JavaScriptEngine() {
    watchdog_.reset();  // its thread must stop before the engine goes
}

QString JavaScriptEngine::describe(const QJSValue& error) const {
    const QString message = error.property(QStringLiteral("message")).toString();
    // The prelude marks its own refusals with this property; their message is complete, and a line
    // number would point into the prelude.
    if (error.property(QStringLiteral("limite")).toBool()) {
        return message;
    }
    // Turns the engine's "foo is not defined" into a message that names foo as neither a field nor
    // a known function.
    static const QRegularExpression notDefined(QStringLiteral("^(\\S+) is not defined$"));
    const QRegularExpressionMatch match = notDefined.match(message);
    if (match.hasMatch()) {
        return QStringLiteral("«%1» no es un campo de los datos ni una función conocida")
            .arg(match.captured(1));
    }
    const int line = error.property(QStringLiteral("lineNumber")).toInt();
    const QString name = error.property(QStringLiteral("name")).toString();
    QString cause = name == QLatin1String("SyntaxError")
                        ? QStringLiteral("error de sintaxis: %1").arg(message)
                        : message;
    if (line > 1) {
        cause += QStringLiteral(" (línea %1)").arg(line - 1);  // the wrapper adds one line
    }
    return cause;
}

QJSValue JavaScriptEngine::compiled(const QString& key, const QString& source, QString* error) {
    const auto found = functions_.constFind(key);
    if (found != functions_.constEnd()) {
        return *found;
    }
    const QJSValue function = engine_->evaluate(source);
    // A source that evaluates to something other than a function is refused as well. Failures are
    // not stored, so a broken source is compiled and reported again each time it is used.
    if (function.isError() || !function.isCallable()) {
        if (error) {
            *error = function.isError() ? describe(function)
                                        : QStringLiteral("la expresión no es válida");
        }
        // The undefined value is the sign of failure that evaluate() and runBandScript() test for.
        return {};
    }
    functions_.insert(key, function);
    return function;
}

bool JavaScriptEngine::call(QJSValue function, const QJSValueList& args, QJSValue* result,
                            QString* error) {
    // arm() and disarm() must stay paired around the call, with no return between them, or the
    // watchdog would go on timing a script that has ended.
    watchdog_->arm(limits_.scriptTime);
    const QJSValue value = function.call(args);
    const ScriptWatchdog::Stop stop = watchdog_->disarm();
    // Tested before isError(), because an interrupted call also returns an error value, and that
    // one would not say which limit was reached.
    if (stop != ScriptWatchdog::Stop::None || engine_->isInterrupted()) {
        // Until the flag is cleared, the engine aborts everything it is asked to run.
        engine_->setInterrupted(false);
        if (stop == ScriptWatchdog::Stop::Memory) {
            // The baseline stays as it was, so what the stopped script left behind could count
            // against the next evaluation.
            engine_->collectGarbage();
            if (error) {
                *error = QStringLiteral(
                             "el guion ocupó más de %1 MB de memoria (el límite de "
                             "memoria de los guiones)")
                             .arg(MegabytesText(limits_.scriptMemoryBytes));
            }
        } else if (error) {
            *error = QStringLiteral(
                         "el guion no terminó en %1 (el límite de tiempo de "
                         "los guiones; ¿un bucle sin fin?)")
                         .arg(SecondsText(limits_.scriptTime));
        }
        return false;
    }
    if (value.isError()) {
        if (error) {
            *error = describe(value);
        }
        return false;
    }
    *result = value;
    return true;
}

bool JavaScriptEngine::evaluate(const QString& expression, QVariant* result, QString* error) {
    // The prefix keeps an expression apart from a band script with the same text, since the two
    // are wrapped differently.
    const QString key = QStringLiteral("e:") + expression;
    // The expression stands on its own line so that a trailing comment cannot swallow the rest.
    const QJSValue function = compiled(
        key,
        QStringLiteral("(function () { with (__campos) { return (\n%1\n); } })").arg(expression),
        error);
    // compiled() has already written the error.
    if (function.isUndefined()) {
        return false;
    }
    QJSValue value;
    // On failure `*result` is left as it was.
    if (!call(function, {}, &value, error)) {
        return false;
    }
    *result = value.isUndefined() ? QVariant() : value.toVariant();
    return true;
}

bool JavaScriptEngine::runBandScript(const QString& script, QHash<QString, ElementState>& elements,
                                     QString* error) {
    const QString key = QStringLiteral("s:") + script;
    // The elements arrive as an argument, so one compiled function serves every placement of the
    // band. Their `with` is the inner one: an element's name hides a field with the same name.
    const QJSValue function =
        compiled(key,
                 QStringLiteral("(function (__el) { with (__campos) { with (__el) {\n%1\n} } })")
                     .arg(script),
                 error);
    if (function.isUndefined()) {
        return false;
    }
    QJSValue scope = engine_->newObject();
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        QJSValue element = engine_->newObject();
        element.setProperty(QStringLiteral("visible"), it->visible);
        // No text becomes undefined in the script, and undefined or null turns back into no text
        // afterwards.
        element.setProperty(QStringLiteral("text"), it->text ? QJSValue(*it->text) : QJSValue());
        element.setProperty(QStringLiteral("color"),
                            it->color.isValid() ? QJSValue(it->color.name()) : QJSValue());
        scope.setProperty(it.key(), element);
    }
    QJSValue ignored;
    // `elements` is written only after the call succeeds, so a failing script leaves it unchanged.
    if (!call(function, {scope}, &ignored, error)) {
        return false;
    }
    // Goes through the names that were passed in; other properties the script adds to the scope
    // are ignored.
    for (auto it = elements.begin(); it != elements.end(); ++it) {
        const QJSValue element = scope.property(it.key());
        // Read by JavaScript's rules of truth, so a script may also hide an element with 0 or an
        // empty string.
        it->visible = element.property(QStringLiteral("visible")).toBool();
        const QJSValue text = element.property(QStringLiteral("text"));
        it->text = text.isUndefined() || text.isNull() ? std::nullopt
                                                       : std::optional<QString>(text.toString());
        const QJSValue color = element.property(QStringLiteral("color"));
        // Anything but a string gives an invalid colour, which instantiate() takes as no change.
        it->color = color.isString() ? QColor(color.toString()) : QColor();
    }
    return true;
}

}  // namespace tarsell::reports

// C linkage keeps the symbol's name unmangled. The caller owns the returned engine and must pass a
// non-null `data` that outlives it, because it is dereferenced here and kept by reference.
extern "C" tarsell::reports::ScriptEngine* tarsell_script_engine_new(
    const tarsell::reports::ScriptData* data) {
    return new tarsell::reports::JavaScriptEngine(*data);
}

#include "javascriptengine.moc"
