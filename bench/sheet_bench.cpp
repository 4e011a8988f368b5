// SPDX-License-Identifier: GPL-3.0-or-later
// Writes or reads N declaration-shaped rows as a table file (Excel 2007 and others, by the
// file's extension) through the formats layer, for bench/sheet_bench.sh. The rows come from the
// same generator as the script's Python peers, so both sides handle the same values.
//
//   sheet_bench escribir N FICHERO
//   sheet_bench leer FICHERO             (prints rows and non-empty cells read)
//   sheet_bench leer-en-proceso FICHERO  (the same, formats of the reader process read here)

#include "core/error.h"
#include "formats/isolatedreader.h"
#include "formats/tablefile.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using namespace tarsell;

namespace {

// Park-Miller, as in the Python peer.
class Generator {
public:
    // Gives 0 to range - 1 for a positive range. The first call turns the seed 20240101 into
    // 872961281, so next(100) returns 81. The product passes 32 bits, which is why the seed is a
    // long long.
    int next(int range) {
        seed_ = seed_ * 16807 % 2147483647;
        return int(seed_ % range);
    }

private:
    // A new Generator repeats the same sequence. The rows must equal those of the Python peers, so
    // a change to this value has to be made there too.
    long long seed_ = 20240101;
};

// The list sizes set the range of the draws in Row, so adding or removing an entry changes the
// names picked in the whole file.
const QStringList kNames{"HUGO",  "MARTIN",  "LUCAS", "LEO",     "MATEO", "ALMA",
                         "SOFIA", "VALERIA", "JULIA", "MARTINA", "NORA",  "OLIVIA"};
const QStringList kSurnames{"GARCIA",  "RODRIGUEZ", "GONZALEZ", "FERNANDEZ", "LOPEZ",   "MARTINEZ",
                            "SANCHEZ", "PEREZ",     "GOMEZ",    "MARTIN",    "JIMENEZ", "RUIZ"};
const QStringList kMonths{"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                          "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

// The order must match the order in which Row pushes its values, because cells are paired with
// columns by position only. The total is 5 + 9 + 12 + 12 + 12 + 1 = 51.
std::vector<TableColumn> Columns() {
    std::vector<TableColumn> columns;
    const auto add = [&columns](const QString& name, CellType type, int decimals = 0) {
        columns.push_back({name, type, 0, decimals});
    };
    add("Codnin", CellType::Number);
    add("Ano", CellType::Number);
    add("Nombre", CellType::Text);
    add("Padres", CellType::Text);
    add("Nif", CellType::Text);
    for (const char* amount :
         {"Fijos", "Vari", "Come", "Subv", "Tg", "Mens", "Segu", "Insc", "Mate"})
        add(amount, CellType::Number, 2);
    for (const QString& month : kMonths)
        add(month, CellType::Number, 2);
    // The "1" keeps these flag columns apart from the amount columns of the same months: "Ene"
    // holds the amount, "Ene1" the S or N.
    for (const QString& month : kMonths)
        add(month + "1", CellType::Text);
    for (const char* text : {"Nifm", "Nifp", "nombrem", "1apellp", "2apellp", "nombrep", "1apell",
                             "2apell", "nombren", "nifn", "1apellm", "2apellm"})
        add(text, CellType::Text);
    add("fecnac", CellType::Date);
    return columns;
}

// The helpers below draw from the shared generator, so an added or dropped draw shifts the values
// that follow, in this row and in later ones.
TableRow Row(Generator& random, int code) {
    const auto name = [&] { return kNames.at(random.next(int(kNames.size()))); };
    const auto surname = [&] { return kSurnames.at(random.next(int(kSurnames.size()))); };
    // The number runs from 10000000 to 99999998, so it has eight digits in every case.
    const auto nif = [&] { return QString::number(10000000 + random.next(89999999)) + "X"; };
    // Draws 0 to 44999, which gives amounts from 1.00 to 450.99.
    const auto amount = [&] { return (random.next(45000) + 100) / 100.0; };
    TableRow row;
    // Equals the number of columns in Columns, so the row is filled without growing.
    row.reserve(51);
    row.push_back(double(code));
    row.push_back(2024.0);
    row.push_back(name() + " " + surname() + " " + surname());
    row.push_back(name() + " Y " + name() + " " + surname());
    row.push_back(nif());
    // About 30 in 100 of these amounts are left empty, as an invalid QVariant. An empty cell takes
    // one draw and a filled one two, since amount() is not called for the former.
    for (int i = 0; i < 9; ++i)
        row.push_back(random.next(100) < 30 ? QVariant() : QVariant(amount()));
    for (int i = 0; i < 12; ++i)
        row.push_back(amount());
    for (int i = 0; i < 12; ++i)
        row.push_back(random.next(100) < 85 ? QStringLiteral("S") : QStringLiteral("N"));
    row.push_back(nif());
    row.push_back(nif());
    // Repeats name, surname, surname three times. With the two values before and the one after,
    // this fills the twelve text columns between the flags and the date.
    for (int i = 0; i < 9; ++i)
        row.push_back(i % 3 == 0 ? name() : surname());
    row.push_back(random.next(100) < 10 ? QVariant() : QVariant(nif()));
    // Years run from 2021 to 2024, and days stop at 28 so that the date is valid in any month.
    row.push_back(QDate(2021 + random.next(4), 1 + random.next(12), 1 + random.next(28)));
    return row;
}

// An unknown format throws before a writer or reader is created, and main turns that into a
// message and exit code 1.
QString FormatOf(const QString& fileName) {
    const auto format = FindTableFormat({}, fileName);
    if (!format)
        throw TarsellError(QStringLiteral("Formato desconocido: %1").arg(fileName));
    return format->key;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args.at(1) == u"escribir") {
            const int count = args.at(2).toInt();
            const auto writer = CreateTableWriter(FormatOf(args.at(3)), args.at(3), Columns(),
                                                  QStringLiteral("Declaraciones"));
            // One generator serves the whole file. Creating it inside the loop would give rows
            // that differ only in their code.
            Generator random;
            for (int code = 1; code <= count; ++code)
                writer->writeRow(Row(random, code));
            writer->finish();
            return 0;
        }
        if (args.size() == 3 && (args.at(1) == u"leer" || args.at(1) == u"leer-en-proceso")) {
            const QString format = FormatOf(args.at(2));
            std::unique_ptr<TableReader> reader;
            if (args.at(1) == u"leer-en-proceso")
                reader = OpenLibraryTableReader(format, args.at(2));
            // Serves plain "leer", and also "leer-en-proceso" when the call above returned no
            // reader for the format.
            if (!reader)
                reader = OpenTableReader(format, args.at(2));
            long long rows = 0;
            long long cells = 0;
            TableRow row;
            while (reader->readRow(row)) {
                ++rows;
                // Invalid values count as empty cells, the same form in which Row leaves its gaps,
                // so the total can be compared with what was written.
                for (const QVariant& value : row)
                    cells += value.isValid() ? 1 : 0;
            }
            std::printf("%lld %lld\n", rows, cells);
            return 0;
        }
    } catch (const TarsellError& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    QTextStream(stderr) << "uso: sheet_bench escribir N FICHERO | leer FICHERO | "
                           "leer-en-proceso FICHERO"
                        << Qt::endl;
    // Reached only when the arguments match none of the forms above; failures while reading or
    // writing return 1 instead.
    return 2;
}
