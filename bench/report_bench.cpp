// SPDX-License-Identifier: GPL-3.0-or-later
// The C001-like certificate (one page per child: school, child, parents, the twelve months,
// the concepts and the signature) over N synthetic declaration records to PDF, either through
// the report engine or through the peer: the same pages as one HTML document with a page
// break per child, printed by QTextDocument on a QPdfWriter. Prints seconds, pages per second
// and peak resident memory. Usage: report_bench engine|peer N OUT.pdf

#include "register/fields.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <sys/resource.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// The month loops in Certificate and WritePeer use one index from 0 to 11 for this list and for
// MonthFlagFields() and MonthAmountFields(), so the order here must match theirs, or a row would
// carry the label of another month.
const QStringList kMonths = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                             "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Values come from the index alone, with no random source, so the engine and the peer print the
// same children for the same count, and repeated runs can be compared.
std::vector<DeclarationRecord> Records(int count) {
    const QStringList names = {"Lucía", "Marc", "Ana", "Pau", "Eva", "Hugo", "Vera", "Iker"};
    const QStringList surnames = {"Pérez", "Soler", "Gil", "Vidal", "Roca", "Mir", "Sanz"};
    // The vector gets its full size before the loop and is not resized in it, which keeps the
    // reference `r` valid while a record is filled.
    std::vector<DeclarationRecord> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        DeclarationRecord& r = records[static_cast<std::size_t>(i)];
        r.autoId = i + 1;
        r.setNumber(FieldId::Codnin, i + 1);
        r.setNumber(FieldId::Ano, 2025);
        r.setText(FieldId::nombren, names[i % names.size()]);
        r.setText(FieldId::apell1, surnames[i % surnames.size()]);
        // The second surname moves on once every seven records, while the first moves on with each
        // record. Records 0 and 7 are both "Pérez" first, but get "Pérez" and "Soler" second, so
        // the pairs repeat only after 49 records.
        r.setText(FieldId::apell2, surnames[(i / 7) % surnames.size()]);
        r.setText(FieldId::nifn, QStringLiteral("%1A").arg(10000000 + i));
        // The day stops at 28, so the date is valid in any month. For i = 30 this gives month 1 +
        // 6 = 7 and day 1 + 2 = 3, that is 3 July 2023.
        r.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2023, 1 + i % 12, 1 + i % 28)));
        r.setText(FieldId::nombrem, "María");
        r.setText(FieldId::apell1m, surnames[(i + 3) % surnames.size()]);
        r.setText(FieldId::Nifm, QStringLiteral("%1B").arg(20000000 + i));
        r.setText(FieldId::nombrep, "Jordi");
        r.setText(FieldId::apell1p, surnames[(i + 5) % surnames.size()]);
        r.setText(FieldId::Nifp, QStringLiteral("%1C").arg(30000000 + i));
        for (int m = 0; m < 12; ++m) {
            // The amount is the same in the twelve months of a record and runs from 150 to 150 + 8
            // * 10.5 = 234 over nine consecutive records.
            r.setNumber(MonthAmountFields()[static_cast<std::size_t>(m)], 150 + (i % 9) * 10.5);
            // December is left as "N", so a certificate shows both states of the tick box.
            r.setText(MonthFlagFields()[static_cast<std::size_t>(m)], m < 11 ? "S" : "N");
        }
        r.setNumber(FieldId::Insc, 60);
        r.setNumber(FieldId::Mens, 1800);
        r.setNumber(FieldId::Fijos, 120);
        r.setNumber(FieldId::Come, 420);
        r.setNumber(FieldId::Subv, 300);
        // The derived values are computed from the record passed in, so this stays after the last
        // setter. The fixed date keeps them independent of the day the benchmark runs, and it is
        // the date printed above the signature.
        r.derived = haciendaCalcFields(r, QDate(2026, 1, 15));
    }
    return records;
}

// Positions and width are millimetres, and the height is fixed at 5. The kind is left at its
// default, and callers adjust the element through `el.back()` once it is in the list.
ReportElement Text(double x, double y, double w, const QString& text, int size = 9,
                   bool bold = false) {
    ReportElement e;
    e.text = text;
    e.geometryMm = {x, y, w, 5};
    e.font.setPointSize(size);
    e.font.setBold(bold);
    return e;
}

// Starts from an empty Text element, so fields share its height and its 9 point regular font, then
// switches the kind so that the content comes from the named field of the record.
ReportElement FieldAt(double x, double y, double w, const QString& field,
                      const QString& format = {}) {
    ReportElement e = Text(x, y, w, {});
    e.kind = ElementKind::Field;
    e.field = field;
    e.format = format;
    return e;
}

// Describes the page once, as a single detail band repeated for each record. Its texts and rows
// have to stay in step with the HTML in WritePeer, or the two sides would no longer do the same
// work.
Report Certificate() {
    Report report;
    report.title = "C001 - Certificado AEAT DETALLADO";
    report.dataSet = kHaciendaDataSet;
    ReportBand page;
    page.heightMm = 260;
    page.startNewPage = true;
    auto& el = page.elements;
    el << Text(0, 0, 180, "Escuela Infantil Los Pinos", 12, true)
       << Text(0, 6, 180, "NIF B12345678 · Calle Mayor 1, 46001 Valencia · Autorización 46001234")
       << Text(0, 18, 180, {}, 14, true);
    // `el.back()` is the 14 point title appended just above with empty text, so these two lines
    // must directly follow that append. The expression joins the heading with the record's Ano,
    // 2025 in this data.
    el.back().kind = ElementKind::Expression;
    el.back().expression = "\"Certificado del ejercicio \" + Ano";
    el << Text(0, 30, 30, "Niño/a:", 9, true) << FieldAt(30, 30, 100, "ncompleton")
       << Text(130, 30, 15, "NIF:") << FieldAt(145, 30, 35, "nifn")
       << Text(0, 36, 30, "Nacimiento:") << FieldAt(30, 36, 40, "fecnac", "dd/mm/yyyy")
       << Text(0, 44, 30, "Madre:", 9, true) << FieldAt(30, 44, 100, "ncompletom")
       << FieldAt(145, 44, 35, "Nifm") << Text(0, 50, 30, "Padre:", 9, true)
       << FieldAt(30, 50, 100, "ncompletop") << FieldAt(145, 50, 35, "Nifp");
    for (int m = 0; m < 12; ++m) {
        // Rows are 6 mm apart: January sits at 62 and December at 62 + 11 * 6 = 128, ending at
        // 133, above the concepts that begin at 140.
        const double y = 62 + m * 6;
        el << Text(10, y, 40, kMonths[m])
           << FieldAt(60, y + 0.75, 3.5, FieldName(MonthFlagFields()[static_cast<std::size_t>(m)]));
        el.back().kind = ElementKind::CheckMark;  // the month attended, as a ticked box
        el << FieldAt(100, y, 40, FieldName(MonthAmountFields()[static_cast<std::size_t>(m)]),
                      "#,0.00");
        el.back().alignment = Qt::AlignRight | Qt::AlignVCenter;
        el.back().borders = Border::Bottom;
    }
    // The names are resolved as fields of the record. WritePeer repeats this list with FieldId
    // values, so a concept added or moved here needs the same change there.
    const QList<std::pair<QString, QString>> concepts = {{"Inscripción", "Insc"},
                                                         {"Mensualidades", "Mens"},
                                                         {"Horario ampliado", "Fijos"},
                                                         {"Comedor", "Come"},
                                                         {"Importe satisfecho", "isatisfecho"},
                                                         {"Subvenciones", "Subv"}};
    for (int c = 0; c < concepts.size(); ++c) {
        // Six rows run from 140 to 170 mm and end at 175, clear of the place and date line at 200.
        const double y = 140 + c * 6;
        el << Text(10, y, 60, concepts[c].first)
           << FieldAt(100, y, 40, concepts[c].second, "#,0.00");
        el.back().alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    el << Text(0, 200, 180, "En Valencia, a 15 de enero de 2026")
       << Text(0, 230, 80, "Fdo.: La directora");
    ReportElement line;
    line.kind = ElementKind::Line;
    line.geometryMm = {0, 228, 80, 0};
    el << line;
    // The band is copied into the report here, and `el` refers to the local `page`, so elements
    // appended after this line would not reach the report.
    report.detail = page;
    return report;
}

// The locale is static because this runs 18 times per child, and building it each time would add
// to the peer's time. Two decimals are kept, so 160.5 becomes "160,50".
QString Money(double value) {
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    return spanish.toString(value, 'f', 2);
}

// The peer: the same pages as one HTML document.
bool WritePeer(const HaciendaModel& model, const QString& path) {
    // The HTML of the whole run gathers in one string before it is parsed, so its size grows with
    // the count and is part of the peer's peak memory.
    QString html;
    for (int row = 0; row < model.rowCount(); ++row) {
        const DeclarationRecord& r = model.record(row);
        // The year fills %1 first, then the call with several arguments fills %2 to %8 in one
        // pass, so a percent sign inside a name is not taken for a marker. The "60%" of the table
        // width is followed by a quote, not a digit, and is left alone.
        html +=
            QStringLiteral(
                "<div style=\"page-break-after:always\">"
                "<p><b>Escuela Infantil Los Pinos</b><br>NIF B12345678 · Calle "
                "Mayor 1, 46001 Valencia · Autorización 46001234</p>"
                "<h2>Certificado del ejercicio %1</h2>"
                "<p>Niño/a: %2 &nbsp; NIF: %3<br>Nacimiento: %4<br>Madre: %5 "
                "%6<br>Padre: %7 %8</p><table width=\"60%\">")
                .arg(r.number(FieldId::Ano))
                .arg(DerivedText(r, FieldId::ncompleton).value_or(QString()), r.text(FieldId::nifn),
                     r.dateValue(FieldId::fecnac).date().toString("dd/MM/yyyy"),
                     DerivedText(r, FieldId::ncompletom).value_or(QString()), r.text(FieldId::Nifm),
                     DerivedText(r, FieldId::ncompletop).value_or(QString()),
                     r.text(FieldId::Nifp));
        for (int m = 0; m < 12; ++m) {
            html +=
                QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>")
                    .arg(kMonths[m])
                    .arg(r.text(MonthFlagFields()[static_cast<std::size_t>(m)]) == "S" ? "&#9745;"
                                                                                       : "&#9744;")
                    .arg(Money(r.number(MonthAmountFields()[static_cast<std::size_t>(m)])));
        }
        html += QStringLiteral("</table><table width=\"60%\">");
        // The derived number is preferred and the stored one is the fallback, which lets one loop
        // print both computed amounts such as isatisfecho and plain ones such as Insc.
        for (const auto& [label, id] :
             QList<std::pair<QString, FieldId>>{{"Inscripción", FieldId::Insc},
                                                {"Mensualidades", FieldId::Mens},
                                                {"Horario ampliado", FieldId::Fijos},
                                                {"Comedor", FieldId::Come},
                                                {"Importe satisfecho", FieldId::isatisfecho},
                                                {"Subvenciones", FieldId::Subv}}) {
            html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                        .arg(label, Money(DerivedNumber(r, id).value_or(r.number(id))));
        }
        html += QStringLiteral(
            "</table><p>En Valencia, a 15 de enero de 2026</p><br><br>"
            "<p>______________________<br>Fdo.: La directora</p></div>");
    }
    QPdfWriter writer(path);
    // The 15 mm margins leave 210 - 30 = 180 mm of A4 width, the same as the widest elements in
    // Certificate.
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QTextDocument document;
    document.setHtml(html);
    document.print(&writer);
    return true;
}

// Makes the records when the engine opens the data set, whatever its name or request, so building
// them counts in the measured time, as it does for the peer.
class SyntheticRecords : public ReportDataSource {
public:
    explicit SyntheticRecords(int count) : count_(count) {}
    std::unique_ptr<QAbstractItemModel> open(const QString&, const Report&, const DataRequest&,
                                             QString*) override {
        return std::make_unique<HaciendaModel>(::Records(count_));
    }

private:
    int count_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: report_bench engine|peer N SALIDA.pdf\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    const QString out = QString::fromLocal8Bit(argv[3]);
    QElapsedTimer timer;
    timer.start();
    // The peer's figure stays at one page per child as requested, while the engine replaces it
    // with the count from its own layout.
    int pages = count;
    if (mode == "peer") {
        const HaciendaModel model(::Records(count));
        WritePeer(model, out);
    } else {
        const Report report = Certificate();
        SyntheticRecords data(count);
        ReportRun run(report, data);
        QString error;
        // The PDF is written only if the layout succeeded, and `error` holds the message of
        // whichever step failed.
        if (!run.layOut(&error) || !WriteReportPdf(run, out, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        pages = run.pageCount();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024. It is the highest value of
    // the whole process, so the two modes need separate runs to be compared.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Tab-separated columns: mode, records, pages, seconds, pages per second and peak megabytes.
    std::printf("%s\t%d\t%d\t%.2f\t%.0f\t%.1f\n", qPrintable(mode), count, pages, seconds,
                pages / seconds, usage.ru_maxrss / 1024.0);
    return 0;
}
