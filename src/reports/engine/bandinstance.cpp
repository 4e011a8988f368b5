// SPDX-License-Identifier: GPL-3.0-or-later
// How one placement of a band shows: the texts of its elements, what print-when and the
// band's script change, and the room growing text takes.

#include "reports/engine/bandinstance.h"

#include "reports/engine/reportformat.h"
#include "reports/engine/reportrun.h"
#include "reports/engine/reportscript.h"
#include "reports/engine/richtextnesting.h"
#include "reports/engine/textmeasure.h"

#include <algorithm>

namespace tarsell::reports {

// Works out what one placement of a band shows. instantiate() asks the band's print-when, runs the
// band's script over the named elements, then settles each element's visibility, colour and text,
// taking the text from plainText() unless the script replaced it; last come the shifts for growing
// text and the band's height. elementText() goes through the same steps to answer for a single
// element. The row and group are stored in contextRow_ and contextGroup_ before scripts are
// evaluated, even though these methods are const. A failure is told through an error string.
QString ReportRun::plainText(const ReportElement& e, int sourceRow, int group, int pageIndex,
                             QString* error) const {
    switch (e.kind) {
        case ElementKind::Label:
        case ElementKind::RichText:
            return e.text;
        case ElementKind::SystemValue:
            switch (e.system) {
                case SystemValue::PageNumber:
                    // Page indexes count from 0, printed numbers from 1.
                    return QString::number(pageIndex + 1);
                case SystemValue::PageCount:
                    return QString::number(pageCount());
                case SystemValue::PageOfPages:
                    return QStringLiteral("Página %1 de %2").arg(pageIndex + 1).arg(pageCount());
                case SystemValue::Date:
                    return FormatValue(printedAt_.date(), e.format);
                case SystemValue::Time:
                    // QTime does the formatting, so the element's format is a Qt pattern here;
                    // FormatValue receives finished text and an empty mask.
                    return FormatValue(printedAt_.time().toString(
                                           e.format.isEmpty() ? QStringLiteral("HH:mm") : e.format),
                                       QString());
            }
            return {};
        case ElementKind::Field: {
            const int c = column(e.field);
            // A negative column means the name is not a column of the rows; the one-row values are
            // tried next, and a name unknown there too prints as nothing.
            if (c < 0) {
                const std::optional<QVariant> value = oneRowValue(e.field);
                return value ? FormatValue(*value, e.format) : QString();
            }
            if (!model_) {
                return {};
            }
            if (e.aggregate != SummaryKind::None) {
                QVariant value = rows_.summarize(c, e.aggregate, group);
                // A sum or count with no valid result prints as zero, while the other aggregates
                // pass the invalid value on to FormatValue.
                if (!value.isValid() &&
                    (e.aggregate == SummaryKind::Sum || e.aggregate == SummaryKind::Count)) {
                    value = e.aggregate == SummaryKind::Sum ? QVariant(0.0) : QVariant(0LL);
                }
                return FormatValue(value, e.format);
            }
            return FormatValue(fieldValue(c, sourceRow), e.format);
        }
        case ElementKind::Expression:
        case ElementKind::CheckMark: {
            QVariant value;
            // A check mark's field wins over its expression, which is evaluated only when no field
            // is set.
            if (e.kind == ElementKind::CheckMark && !e.field.isEmpty()) {
                const int c = column(e.field);
                value =
                    c >= 0 ? fieldValue(c, sourceRow) : oneRowValue(e.field).value_or(QVariant());
            } else if (!e.expression.trimmed().isEmpty()) {
                contextRow_ = sourceRow;
                contextGroup_ = group;
                if (!script().evaluate(e.expression, &value, error)) {
                    return {};
                }
            }
            if (e.kind == ElementKind::CheckMark) {
                // The text of a check mark is only a flag: "S" when ticked, empty when not.
                return ReportScript::Truthy(value) ? QStringLiteral("S") : QString();
            }
            return FormatValue(value, e.format);
        }
        case ElementKind::Line:
        case ElementKind::Rectangle:
        case ElementKind::Image:
            return {};
    }
    return {};
}

// One placement of a band: whether it prints, its elements' texts, visibility and colours after
// print-when and the band's script, their places after growing text, and the band's height.
bool ReportRun::instantiate(const ReportBand& band, int sourceRow, int group, int pageIndex,
                            BandInstance& out, QString* error) const {
    out.printed = true;
    out.heightMm = band.heightMm;
    // One slot for each element of the band, at the same index; the loops below and elementText()
    // rely on the two lists matching. Whatever `out` held before is replaced.
    out.elements.assign(static_cast<std::size_t>(band.elements.size()), {});
    contextRow_ = sourceRow;
    contextGroup_ = group;
    QString cause;
    // `cause` is captured by reference, so it must be filled before this is called. A null element
    // means that the band itself failed.
    const auto fail = [&](const ReportElement* element) {
        if (error) {
            *error = failure(band, element, cause);
        }
        return false;
    };
    // A rich text is measured before Qt lays it out, whoever wrote it: the file or a script.
    const auto tooDeep = [&](const ReportElement& e, const ElementInstance& instance) {
        // Hidden rich text is not measured. The answer is read from `cause`, so for other kinds it
        // must not hold anything left from an earlier step.
        if (e.kind == ElementKind::RichText && instance.visible) {
            cause = RichTextNesting::Measure(instance.text).excess();
        }
        return !cause.isEmpty();
    };
    if (!band.printWhen.trimmed().isEmpty()) {
        if (!script().condition(band.printWhen, &out.printed, &cause)) {
            return fail(nullptr);
        }
        // Not printing is a success: the caller must look at `printed`, since the height and the
        // elements still have their starting values.
        if (!out.printed) {
            return true;
        }
    }
    QHash<QString, ElementState> states;
    if (!band.script.trimmed().isEmpty()) {
        for (const ReportElement& e : band.elements) {
            // A script reaches elements by name, so unnamed ones are left out. Two elements with
            // the same name share one entry, and what the script sets applies to both.
            if (!e.name.isEmpty()) {
                ElementState state;
                // Only labels offer their text to the script; the texts of other kinds are worked
                // out later, so the script finds them undefined.
                if (e.kind == ElementKind::Label) {
                    state.text = e.text;
                }
                states.insert(e.name, state);
            }
        }
        // Kept for comparison after the script. QHash shares its data until one copy is written
        // to, so this costs little when nothing changes.
        const QHash<QString, ElementState> before = states;
        if (!script().runBandScript(band.script, states, &cause)) {
            return fail(nullptr);
        }
        contextRow_ = sourceRow;
        contextGroup_ = group;
        // Only what the script changed overrides the element.
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->text == before.value(it.key()).text) {
                it->text.reset();
            }
        }
    }
    bool grows = false;
    for (qsizetype i = 0; i < band.elements.size(); ++i) {
        const ReportElement& e = band.elements[i];
        ElementInstance& instance = out.elements[static_cast<std::size_t>(i)];
        instance.geometryMm = e.geometryMm;
        instance.color = e.color;
        if (!e.printWhen.trimmed().isEmpty()) {
            contextRow_ = sourceRow;
            contextGroup_ = group;
            if (!script().condition(e.printWhen, &instance.visible, &cause)) {
                return fail(&e);
            }
        }
        const auto state = states.constFind(e.name);
        if (!e.name.isEmpty() && state != states.constEnd()) {
            // The script can hide an element but cannot bring back one that its own print-when has
            // hidden.
            instance.visible = instance.visible && state->visible;
            if (state->color.isValid()) {
                instance.color = state->color;
            }
            // A text set by the script is used as it is, without the element's format. A label
            // whose text is set to null has no override and falls through to its own text.
            if (state->text) {
                instance.text = *state->text;
                if (tooDeep(e, instance)) {
                    return fail(&e);
                }
                // `grows` only decides whether the measuring pass below runs; that pass tests each
                // element's kind and visibility again.
                grows = grows || (e.growWithText && instance.visible);
                continue;
            }
        }
        // Hidden elements are not evaluated, so an error in their expression does not stop the
        // band.
        if (!instance.visible) {
            continue;
        }
        // plainText() returns empty text both for an empty value and for a failure; only `cause`
        // tells them apart, so it must start out empty.
        cause.clear();
        instance.text = plainText(e, sourceRow, group, pageIndex, &cause);
        if (!cause.isEmpty() || tooDeep(e, instance)) {
            return fail(&e);
        }
        grows = grows || (e.growWithText && IsText(e.kind));
    }
    if (grows) {
        // A growing element pushes down the elements that start below it.
        std::vector<double> growth(out.elements.size(), 0);
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
            const ReportElement& e = band.elements[static_cast<qsizetype>(i)];
            const ElementInstance& instance = out.elements[i];
            if (e.growWithText && IsText(e.kind) && instance.visible) {
                // Text that needs less than the designed height gives 0, so an element never
                // becomes smaller here.
                growth[i] = std::max(0.0, TextHeightMm(e, instance.text) - e.geometryMm.height());
            }
        }
        for (std::size_t j = 0; j < out.elements.size(); ++j) {
            // Positions are compared as designed, not as already shifted, so the order of the
            // elements does not affect the result.
            const QRectF& own = band.elements[static_cast<qsizetype>(j)].geometryMm;
            double shift = 0;
            for (std::size_t i = 0; i < out.elements.size(); ++i) {
                const QRectF& other = band.elements[static_cast<qsizetype>(i)].geometryMm;
                // The 0.01 mm margin lets an element that starts exactly at another's bottom count
                // as below it despite rounding.
                if (growth[i] > 0 && i != j && other.bottom() <= own.top() + 0.01) {
                    // With two elements side by side growing by 3 and 5 mm, one below both moves
                    // down by 5.
                    shift = std::max(shift, growth[i]);
                }
            }
            out.elements[j].geometryMm.translate(0, shift);
            // setHeight keeps the top edge, so the element grows downwards from its shifted place.
            out.elements[j].geometryMm.setHeight(own.height() + growth[j]);
        }
        // Without canGrow the elements still move and grow, but the band keeps its designed
        // height.
        if (band.canGrow) {
            for (const ElementInstance& instance : out.elements) {
                if (instance.visible) {
                    out.heightMm = std::max(out.heightMm, instance.geometryMm.bottom());
                }
            }
        }
    }
    // Cuts the band down to its lowest shown element: a 20 mm band whose visible elements end at 6
    // and 11 mm becomes 11 mm high, and one that shows nothing becomes 0. The minimum means that
    // this step never makes a band higher.
    if (band.canShrink) {
        double bottom = 0;
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
            const ElementKind kind = band.elements[static_cast<qsizetype>(i)].kind;
            const ElementInstance& instance = out.elements[i];
            // Only text elements count as empty; an unticked check mark, a line, a rectangle or an
            // image still holds its room.
            const bool empty = (IsText(kind) || kind == ElementKind::CheckMark)
                                   ? instance.text.isEmpty() && kind != ElementKind::CheckMark
                                   : false;
            if (instance.visible && !empty) {
                bottom = std::max(bottom, instance.geometryMm.bottom());
            }
        }
        out.heightMm = std::min(out.heightMm, bottom);
    }
    return true;
}

// Looks for `e` by address, so a copy of one of the band's elements is not found and gets its
// plain text, without print-when or the band's script. For an element that is found the whole band
// is worked out again, and a failure or a band that does not print gives empty text.
QString ReportRun::elementText(const ReportElement& e, const PlacedBand& placed,
                               int pageIndex) const {
    const QList<ReportElement>& elements = placed.band->elements;
    const auto index = std::find_if(elements.begin(), elements.end(),
                                    [&](const ReportElement& other) { return &other == &e; }) -
                       elements.begin();
    if (index < elements.size()) {
        BandInstance instance;
        if (!instantiate(*placed.band, placed.sourceRow, placed.group, pageIndex, instance,
                         nullptr) ||
            !instance.printed) {
            return {};
        }
        const ElementInstance& shown = instance.elements[static_cast<std::size_t>(index)];
        return shown.visible ? shown.text : QString();
    }
    return plainText(e, placed.sourceRow, placed.group, pageIndex, nullptr);
}

}  // namespace tarsell::reports
