// SPDX-License-Identifier: GPL-3.0-or-later
// Writes what the package carries about tarsell-cli from the table of orders, the same table
// its --help is written from:
//   tarsell_cli_docs man PLANTILLA SALIDA         the manual page ({{SINOPSIS}}, {{OPCIONES}},
//                                                 {{ORDENES}} in the template)
//   tarsell_cli_docs completion PLANTILLA SALIDA  the bash completion ({{TABLA}})

#include "cli/commandhelp.h"
#include "formats/tablefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstdio>

namespace {

using namespace tarsell::cli;

// Text for the body of a manual page: backslashes and minus signs escaped, a line never taken
// for a request.
QString roff(const QString& text) {
    QString out = text;
    // Backslashes go first: the steps below add backslashes of their own, which this replacement
    // would turn into "\e". So "a-b" ends as "a\-b".
    out.replace(u'\\', QStringLiteral("\\e"));
    out.replace(u'-', QStringLiteral("\\-"));
    if (out.startsWith(u'.') || out.startsWith(u'\'')) {
        // "\&" prints nothing but fills the first column, where a dot or an apostrophe starts a
        // request. It is added last so that its backslash is not escaped.
        out.prepend(QStringLiteral("\\&"));
    }
    return out;
}

// A synopsis with the options in bold and the words the user replaces in italics.
QString markSynopsis(const QString& synopsis) {
    // Group 1 catches options such as "--bd", group 2 whole words in capitals such as "ORDEN";
    // "Orden" is left plain, since no word boundary follows its capital. The Unicode option makes
    // accented capitals count as letters for the boundary too.
    static const QRegularExpression words(
        QStringLiteral("(--?[a-z][a-z0-9-]*)|(\\b\\p{Lu}[\\p{Lu}0-9]*\\b)"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype done = 0;
    for (auto it = words.globalMatch(synopsis); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // `done` is where the previous match ended, so the text between two matches is escaped but
        // gets no font. "--bd BASE" becomes "\fB\-\-bd\fR \fIBASE\fR".
        out += roff(synopsis.sliced(done, m.capturedStart() - done));
        out += (m.capturedLength(1) > 0 ? QStringLiteral("\\fB") : QStringLiteral("\\fI")) +
               roff(m.captured()) + QStringLiteral("\\fR");
        done = m.capturedEnd();
    }
    return out + roff(synopsis.sliced(done));
}

// The text must not be empty, as first(1) and sliced(1) need a character to work on. The full stop
// is added here, so a help text that brings its own would end in two.
QString sentence(const QString& text) {
    return text.first(1).toUpper() + text.sliced(1) + u'.';
}

QString optionItems(const std::vector<OptionHelp>& options) {
    QString out;
    for (const OptionHelp& option : options) {
        // The value's placeholder joins the name only when there is one, so a flag gets no
        // trailing space in its heading.
        const QString left =
            option.value.isEmpty() ? option.name : option.name + u' ' + option.value;
        // ".TP" takes the next line as the heading and what follows as the indented text, so each
        // part needs a line of its own.
        out += QStringLiteral(".TP\n") + markSynopsis(left) + u'\n' + roff(sentence(option.help)) +
               u'\n';
    }
    return out;
}

QString manSynopsis() {
    // The program's name is written with its minus already escaped, because it does not pass
    // through roff. ".br" starts the second form on a new line, where the formatter would
    // otherwise run both together.
    return QStringLiteral(".B tarsell\\-cli\n") +
           markSynopsis(QStringLiteral("[--carpeta CARPETA] [--bd BASE] ORDEN ...")) +
           QStringLiteral("\n.br\n.B tarsell\\-cli\n") +
           markSynopsis(QStringLiteral("ayuda ORDEN | ORDEN --help | --help | --version")) + u'\n';
}

QString manOrders() {
    QString out;
    for (const OrderHelp& order : Orders()) {
        // Name and synopsis share the heading line: the font goes back to roman after the name,
        // and markSynopsis then sets its own fonts.
        out += QStringLiteral(".TP\n\\fB") + roff(order.name) + QStringLiteral("\\fR ") +
               markSynopsis(order.synopsis) + u'\n' + roff(sentence(order.summary)) + u'\n';
        if (!order.details.isEmpty()) {
            out += roff(order.details) + u'\n';
        }
        if (!order.options.empty()) {
            // ".RS" and ".RE" must stay paired: they indent the option items beneath their order,
            // and without the closing one each later order would move further to the right.
            out += QStringLiteral(".RS\n") + optionItems(order.options) + QStringLiteral(".RE\n");
        }
    }
    return out;
}

// The extensions of the table files a format can read (or write), in both cases.
QString extensions(bool writing) {
    QStringList list;
    for (const tarsell::TableFormat& format : tarsell::TableFormats()) {
        if (writing ? format.canWrite : format.canRead) {
            for (const QString& extension : format.extensions) {
                // Both spellings are listed, "csv" as "csv|CSV"; a mixed one such as "Csv" is not
                // covered.
                list << extension.toLower() << extension.toUpper();
            }
        }
    }
    // An extension that two formats share, or one made only of digits, would otherwise be listed
    // twice; the first occurrence keeps its place.
    list.removeDuplicates();
    return list.join(u'|');
}

QString formatKeys(bool writing) {
    QStringList keys;
    for (const tarsell::TableFormat& format : tarsell::TableFormats()) {
        if (writing ? format.canWrite : format.canRead) {
            keys << format.key;
        }
    }
    return keys.join(u' ');
}

// The name the completion script gives a kind of word; empty for a flag.
QString kindName(ValueKind kind, ValueKind orderArgument) {
    // Without a default case, a compiler that checks enumerations can point out a ValueKind added
    // later; until it is handled here it yields an empty name, and completionTable writes no entry
    // for it.
    switch (kind) {
        case ValueKind::None:
            return {};
        case ValueKind::Text:
            return QStringLiteral("texto");
        case ValueKind::Folder:
        case ValueKind::Database:
            return QStringLiteral("carpeta");
        case ValueKind::ReadableTable:
            return QStringLiteral("tabla_leer");
        case ValueKind::WritableTable:
            return QStringLiteral("tabla_escribir");
        case ValueKind::Format:
            // The same option needs different keys depending on its order: those of the writable
            // formats when the order's argument is a table to write, those of the readable ones
            // otherwise.
            return orderArgument == ValueKind::WritableTable ? QStringLiteral("formato_escribir")
                                                             : QStringLiteral("formato_leer");
        case ValueKind::Report:
            return QStringLiteral("informe");
        case ValueKind::Pdf:
            return QStringLiteral("pdf");
        case ValueKind::Order:
            return QStringLiteral("orden");
    }
    return {};
}

// Builds two shell functions in a single pass over the orders: one prints the options of an order,
// the other says what kind of word comes next. Both texts are opened here, gain one case branch at
// a time and are closed after the loop, so a branch must be added before the "esac" lines.
QString completionTable() {
    QStringList orders;
    QString options = QStringLiteral("_tarsell_cli_options() {\n    case $1 in\n");
    QString kinds = QStringLiteral("_tarsell_cli_kind() {\n    case \"$1 $2\" in\n");
    QStringList global;
    for (const OptionHelp& option : GlobalOptions()) {
        global << option.name;
        if (const QString kind = kindName(option.kind, ValueKind::None); !kind.isEmpty()) {
            // The script matches on "$1 $2", and before the order $1 is empty, so the pattern
            // begins with the space: ' --bd' for the option "--bd".
            kinds += QStringLiteral("        ' %1') echo %2 ;;\n").arg(option.name, kind);
        }
    }
    options += QStringLiteral("        '') echo '%1' ;;\n").arg(global.join(u' '));
    for (const OrderHelp& order : Orders()) {
        orders << order.name;
        QStringList names;
        for (const OptionHelp& option : order.options) {
            names << option.name;
            if (const QString kind = kindName(option.kind, order.argument); !kind.isEmpty()) {
                // All the values go into a single arg() call, so that a "%1" inside one of them is
                // not taken for a marker to fill.
                kinds += QStringLiteral("        '%1 %2') echo %3 ;;\n")
                             .arg(order.name, option.name, kind);
            }
        }
        // Added to the list of names only: it is a flag, so it needs no branch in the function of
        // kinds.
        names << QStringLiteral("--help");
        options += QStringLiteral("        %1) echo '%2' ;;\n").arg(order.name, names.join(u' '));
        if (const QString kind = kindName(order.argument, order.argument); !kind.isEmpty()) {
            // The pattern ends in the space because $2 is empty when the word belongs to the order
            // itself and not to an option.
            kinds += QStringLiteral("        '%1 ') echo %2 ;;\n").arg(order.name, kind);
        }
    }
    options += QStringLiteral("    esac\n}\n");
    kinds += QStringLiteral("    esac\n}\n");
    // The lists go between single quotes as they are, so no order name, extension or format key
    // may contain an apostrophe.
    return QStringLiteral("_tarsell_cli_orders='%1'\n").arg(orders.join(u' ')) +
           QStringLiteral("_tarsell_cli_ext_leer='%1'\n").arg(extensions(false)) +
           QStringLiteral("_tarsell_cli_ext_escribir='%1'\n").arg(extensions(true)) +
           QStringLiteral("_tarsell_cli_formatos_leer='%1'\n").arg(formatKeys(false)) +
           QStringLiteral("_tarsell_cli_formatos_escribir='%1'\n").arg(formatKeys(true)) +
           QStringLiteral(
               "# The options of an order ('': those before the order), --help included.\n") +
           options +
           QStringLiteral(
               "# What the word after option $2 of order $1 is ('' $2: an option "
               "before the order;\n# $1 '': a word of the order that is no "
               "option); nothing after a flag.\n") +
           kinds;
}

// Returns the exit status along with printing the message, so that main can report and leave in
// one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "tarsell_cli_docs: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        return fail(QStringLiteral("uso: tarsell_cli_docs man|completion PLANTILLA SALIDA"));
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    QFile templateFile(QString::fromLocal8Bit(argv[2]));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("no se puede leer %1").arg(templateFile.fileName()));
    }
    QString text = QString::fromUtf8(templateFile.readAll());
    // Each marker is replaced together with its line break, because the generated text brings its
    // own. A marker followed by anything else on its line is not replaced and is caught by the
    // check below.
    if (mode == u"man") {
        text.replace(QStringLiteral("{{SINOPSIS}}\n"), manSynopsis());
        text.replace(QStringLiteral("{{OPCIONES}}\n"), optionItems(GlobalOptions()));
        text.replace(QStringLiteral("{{ORDENES}}\n"), manOrders());
    } else if (mode == u"completion") {
        text.replace(QStringLiteral("{{TABLA}}\n"), completionTable());
    } else {
        return fail(QStringLiteral("modo desconocido «%1»").arg(mode));
    }
    // A placeholder left over means the template and this tool disagree.
    static const QRegularExpression leftOver(QStringLiteral("\\{\\{[A-Z]+\\}\\}"));
    if (const QRegularExpressionMatch m = leftOver.match(text); m.hasMatch()) {
        return fail(QStringLiteral("marcador sin sustituir %1").arg(m.captured()));
    }
    // Opened only after the checks above, so an unknown mode or a leftover marker does not touch
    // an earlier output. QSaveFile puts the new file in place at commit().
    QSaveFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        return fail(QStringLiteral("no se puede escribir %1").arg(out.fileName()));
    }
    return 0;
}
