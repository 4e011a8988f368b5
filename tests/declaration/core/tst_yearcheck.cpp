// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "declaration/core/yearcheck.h"
#include "declaration/core/yearcheckstore.h"
#include "declaration/core/yearchecktexts.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testserver.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tarsell;

using Values = QMap<QString, QString>;

namespace {

// A record of 2024 that every check accepts: both parents, a child born in 2022 who attends
// January to June with an amount each month.
Values cleanRecord() {
    // Mens and Insc add up to 1600, well above the 300 of Subv, so the rows that test amounts have
    // to push a figure over the line themselves. An empty nifn is accepted, and leaves the child
    // to be recognised by names and birth date.
    Values values = {
        {"Codnin", "7"},       {"Ano", "2024"},      {"Nifm", "12345678Z"},
        {"1apellm", "PEREZ"},  {"2apellm", "GIL"},   {"nombrem", "ANA"},
        {"Nifp", "X1234567L"}, {"1apellp", "LOPEZ"}, {"2apellp", "RUIZ"},
        {"nombrep", "LUIS"},   {"nifn", ""},         {"1apell", "LOPEZ"},
        {"2apell", "PEREZ"},   {"nombren", "MARTA"}, {"fecnac", "15/03/2022"},
        {"Mens", "1500"},      {"Insc", "100"},      {"Subv", "300"},
    };
    const char* months[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun"};
    // Each month has two fields: "Ene" holds the amount and "Ene1" the S/N mark. Both are set
    // together, since an amount without its mark, or a mark without its amount, is a problem by
    // itself.
    for (const char* month : months) {
        values.insert(QString::fromLatin1(month), QStringLiteral("250"));
        values.insert(QString::fromLatin1(month) + u'1', QStringLiteral("S"));
    }
    return values;
}

// Applies name → text onto a record: numbers with ".", dates dd/mm/yyyy ("??" for a stored
// value that is no date), an empty text empties the field.
DeclarationRecord recordOf(const Values& values, std::int64_t autoId = 1) {
    DeclarationRecord record;
    record.autoId = autoId;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Keys must be real field names, because the result of the lookup is dereferenced as it
        // comes.
        const FieldId id = *FindField(it.key());
        if (it.value().isEmpty()) {
            // An empty text makes the field null instead of storing "", which is how a row takes a
            // value out of the clean record: {"Feb", ""} leaves February without an amount.
            record.clear(id);
            continue;
        }
        switch (Field(id).type) {
            case FieldType::Number:
                record.setNumber(id, it.value().toDouble());
                break;
            case FieldType::Date:
                if (it.value() == u"??") {
                    record.setDate(id, DateValue{DateValue::Kind::Unreadable, 0});
                } else {
                    record.setDate(id, DateValue::fromDate(QDate::fromString(
                                           it.value(), QStringLiteral("dd/MM/yyyy"))));
                }
                break;
            default:
                record.setText(id, it.value());
        }
    }
    // Computed last, once the other fields are in place. The fixed date keeps the derived values
    // the same whatever day the tests run.
    record.derived = haciendaCalcFields(record, QDate(2025, 1, 15));
    return record;
}

// "Error|NIF no válido|NIF de la madre" for each problem.
QStringList summaries(const YearCheckResult& result) {
    // The lines keep the order of the problems, so a comparison with an expected list also pins
    // the order in which they are reported.
    QStringList lines;
    for (const YearProblem& problem : result.problems) {
        lines << LevelText(problem.level) + u'|' + KindText(problem.kind) + u'|' +
                     problem.fieldCaption;
    }
    return lines;
}

// Runs records through the check without a store. They are added in list order with counters 1, 2,
// 3 and so on, and the order matters: a repeated child is reported on the later record, against
// the earlier one.
YearCheckResult check(const QList<Values>& records, int year = 2024) {
    YearCheck check(year);
    std::int64_t id = 0;
    for (const Values& values : records) {
        // The counter is raised before use, so the first record has autoId 1.
        check.add(recordOf(values, ++id));
    }
    return check.finish();
}

// The record arrives as a copy, so the caller's stays as it was. A change replaces the value under
// the same key: with(cleanRecord(), {{"Nifm", ""}}) keeps everything else and empties that one
// field.
Values with(Values values, const Values& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        values.insert(it.key(), it.value());
    }
    return values;
}

// Serves as the data column of the tests that run once on each backend.
enum class Backend { Sqlite, Postgres };

// A register of its own on the backend: a fresh SQLite folder, or this program's emptied
// database on the test server. `open()` opens one more seat on it.
class TestRegister {
public:
    // On PostgreSQL this empties the database before any seat is opened, so a test must find out
    // whether there is a server before it builds one of these.
    explicit TestRegister(Backend backend) : backend_(backend) {
        if (backend == Backend::Postgres) {
            test::EmptyTestDatabase();
        }
    }
    // Lets a test reach the SQLite file behind the store's back.
    QString folder() const { return dir_.path(); }
    // Every call gives a separate store over the same data, which is what makes two of them behave
    // as two seats. The SQLite folder is deleted along with this object, so declare it before the
    // stores: they are then destroyed first.
    std::unique_ptr<SqlDeclarationStore> open() const {
        return backend_ == Backend::Postgres
                   ? SqlDeclarationStore::openPostgres(test::TestDatabase())
                   : SqlDeclarationStore::openSqlite(dir_.path());
    }

private:
    Backend backend_;
    QTemporaryDir dir_;
};

// Shared by the _data functions of the tests that go through both backends; the test function
// itself skips the PostgreSQL row when no server is at hand.
void addBackendRows() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("sqlite") << Backend::Sqlite;
    QTest::newRow("postgresql") << Backend::Postgres;
}

// "3 ANA" for each record in the table's order; "- ANA" for one without a code.
QStringList codesAndNames(DeclarationStore& store) {
    std::vector<DeclarationRecord> records;
    // The ids come in the table's order and the records are fetched by them, so the lines show
    // where each record sits as well as its code.
    store.fetch(store.loadOrder(), records);
    QStringList lines;
    for (const DeclarationRecord& record : records) {
        lines << (record.isNull(FieldId::Codnin) ? QStringLiteral("-")
                                                 : CodeText(record.number(FieldId::Codnin))) +
                     u' ' + record.text(FieldId::nombren);
    }
    return lines;
}

}  // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name
// ending in _data, and cleanupTestCase after all the others. Tests that need a store build their
// own, so none relies on what another left behind.
class TestYearCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachCheckGivesItsProblem_data() {
        QTest::addColumn<Values>("changes");
        QTest::addColumn<QStringList>("expected");
        // A row holds what differs from the clean record and the full list of summaries expected.
        // An empty list means that nothing at all may be reported.
        const auto row = [](const char* name, const Values& changes, const QStringList& expected) {
            QTest::newRow(name) << changes << expected;
        };
        row("clean record", {}, {});
        // The bad identifier goes unreported: a record of another year gets that one problem and
        // its contents are not looked into.
        row("other year", {{"Ano", "2023"}, {"Nifm", "bad"}}, {"Error|Otro ejercicio|Ejercicio"});
        row("no year", {{"Ano", ""}}, {"Error|Otro ejercicio|Ejercicio"});
        // The letter follows from the number modulo 23: 12345678 leaves 14, which is Z, so A is
        // wrong.
        row("mother's identifier fails its letter", {{"Nifm", "12345678A"}},
            {"Error|NIF no válido|NIF de la madre"});
        row("father's identifier too short", {{"Nifp", "1234"}},
            {"Error|NIF no válido|NIF del padre"});
        // A leading Y counts as 1, so the number is 11234567. It leaves 10 modulo 23, which is X
        // and not L.
        row("child's identifier fails", {{"nifn", "Y1234567L"}},
            {"Error|NIF no válido|NIF del alumno/a"});
        // Without the hyphen and in capitals this is the valid 12345678Z, so the complaint is
        // about how it is written, not about the identifier.
        row("hyphens and lower case", {{"Nifm", "12345678-z"}},
            {"Error|NIF mal escrito|NIF de la madre"});
        row("dots and missing zero", {{"Nifp", "x-123.4567-l"}},
            {"Error|NIF mal escrito|NIF del padre"});
        row("blanks in the child's", {{"nifn", " 12345678Z"}},
            {"Error|NIF mal escrito|NIF del alumno/a"});
        // A form the letter check does not cover is a warning and not an error, because nothing
        // shows it to be wrong.
        row("two leading letters", {{"Nifm", "ES12345678Z"}},
            {"Aviso|NIF sin comprobar|NIF de la madre"});
        row("father named without identifier", {{"Nifp", ""}},
            {"Error|Falta el NIF|NIF del padre"});
        // With the identifier and all the name fields empty, the father counts as absent and
        // nothing is asked of him. In the row above his name is still there, so his identifier is
        // missed.
        row("single mother", {{"Nifp", ""}, {"1apellp", ""}, {"2apellp", ""}, {"nombrep", ""}}, {});
        // One parent is needed, and the lack of both is reported once, on the mother's identifier,
        // not once for each parent.
        row("no parent at all",
            {{"Nifp", ""},
             {"1apellp", ""},
             {"2apellp", ""},
             {"nombrep", ""},
             {"Nifm", ""},
             {"1apellm", ""},
             {"2apellm", ""},
             {"nombrem", ""}},
            {"Error|Falta el NIF|NIF de la madre"});
        // A single blank is not an empty text, so it is stored as it is, and the check still has
        // to treat it as no name.
        row("mother without given name", {{"nombrem", " "}},
            {"Error|Falta el nombre|Nombre de la madre"});
        row("child without surname", {{"1apell", ""}},
            {"Error|Falta el nombre|1º apellido del alumno/a"});
        row("no birth date", {{"fecnac", ""}},
            {"Error|Falta la fecha de nacimiento|Fecha de nacimiento"});
        row("unreadable birth date", {{"fecnac", "??"}},
            {"Error|Fecha de nacimiento imposible|Fecha de nacimiento"});
        row("born after the year", {{"fecnac", "02/01/2025"}},
            {"Error|Fecha de nacimiento imposible|Fecha de nacimiento"});
        // Three years old since 10/10/2023, before 2024 began, so no month of the year can count
        // and it is an error.
        row("three all year", {{"fecnac", "10/10/2020"}},
            {"Error|No es menor de tres años|Fecha de nacimiento"});
        // Three on 10/02/2024, yet the clean record's months up to June raise nothing. It is the
        // added September that brings the warning, since months after the birthday still count up
        // to August.
        row("turns three in the year, months after August",
            {{"fecnac", "10/02/2021"}, {"Sep", "250"}, {"Sep1", "S"}},
            {"Aviso|Meses sin deducción|Fecha de nacimiento"});
        row("turns three in October: September still counts",
            {{"fecnac", "10/10/2021"}, {"Sep", "250"}, {"Sep1", "S"}}, {});
        // Attendance starts in January and the birth is in March, so January and February come too
        // early.
        row("months before birth", {{"fecnac", "20/03/2024"}},
            {"Aviso|Meses sin deducción|Fecha de nacimiento"});
        // The month problems point at the field to look at: the amount when the mark is S without
        // one, and the mark when there is an amount without S, as in the next row.
        row("month attended without amount", {{"Feb", ""}},
            {"Aviso|Mes sin importe|Febrero (importe)"});
        row("amount in a month not attended", {{"Jun1", "N"}},
            {"Aviso|Importe en mes no marcado|Junio (S/N)"});
        // A lower-case "s" is not taken as S, so the month counts as not marked. Its amount of 250
        // then gives a second problem.
        row("flag that is neither S nor N", {{"Mar1", "s"}},
            {"Error|Marca de mes no válida|Marzo (S/N)",
             "Aviso|Importe en mes no marcado|Marzo (S/N)"});
        // Subv is emptied as well, because 300 against nothing paid would be a subsidy above the
        // amount paid. The months keep their marks and amounts.
        row("nothing paid with months attended", {{"Mens", ""}, {"Insc", ""}, {"Subv", ""}},
            {"Aviso|Importe satisfecho cero|Importe total satisfecho en el ejercicio"});
        // One cent over the 1500 + 100 paid, which sets the limit at the exact sum.
        row("subsidy above the amount paid", {{"Subv", "1600.01"}},
            {"Error|Subvención mayor que lo pagado|Subvenciones"});
        row("negative amount", {{"Come", "-5"}}, {"Error|Importe negativo|Comedor"});
        row("character outside Windows-1252", {{"nombren", "MARTA ŁUCJA"}},
            {"Error|Carácter no admitido|Nombre del alumno/a"});
        row("emoji", {{"2apellm", "GIL 😀"}},
            {"Error|Carácter no admitido|2º apellido de la madre"});
        // The separator and the line break are ordinary characters of the Windows-1252 set, so the
        // character check lets them by and they need a problem of their own.
        row("semicolon", {{"1apellp", "LOPEZ;RUIZ"}},
            {"Error|Texto que rompe la línea|1º apellido del padre"});
        row("line break", {{"nombrep", "LUIS\nMARIA"}},
            {"Error|Texto que rompe la línea|Nombre del padre"});
        // The limit is 25 characters: these 26 are too many, while the text of the next row
        // composes to 25 and gets no warning about its length.
        row("longer than its field", {{"1apell", QString(26, u'A')}},
            {"Aviso|Texto demasiado largo|1º apellido del alumno/a"});
        // Counted as one character once composed, yet the bare accent has no Windows-1252 byte.
        row("decomposed accent", {{"1apell", QString(24, u'A') + QString::fromUtf16(u"E\u0301")}},
            {"Error|Carácter no admitido|1º apellido del alumno/a"});
    }
    void eachCheckGivesItsProblem() {
        QFETCH(Values, changes);
        QFETCH(QStringList, expected);
        // Each row is checked as a single record, so no problem can come from comparing it with
        // another.
        const YearCheckResult result = check({with(cleanRecord(), changes)});
        QCOMPARE(summaries(result), expected);
        for (const YearProblem& problem : result.problems) {
            // The code is that of the clean record, which no row changes. The texts are checked
            // here just for being there; other tests compare some messages word for word.
            QCOMPARE(problem.code, QStringLiteral("7"));
            QVERIFY(!problem.message.isEmpty());
            QVERIFY(!problem.advice.isEmpty());
        }
    }

    void problemNamesRecordAndChild() {
        const YearCheckResult result = check({with(cleanRecord(), {{"Nifm", "12345678-z"}})});
        QCOMPARE(result.problems.size(), std::size_t(1));
        const YearProblem& problem = result.problems.front();
        // The counter is the one given by check(), 1 for the first record, and ties the problem to
        // a stored record even when that has no code.
        QCOMPARE(problem.autoId, std::int64_t(1));
        QCOMPARE(problem.code, QStringLiteral("7"));
        QCOMPARE(problem.childName, QStringLiteral("MARTA LOPEZ PEREZ"));
        QCOMPARE(problem.field, FieldId::Nifm);
        // Both forms are kept: the stored one to show, and to tell whether the record has changed
        // since, and the normalised one to propose in its place.
        QCOMPARE(problem.stored, QStringLiteral("12345678-z"));
        QCOMPARE(problem.normalised, QStringLiteral("12345678Z"));
        QCOMPARE(problem.message, QStringLiteral("El NIF de la madre «12345678-z» es válido pero "
                                                 "no está escrito como lo pide la Agencia "
                                                 "Tributaria (12345678Z)."));
    }

    void monthsWithoutDeductionAreNamed_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("expected");
        // March itself is not named: the month of birth counts, even for a child born on the 20th.
        QTest::newRow("born in March")
            << "20/03/2024"
            << "Nacido el 20/03/2024: la deducción puede no aplicarse en enero y febrero (meses "
               "anteriores al nacimiento).";
        // March to August are left out of the message although the child is already three, as the
        // months that stop counting begin in September.
        QTest::newRow("three in February 2024")
            << "10/02/2021"
            << "Nacido el 10/02/2021: la deducción puede no aplicarse en septiembre a diciembre "
               "(ya ha cumplido tres años).";
    }
    void monthsWithoutDeductionAreNamed() {
        QFETCH(QString, birth);
        QFETCH(QString, expected);
        Values values = with(cleanRecord(), {{"fecnac", birth}});
        // Adds the second half of the year to the January to June of the clean record. With all
        // twelve months attended, the months named depend on the birth date alone.
        for (const char* month : {"Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}) {
            values.insert(QString::fromLatin1(month), QStringLiteral("250"));
            values.insert(QString::fromLatin1(month) + u'1', QStringLiteral("S"));
        }
        const YearCheckResult result = check({values});
        // Several months make one problem with one message, not a problem for each month.
        QCOMPARE(result.problems.size(), std::size_t(1));
        QCOMPARE(result.problems.front().message, expected);
    }

    void repeatedChild_data() {
        QTest::addColumn<Values>("second");
        QTest::addColumn<QStringList>("expected");
        // The missing zero is filled in before comparing: "1234567-l" becomes 01234567L, the
        // identifier of the first record. The given name differs, so the match comes from the
        // identifier alone.
        QTest::newRow("same identifier, written differently")
            << Values{{"Codnin", "9"}, {"nifn", "1234567-l"}, {"nombren", "OTRO"}}
            << QStringList{"Error|NIF mal escrito|NIF del alumno/a",
                           "Error|Alumno repetido|NIF del alumno/a"};
        // Without an identifier on the second record, the names and birth date are compared,
        // ignoring case. The match is less certain than an identifier, hence a warning.
        QTest::newRow("same names and birth date")
            << Values{{"Codnin", "9"}, {"nombren", "marta"}, {"nifn", ""}}
            << QStringList{"Aviso|Alumno repetido|Nombre del alumno/a"};
        // Surnames and birth date agree but the given name does not, which must not be taken for a
        // repetition.
        QTest::newRow("twins") << Values{{"Codnin", "9"}, {"nombren", "LUCIA"}, {"nifn", ""}}
                               << QStringList{};
        // The second record has the same identifier as the first, yet it does not count as
        // repeated, because a record of another year is not compared.
        QTest::newRow("same child in another year")
            << Values{{"Codnin", "9"}, {"Ano", "2023"}}
            << QStringList{"Error|Otro ejercicio|Ejercicio"};
    }
    void repeatedChild() {
        QFETCH(Values, second);
        QFETCH(QStringList, expected);
        // The first record has an identifier, so a row can match it or empty its own copy of it.
        const Values first = with(cleanRecord(), {{"nifn", "01234567L"}});
        const YearCheckResult result = check({first, with(first, second)});
        QCOMPARE(summaries(result), expected);
        for (const YearProblem& problem : result.problems) {
            // The later record carries the problem and its message names the earlier one, code 7,
            // so that both can be found.
            QCOMPARE(problem.code, QStringLiteral("9"));
            if (problem.kind == ProblemKind::DuplicateChild) {
                QVERIFY2(problem.message.contains(u"registro 7"), qPrintable(problem.message));
            }
        }
    }

    // A record without a code is a problem of its own, whatever its year, said first; the
    // record is named by its child wherever a code would name it.
    void recordWithoutCode_data() {
        QTest::addColumn<Values>("changes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        const QString named = QStringLiteral(
            "El registro de MARTA LOPEZ PEREZ no tiene código: aparece antes que todos los "
            "demás y no se le puede nombrar por su código.");
        const QString namedLabel = QStringLiteral("Registro sin código de MARTA LOPEZ PEREZ");
        QTest::newRow("otherwise clean")
            << Values{{"Codnin", ""}} << QStringList{"Aviso|Sin código|Código"} << named
            << namedLabel;
        QTest::newRow("with a wrong identifier")
            << Values{{"Codnin", ""}, {"Nifm", "12345678A"}}
            << QStringList{"Aviso|Sin código|Código", "Error|NIF no válido|NIF de la madre"}
            << named << namedLabel;
        QTest::newRow("of another year")
            << Values{{"Codnin", ""}, {"Ano", "2023"}}
            << QStringList{"Aviso|Sin código|Código", "Error|Otro ejercicio|Ejercicio"} << named
            << namedLabel;
        // The second surname is emptied too but is not asked for. With no name left to use, the
        // message and the label fall back on wording without one.
        QTest::newRow("without the child's name")
            << Values{{"Codnin", ""}, {"nombren", ""}, {"1apell", ""}, {"2apell", ""}}
            << QStringList{"Aviso|Sin código|Código",
                           "Error|Falta el nombre|1º apellido del alumno/a",
                           "Error|Falta el nombre|Nombre del alumno/a"}
            << QStringLiteral(
                   "Un registro sin nombre del alumno no tiene código: aparece antes "
                   "que todos los demás y no se le puede nombrar por su código.")
            << QStringLiteral("Registro sin código");
    }
    void recordWithoutCode() {
        QFETCH(Values, changes);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QFETCH(QString, label);
        const YearCheckResult result = check({with(cleanRecord(), changes)});
        QCOMPARE(summaries(result), expected);
        QCOMPARE(result.problems.front().message, message);
        // The missing code is the one warning in each row; the other problems are errors.
        QCOMPARE(result.warnings(), 1);
        for (const YearProblem& problem : result.problems) {
            // A null code gives an empty text, not "0", and the label then turns to the child's
            // name.
            QCOMPARE(problem.code, QString());
            QCOMPARE(RecordLabel(problem), label);
        }
    }

    void repeatedChildOfARecordWithoutCode() {
        const YearCheckResult result =
            check({with(cleanRecord(), {{"Codnin", ""}}), with(cleanRecord(), {{"Codnin", "9"}})});
        QCOMPARE(summaries(result), (QStringList{"Aviso|Sin código|Código",
                                                 "Aviso|Alumno repetido|Nombre del alumno/a"}));
        // The earlier record has no code to quote, so the message says so in words where it would
        // otherwise give the number.
        QCOMPARE(result.problems.back().message,
                 QStringLiteral("Un alumno con el mismo nombre y fecha de nacimiento ya figura "
                                "en un registro sin código."));
    }

    void countsAndLevels() {
        // The first record has an error in the identifier and a warning for February, the second
        // an error for its year, and the third nothing. The given names differ so that no repeated
        // child adds to the counts.
        const YearCheckResult result =
            check({with(cleanRecord(), {{"Nifm", "12345678A"}, {"Feb", ""}}),
                   with(cleanRecord(), {{"Codnin", "8"}, {"nombren", "PAU"}, {"Ano", "2023"}}),
                   with(cleanRecord(), {{"Codnin", "9"}, {"nombren", "LEO"}})});
        // All three records are counted as checked, but the one of 2023 is not among those of the
        // year.
        QCOMPARE(result.recordsChecked, 3);
        QCOMPARE(result.recordsOfYear, 2);
        QCOMPARE(result.errors(), 2);
        QCOMPARE(result.warnings(), 1);
        // A count of zero drops out of the text along with its "y", one takes the singular, and
        // two zeros give an empty text.
        QCOMPARE(ProblemCountText(2, 1), QStringLiteral("2 errores y 1 aviso"));
        QCOMPARE(ProblemCountText(0, 3), QStringLiteral("3 avisos"));
        QCOMPARE(ProblemCountText(1, 0), QStringLiteral("1 error"));
        QCOMPARE(ProblemCountText(0, 0), QString());
    }

    void fiscalYearIsFourDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::newRow("2024") << "2024" << 2024;
        QTest::newRow("blanks around") << " 2024 " << 2024;
        // Zero means no usable year: two digits are refused and not completed to 2024.
        QTest::newRow("two digits") << "24" << 0;
        QTest::newRow("letters") << "20a4" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void fiscalYearIsFourDigits() {
        QFETCH(QString, text);
        QFETCH(int, year);
        QCOMPARE(ParseFiscalYear(text), year);
    }

    // The walk reads the store in one read transaction and leaves the shared cursor alone.
    void checkingTheStoreKeepsTheCurrentRecord() {
        // Declared before the module so that the folder outlives the store open inside it.
        QTemporaryDir dir;
        DataModule module(SqlDeclarationStore::openSqlite(dir.path()));
        DeclarationDataset& data = module.hacienda();
        for (int code = 1; code <= 5; ++code) {
            data.append();
            const DeclarationRecord record =
                recordOf(with(cleanRecord(), {{"Codnin", QString::number(code)},
                                              {"nombren", QStringLiteral("N%1").arg(code)},
                                              {"Nifm", code == 4 ? "12345678-z" : "12345678Z"}}));
            // The dataset is filled field by field, as an edit would do it. Null fields are
            // skipped and stay unset, and each type has its own setter.
            for (const FieldDef& field : Fields()) {
                if (IsWritable(field.id) && !record.isNull(field.id)) {
                    if (field.type == FieldType::Text) {
                        data.setText(field.id, record.text(field.id));
                    } else if (field.type == FieldType::Date) {
                        data.setDate(field.id, record.dateValue(field.id).date());
                    } else {
                        data.setNumber(field.id, record.number(field.id));
                    }
                }
            }
            data.post();
        }
        // A known place to start from, set before the signal is connected so that this move is not
        // counted.
        data.moveTo(1);
        int moves = 0;
        connect(&data, &DeclarationDataset::currentChanged, this, [&moves] { ++moves; });

        const YearCheckResult result = CheckYear(module.store(), 2024);
        QCOMPARE(result.recordsChecked, 5);
        QCOMPARE(summaries(result), QStringList{"Error|NIF mal escrito|NIF de la madre"});
        QCOMPARE(result.problems.front().code, QStringLiteral("4"));
        // The position alone would not show a cursor that moved and came back, which is why the
        // signals are counted as well.
        QCOMPARE(data.recNo(), 1);
        QCOMPARE(moves, 0);
        // The read transaction is over: the store takes writes again.
        StoreTransaction write(module.store());
        write.commit();
    }

    void correctionIsAllOrNothing() {
        QTemporaryDir dir;
        auto store = SqlDeclarationStore::openSqlite(dir.path());
        for (int code = 1; code <= 3; ++code) {
            store->insert(
                recordOf(with(cleanRecord(), {{"Codnin", QString::number(code)},
                                              {"Nifm", "12345678-z"},
                                              {"nombren", QStringLiteral("N%1").arg(code)}})));
        }
        // Each record has an identifier that is valid but badly written, and the given names
        // differ, so there is one problem per record.
        std::vector<YearProblem> problems = CheckYear(*store, 2024).problems;
        QCOMPARE(problems.size(), std::size_t(3));

        // A record changed since the check: nothing is written.
        std::vector<DeclarationRecord> records;
        const std::vector<std::int64_t> ids = store->loadOrder();
        store->fetch(ids, records);
        // Still the same identifier once normalised, but no longer the text that was checked.
        // Changing the last record matters: the first ones could already have been corrected when
        // it is found to differ.
        records[2].setText(FieldId::Nifm, QStringLiteral("12345678.z"));
        store->update(records[2]);
        QVERIFY_THROWS_EXCEPTION(TarsellError, CorrectTaxIds(*store, problems));
        store->fetch(ids, records);
        // The first record had not changed since the check, and keeps its old text because the
        // whole correction was given up.
        QCOMPARE(records[0].text(FieldId::Nifm), QStringLiteral("12345678-z"));

        // The old problems describe a text that is no longer stored, so a new check is needed
        // before correcting again.
        problems = CheckYear(*store, 2024).problems;
        QCOMPARE(CorrectTaxIds(*store, problems), 3);
        store->fetch(ids, records);
        for (const DeclarationRecord& record : records) {
            QCOMPARE(record.text(FieldId::Nifm), QStringLiteral("12345678Z"));
        }
        QVERIFY(CheckYear(*store, 2024).problems.empty());
    }

    void numberingFollowsTheOrderRecordsWereAdded_data() { addBackendRows(); }
    // Records without a code take the next free codes by their counter, of any year, and the
    // table's order then has them last; the records with a code keep theirs.
    void numberingFollowsTheOrderRecordsWereAdded() {
        QFETCH(Backend, backend);
        // Skipped before TestRegister is built, since its constructor would go to the server.
        if (backend == Backend::Postgres && !test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        TestRegister place(backend);
        auto store = place.open();
        // The order of adding differs from the order of the codes, and one uncoded record is of
        // 2023, so the result shows which order is followed and that the year plays no part.
        const QList<Values> added = {
            {{"Codnin", "5"}, {"nombren", "ANA"}},
            {{"Codnin", ""}, {"nombren", "BEA"}},
            {{"Codnin", "3"}, {"nombren", "CELIA"}},
            {{"Codnin", ""}, {"nombren", "DAVID"}, {"Ano", "2023"}},
            {{"Codnin", ""}, {"nombren", "EVA"}},
        };
        for (const Values& values : added) {
            store->insert(recordOf(with(cleanRecord(), values)));
        }
        // Records without a code come before the others, in the order they were added.
        QCOMPARE(codesAndNames(*store),
                 (QStringList{"- BEA", "- DAVID", "- EVA", "3 CELIA", "5 ANA"}));
        const YearCheckResult before = CheckYear(*store, 2024);

        const CodeNumbering done = NumberUncodedRecords(*store, before.problems);
        // Numbers go on from the highest code, 5. The gap at 4 is not filled.
        QCOMPARE(done.codes, (std::vector<std::int64_t>{6, 7, 8}));
        QCOMPARE(done.left, QStringList());
        QCOMPARE(codesAndNames(*store),
                 (QStringList{"3 CELIA", "5 ANA", "6 BEA", "7 DAVID", "8 EVA"}));
        const YearCheckResult after = CheckYear(*store, 2024);
        // DAVID's year is still wrong: numbering takes care of the missing code and leaves other
        // problems alone.
        QCOMPARE(summaries(after), QStringList{"Error|Otro ejercicio|Ejercicio"});
        QCOMPARE(after.problems.front().code, QStringLiteral("7"));
        // Nothing left to number: nothing is written.
        QCOMPARE(NumberUncodedRecords(*store, after.problems).codes.size(), std::size_t(0));
    }

    void numberingLeavesWhatAnotherSeatChanged_data() { addBackendRows(); }
    // Each seat writes only over the version it checked: a record another seat changed or
    // deleted since then keeps no code and is named, and the others are numbered.
    void numberingLeavesWhatAnotherSeatChanged() {
        QFETCH(Backend, backend);
        if (backend == Backend::Postgres && !test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        TestRegister place(backend);
        auto seat = place.open();
        // Both seats are open before anything is added, so what one writes has to reach the other
        // through the database.
        auto otherSeat = place.open();
        for (const char* name : {"ANA", "BEA", "CELIA", "DAVID"}) {
            seat->insert(recordOf(with(cleanRecord(), {{"Codnin", ""}, {"nombren", name}})));
        }
        seat->insert(recordOf(with(cleanRecord(), {{"Codnin", "1"}, {"nombren", "EVA"}})));
        const YearCheckResult checked = CheckYear(*seat, 2024);
        QCOMPARE(checked.warnings(), 4);

        // Meanwhile the other seat corrects BEA's name, gives CELIA a code and deletes DAVID.
        std::vector<DeclarationRecord> records;
        // Uncoded records come first and in the order added, so indexes 1, 2 and 3 are BEA, CELIA
        // and DAVID, and EVA with her code is last.
        const std::vector<std::int64_t> ids = otherSeat->loadOrder();
        otherSeat->fetch(ids, records);
        records[1].setText(FieldId::nombren, QStringLiteral("BEATRIZ"));
        otherSeat->update(records[1]);
        records[2].setNumber(FieldId::Codnin, 2);
        otherSeat->update(records[2]);
        otherSeat->remove(records[3].autoId);

        const CodeNumbering done = NumberUncodedRecords(*seat, checked.problems);
        // The codes are read when numbering, not taken from the check: the other seat has since
        // used 2, so ANA gets 3.
        QCOMPARE(done.codes, std::vector<std::int64_t>{3});
        // The labels use the names seen by the check, so BEA is named and not BEATRIZ. A change
        // and a deletion are told apart.
        QCOMPARE(done.left,
                 (QStringList{QStringLiteral("Registro sin código de BEA LOPEZ PEREZ: otro puesto "
                                             "lo ha cambiado desde la comprobación."),
                              QStringLiteral("Registro sin código de CELIA LOPEZ PEREZ: otro "
                                             "puesto lo ha cambiado desde la comprobación."),
                              QStringLiteral("Registro sin código de DAVID LOPEZ PEREZ: otro "
                                             "puesto lo ha borrado desde la comprobación.")}));
        // Read through the other seat, to show that the number was really written and that the
        // changes made there were kept.
        QCOMPARE(codesAndNames(*otherSeat),
                 (QStringList{"- BEATRIZ", "1 EVA", "2 CELIA", "3 ANA"}));
    }

    // An older record the register would refuse now (a surname too long) cannot be written
    // back: it keeps no code, says why, and the others are numbered all the same.
    void numberingLeavesARecordTheRegisterRefuses() {
        TestRegister place(Backend::Sqlite);
        auto store = place.open();
        store->insert(recordOf(with(cleanRecord(), {{"Codnin", ""}, {"nombren", "ANA"}})));
        store->insert(recordOf(with(cleanRecord(), {{"Codnin", ""}, {"nombren", "BEA"}})));
        std::vector<YearProblem> problems = CheckYear(*store, 2024).problems;
        QCOMPARE(problems.size(), std::size_t(2));
        // As an older version of the program stored it: straight into the table.
        {
            // A connection under its own name leaves the store's alone. The inner block ends the
            // lives of db and query before removeDatabase, which needs that no object still uses
            // the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("older-program"));
            db.setDatabaseName(
                QDir(place.folder()).filePath(SqlDeclarationStore::sqliteFileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The column name starts with a digit, so SQL needs it in double quotes.
            QVERIFY2(query.exec(QStringLiteral("UPDATE aeat2018 SET \"1apell\" = '%1' WHERE "
                                               "nombren = 'ANA'")
                                    .arg(QString(26, u'L'))),
                     qPrintable(query.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older-program"));
        // Checked again so that the problems carry the long surname, which the label below quotes.
        problems = CheckYear(*store, 2024).problems;

        const CodeNumbering done = NumberUncodedRecords(*store, problems);
        // With no code in the table the numbers start at 1, and BEA gets it although ANA came
        // first: a refused record uses up no number.
        QCOMPARE(done.codes, std::vector<std::int64_t>{1});
        QCOMPARE(done.left.size(), 1);
        // Only the start is compared, leaving the wording of the reason that follows free to
        // change.
        QVERIFY2(done.left.front().startsWith(
                     QStringLiteral("Registro sin código de ANA LLLLLLLLLLLLLLLLLLLLLLLLLL PEREZ: "
                                    "El registro sin código no se puede guardar")),
                 qPrintable(done.left.front()));
        QCOMPARE(codesAndNames(*store), (QStringList{"- ANA", "1 BEA"}));
    }

    // Qt Test calls this once after the last test, so the tests on PostgreSQL share one database
    // and each empties it for itself.
    void cleanupTestCase() { test::DropTestDatabase(); }
};

// Runs without a GUI application, as nothing here shows a window. The .moc file has to follow
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestYearCheck)
#include "tst_yearcheck.moc"
