// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end checks of tarsell-cli: each test runs the built tool in its own application folder
// and looks only at what a script would see (standard output bytes, standard error text, exit
// status and the files left behind).

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "testserver.h"
#include "toolrun.h"

using namespace Qt::StringLiterals;

using Fields = QMap<QString, QString>;

namespace {

// Every test runs on the SQLite file of the folder and, when the test run has a server, again
// with the folder's data in PostgreSQL (--bd).
enum class Backend { Sqlite, Postgres };
Backend g_backend = Backend::Sqlite;

using CliRun = tarsell::test::ToolRun;

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing file>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// The standard output of a successful run; otherwise the failure, so that a comparison shows
// the tool's own error message.
QByteArray outputOf(const CliRun& run) {
    if (run.exitCode == 0) {
        return run.out;
    }
    return "exit " + QByteArray::number(run.exitCode) + ": " + run.err;
}

// An application folder for one test: the tool keeps its database in db/ and writes
// presentation files into modelos/, which the user creates.
class AppFolder {
public:
    explicit AppFolder(bool withModelsFolder = true) {
        if (withModelsFolder) {
            QDir(dir_.path()).mkdir(QStringLiteral("modelos"));
        }
        if (g_backend == Backend::Postgres) {
            database_ = tarsell::test::EmptyTestDatabase().url();
        }
    }

    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString modelPath(const QString& name) const {
        return filePath(QStringLiteral("modelos/") + name);
    }
    QStringList modelFiles() const {
        return QDir(filePath(QStringLiteral("modelos")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    CliRun run(const QStringList& args, const QByteArray& input = {}) const {
        QStringList global{QStringLiteral("--carpeta"), dir_.path()};
        if (!database_.isEmpty()) {
            global << QStringLiteral("--bd") << database_;
        }
        return runTool(global + args, input);
    }

    static CliRun runTool(const QStringList& args, const QByteArray& input = {}) {
        return tarsell::test::RunTool(QStringLiteral(TARSELL_CLI), args, input);
    }

    // Writes `csv` into the folder and imports it.
    CliRun import(const QByteArray& csv, const QStringList& options = {}) {
        const QString file = filePath(QStringLiteral("entrada-%1.csv").arg(++imports_));
        writeBytes(file, csv);
        return run(QStringList{QStringLiteral("importar"), file} + options);
    }

    QByteArray listing() const { return outputOf(run({QStringLiteral("listar")})); }

    // The database this folder's runs use: empty for the folder's own SQLite file.
    const QString& database() const { return database_; }

private:
    QTemporaryDir dir_;
    QString database_;
    int imports_ = 0;
};

QByteArray importSummary(int appended, int updated) {
    return QStringLiteral("Registros añadidos: %1; actualizados: %2.\n")
        .arg(appended)
        .arg(updated)
        .toUtf8();
}

// The records of a `listar` output, each as field name → listed text.
QList<Fields> parseListing(const QByteArray& listing) {
    QStringList lines = QString::fromUtf8(listing).split(u'\n');
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty()) {
        return {};
    }
    const QStringList header = lines.takeFirst().split(u'\t');
    QList<Fields> records;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        Fields record;
        for (qsizetype i = 0; i < header.size(); ++i) {
            record.insert(header.at(i), cells.value(i, QStringLiteral("<missing cell>")));
        }
        records.append(record);
    }
    return records;
}

// A `listar` output without its Auto column: the counter is handed out again on import.
QByteArray withoutAutoColumn(const QByteArray& listing) {
    QList<QByteArray> lines = listing.split('\n');
    const qsizetype autoColumn = lines.first().split('\t').indexOf("Auto");
    if (autoColumn < 0) {
        return listing;
    }
    for (QByteArray& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        QList<QByteArray> cells = line.split('\t');
        cells.removeAt(autoColumn);
        line = cells.join('\t');
    }
    return lines.join('\n');
}

// While alive, the tools this test starts run with `name` set to `value` in their environment
// (removed when `value` is null).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

const QByteArray kExportHeader =
    "Codnin,Fecha,Nombre,Padres,Nif,Baseimponible,Ano,Serie,B1,B2,B3,B4,Fijos,Vari,Come,Subv,Tg,"
    "Mens,Segu,Insc,Mate,Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic,Ene1,Feb1,Mar1,Abr1,"
    "May1,Jun1,Jul1,Ago1,Sep1,Oct1,Nov1,Dic1,Nifm,Nifp,nombrem,1apellp,2apellp,nombrep,1apell,"
    "2apell,nombren,nifn,1apellm,2apellm,fecnac";

const QByteArray kListingHeader =
    "Codnin\tFecha\tNombre\tPadres\tNif\tBaseimponible\tAno\tSerie\tB1\tB2\tB3\tB4\tFijos\tVari\t"
    "Come\tSubv\tTg\tMens\tSegu\tInsc\tMate\tAuto\tEne\tFeb\tMar\tAbr\tMay\tJun\tJul\tAgo\tSep\t"
    "Oct\tNov\tDic\ttotal\tEne1\tFeb1\tMar1\tAbr1\tMay1\tJun1\tJul1\tAgo1\tSep1\tOct1\tNov1\tDic1\t"
    "Nifm\tNifp\tnombrem\t1apellp\t2apellp\tnombrep\t1apell\t2apell\tnombren\tnifn\t1apellm\t"
    "2apellm\tfecnac\tedad\tisatisfecho\tncompleton\tncompletop\tncompletom\n";

// Twelve identity fields, the birth date and twelve month flags, all empty.
const QByteArray kEmptyPersonAndMonths(25, ';');

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanupTestCase();

    void nifFromArguments_data();
    void nifFromArguments();
    void nifReadsStandardInputLineByLine();

    void readingCommandsNeverCreateADatabase_data();
    void readingCommandsNeverCreateADatabase();
    void listingOfEmptyTableIsHeaderOnly();
    void folderMustExist_data();
    void folderMustExist();
    void importNamesAMissingFileInSpanish_data();
    void importNamesAMissingFileInSpanish();
    void importComposesAndCountsCharacters();
    void listingOfLockedDatabaseFailsBeforeItsFirstLine();
    void listingShowsOlderOutOfRangeData();
    void modelo233RefusesNamesOutsideItsFolder_data();
    void modelo233RefusesNamesOutsideItsFolder();
    void listingFormatsValues_data();
    void listingFormatsValues();

    void exportThenImportGivesSameRecords();
    void keysUpdateMatchingRecordsAndAppendOthers();
    void tableFilesExportAndImportBack_data();
    void tableFilesExportAndImportBack();
    void formatsListWhatCanBeReadAndWritten();
    void tableFileOptionsAreChecked_data();
    void tableFileOptionsAreChecked();
    void importErrorLeavesTableUnchanged_data();
    void importErrorLeavesTableUnchanged();

    void modelo233Options_data();
    void modelo233Options();
    void modelo233RejectsBadOptions_data();
    void modelo233RejectsBadOptions();
    void modelo233NeedsModelsFolder();
    void modelo233WritesExactBytes();
    void modelo233UnencodableCharacterKeepsEarlierFile();

    void unknownCommandFails();

    void databaseFromEnvironmentOrOption();
    void badDatabaseAddressIsRefused_data();
    void badDatabaseAddressIsRefused();
    void copyMovesEveryRecord();
    void importReadsTheDecimalSeparatorAndCodesNewRecords_data();
    void importReadsTheDecimalSeparatorAndCodesNewRecords();
    void importLeavesOutRowsWithoutValues();
    void copyRefusesATargetWithRecordsUnlessForced();

    void excelExportOpensElsewhereOnASpanishDesktop();
    void onlyTheToolsOwnMessagesReachTheUser_data();
    void onlyTheToolsOwnMessagesReachTheUser();
    void aWriteTheSystemRefusesIsAnError_data();
    void aWriteTheSystemRefusesIsAnError();
};

// Cases about the SQLite file of the application folder itself (a macro: QSKIP must return
// from the test function).
#define SKIP_UNLESS_SQLITE()                                                               \
    if (g_backend != Backend::Sqlite) {                                                    \
        QSKIP("Solo se aplica a la base de datos SQLite de la carpeta de la aplicación."); \
    }

void TestCli::initTestCase_data() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("sqlite") << Backend::Sqlite;
    QTest::newRow("postgresql") << Backend::Postgres;
}

void TestCli::init() {
    QFETCH_GLOBAL(Backend, backend);
    g_backend = backend;
    if (backend == Backend::Postgres && !tarsell::test::HaveTestServer()) {
        QSKIP(tarsell::test::kNoServerMessage);
    }
}

void TestCli::cleanupTestCase() {
    tarsell::test::DropTestDatabase();
}

void TestCli::nifFromArguments_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QString>("verdict");

    const QString valid = QStringLiteral("válido");
    const QString invalid = QStringLiteral("no válido");
    const QString empty = QStringLiteral("vacío");

    QTest::newRow("dni with dots, dash, lower-case letter")
        << u"1.234.567-l"_s << u"01234567L"_s << valid;
    QTest::newRow("nie with separators") << u"x-123.456/7l"_s << u"X1234567L"_s << valid;
    QTest::newRow("two letters padded") << u"ab"_s << u"AB000000000"_s << valid;
    QTest::newRow("dni") << u"12345678Z"_s << u"12345678Z"_s << valid;
    QTest::newRow("nie") << u"X1234567L"_s << u"X1234567L"_s << valid;
    QTest::newRow("company, digit control") << u"B12345674"_s << u"B12345674"_s << valid;
    QTest::newRow("company, letter control") << u"P1234567D"_s << u"P1234567D"_s << valid;
    QTest::newRow("K with dni letter") << u"K1234567L"_s << u"K1234567L"_s << valid;
    QTest::newRow("country prefix") << u"ES12345678Z"_s << u"ES12345678Z"_s << valid;
    QTest::newRow("dni wrong letter") << u"12345678A"_s << u"12345678A"_s << invalid;
    QTest::newRow("nie wrong letter") << u"Y1234567L"_s << u"Y1234567L"_s << invalid;
    QTest::newRow("K with digit control") << u"K12345674"_s << u"K12345674"_s << invalid;
    QTest::newRow("B with letter control") << u"B1234567D"_s << u"B1234567D"_s << invalid;
    QTest::newRow("unknown first letter") << u"T12345674"_s << u"T12345674"_s << invalid;
    QTest::newRow("empty argument") << u""_s << u""_s << empty;
    QTest::newRow("only separators") << u" - . / "_s << u""_s << empty;
}

void TestCli::nifFromArguments() {
    QFETCH(QString, typed);
    QFETCH(QString, normalised);
    QFETCH(QString, verdict);

    AppFolder folder;
    const CliRun run = folder.run({QStringLiteral("nif"), typed});

    QCOMPARE(outputOf(run), (typed + u'\t' + normalised + u'\t' + verdict + u'\n').toUtf8());
}

void TestCli::nifReadsStandardInputLineByLine() {
    AppFolder folder;
    const CliRun run =
        folder.run({QStringLiteral("nif")}, "12345678z\r\n\r\nb-12345674\r\nY1234567L");

    // The verdicts as UTF-8 bytes: "á" is C3 A1 and "í" is C3 AD.
    QCOMPARE(outputOf(run), QByteArray("12345678z\t12345678Z\tv\xC3\xA1"
                                       "lido\n"
                                       "\t\tvac\xC3\xAD"
                                       "o\n"
                                       "b-12345674\tB12345674\tv\xC3\xA1"
                                       "lido\n"
                                       "Y1234567L\tY1234567L\tno v\xC3\xA1"
                                       "lido\n"));
}

void TestCli::readingCommandsNeverCreateADatabase_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("listar") << QStringList{"listar"};
    QTest::newRow("exportar") << QStringList{"exportar", "SALIDA"};
    QTest::newRow("modelo233") << QStringList{"modelo233", "--ejercicio", "2024"};
}

void TestCli::readingCommandsNeverCreateADatabase() {
    SKIP_UNLESS_SQLITE();
    QFETCH(QStringList, args);
    AppFolder folder;
    if (args.first() == u"exportar") {
        args.last() = folder.filePath(args.last());
    }
    const CliRun run = folder.run(args);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).startsWith(
                 QStringLiteral("tarsell-cli: No hay ninguna base de datos en ")),
             run.err.constData());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("db"))));
    QCOMPARE(folder.modelFiles(), QStringList());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("SALIDA"))));
}

void TestCli::listingOfEmptyTableIsHeaderOnly() {
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin\r\n")), importSummary(0, 0));

    QCOMPARE(folder.listing(), kListingHeader);
}

void TestCli::folderMustExist_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("listar") << QStringList{"listar"};
    QTest::newRow("importar") << QStringList{"importar", "ENTRADA"};
    QTest::newRow("nif") << QStringList{"nif", "12345678Z"};
}

// A mistyped --carpeta must not become a new installation.
void TestCli::folderMustExist() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("mal/escrita"));
    QFile input(QDir(dir.path()).filePath(QStringLiteral("ENTRADA")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("Codnin\r\n1\r\n");
    input.close();
    if (args.first() == u"importar") {
        args.last() = input.fileName();
    }

    QProcess process;
    process.start(QStringLiteral(TARSELL_CLI),
                  QStringList{QStringLiteral("--carpeta"), missing} + args);
    QVERIFY(process.waitForFinished(120000));

    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("tarsell-cli: la carpeta «%1» no existe.\n")
                 .arg(QDir::toNativeSeparators(missing)));
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("mal"))));
}

void TestCli::importNamesAMissingFileInSpanish_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringLiteral("no-existe.csv")
                                  << QStringLiteral("tarsell-cli: No existe el fichero %1.\n");
    QTest::newRow("folder") << QStringLiteral("modelos")
                            << QStringLiteral("tarsell-cli: %1 es una carpeta, no un fichero.\n");
}

void TestCli::importNamesAMissingFileInSpanish() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    AppFolder folder;
    const QString path = folder.filePath(name);

    const CliRun run = folder.run({QStringLiteral("importar"), path});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), message.arg(QDir::toNativeSeparators(path)));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("db"))));
}

// Names are stored composed and counted as a reader counts them.
void TestCli::importComposesAndCountsCharacters() {
    AppFolder folder;
    const QByteArray emoji13 = QStringLiteral(u"😀").repeated(13).toUtf8();
    QCOMPARE(outputOf(folder.import("Codnin,nombren,1apell\r\n1," + emoji13 + ",Jose\xCC\x81\r\n")),
             importSummary(1, 0));
    const QList<Fields> records = parseListing(folder.listing());
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0]["nombren"], QString::fromUtf8(emoji13));
    QCOMPARE(records[0]["1apell"], QStringLiteral("José"));

    const CliRun run = folder.import("Codnin,nombren\r\n2," + emoji13 + emoji13 + "\r\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(
                 QStringLiteral("tiene 26 caracteres y el campo admite como máximo 25")),
             run.err.constData());
}

// Under a lock held longer than the busy timeout, the listing fails before its first line and
// never takes the locked database for one without its table.
void TestCli::listingOfLockedDatabaseFailsBeforeItsFirstLine() {
    SKIP_UNLESS_SQLITE();
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin\r\n1\r\n2\r\n")), importSummary(2, 0));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(folder.filePath(QStringLiteral("db/tarsell.sqlite")));
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const CliRun run = folder.run({QStringLiteral("listar")});

        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        const QString message = QString::fromUtf8(run.err);
        QVERIFY2(message.contains(QStringLiteral("bloqueada por otro programa")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("already exists")), qPrintable(message));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    QCOMPARE(parseListing(folder.listing()).size(), 2);
}

// Values stored before the entry checks existed (or by another program) are listed one record
// a line and as they are, never converted out of range.
void TestCli::listingShowsOlderOutOfRangeData() {
    SKIP_UNLESS_SQLITE();
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Nombre\r\n1,x\r\n")), importSummary(1, 0));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(folder.filePath(QStringLiteral("db/tarsell.sqlite")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            QStringLiteral("UPDATE aeat2018 SET \"Codnin\"=1e300, \"Ano\"=-1e300, \"Mens\"=1e17, "
                           "\"Nombre\"='a'||char(9)||'b'||char(10)||'c'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    const QList<Fields> records = parseListing(folder.listing());
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0]["Codnin"], QStringLiteral("1.0000000000000001e+300"));
    QCOMPARE(records[0]["Ano"], QStringLiteral("-1.0000000000000001e+300"));
    QCOMPARE(records[0]["Mens"], QStringLiteral("1e+17"));
    QCOMPARE(records[0]["Nombre"], QStringLiteral("a b c"));
}

void TestCli::modelo233RefusesNamesOutsideItsFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../X.CSV");
    QTest::newRow("two folders up") << QStringLiteral("../../OTRA/Y.CSV");
    QTest::newRow("absolute path") << QStringLiteral("/tmp/TARSELL_FUERA.CSV");
    QTest::newRow("backslash") << QStringLiteral("..\\X.CSV");
    QTest::newRow("drive letter") << QStringLiteral("C:X.CSV");
}

void TestCli::modelo233RefusesNamesOutsideItsFolder() {
    QFETCH(QString, name);
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin\r\n1\r\n")), importSummary(1, 0));

    const CliRun run = folder.run({"modelo233", "--ejercicio", "2024", "--fichero", name});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(
        QString::fromUtf8(run.err).startsWith(
            QStringLiteral("tarsell-cli: El nombre de fichero «%1» no vale: ").arg(name.toUpper())),
        run.err.constData());
    QCOMPARE(folder.modelFiles(), QStringList());
    QCOMPARE(QDir(folder.filePath(QString())).entryList(QDir::Files),
             QStringList{QStringLiteral("entrada-1.csv")});
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/TARSELL_FUERA.CSV")));
}

void TestCli::listingFormatsValues_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Fields>("expected");

    QTest::newRow("money with two decimals, no grouping")
        << QByteArray("Codnin,Mens,Subv,B1,Baseimponible\r\n1,250.5,-3.125,1234567.891,0\r\n")
        << Fields{{"Mens", "250.50"},
                  {"Subv", "-3.12"},
                  {"B1", "1234567.89"},
                  {"Baseimponible", "0.00"}};
    QTest::newRow("codes, years and counter as integers")
        << QByteArray("Codnin,Ano\r\n12,2023\r\n")
        << Fields{{"Codnin", "12"}, {"Ano", "2023"}, {"Auto", "1"}};
    QTest::newRow("dates as dd/mm/yyyy")
        << QByteArray("Codnin,Fecha,fecnac\r\n1,1/2/2023,29/02/2020\r\n")
        << Fields{{"Fecha", "01/02/2023"}, {"fecnac", "29/02/2020"}};
    QTest::newRow("empty and missing values empty")
        << QByteArray("Codnin,Nombre,Mens,Fecha\r\n1,,,\r\n")
        << Fields{{"Nombre", ""}, {"Mens", ""}, {"Fecha", ""}, {"Serie", ""}, {"B2", ""}};
    QTest::newRow("total rounds the binary value down")
        << QByteArray("Codnin,Ene\r\n1,1.005\r\n") << Fields{{"Ene", "1.00"}, {"total", "1.00"}};
    QTest::newRow("total rounds the binary value up")
        << QByteArray("Codnin,Ene\r\n1,10.005\r\n") << Fields{{"total", "10.01"}};
    QTest::newRow("total of twelve months")
        << QByteArray(
               "Codnin,Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic\r\n"
               "1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,-0.2\r\n")
        << Fields{{"total", "0.90"}};
    QTest::newRow("amount paid skips empty fields")
        << QByteArray("Codnin,Insc,Mens,Fijos,Come\r\n1,100,250.5,,60.25\r\n")
        << Fields{{"isatisfecho", "410.75"}};
    QTest::newRow("full names") << QByteArray(
                                       "Codnin,nombren,1apell,2apell,nombrep,1apellp,2apellp\r\n"
                                       "1,ANA,PEREZ,,LUIS,GÓMEZ,RUIZ\r\n")
                                << Fields{{"ncompleton", "ANA PEREZ "},
                                          {"ncompletop", "LUIS GÓMEZ RUIZ"},
                                          {"ncompletom", "  "}};

    // The age changes with today's date, so the birth dates are taken from it.
    const QDate threeYearsAgo = QDate::currentDate().addYears(-3);
    QTest::newRow("age on the birthday")
        << ("Codnin,fecnac\r\n1," + threeYearsAgo.toString(u"dd/MM/yyyy").toUtf8() + "\r\n")
        << Fields{{"edad", "3"}};
    QTest::newRow("age the day before the birthday")
        << ("Codnin,fecnac\r\n1," + threeYearsAgo.addDays(1).toString(u"dd/MM/yyyy").toUtf8() +
            "\r\n")
        << Fields{{"edad", "2"}};
}

void TestCli::listingFormatsValues() {
    QFETCH(QByteArray, csv);
    QFETCH(Fields, expected);

    AppFolder folder;
    QCOMPARE(outputOf(folder.import(csv)), importSummary(1, 0));

    const QList<Fields> records = parseListing(folder.listing());
    QCOMPARE(records.size(), 1);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(it.key() + u'=' + records.first().value(it.key()), it.key() + u'=' + it.value());
    }
}

void TestCli::exportThenImportGivesSameRecords() {
    // Out of Codnin order, with a BOM, CR LF, quotes, commas inside cells, accents, negative
    // and many-decimal numbers and empty cells.
    const QByteArray csv =
        "\xEF\xBB\xBF"
        "Codnin,Fecha,Nombre,Padres,Nif,Baseimponible,Ano,Serie,Mens,Subv,Ene,Feb,Dic,Ene1,"
        "nombren,1apell,2apell,fecnac,Nifm\r\n"
        "30,15/09/2022,\"Núñez \"\"Peque\"\", Ana\",\"Padre, Madre\",12345678Z,-1234.5678,2022,A,"
        "0.1,3.14159265358979,123456789.123456789,-0.005,0.0000001,X,Ñoño,D'Arcy,\"O,Neil\","
        "29/02/2020,X1234567L\r\n"
        "10,,,,,,,,,,,,,,,,,,\r\n"
        "20,01/01/2000,\"dos, líneas\",,,0,1999,,250.5,,1.005,10.005,,,José,,,,\r\n";

    AppFolder original;
    QCOMPARE(outputOf(original.import(csv)), importSummary(3, 0));
    const QByteArray originalListing = original.listing();
    QCOMPARE(originalListing.count('\n'), 4);

    const QString exported = original.filePath(QStringLiteral("salida.csv"));
    QCOMPARE(outputOf(original.run({QStringLiteral("exportar"), exported})),
             QByteArray("Registros exportados: 3.\n"));
    const QByteArray exportedBytes = readBytes(exported);
    QVERIFY(exportedBytes.startsWith(kExportHeader + "\r\n10,"));
    // Stored values come back exactly, numbers in their shortest form.
    QVERIFY(exportedBytes.contains("\"Núñez \"\"Peque\"\", Ana\""));
    QVERIFY(exportedBytes.contains(",-1234.5678,2022,A,"));
    QVERIFY(exportedBytes.contains(",3.14159265358979,,0.1,"));
    QVERIFY(exportedBytes.contains(",123456789.12345679,-0.005,,,,,,,,,,0.0000001,X,"));
    QVERIFY(exportedBytes.contains(",250.5,,,,1.005,10.005,"));

    AppFolder copy;
    QCOMPARE(outputOf(copy.import(exportedBytes)), importSummary(3, 0));
    QCOMPARE(withoutAutoColumn(copy.listing()), withoutAutoColumn(originalListing));

    const QString reexported = copy.filePath(QStringLiteral("salida.csv"));
    QCOMPARE(outputOf(copy.run({QStringLiteral("exportar"), reexported})),
             QByteArray("Registros exportados: 3.\n"));
    QCOMPARE(readBytes(reexported), exportedBytes);
}

void TestCli::keysUpdateMatchingRecordsAndAppendOthers() {
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Nombre,Mens,Ene\r\n1,UNO,10,1\r\n2,DOS,20,2\r\n")),
             importSummary(2, 0));

    // Header names in any letter case; the third row matches the record the second appended.
    const CliRun run =
        folder.import("codnin,NOMBRE,mens\r\n2,DOS BIS,\r\n3,TRES,30\r\n3,TRES BIS,31\r\n",
                      {QStringLiteral("--claves"), QStringLiteral("Codnin")});
    QCOMPARE(outputOf(run), importSummary(1, 2));

    const QList<Fields> records = parseListing(folder.listing());
    QCOMPARE(records.size(), 3);
    const auto summary = [](const Fields& r) {
        return QStringList{r["Codnin"], r["Auto"], r["Nombre"], r["Mens"], r["Ene"]};
    };
    QCOMPARE(summary(records[0]), (QStringList{"1", "1", "UNO", "10.00", "1.00"}));
    QCOMPARE(summary(records[1]), (QStringList{"2", "2", "DOS BIS", "", "2.00"}));
    QCOMPARE(summary(records[2]), (QStringList{"3", "3", "TRES BIS", "31.00", ""}));
}

void TestCli::tableFilesExportAndImportBack_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("importReport");
    QTest::newRow("Paradox") << QStringLiteral("aeat2018.db") << QStringList() << QByteArray();
    QTest::newRow("dBase") << QStringLiteral("tarsell.dbf") << QStringList() << QByteArray();
    QTest::newRow("SQLite, table named")
        << QStringLiteral("tarsell.sqlite") << QStringList{"--tabla", "tarsell"} << QByteArray();
    // Amounts written as the grid shows them ("1234,50"): the comma is told from the records.
    QTest::newRow("XML") << QStringLiteral("tarsell.xml") << QStringList() << QByteArray();
    QTest::newRow("Excel 2007") << QStringLiteral("tarsell.xlsx") << QStringList() << QByteArray();
    QTest::newRow("Excel 97") << QStringLiteral("tarsell.xls") << QStringList() << QByteArray();
    QTest::newRow("OpenDocument") << QStringLiteral("tarsell.ods") << QStringList() << QByteArray();
    QTest::newRow("format given") << QStringLiteral("copia.bin")
                                  << QStringList{"--formato", "paradox"} << QByteArray();
}

// The register's own fields under their own names: a table written by `exportar` imports back
// with no mapping and gives the same records.
void TestCli::tableFilesExportAndImportBack() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    AppFolder original;
    QCOMPARE(outputOf(original.import("Codnin,Ano,nombren,1apell,fecnac,Mens,Dic,Ene1,Nifm\r\n"
                                      "1,2024,Luc\xC3\xAD"
                                      "a,P\xC3\xA9rez,05/03/2023,1234.5,-2.25,S,12345678Z\r\n"
                                      "2,2023,,,,,,,\r\n")),
             importSummary(2, 0));
    const QString file = original.filePath(name);
    QStringList exportArgs{QStringLiteral("exportar"), file};
    if (options.contains(QStringLiteral("--formato")))
        exportArgs << options;
    QCOMPARE(outputOf(original.run(exportArgs)), QByteArray("Registros exportados: 2.\n"));

    AppFolder copy;
    const CliRun run = copy.run(QStringList{QStringLiteral("importar"), file} + options);
    QCOMPARE(outputOf(run), importSummary(2, 0));
    QCOMPARE(withoutAutoColumn(copy.listing()), withoutAutoColumn(original.listing()));
}

void TestCli::formatsListWhatCanBeReadAndWritten() {
    const CliRun run = AppFolder::runTool({QStringLiteral("formatos")});
    QCOMPARE(run.exitCode, 0);
    const QString listing = QString::fromUtf8(run.out);
    QVERIFY(listing.startsWith(QStringLiteral(u"FORMATO\tLEER\tESCRIBIR\tDESCRIPCIÓN\n")));
    QVERIFY(listing.contains(QStringLiteral(u"\nparadox\tsí\tsí\tParadox (*.db)\n")));
    QVERIFY(listing.contains(QStringLiteral(u"\nhtml\tno\tsí\t")));
    QVERIFY(
        listing.contains(QStringLiteral(u"\naccess\tsí\tno\tAccess (*.mdb *.accdb) (Ningún "
                                        u"programa libre escribe ficheros de Access")));
}

void TestCli::tableFileOptionsAreChecked_data() {
    QTest::addColumn<QStringList>("args");  // FICHERO stands for a file in the folder
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown extension")
        << QStringList{"importar", "FICHERO.abc"}
        << QStringLiteral(
               u"No se reconoce el formato de FICHERO.abc por su extensión: "
               u"indíquelo con --formato (vea «tarsell-cli formatos»).");
    QTest::newRow("unknown format")
        << QStringList{"exportar", "FICHERO.txt", "--formato", "lotus"}
        << QStringLiteral(u"«lotus» no es un formato conocido (vea «tarsell-cli formatos»).");
    QTest::newRow("Access is not written")
        << QStringList{"exportar", "FICHERO.mdb"}
        << QStringLiteral(
               u"No se pueden escribir ficheros Access (*.mdb *.accdb). Ningún programa "
               u"libre escribe ficheros de Access: exporte a Excel o a SQLite.");
    QTest::newRow("HTML is not read")
        << QStringList{"importar", "FICHERO.html"}
        << QStringLiteral(u"No se pueden leer ficheros HTML (*.html).");
    QTest::newRow("bad mapping") << QStringList{"importar", "FICHERO.csv", "--mapa", "nombren"}
                                 << QStringLiteral(
                                        u"«nombren» no es una correspondencia "
                                        u"CAMPO=COLUMNA de --mapa.");
    QTest::newRow("sheet and table")
        << QStringList{"importar", "FICHERO.csv", "--hoja", "a", "--tabla", "b"}
        << QStringLiteral(u"Indique --hoja o --tabla, no las dos.");
    QTest::newRow("missing table")
        << QStringList{"importar", "FICHERO.csv", "--tabla", "alumnos"}
        << QStringLiteral(u"FICHERO.csv no tiene ninguna hoja o tabla «alumnos»; tiene: ninguna.");
}

void TestCli::tableFileOptionsAreChecked() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    AppFolder folder;
    for (QString& arg : args) {
        if (arg.startsWith(u"FICHERO")) {
            arg = folder.filePath(arg);
            writeBytes(arg, "Codnin\r\n1\r\n");
            message.replace(QFileInfo(arg).fileName(), QDir::toNativeSeparators(arg));
        }
    }
    const CliRun run = folder.run(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("tarsell-cli: ") + message + u'\n');
}

void TestCli::importErrorLeavesTableUnchanged_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("bad number on the last line")
        << QByteArray("Codnin,Mens\r\n2,10.5\r\n3,\"12,5\"\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 3, columna «Mens»: «12,5» no es un número válido");
    QTest::newRow("impossible date")
        << QByteArray("Codnin,fecnac\r\n2,31/02/2020\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 2, columna «fecnac»: «31/02/2020» no es una fecha");
    QTest::newRow("line break inside a cell")
        << QByteArray("Codnin,Nombre,Ano\r\n2,\"DOS\r\nLÍNEAS\",2020\r\n3,TRES,x\r\n")
        << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Nombre»: «DOS␍␊LÍNEAS» no vale como "
               "«Nombre»: lleva un carácter de control (U+000D");
    QTest::newRow("unknown column") << QByteArray("Codnin,Apodo\r\n2,x\r\n") << QStringList()
                                    << QStringLiteral("tarsell-cli: Línea 1, columna «Apodo»: ");
    QTest::newRow("counter column") << QByteArray("Codnin,Auto\r\n2,5\r\n") << QStringList()
                                    << QStringLiteral("tarsell-cli: Línea 1, columna «Auto»: ");
    QTest::newRow("derived column") << QByteArray("Codnin,TOTAL\r\n2,5\r\n") << QStringList()
                                    << QStringLiteral("tarsell-cli: Línea 1, columna «TOTAL»: ");
    QTest::newRow("text longer than its field")
        << QByteArray("Codnin,Serie\r\n2,AB\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Serie»: «AB» no vale como «Serie»: tiene 2 "
               "caracteres y el campo admite como máximo 1.\n");
    QTest::newRow("row with an extra cell")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n3,TRES,EXTRA\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 3: tiene 3 columnas y la cabecera 2.\n");
    QTest::newRow("row with one cell")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n3\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 3: tiene 1 columna y la cabecera 2.\n");
    QTest::newRow("amount beyond cents")
        << QByteArray("Codnin,Mens\r\n2,1e17\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Mens»: «1e+17» no vale como "
               "«Asistencia horario general (Mensualidad)»: un importe no puede pasar de ");
    QTest::newRow("amount not a number")
        << QByteArray("Codnin,Dic\r\n2,nan\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Dic»: «NaN» no vale como «Diciembre (importe)»");
    QTest::newRow("infinite amount") << QByteArray("Codnin,Dic\r\n2,inf\r\n") << QStringList()
                                     << QStringLiteral(
                                            "tarsell-cli: Línea 2, columna «Dic»: «infinito» no "
                                            "vale como «Diciembre (importe)»");
    QTest::newRow("huge code")
        << QByteArray("Codnin\r\n1e300\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Codnin»: «1.0000000000000001e+300» no "
               "vale como «Código»: debe ser un número entero de 0 a ");
    QTest::newRow("code with decimals")
        << QByteArray("Codnin\r\n2.5\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 2, columna «Codnin»: «2.5» no vale como «Código»");
    QTest::newRow("huge year")
        << QByteArray("Codnin,Ano\r\n2,1e300\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Ano»: «1.0000000000000001e+300» no "
               "vale como «Ejercicio»");
    QTest::newRow("semicolon in a name")
        << QByteArray("Codnin,nombren\r\n2,ANA;LUIS\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «nombren»: «ANA;LUIS» no vale como "
               "«Nombre del alumno/a»: el punto y coma");
    QTest::newRow("line break in a name")
        << QByteArray("Codnin,nombren\r\n2,\"ANA\r\nLUIS\"\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «nombren»: «ANA␍␊LUIS» no vale como "
               "«Nombre del alumno/a»: lleva un carácter de control (U+000D");
    QTest::newRow("NUL in a name")
        << QByteArray("Codnin,Nombre\r\n2,A\0B\r\n", 22) << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 2, columna «Nombre»: «A␀B» no vale como «Nombre»: "
               "lleva un carácter de control (U+0000");
    QTest::newRow("long value cut in the message")
        << QByteArray("Codnin,Mens\r\n2," + QByteArray(5000, '9') + "x\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 2, columna «Mens»: «%1…» no es un número válido")
               .arg(QString(60, u'9'));
    QTest::newRow("unbalanced quotes") << QByteArray("Codnin,Nombre\r\n2,DOS\r\n3,TR\"ES\r\n")
                                       << QStringList() << QStringLiteral("tarsell-cli: Línea 3: ");
    QTest::newRow("code already in the table")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n1,OTRO\r\n") << QStringList()
        << QStringLiteral(
               "tarsell-cli: Línea 3: No se pudo añadir el registro: ya existe otro registro con "
               "el mismo código.\n");
    QTest::newRow("code repeated in the file")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n2,OTRO\r\n") << QStringList()
        << QStringLiteral("tarsell-cli: Línea 3: No se pudo añadir el registro: ya existe otro");
    QTest::newRow("new key with a code already in the table")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n1,OTRO\r\n")
        << QStringList{QStringLiteral("--claves"), QStringLiteral("Nombre")}
        << QStringLiteral(
               "tarsell-cli: Línea 3: No se pudo añadir el registro: ya existe otro registro con "
               "el mismo código.\n");
    QTest::newRow("update giving a record a code already taken")
        << QByteArray("Codnin,Nombre,Mens\r\n2,DOS,1\r\n2,PRIMERO,2\r\n")
        << QStringList{QStringLiteral("--claves"), QStringLiteral("Nombre")}
        << QStringLiteral(
               "tarsell-cli: Línea 3: No se pudo guardar el registro: ya existe otro registro con "
               "el mismo código.\n");
    QTest::newRow("key field not in the file")
        << QByteArray("Codnin,Nombre\r\n2,DOS\r\n")
        << QStringList{QStringLiteral("--claves"), QStringLiteral("Nif")}
        << QStringLiteral(
               "tarsell-cli: El campo clave «Nif» no es una de las columnas del fichero.\n");
}

void TestCli::importErrorLeavesTableUnchanged() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(QString, messageStart);

    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Nombre,Mens\r\n1,PRIMERO,5\r\n")), importSummary(1, 0));
    const QByteArray before = folder.listing();

    const CliRun run = folder.import(csv, options);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString message = QString::fromUtf8(run.err);
    // Every message names the file first.
    const QString named = QString(messageStart)
                              .replace(QStringLiteral("tarsell-cli: "),
                                       QStringLiteral("tarsell-cli: entrada-2.csv: "));
    QVERIFY2(message.startsWith(named), qPrintable(message));
    QCOMPARE(folder.listing(), before);
}

void TestCli::modelo233Options_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("lastFields");

    QTest::newRow("defaults") << QStringList{"--ejercicio", "2023"} << u"TARSELL_2023.CSV"_s
                              << QByteArray(";;20301231;");
    QTest::newRow("file name upper-cased")
        << QStringList{"--ejercicio", "2024", "--fichero", "decl_ñ.csv"} << u"DECL_Ñ.CSV"_s
        << QByteArray(";;20301231;");
    QTest::newRow("authorisation code upper-cased")
        << QStringList{"--ejercicio", "2023", "--codauto", "ab-12"} << u"TARSELL_2023.CSV"_s
        << QByteArray("AB-12;;20301231;");
    QTest::newRow("community by code") << QStringList{"--ejercicio", "2023", "--ccaa", "13"}
                                       << u"TARSELL_2023.CSV"_s << QByteArray(";13;20301231;");
    QTest::newRow("first community and end date")
        << QStringList{"--ejercicio", "2023", "--ccaa", "01", "--ffa", "15/06/2025"}
        << u"TARSELL_2023.CSV"_s << QByteArray(";01;20250615;");
}

void TestCli::modelo233Options() {
    QFETCH(QStringList, options);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, lastFields);

    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Subv\r\n1,5\r\n")), importSummary(1, 0));

    const CliRun run = folder.run(QStringList{QStringLiteral("modelo233")} + options);

    const QString path =
        QDir::toNativeSeparators(QFileInfo(folder.modelPath(fileName)).absoluteFilePath());
    QCOMPARE(outputOf(run),
             QStringLiteral("Fichero %1 generado con 1 líneas.\n").arg(path).toUtf8());
    QCOMPARE(folder.modelFiles(), QStringList{fileName});
    const QByteArray year = options.at(1).toUtf8();
    QCOMPARE(readBytes(folder.modelPath(fileName)),
             "2;233;" + year + ";1;" + kEmptyPersonAndMonths + "0.00;5.00;" + lastFields + "\r\n");
}

void TestCli::modelo233RejectsBadOptions_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("unknown community")
        << QStringList{"--ejercicio", "2023", "--ccaa", "19"}
        << QStringLiteral("tarsell-cli: «19» no es el código de una comunidad autónoma");
    QTest::newRow("community code of one digit")
        << QStringList{"--ejercicio", "2023", "--ccaa", "1"}
        << QStringLiteral("tarsell-cli: «1» no es el código de una comunidad autónoma");
    QTest::newRow("impossible end date")
        << QStringList{"--ejercicio", "2023", "--ffa", "31/02/2025"}
        << QStringLiteral("tarsell-cli: «31/02/2025» no es una fecha válida para --ffa");
    QTest::newRow("end date in another format")
        << QStringList{"--ejercicio", "2023", "--ffa", "2025-06-15"}
        << QStringLiteral("tarsell-cli: «2025-06-15» no es una fecha válida para --ffa");
    QTest::newRow("no year") << QStringList{"--ccaa", "13"}
                             << QStringLiteral("tarsell-cli: modelo233 necesita --ejercicio.");
}

void TestCli::modelo233RejectsBadOptions() {
    QFETCH(QStringList, options);
    QFETCH(QString, messageStart);

    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin\r\n1\r\n")), importSummary(1, 0));

    const CliRun run = folder.run(QStringList{QStringLiteral("modelo233")} + options);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString message = QString::fromUtf8(run.err);
    QVERIFY2(message.startsWith(messageStart), qPrintable(message));
    QCOMPARE(folder.modelFiles(), QStringList());
}

void TestCli::modelo233NeedsModelsFolder() {
    AppFolder folder(false);
    QCOMPARE(outputOf(folder.import("Codnin\r\n1\r\n")), importSummary(1, 0));

    const CliRun run = folder.run(
        {QStringLiteral("modelo233"), QStringLiteral("--ejercicio"), QStringLiteral("2023")});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("tarsell-cli: No existe la carpeta de modelos %1: el fichero "
                            "TARSELL_2023.CSV no se ha creado.\n")
                 .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("modelos")))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("modelos"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("TARSELL_2023.CSV"))));
}

void TestCli::modelo233WritesExactBytes() {
    AppFolder folder;
    // The higher code first: the file follows Codnin, not the order of entry.
    const QByteArray csv =
        "Codnin,Nifm,1apellm,2apellm,nombrem,Nifp,1apellp,2apellp,nombrep,nifn,1apell,2apell,"
        "nombren,fecnac,Ene1,Feb1,Dic1,Insc,Mens,Fijos,Come,Subv,Nombre\r\n"
        "20,X1234567L,López,,María,12345678Z,Peña,Gil,Juan,,Peña,López,Lucía,05/03/2021,X,X,X,"
        "100,250.5,,60.25,1200,Łukasz fuera del fichero\r\n"
        "10,,,,,,,,,,,,,,,,,,,,,,\r\n";
    QCOMPARE(outputOf(folder.import(csv)), importSummary(2, 0));

    const CliRun run = folder.run({"modelo233", "--ejercicio", "2023", "--codauto", "c-77",
                                   "--ccaa", "09", "--ffa", "31/12/2024"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.endsWith(QStringLiteral(" generado con 2 líneas.\n").toUtf8()));

    // Windows-1252: ó F3, í ED, ñ F1.
    const QByteArray expected = "2;233;2023;1;" + kEmptyPersonAndMonths +
                                "0.00;0.00;C-77;09;20241231;\r\n"
                                "2;233;2023;2;X1234567L;L\xF3pez;;Mar\xED"
                                "a;12345678Z;Pe\xF1"
                                "a;Gil;Juan;;Pe\xF1"
                                "a;L\xF3pez;Luc\xED"
                                "a;20210305;X;X;;;;;;;;;;X;410.75;1200.00;C-77;09;20241231;\r\n";
    QCOMPARE(readBytes(folder.modelPath(QStringLiteral("TARSELL_2023.CSV"))), expected);
}

void TestCli::modelo233UnencodableCharacterKeepsEarlierFile() {
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,1apell\r\n1,García\r\n")), importSummary(1, 0));
    const QStringList generate = {"modelo233", "--ejercicio", "2023"};
    QCOMPARE(folder.run(generate).exitCode, 0);
    const QString path = folder.modelPath(QStringLiteral("TARSELL_2023.CSV"));
    const QByteArray earlier = readBytes(path);

    QCOMPARE(outputOf(folder.import("Codnin,1apell\r\n5,Przybył\r\n")), importSummary(1, 0));
    const CliRun run = folder.run(generate);

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString message = QString::fromUtf8(run.err);
    QVERIFY2(message.startsWith(QStringLiteral("tarsell-cli: ")), qPrintable(message));
    QVERIFY2(
        message.contains(QStringLiteral("«1º apellido del alumno/a» del registro con código 5")),
        qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("«ł»")), qPrintable(message));
    QCOMPARE(readBytes(path), earlier);
    QCOMPARE(folder.modelFiles(), QStringList{QStringLiteral("TARSELL_2023.CSV")});
}

void TestCli::unknownCommandFails() {
    AppFolder folder;
    const CliRun run = folder.run({QStringLiteral("borrar")});

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).startsWith(
                 QStringLiteral("tarsell-cli: orden desconocida «borrar».")),
             run.err.constData());
}

namespace {

const QByteArray kThreeRecords =
    "Codnin,nombren,1apell,Mens,fecnac\n"
    "3,ANA,PÉREZ,250.5,01/06/2021\n"
    "1,LUIS,GARCÍA,,\n"
    "2,\"EVA, MARÍA\",,100,29/02/2020\n";

// A folder that keeps its data in its own SQLite file whatever the backend of the test.
std::unique_ptr<AppFolder> sqliteFolder() {
    const Backend backend = g_backend;
    g_backend = Backend::Sqlite;
    auto folder = std::make_unique<AppFolder>();
    g_backend = backend;
    return folder;
}

// The database a folder's runs use, as --bd and --a take it.
QString databaseOf(const AppFolder& folder) {
    return folder.database().isEmpty() ? folder.filePath(QStringLiteral("db")) : folder.database();
}

}  // namespace

void TestCli::databaseFromEnvironmentOrOption() {
    AppFolder folder;
    const auto elsewhere = sqliteFolder();
    const QString database = databaseOf(folder);
    const QString csv = elsewhere->filePath(QStringLiteral("entrada.csv"));
    writeBytes(csv, kThreeRecords);

    // Through the environment, from a folder that is not the data's.
    qputenv("TARSELL_BD", database.toUtf8());
    const CliRun imported =
        AppFolder::runTool({QStringLiteral("--carpeta"), elsewhere->filePath(QString()),
                            QStringLiteral("importar"), csv});
    qunsetenv("TARSELL_BD");
    QCOMPARE(outputOf(imported), importSummary(3, 0));
    QVERIFY(!QFileInfo::exists(elsewhere->filePath(QStringLiteral("db"))));

    // Through the option, which wins over the environment.
    qputenv("TARSELL_BD", elsewhere->filePath(QStringLiteral("db")).toUtf8());
    const CliRun listed =
        AppFolder::runTool({QStringLiteral("--carpeta"), elsewhere->filePath(QString()),
                            QStringLiteral("--bd"), database, QStringLiteral("listar")});
    qunsetenv("TARSELL_BD");
    QCOMPARE(outputOf(listed), folder.listing());
    QCOMPARE(parseListing(listed.out).size(), 3);
}

void TestCli::badDatabaseAddressIsRefused_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("password") << u"postgresql://ana:secreto@servidor/escuela"_s
                              << u"tarsell-cli: No escriba la contraseña en la dirección"_s;
    QTest::newRow("no server") << u"postgresql://ana@/escuela"_s << u"falta el servidor"_s;
    QTest::newRow("no database") << u"postgresql://ana@servidor"_s
                                 << u"falta el nombre de la base"_s;
    QTest::newRow("bad ssl mode") << u"postgres://ana@servidor/escuela?sslmode=nunca"_s
                                  << u"el modo SSL «nunca» no existe"_s;
    QTest::newRow("unknown option") << u"postgresql://ana@servidor/escuela?password=x"_s
                                    << u"no se admite la opción «password»"_s;
}

void TestCli::badDatabaseAddressIsRefused() {
    QFETCH(QString, address);
    QFETCH(QString, message);
    const CliRun run =
        AppFolder::runTool({QStringLiteral("--bd"), address, QStringLiteral("listar")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), run.err.constData());
    QVERIFY2(!err.contains(u"secreto"), run.err.constData());
}

void TestCli::copyMovesEveryRecord() {
    AppFolder source;
    QCOMPARE(outputOf(source.import(kThreeRecords)), importSummary(3, 0));
    const auto target = sqliteFolder();

    const CliRun copied =
        source.run({QStringLiteral("copiar"), QStringLiteral("--a"), databaseOf(*target)});
    QCOMPARE(copied.exitCode, 0);
    QVERIFY2(copied.out.startsWith("Registros copiados a ") && copied.out.endsWith(": 3.\n"),
             copied.out.constData());
    QCOMPARE(withoutAutoColumn(target->listing()), withoutAutoColumn(source.listing()));

    // And back into the source's kind of database, replacing what it holds.
    const CliRun back = target->run({QStringLiteral("copiar"), QStringLiteral("--a"),
                                     databaseOf(source), QStringLiteral("--forzar")});
    QVERIFY2(back.exitCode == 0 && back.out.endsWith(": 3.\n"), outputOf(back).constData());
    QCOMPARE(withoutAutoColumn(source.listing()), withoutAutoColumn(target->listing()));
}

void TestCli::copyRefusesATargetWithRecordsUnlessForced() {
    AppFolder source;
    QCOMPARE(outputOf(source.import(kThreeRecords)), importSummary(3, 0));
    const auto target = sqliteFolder();
    QCOMPARE(outputOf(target->import("Codnin,nombren\n9,PABLO\n")), importSummary(1, 0));
    const QByteArray targetBefore = target->listing();

    const CliRun refused =
        source.run({QStringLiteral("copiar"), QStringLiteral("--a"), databaseOf(*target)});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(QString::fromUtf8(refused.err).contains(u"ya contiene registros (1)"),
             refused.err.constData());
    QCOMPARE(target->listing(), targetBefore);

    const CliRun forced = source.run({QStringLiteral("copiar"), QStringLiteral("--a"),
                                      databaseOf(*target), QStringLiteral("--forzar")});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(withoutAutoColumn(target->listing()), withoutAutoColumn(source.listing()));

    const CliRun itself =
        source.run({QStringLiteral("copiar"), QStringLiteral("--a"), databaseOf(source)});
    QCOMPARE(itself.exitCode, 1);
    QVERIFY2(QString::fromUtf8(itself.err).contains(u"la misma base de datos"),
             itself.err.constData());
}

// The decimal separator of a text file: detected, or given with --decimal; the rows, without
// codes, get 1 and 2. Each import lists as the same rows written with "." would.
void TestCli::importReadsTheDecimalSeparatorAndCodesNewRecords_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("asWrittenWithPoints");  // empty: the import fails
    QTest::newRow("Spanish Excel, detected")
        << QByteArray("nombren;Mens\r\nANA;1.182,50\r\nLUIS;3,25\r\n") << QStringList()
        << QByteArray("Codnin,nombren,Mens\r\n1,ANA,1182.5\r\n2,LUIS,3.25\r\n");
    QTest::newRow("thousands only, --decimal ,")
        << QByteArray("nombren;Mens\r\nANA;1.182\r\nLUIS;7\r\n") << QStringList{"--decimal", ","}
        << QByteArray("Codnin,nombren,Mens\r\n1,ANA,1182\r\n2,LUIS,7\r\n");
    QTest::newRow("--decimal . over what the file says")
        << QByteArray("nombren;Mens\r\nANA;3,25\r\n") << QStringList{"--decimal", "."}
        << QByteArray();
}

void TestCli::importReadsTheDecimalSeparatorAndCodesNewRecords() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, asWrittenWithPoints);
    AppFolder folder;
    const CliRun run = folder.import(csv, options);
    if (asWrittenWithPoints.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(
                     QStringLiteral(u"entrada-1.csv: Línea 2, columna «Mens»: «3,25» no es un "
                                    u"número válido (use «.»")),
                 run.err.constData());
        return;
    }
    QCOMPARE(outputOf(run), importSummary(2, 0));
    AppFolder expected;
    QCOMPARE(outputOf(expected.import(asWrittenWithPoints)), importSummary(2, 0));
    QCOMPARE(withoutAutoColumn(folder.listing()), withoutAutoColumn(expected.listing()));
}

// A row with no value adds no empty declaration; the summary says how many were left out.
void TestCli::importLeavesOutRowsWithoutValues() {
    AppFolder folder;
    QCOMPARE(
        outputOf(folder.import("Codnin,nombren\r\n,\r\n5,ANA\r\n,\r\n")),
        importSummary(1, 0) +
            QStringLiteral(u"Filas sin ningún valor que importar, no importadas: 2.\n").toUtf8());
    QCOMPARE(parseListing(folder.listing()).size(), 1);
}

// A Spanish desktop's locale, where the C library writes "1234,5": the Excel 2007 file opens
// in another program with the amounts as numbers.
void TestCli::excelExportOpensElsewhereOnASpanishDesktop() {
    const QString python = QStringLiteral("/usr/bin/python3");  // where python3-openpyxl is
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        QSKIP("python3-openpyxl no está instalado");
    }
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Ano,nombren,Mens,Dic\r\n"
                                    "1,2024,Ana,1234.5,-2.25\r\n2,2024,Bea,3,\r\n")),
             importSummary(2, 0));
    const QString file = folder.filePath(QStringLiteral("ninos.xlsx"));
    {
        const ScopedEnvironment all("LC_ALL", "es_ES.UTF-8");
        const ScopedEnvironment lang("LANG", "es_ES.UTF-8");
        const CliRun run = folder.run({QStringLiteral("exportar"), file});
        QCOMPARE(outputOf(run), QByteArray("Registros exportados: 2.\n"));
        QCOMPARE(run.err, QByteArray());
    }
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(ws.iter_rows(values_only=True))
for name in ("Mens", "Dic"):
    at = rows[0].index(name)
    print(name, *(repr(row[at]) for row in rows[1:]))
)"),
                          file});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QCOMPARE(reader.readAllStandardOutput(), QByteArray("Mens 1234.5 3\nDic -2.25 None\n"));
}

void TestCli::onlyTheToolsOwnMessagesReachTheUser_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("error");
    // Qt says "QStandardPaths: XDG_RUNTIME_DIR not set..." when it starts drawing pages.
    QTest::newRow("PDF without XDG_RUNTIME_DIR") << "exportar"
                                                 << "ninos.pdf" << QByteArray();
    // shapelib says "fread(1) failed on DBF file." about a record it cannot read.
    QTest::newRow("cut dBase table")
        << "importar"
        << "cortada.dbf"
        << QByteArray(
               "tarsell-cli: cortada.dbf: el registro 1 no se puede leer: la tabla está "
               "dañada.\n");
}

// What reaches the standard error output is the tool's own Spanish message, or nothing.
void TestCli::onlyTheToolsOwnMessagesReachTheUser() {
    QFETCH(QString, order);
    QFETCH(QString, file);
    QFETCH(QByteArray, error);
    AppFolder folder;
    QCOMPARE(outputOf(folder.import("Codnin,Ano,nombren,Mens\r\n1,2024,Ana,1234.5\r\n")),
             importSummary(1, 0));
    const QString whole = folder.filePath(QStringLiteral("entera.dbf"));
    QCOMPARE(outputOf(folder.run({QStringLiteral("exportar"), whole})),
             QByteArray("Registros exportados: 1.\n"));
    // The header and field list whole, the record missing.
    const QByteArray table = readBytes(whole);
    const int headerSize =
        static_cast<unsigned char>(table[8]) | (static_cast<unsigned char>(table[9]) << 8);
    writeBytes(folder.filePath(QStringLiteral("cortada.dbf")), table.left(headerSize + 10));

    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    const ScopedEnvironment platform("QT_QPA_PLATFORM", QByteArray());
    const ScopedEnvironment display("DISPLAY", QByteArray());
    const CliRun run = folder.run({order, folder.filePath(file)});
    QCOMPARE(QString::fromUtf8(run.err), QString::fromUtf8(error));
    QCOMPARE(run.exitCode, error.isEmpty() ? 0 : 1);
}

void TestCli::aWriteTheSystemRefusesIsAnError_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("Excel 2007") << "ninos.xlsx"
                                << "No se pudo escribir el fichero ninos.xlsx: el fichero supera "
                                   "el tamaño máximo que admiten el disco o el sistema.";
    QTest::newRow("Paradox") << "ninos.db"
                             << "No se pudo escribir el fichero ninos.db: el fichero supera el "
                                "tamaño máximo que admiten el disco o el sistema.";
    QTest::newRow("XML") << "ninos.xml"
                         << "No se pudo escribir el fichero ninos.xml: el fichero supera el "
                            "tamaño máximo que admiten el disco o el sistema.";
}

// A disk that fills up half way (here a file size limit of 20 KiB): the export fails with its
// message and leaves no file, instead of a file cut short said to be written.
void TestCli::aWriteTheSystemRefusesIsAnError() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    AppFolder folder;
    QByteArray csv = "Codnin,Ano,nombren,Mens\r\n";
    for (int code = 1; code <= 3000; ++code) {
        csv += QByteArray::number(code) + ",2024,Alumno " + QByteArray::number(code) + "," +
               QByteArray::number(code) + ".25\r\n";
    }
    QCOMPARE(outputOf(folder.import(csv)), importSummary(3000, 0));
    const QString file = folder.filePath(name);
    QStringList args{QStringLiteral("--carpeta"), folder.filePath({})};
    if (!folder.database().isEmpty()) {
        args << QStringLiteral("--bd") << folder.database();
    }
    args << QStringLiteral("exportar") << file;
    // Past the limit a write answers "file too large" instead of ending the program.
    const CliRun run = tarsell::test::RunTool(
        QStringLiteral("/bin/bash"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("trap '' XFSZ; ulimit -f 20; exec \"$0\" \"$@\""),
                    QStringLiteral(TARSELL_CLI)} +
            args);
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("tarsell-cli: ") + message + u'\n');
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
