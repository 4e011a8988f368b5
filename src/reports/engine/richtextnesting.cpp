// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/richtextnesting.h"

#include <QList>
#include <algorithm>

namespace tarsell::reports {

namespace {

// Measures how deeply HTML nests in one pass over its tags, without building a document. Measure
// keeps a stack of open element names and a count of the tables among them: a start tag pushes, an
// end tag pops, and the deepest values seen go into the result. Comments, nameless tags and
// elements that hold no content leave the stack alone. excess() then turns a measured result into
// a message, so Measure has to run first.
bool IsVoid(QStringView name) {
    static const QStringList kVoid{"br",    "hr",    "img",   "meta",  "link", "input",
                                   "col",   "area",  "base",  "param", "wbr",  "source",
                                   "embed", "track", "frame", "keygen"};
    return kVoid.contains(name.toString(), Qt::CaseInsensitive);
}

// Elements whose start closes an open one of the same kind, as HTML parsers do ("<p>a<p>b").
bool ClosesItsLike(QStringView name) {
    static const QStringList kSelfClosing{"p", "li", "td", "th", "tr", "dt", "dd", "option"};
    return kSelfClosing.contains(name.toString(), Qt::CaseInsensitive);
}

// The colon keeps a prefixed name such as "o:p" in one piece.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

}  // namespace

RichTextNesting RichTextNesting::Measure(QStringView html) {
    RichTextNesting deepest;
    QList<QString> open;
    int tables = 0;
    const qsizetype size = html.size();
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        if (html.mid(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            // An unclosed comment swallows the rest of the text, and the next search from `size`
            // ends the loop.
            i = end < 0 ? size : end + 3;
            continue;
        }
        const bool closing = i + 1 < size && html[i + 1] == u'/';
        qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && IsNameChar(html[nameEnd])) {
            ++nameEnd;
        }
        // The end of the tag, past quoted attribute values that may hold a '>'.
        qsizetype end = nameEnd;
        QChar quote;
        QChar previous;  // the last character outside quotes that is not a space
        // A quote opens a value only straight after '=', spaces aside, so the apostrophe in `<p
        // don't>` hides nothing, while the '>' in `<a title="x>y">` does not end the tag.
        while (end < size && (html[end] != u'>' || !quote.isNull())) {
            const QChar c = html[end];
            if (quote.isNull() && (c == u'"' || c == u'\'') && previous == u'=') {
                quote = c;
            } else if (quote.isNull() && !c.isSpace()) {
                previous = c;
            } else if (html[end] == quote) {
                quote = QChar();
            }
            ++end;
        }
        const QString name = html.mid(nameStart, nameEnd - nameStart).toString().toLower();
        const bool selfClosed = end > nameEnd && html[end - 1] == u'/';
        i = end;
        if (name.isEmpty()) {
            continue;  // "<!DOCTYPE", "<?xml", a lone '<'
        }
        if (closing) {
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) {
                // Turns the reverse iterator into an index. With div, table, tr open, "</table>"
                // gives 3 - 1 - 1 = 1: div stays, table and tr go, and the table count drops by
                // one. An end tag without an open partner changes nothing.
                const qsizetype keep = open.rend() - match - 1;
                for (qsizetype k = keep; k < open.size(); ++k) {
                    tables -= open[k] == QLatin1String("table") ? 1 : 0;
                }
                open.resize(keep);
            }
            continue;
        }
        if (selfClosed || IsVoid(name)) {
            continue;
        }
        // Looks at the innermost element alone, so `<p>a<p>b` stays at depth 1 but `<p><b><p>`
        // reaches 3.
        if (ClosesItsLike(name) && !open.isEmpty() && open.back() == name) {
            open.removeLast();
        }
        open.append(name);
        tables += name == QLatin1String("table") ? 1 : 0;
        deepest.elements = std::max(deepest.elements, static_cast<int>(open.size()));
        deepest.tables = std::max(deepest.tables, tables);
        if (deepest.elements > kMaxElements || deepest.tables > kMaxTables) {
            break;  // refused already: the rest is not read
        }
    }
    return deepest;
}

QString RichTextNesting::excess() const {
    // The limits themselves are allowed: 6 nested tables pass and the 7th is refused. Tables are
    // checked first, so their message wins when both limits are passed.
    if (tables > kMaxTables) {
        return QStringLiteral(
                   "el texto enriquecido tiene tablas dentro de tablas a más de %1 "
                   "niveles (el límite de anidamiento)")
            .arg(kMaxTables);
    }
    if (elements > kMaxElements) {
        return QStringLiteral(
                   "el texto enriquecido anida etiquetas a más de %1 niveles (el "
                   "límite de anidamiento)")
            .arg(kMaxElements);
    }
    return {};
}

}  // namespace tarsell::reports
