// SPDX-License-Identifier: GPL-3.0-or-later
// Times the data grid over the real declaration table against a plain QTableView over a
// QSqlQueryModel of the same table: first paint, sorting by a text column, grouping by Ano,
// filtering, and the peak memory of each. Each side runs in a process of its own so that the
// peaks do not mix.
//
//   grid_bench [--rows N] [--data DIR]       generate N records (100000) and compare
//   grid_bench --side grid|peer --data DIR   one side only, figures as "RESULT name value"
//   grid_bench --side S --open-only ...      one side up to its first paint, to profile

#include "declaration/windows/declarationmodel.h"
#include "register/datamodule.h"
#include "register/dataset.h"
#include "register/sqlstore.h"
#include "register/store.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <sys/resource.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarsell;

namespace {

QTextStream out(stdout);

double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
            }
        }
    }
    return -1;
}

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Minor page faults of this thread so far: the fresh memory an opening touches, which costs time
// that instruction counts do not show.
double threadPageFaults() {
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? static_cast<double>(usage.ru_minflt) : -1;
}

void result(const char* name, double value) {
    out << "RESULT " << name << ' ' << QString::number(value, 'f', 4) << Qt::endl;
}

// Waits for a window's first frame: the first expose of its window that paints the table's
// viewport. The expose is handled here, so the time is taken when every widget has been painted
// and the frame handed to the display, before whatever the painting left queued runs; that is
// timed too, until nothing is left to do (`settled`).
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* viewport, const QElapsedTimer& clock) : viewport_(viewport), clock_(clock) {
        viewport_->installEventFilter(this);
        qApp->installEventFilter(this);
    }
    bool shown = false;
    double shownAt = 0;  // seconds on the clock
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Paint) {
            viewportPainted_ = true;
        } else if (!shown && event->type() == QEvent::Expose && watched->isWindowType()) {
            qApp->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);  // paints and flushes the frame
            shown = viewportPainted_;
            if (shown) {
                shownAt = seconds(clock_);
            } else {
                qApp->installEventFilter(this);
            }
            return true;
        }
        return false;
    }

private:
    QWidget* viewport_;
    const QElapsedTimer& clock_;
    bool viewportPainted_ = false;
};

// Reports `open` (the first frame) and `open.settled` (once what it left queued has run).
void waitForFirstFrame(FirstFrame& frame, const QElapsedTimer& clock) {
    while (!frame.shown) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    result("open", frame.shownAt);
    QCoreApplication::processEvents();
    result("open.settled", seconds(clock));
}

const char* const kKids[] = {"HUGO",    "MARTIN", "LUCAS",   "LEO",  "MATEO",  "ALMA",    "SOFIA",
                             "VALERIA", "JULIA",  "MARTINA", "NORA", "OLIVIA", "DANIELA", "ALBA"};
const char* const kSurnames[] = {"GARCIA",   "RODRIGUEZ", "GONZALEZ",  "FERNANDEZ", "LOPEZ",
                                 "MARTINEZ", "SANCHEZ",   "PEREZ",     "GOMEZ",     "MARTIN",
                                 "JIMENEZ",  "RUIZ",      "HERNANDEZ", "DIAZ",      "MORENO",
                                 "MUÑOZ",    "ÁLVAREZ"};
const char* const kMothers[] = {"MARIA", "CARMEN", "ANA",   "ISABEL", "LAURA", "CRISTINA",
                                "MARTA", "LUCIA",  "ELENA", "PAULA",  "SARA",  "RAQUEL"};

void generate(const QString& folder, int rows) {
    auto store = SqlDeclarationStore::openSqlite(folder);
    QRandomGenerator random(20240101);
    const auto pick = [&random](const auto& list) {
        return QString::fromUtf8(list[random.bounded(static_cast<int>(std::size(list)))]);
    };
    StoreTransaction transaction(*store);
    for (int i = 1; i <= rows; ++i) {
        DeclarationRecord r;
        const QString kid = pick(kKids);
        const QString s1 = pick(kSurnames);
        const QString s2 = pick(kSurnames);
        const QString mother = pick(kMothers);
        r.setNumber(FieldId::Codnin, i);
        r.setNumber(FieldId::Ano, 2021 + random.bounded(4));
        r.setText(FieldId::Nombre, kid + QLatin1Char(' ') + s1 + QLatin1Char(' ') + s2);
        r.setText(FieldId::Padres, mother + QLatin1Char(' ') + s2);
        r.setText(FieldId::Nif,
                  QString::number(10000000 + random.bounded(89999999)) + QLatin1Char('T'));
        const double month = 180 + random.bounded(27000) / 100.0;
        r.setNumber(FieldId::Mens, month);
        r.setNumber(FieldId::Insc, random.bounded(15000) / 100.0);
        for (FieldId m : MonthAmountFields()) {
            if (random.bounded(100) > 8) {
                r.setNumber(m, month);
            }
        }
        for (FieldId m : MonthFlagFields()) {
            r.setText(m, random.bounded(100) < 85 ? QStringLiteral("S") : QStringLiteral("N"));
        }
        r.setText(FieldId::nombrem, mother);
        r.setText(FieldId::apell1m, s2);
        r.setText(FieldId::nombren, kid);
        r.setText(FieldId::apell1, s1);
        r.setText(FieldId::apell2, s2);
        r.setDate(FieldId::fecnac,
                  DateValue::fromDate(QDate(2020 + random.bounded(4), 1 + random.bounded(12),
                                            1 + random.bounded(28))));
        store->insert(r);
    }
    transaction.commit();
}

// Pictures of the grid after each step, for looking at it under a virtual display.
QString g_shots;

void shot(QWidget& widget, const char* name) {
    if (!g_shots.isEmpty()) {
        QDir().mkpath(g_shots);
        widget.grab().save(
            QDir(g_shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

// Stops a side after the first paint, for profiling the opening alone.
bool g_openOnly = false;

int runGrid(const QString& folder) {
    const double faultsBefore = threadPageFaults();
    QElapsedTimer timer;
    timer.start();
    DataModule dm(SqlDeclarationStore::openSqlite(folder));
    result("open.datamodule", seconds(timer));
    DeclarationTableModel model(dm.dshacienda());
    DataGrid grid;
    result("open.widgets", seconds(timer));
    grid.setSourceModel(&model, model.columnOf(FieldId::Codnin));
    result("open.model", seconds(timer));
    BindCurrentRecord(grid, dm.dshacienda());
    grid.resize(1200, 800);
    FirstFrame frame(grid.view()->viewport(), timer);
    grid.show();
    waitForFirstFrame(frame, timer);
    result("open.faults", threadPageFaults() - faultsBefore);
    result("rows", model.rowCount());
    if (g_openOnly) {
        return 0;
    }

    shot(grid, "open");
    const auto timed = [&grid](const char* name, const std::function<void()>& action) {
        QElapsedTimer t;
        t.start();
        action();
        grid.view()->viewport()->repaint();
        QCoreApplication::processEvents();
        result(name, seconds(t));
        shot(grid, name);
    };
    const int nombre = model.columnOf(FieldId::Nombre);
    const int ano = model.columnOf(FieldId::Ano);
    timed("sort", [&] { grid.sortByColumn(nombre, Qt::AscendingOrder); });
    timed("resort", [&] { grid.sortByColumn(nombre, Qt::DescendingOrder); });
    // Paging through sorted rows reads records scattered over the table.
    {
        QElapsedTimer t;
        t.start();
        for (int page = 0; page < 20; ++page) {
            grid.navigate(NavigatorButton::NextPage);
            grid.view()->viewport()->repaint();
        }
        result("page", seconds(t) / 20);
    }
    timed("group", [&] { grid.groupByColumn(ano); });
    timed("filter", [&] {
        grid.setColumnFilter(
            {nombre,
             false,
             {{FilterOperator::BeginsWith, QStringLiteral("A"), QStringLiteral("A")}}});
    });
    timed("ungroup", [&] { grid.clearGrouping(); });
    result("filtered", grid.gridModel()->filteredRowCount());
    result("peak", peakMegabytes());
    return 0;
}

int runPeer(const QString& folder) {
    const double faultsBefore = threadPageFaults();
    QElapsedTimer timer;
    timer.start();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
    db.setDatabaseName(QDir(folder).filePath(SqlDeclarationStore::sqliteFileName()));
    if (!db.open()) {
        return 1;
    }
    QSqlQueryModel model;
    const QString select = QStringLiteral("SELECT * FROM aeat2018 ");
    model.setQuery(select + QStringLiteral("ORDER BY \"Codnin\""), db);
    result("open.datamodule", seconds(timer));
    QTableView view;
    result("open.widgets", seconds(timer));
    view.setModel(&model);
    result("open.model", seconds(timer));
    view.resize(1200, 800);
    FirstFrame frame(view.viewport(), timer);
    view.show();
    waitForFirstFrame(frame, timer);
    result("open.faults", threadPageFaults() - faultsBefore);
    if (g_openOnly) {
        return 0;
    }

    // The peer sorts and filters by asking the database again, and has to read every row
    // to show the last ones.
    const auto timed = [&](const char* name, const QString& tail) {
        QElapsedTimer t;
        t.start();
        model.setQuery(select + tail, db);
        while (model.canFetchMore()) {
            model.fetchMore();
        }
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        result(name, seconds(t));
    };
    timed("sort", QStringLiteral("ORDER BY \"Nombre\""));
    timed("resort", QStringLiteral("ORDER BY \"Nombre\" DESC"));
    timed("group", QStringLiteral("ORDER BY \"Ano\", \"Nombre\" DESC"));
    timed("filter", QStringLiteral("WHERE \"Nombre\" LIKE 'A%' ORDER BY \"Ano\", \"Nombre\" DESC"));
    result("filtered", model.rowCount());
    result("peak", peakMegabytes());
    return 0;
}

QMap<QString, double> runSide(const QString& side, const QString& folder, bool openOnly = false) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--side"), side, QStringLiteral("--data"), folder};
    if (openOnly) {
        arguments << QStringLiteral("--open-only");
    }
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    QMap<QString, double> figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "RESULT") {
            figures.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
        }
    }
    if (process.exitCode() != 0 || figures.isEmpty()) {
        out << "the " << side << " side failed" << Qt::endl;
    }
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int compare(int rows, QString folder) {
    QTemporaryDir temporary;
    if (folder.isEmpty()) {
        folder = temporary.path();
    }
    if (!QFile::exists(QDir(folder).filePath(SqlDeclarationStore::sqliteFileName()))) {
        QElapsedTimer t;
        t.start();
        generate(folder, rows);
        out << "generated " << rows << " records in "
            << QString::number(t.elapsed() / 1000.0, 'f', 2) << " s" << Qt::endl;
    }
    // The best of three runs per side; peaks are the highest seen.
    QMap<QString, double> grid;
    QMap<QString, double> peer;
    for (int run = 0; run < 3; ++run) {
        for (auto [side, figures] :
             {std::pair{QStringLiteral("grid"), &grid}, std::pair{QStringLiteral("peer"), &peer}}) {
            const auto now = runSide(side, folder);
            for (auto it = now.begin(); it != now.end(); ++it) {
                const bool peak = it.key() == QLatin1String("peak");
                if (!figures->contains(it.key())) {
                    figures->insert(it.key(), it.value());
                } else if (peak) {
                    (*figures)[it.key()] = std::max((*figures)[it.key()], it.value());
                } else {
                    (*figures)[it.key()] = std::min((*figures)[it.key()], it.value());
                }
            }
        }
    }
    // The first paint of either side moves by more than their difference from one opening to
    // the next (this machine's load, its memory): its figure is the median of many openings,
    // taken in turns.
    constexpr int kOpenings = 11;
    std::vector<double> gridOpenings;
    std::vector<double> peerOpenings;
    for (int run = 0; run < kOpenings; ++run) {
        gridOpenings.push_back(
            runSide(QStringLiteral("grid"), folder, true).value(QStringLiteral("open")));
        peerOpenings.push_back(
            runSide(QStringLiteral("peer"), folder, true).value(QStringLiteral("open")));
    }
    grid.insert(QStringLiteral("open.median"), median(gridOpenings));
    peer.insert(QStringLiteral("open.median"), median(peerOpenings));

    out << Qt::endl
        << "records " << grid.value(QStringLiteral("rows")) << ", filtered rows: grid "
        << grid.value(QStringLiteral("filtered")) << ", peer "
        << peer.value(QStringLiteral("filtered")) << Qt::endl
        << "best of 3 runs (the first paint: median of 11 openings); peer = QTableView over "
           "QSqlQueryModel (re-query and fetch all)"
        << Qt::endl
        << Qt::endl;
    out << QStringLiteral("%1 %2 %3 %4  %5")
               .arg(QStringLiteral("operation"), -26)
               .arg(QStringLiteral("grid"), 9)
               .arg(QStringLiteral("peer"), 9)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("target"))
        << Qt::endl;
    bool pass = true;
    // `factor`: the most the grid may take against the peer (0: not comparable). Operations
    // under 50 ms pass at twice the peer's time, where a millisecond is most of the difference,
    // but not the first paint, whose target is the peer's own time.
    const auto line = [&](const QString& label, const QString& key, double absolute,
                          double factor) {
        const double g = grid.value(key);
        const double p = peer.value(key);
        const double ratio = p > 0 ? g / p : 0;
        bool ok = true;
        QString target;
        if (factor > 0) {
            ok = g <= factor * p || (factor >= 2 && g <= 0.05);
            target = QStringLiteral("<= %1 x peer").arg(factor);
        }
        if (absolute > 0) {
            ok = ok && g <= absolute;
            target += (target.isEmpty() ? QString() : QStringLiteral(", ")) +
                      QStringLiteral("<= %1 s").arg(absolute);
        }
        pass = pass && ok;
        out << QStringLiteral("%1 %2 %3 %4  %5 %6")
                   .arg(label, -26)
                   .arg(g, 9, 'f', 4)
                   .arg(p, 9, 'f', 4)
                   .arg(ratio, 7, 'f', 2)
                   .arg(target)
                   .arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
            << Qt::endl;
    };
    line(QStringLiteral("first paint, median (s)"), QStringLiteral("open.median"), 0.5, 1);
    line(QStringLiteral("first paint, best run (s)"), QStringLiteral("open"), 0, 0);
    line(QStringLiteral("open until settled (s)"), QStringLiteral("open.settled"), 0, 0);
    line(QStringLiteral("sort by Nombre (s)"), QStringLiteral("sort"), 0, 2);
    line(QStringLiteral("sort again, descending (s)"), QStringLiteral("resort"), 0, 2);
    line(QStringLiteral("group by Ano (s)"), QStringLiteral("group"), 0, 0);
    line(QStringLiteral("filter Nombre 'A...' (s)"), QStringLiteral("filter"), 0, 2);
    const double gp = grid.value(QStringLiteral("peak"));
    const double pp = peer.value(QStringLiteral("peak"));
    const bool memoryOk = gp <= 300;
    pass = pass && memoryOk;
    out << QStringLiteral("%1 %2 %3 %4  <= 300 MB %5")
               .arg(QStringLiteral("peak memory (MB)"), -26)
               .arg(gp, 9, 'f', 1)
               .arg(pp, 9, 'f', 1)
               .arg(pp > 0 ? gp / pp : 0, 7, 'f', 2)
               .arg(memoryOk ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
        << Qt::endl;
    out << "(the peer cannot group: its figure for grouping is ORDER BY \"Ano\" re-query, for "
           "reference)"
        << Qt::endl
        << "ungroup (grid only): " << QString::number(grid.value(QStringLiteral("ungroup")), 'f', 3)
        << " s" << Qt::endl;
    return pass ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rows"), QStringLiteral("records to generate"),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption(
        {QStringLiteral("data"), QStringLiteral("data folder"), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("side"), QStringLiteral("grid or peer"), QStringLiteral("side")});
    parser.addOption({QStringLiteral("shots"),
                      QStringLiteral("folder for pictures of the grid side"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("open-only"),
                      QStringLiteral("one side: stop after the first paint (for profiling)")});
    parser.process(app);
    g_openOnly = parser.isSet(QStringLiteral("open-only"));
    g_shots = parser.value(QStringLiteral("shots"));
    const QString folder = parser.value(QStringLiteral("data"));
    try {
        if (parser.value(QStringLiteral("side")) == QLatin1String("grid")) {
            return runGrid(folder);
        }
        if (parser.value(QStringLiteral("side")) == QLatin1String("peer")) {
            return runPeer(folder);
        }
        return compare(parser.value(QStringLiteral("rows")).toInt(), folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "grid_bench: %s\n", error.what());
        return 1;
    }
}
