// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commandhelp.h"

namespace tarsell::cli {

namespace {

// Turns two constant tables, the global options and the orders, into the help texts of the tool.
// Usage and OrderUsage walk the tables and hand the pieces to two layout helpers: wrapSynopsis
// breaks a synopsis into lines and helpLine sets a sentence in the right-hand column. The tables
// are built on first use and never change afterwards, so references and pointers into them stay
// good while the program runs. Nothing here prints or parses; the callers get plain strings that
// end in a line break.
constexpr qsizetype kHelpColumn = 35;  // where the sentence of an order or option starts
// Counted in QString units, with the indent included. Lines break only between words or pieces, so
// one that is too long by itself is not cut.
constexpr qsizetype kWidth = 100;      // no help line is longer

// Shared by importar and exportar, whose tables each take a copy when Orders() first runs. Being a
// namespace constant, it is set up before main, in no fixed order against constants of other
// source files; calling Orders() from one of their initialisers could copy it before it exists.
const OptionHelp kFormat{QStringLiteral("--formato"), QStringLiteral("F"),
                         QStringLiteral("el formato del fichero, si no se quiere el de su "
                                        "extensión (vea «tarsell-cli formatos»)"),
                         ValueKind::Format};

// The synopsis cut into lines of at most kWidth characters, breaking only between the words
// of one level: "[--hoja NOMBRE|--tabla NOMBRE]" stays whole. The lines after the first start
// with `indent` spaces.
QStringList wrapSynopsis(const QString& start, const QString& synopsis, qsizetype indentWidth) {
    // Two passes: the first cuts the synopsis into unbreakable pieces, the second fills lines with
    // them. An empty synopsis gives no pieces, and the result is then `start` alone.
    QStringList pieces;
    QString piece;
    int depth = 0;
    for (const QChar c : synopsis) {
        // A space inside brackets falls through and becomes part of the piece. Outside them it
        // ends the piece, so "--ejercicio AÑO" is two pieces and may be parted at a line end,
        // while "[--formato F]" is one.
        if (c == u' ' && depth == 0) {
            pieces << piece;
            piece.clear();
            continue;
        }
        // Counts nesting, so the inner bracket of "[--claves CAMPO[,CAMPO...]]" takes the depth 1,
        // 2, 1, 0 and the piece ends after the last one. Round and square brackets share the
        // counter and must balance in the table: after an unclosed one the depth stays above zero
        // and the rest of the synopsis becomes a single piece.
        depth += (c == u'[' || c == u'(') ? 1 : (c == u']' || c == u')') ? -1 : 0;
        piece += c;
    }
    // The last piece has no space after it to close it, so it is added here.
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    QStringList lines{start};
    const QString indent(indentWidth, u' ');
    for (const QString& p : pieces) {
        // The 1 is the joining space: a line of 60 characters still takes a piece of 39, which
        // makes exactly 100, but one of 40 moves to the next line. The comparison with `start`
        // keeps the first piece beside the name of the order even when it is too long, so no line
        // holds the bare name while a synopsis follows.
        if (lines.last().size() + 1 + p.size() > kWidth && lines.last() != start) {
            lines << indent + p;
        } else {
            lines.last() += u' ' + p;
        }
    }
    return lines;
}

// "  left   sentence": the sentence from kHelpColumn on, cut between words at kWidth; it starts
// on a line of its own when left is longer.
QString helpLine(const QString& left, const QString& sentence) {
    // Used both to pad a new line and to work out where that line began, so the two always agree.
    const QString indent(kHelpColumn, u' ');
    // The 2 guarantees at least two blanks between the columns. A left part of 33 characters still
    // shares its line with the sentence; one of 34 gets a line break and the sentence starts below
    // it, in the same column.
    QString text =
        left.size() + 2 <= kHelpColumn ? left.leftJustified(kHelpColumn) : left + u'\n' + indent;
    // Index of the first character of the current line. With no line break in the text lastIndexOf
    // gives -1, and adding 1 turns that into 0, the start of the text.
    qsizetype lineStart = text.lastIndexOf(u'\n') + 1;
    bool first = true;
    // Runs of spaces in the sentence collapse, because empty parts are skipped. An empty sentence
    // leaves the padded left part and the line break.
    for (const QString& word : sentence.split(u' ', Qt::SkipEmptyParts)) {
        // The first word is exempt, since the padding already stands before it and a break there
        // would leave an empty column. As 35 of the 100 places are indent, a continuation line has
        // 65 for words.
        if (!first && text.size() - lineStart + 1 + word.size() > kWidth) {
            text += u'\n' + indent;
            // Steps back over the indent just added, so that it counts towards the width of the
            // new line.
            lineStart = text.size() - indent.size();
        } else if (!first) {
            text += u' ';
        }
        text += word;
        first = false;
    }
    return text + u'\n';
}

QString sentence(const QString& text) {
    // The tables keep summaries in lower case without a stop so that they fit the list of orders;
    // here "lista los formatos" becomes "Lista los formatos." The empty case is tested first
    // because first(1) and sliced(1) need at least one character.
    return text.isEmpty() ? text : text.first(1).toUpper() + text.sliced(1) + u'.';
}

QString optionLeft(const OptionHelp& option) {
    // Gives "  --formato F" for an option and "  --help" for a flag, whose value is empty and must
    // not leave a trailing space. The two leading blanks count towards the left column that
    // helpLine measures.
    return QStringLiteral("  ") + option.name +
           (option.value.isEmpty() ? QString() : u' ' + option.value);
}

}  // namespace

// The entries are filled by position: name, value, help, kind. Usage lists them in this sequence.
const std::vector<OptionHelp>& GlobalOptions() {
    static const std::vector<OptionHelp> options = {
        {QStringLiteral("--carpeta"), QStringLiteral("CARPETA"),
         QStringLiteral("la carpeta de la aplicación, que ha de existir (si no se indica, la "
                        "del programa instalado en la carpeta de datos del usuario)"),
         ValueKind::Folder},
        {QStringLiteral("--bd"), QStringLiteral("BASE"),
         QStringLiteral("la base de datos: una carpeta de datos o "
                        "postgresql://usuario@servidor:puerto/base (también en la variable "
                        "TARSELL_BD; la contraseña, en ~/.pgpass o PGPASSWORD)"),
         ValueKind::Database},
        {QStringLiteral("--help"), {}, QStringLiteral("muestra esta ayuda"), ValueKind::None},
        {QStringLiteral("--version"),
         {},
         QStringLiteral("muestra la versión del programa"),
         ValueKind::None},
    };
    return options;
}

// Fields are given by position: name, synopsis, summary, details, kind of the plain words,
// options. The synopsis is written by hand and not built from the options, so a new option has to
// go into both. The tables describe and do not parse: the code that runs an order has its own list
// of accepted names, and an option added here alone is shown in the help but still rejected when
// used.
const std::vector<OrderHelp>& Orders() {
    static const std::vector<OrderHelp> orders = {
        {QStringLiteral("nif"),
         QStringLiteral("[NIF ...]"),
         QStringLiteral("comprueba identificadores (o uno por línea de la entrada)"),
         QStringLiteral("Escribe cada identificador, su forma normalizada y si es válido, "
                        "vacío o no válido, separados por tabuladores."),
         ValueKind::Text,
         {}},
        {QStringLiteral("importar"),
         QStringLiteral("FICHERO [--formato F] [--hoja NOMBRE|--tabla NOMBRE] "
                        "[--claves CAMPO[,CAMPO...]] [--mapa CAMPO=COLUMNA[,...]] [--decimal ,|.]"),
         QStringLiteral("importa un fichero en la tabla de declaraciones (el formato, por la "
                        "extensión si no se indica)"),
         QStringLiteral("La importación es una sola transacción: una línea errónea la detiene y "
                        "no se importa nada."),
         ValueKind::ReadableTable,
         {kFormat,
          {QStringLiteral("--hoja"), QStringLiteral("NOMBRE"),
           QStringLiteral("la hoja del libro que se importa"), ValueKind::Text},
          {QStringLiteral("--tabla"), QStringLiteral("NOMBRE"),
           QStringLiteral("la tabla de la base de datos que se importa"), ValueKind::Text},
          {QStringLiteral("--claves"), QStringLiteral("CAMPO[,CAMPO...]"),
           QStringLiteral("los campos que identifican un registro: el que ya está en la tabla se "
                          "actualiza"),
           ValueKind::Text},
          {QStringLiteral("--mapa"), QStringLiteral("CAMPO=COLUMNA[,...]"),
           QStringLiteral("la columna de cada campo que no se llama como él"), ValueKind::Text},
          {QStringLiteral("--decimal"), QStringLiteral(",|."),
           QStringLiteral("el separador decimal de los números del fichero («.», o el que use "
                          "el texto si no se indica)"),
           ValueKind::Text}}},
        {QStringLiteral("exportar"),
         QStringLiteral("FICHERO [--formato F]"),
         QStringLiteral("exporta la tabla (un .csv, al CSV propio del programa)"),
         {},
         ValueKind::WritableTable,
         {kFormat}},
        {QStringLiteral("formatos"),
         {},
         QStringLiteral("lista los formatos que se pueden leer y escribir"),
         {},
         ValueKind::None,
         {}},
        {QStringLiteral("listar"),
         {},
         QStringLiteral("lista la tabla separada por tabuladores"),
         {},
         ValueKind::None,
         {}},
        {QStringLiteral("modelo233"),
         QStringLiteral("--ejercicio AÑO [--fichero NOMBRE] [--codauto CÓDIGO] [--ccaa NN] "
                        "[--ffa dd/mm/aaaa]"),
         QStringLiteral("genera el fichero de presentación del modelo 233"),
         QStringLiteral("El fichero se escribe en la carpeta modelos/ de la aplicación."),
         ValueKind::None,
         {{QStringLiteral("--ejercicio"), QStringLiteral("AÑO"),
           QStringLiteral("el ejercicio, con sus cuatro cifras"), ValueKind::Text},
          {QStringLiteral("--fichero"), QStringLiteral("NOMBRE"),
           QStringLiteral("el nombre del fichero, sin carpeta (TARSELL_AÑO.CSV si no se indica)"),
           ValueKind::Text},
          {QStringLiteral("--codauto"), QStringLiteral("CÓDIGO"),
           QStringLiteral("el código de autorización del centro"), ValueKind::Text},
          {QStringLiteral("--ccaa"), QStringLiteral("NN"),
           QStringLiteral("el código de la comunidad autónoma, de 01 a 18"), ValueKind::Text},
          {QStringLiteral("--ffa"), QStringLiteral("dd/mm/aaaa"),
           QStringLiteral("la fecha de fin de la autorización"), ValueKind::Text}}},
        {QStringLiteral("copiar"),
         QStringLiteral("--a BASE [--forzar]"),
         QStringLiteral("copia todos los registros a otra base de datos"),
         QStringLiteral("La copia es una sola transacción en el destino y cuenta los registros "
                        "al terminar."),
         ValueKind::None,
         {{QStringLiteral("--a"), QStringLiteral("BASE"),
           QStringLiteral("la base de datos de destino: una carpeta de datos o una dirección "
                          "postgresql://"),
           ValueKind::Database},
          {QStringLiteral("--forzar"),
           {},
           QStringLiteral("sustituye los registros que ya tenga el destino"),
           ValueKind::None}}},
        {QStringLiteral("comprobar"),
         QStringLiteral("--ejercicio AÑO"),
         QStringLiteral("comprueba los datos del ejercicio antes de generar el fichero"),
         QStringLiteral("Escribe un problema por línea (nivel, Codnin, campo y mensaje, "
                        "separados por tabuladores). Termina con 0 sin problemas, 2 con solo "
                        "avisos y 1 con errores."),
         ValueKind::None,
         {{QStringLiteral("--ejercicio"), QStringLiteral("AÑO"),
           QStringLiteral("el ejercicio, con sus cuatro cifras"), ValueKind::Text}}},
        {QStringLiteral("nuevo-ejercicio"),
         QStringLiteral("--desde AÑO"),
         QStringLiteral("archiva el ejercicio y prepara el siguiente"),
         QStringLiteral("Copia la tabla entera y los ficheros de presentación de ese ejercicio "
                        "a archivo/AÑO/ en la carpeta de la aplicación, la comprueba, y en una "
                        "sola transacción pasa al ejercicio siguiente a los alumnos que aún se "
                        "declaran en él, sin meses ni importes, y retira a los demás. Un archivo "
                        "que ya existe no se sobrescribe; se abre con --bd archivo/AÑO, solo "
                        "para leer."),
         ValueKind::None,
         {{QStringLiteral("--desde"), QStringLiteral("AÑO"),
           QStringLiteral("el ejercicio que se cierra, con sus cuatro cifras"), ValueKind::Text}}},
        {QStringLiteral("informe"),
         QStringLiteral("FICHERO.QR2 (--pdf SALIDA.pdf | --por-registro CARPETA) "
                        "[--registros CÓDIGO[,CÓDIGO...]]"),
         QStringLiteral("escribe el informe en PDF, entero o un PDF por declaración"),
         QStringLiteral("Un nombre sin carpeta se busca también en la carpeta REPORT/ de la "
                        "aplicación."),
         ValueKind::Report,
         {{QStringLiteral("--pdf"), QStringLiteral("SALIDA.pdf"),
           QStringLiteral("el PDF del informe entero"), ValueKind::Pdf},
          {QStringLiteral("--por-registro"), QStringLiteral("CARPETA"),
           QStringLiteral("una carpeta nueva o vacía donde se escribe un PDF por declaración, "
                          "todos o ninguno"),
           ValueKind::Folder},
          {QStringLiteral("--registros"), QStringLiteral("CÓDIGO[,CÓDIGO...]"),
           QStringLiteral("solo las declaraciones de esos códigos, separados por comas; un "
                          "código que no tiene ninguna es un error"),
           ValueKind::Text}}},
        {QStringLiteral("centro"),
         QStringLiteral("[--nombre T] [--nif T] [--direccion T] [--codigo-postal T] "
                        "[--localidad T] [--provincia T] [--telefono T] [--correo T] "
                        "[--codauto T] [--ffa dd/mm/aaaa] [--tipo-autorizacion educativa|otra] "
                        "[--ccaa NN] [--firmante T] [--cargo T]"),
         QStringLiteral("muestra los datos del centro, o cambia los que se indican"),
         QStringLiteral("Sin opciones escribe un dato por línea. Con opciones cambia esos datos "
                        "y deja los demás; un valor vacío («») borra el dato. Un NIF, una "
                        "fecha o una comunidad no válidos no cambian nada. Los informes leen "
                        "estos datos en el conjunto de datos «centro»."),
         ValueKind::None,
         {{QStringLiteral("--nombre"), QStringLiteral("T"), QStringLiteral("el nombre del centro"),
           ValueKind::Text},
          {QStringLiteral("--nif"), QStringLiteral("T"),
           QStringLiteral("el NIF del centro, que se comprueba"), ValueKind::Text},
          {QStringLiteral("--direccion"), QStringLiteral("T"), QStringLiteral("la dirección"),
           ValueKind::Text},
          {QStringLiteral("--codigo-postal"), QStringLiteral("T"),
           QStringLiteral("el código postal"), ValueKind::Text},
          {QStringLiteral("--localidad"), QStringLiteral("T"), QStringLiteral("la localidad"),
           ValueKind::Text},
          {QStringLiteral("--provincia"), QStringLiteral("T"), QStringLiteral("la provincia"),
           ValueKind::Text},
          {QStringLiteral("--telefono"), QStringLiteral("T"), QStringLiteral("el teléfono"),
           ValueKind::Text},
          {QStringLiteral("--correo"), QStringLiteral("T"), QStringLiteral("el correo electrónico"),
           ValueKind::Text},
          {QStringLiteral("--codauto"), QStringLiteral("T"),
           QStringLiteral("el código de autorización del centro"), ValueKind::Text},
          {QStringLiteral("--ffa"), QStringLiteral("dd/mm/aaaa"),
           QStringLiteral("la fecha de fin de la autorización"), ValueKind::Text},
          {QStringLiteral("--tipo-autorizacion"), QStringLiteral("educativa|otra"),
           QStringLiteral("quién autorizó el centro: la administración educativa u otra"),
           ValueKind::Text},
          {QStringLiteral("--ccaa"), QStringLiteral("NN"),
           QStringLiteral("el código de la comunidad autónoma, de 01 a 18"), ValueKind::Text},
          {QStringLiteral("--firmante"), QStringLiteral("T"),
           QStringLiteral("quien firma los certificados"), ValueKind::Text},
          {QStringLiteral("--cargo"), QStringLiteral("T"),
           QStringLiteral("el cargo de quien firma"), ValueKind::Text}}},
        {QStringLiteral("ayuda"),
         QStringLiteral("[ORDEN]"),
         QStringLiteral("explica una orden, como «ORDEN --help»"),
         {},
         ValueKind::Order,
         {}},
    };
    return orders;
}

const OrderHelp* FindOrder(const QString& name) {
    // An exact, case-sensitive comparison. The pointer refers to the entry in the static table, so
    // the caller must not delete it.
    for (const OrderHelp& order : Orders()) {
        if (order.name == name) {
            return &order;
        }
    }
    return nullptr;
}

QString Usage() {
    // The result has three parts: the fixed heading, the global options, then the orders with
    // their wrapped synopses. Error messages for wrong words append this whole text.
    QString text = QStringLiteral(
        "Uso: tarsell-cli [--carpeta CARPETA] [--bd BASE] ORDEN ...\n"
        "     tarsell-cli ayuda ORDEN | ORDEN --help | --help | --version\n"
        "Opciones:\n");
    for (const OptionHelp& option : GlobalOptions()) {
        text += helpLine(optionLeft(option), option.help);
    }
    text += QStringLiteral("Órdenes:\n");
    for (const OrderHelp& order : Orders()) {
        // The extra 3 is the two leading blanks plus the space after the name, which puts
        // continuation lines under the first word of the synopsis: for nif that is column 6.
        const QStringList lines =
            wrapSynopsis(QStringLiteral("  ") + order.name, order.synopsis, order.name.size() + 3);
        // Writes all lines but the last, which is kept back to share its line with the summary.
        // The list holds at least the start, so last() below is valid even for an order without a
        // synopsis.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            text += lines.at(i) + u'\n';
        }
        // For importar the first line is filled to 91 characters, as the 28 of --mapa would make
        // 120. The second holds 11 of indent, --mapa and --decimal, 55 in all, which is over 33,
        // so the summary drops to a third line. "  nuevo-ejercicio --desde AÑO" has 29 and keeps
        // its summary beside it.
        text += helpLine(lines.last(), order.summary);
    }
    return text;
}

QString OrderUsage(const OrderHelp& order) {
    const QString start = QStringLiteral("Uso: tarsell-cli [--carpeta CARPETA] [--bd BASE] ");
    // The fixed prefix is part of `start` and so is never broken. For informe the prefix, the name
    // and FICHERO.QR2 take 68 characters; the bracketed choice of 43 would make 112 and goes whole
    // to the next line, after six blanks.
    QString text = wrapSynopsis(start + order.name, order.synopsis, 6).join(u'\n') + u'\n';
    text += sentence(order.summary) + u'\n';
    // Details and options are optional in the table; skipping the empty ones avoids a blank line
    // or a heading with nothing under it. For listar the text ends after the summary.
    if (!order.details.isEmpty()) {
        text += order.details + u'\n';
    }
    if (!order.options.empty()) {
        text += QStringLiteral("Opciones:\n");
        for (const OptionHelp& option : order.options) {
            text += helpLine(optionLeft(option), option.help);
        }
    }
    return text;
}

QString VersionText() {
    // TARSELL_VERSION has to be a macro that expands to a string literal, because QStringLiteral
    // works on literals at compile time; a version without quotes would not build.
    return QStringLiteral(
               "tarsell-cli %1\n"
               "Licencia GPLv3+: GNU GPL versión 3 o posterior "
               "<https://gnu.org/licenses/gpl.html>.\n"
               "Esto es software libre: puede modificarlo y redistribuirlo.\n"
               "No hay NINGUNA GARANTÍA, en la medida que lo permita la ley.\n")
        .arg(QStringLiteral(TARSELL_VERSION));
}

}  // namespace tarsell::cli
