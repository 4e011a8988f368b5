// SPDX-License-Identifier: GPL-3.0-or-later
// What the declaration table accepts and how its store guards itself: the value checks every
// entry shares, the schema checks on opening and the all-or-nothing empty-table step.

#include "core/error.h"
#include "core/faultpoint.h"
#include "register/recordwalk.h"
#include "register/registercheck.h"
#include "register/sqlschema.h"
#include "register/sqlstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tarsell;
using namespace Qt::StringLiterals;

namespace {

// Every ordered comparison with NaN is false, so a range check written as "too small or too large"
// would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Only TarsellError is turned into text; another exception passes through and fails the test. When
// nothing is thrown the marker text comes back, so a missing error cannot be taken for an empty
// message.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TarsellError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// A plain connection to a data folder's database, as another program would open it.
class RawConnection {
public:
    // Qt keeps connections in one registry by name, and adding a name again replaces the earlier
    // connection. Two of these objects alive together therefore need different names.
    explicit RawConnection(const QString& dataFolder, const QString& name = QStringLiteral("raw"))
        : name_(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(QDir(dataFolder).filePath(SqlDeclarationStore::sqliteFileName()));
        // With no busy timeout a statement that meets a lock fails at once. The walk test needs
        // this: it writes from the same thread that holds the read lock, so waiting could not
        // help.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
    }
    ~RawConnection() {
        {
            // The handle lives in its own block because removeDatabase must not run while a
            // QSqlDatabase for that name still exists. The false argument keeps the lookup from
            // opening a closed connection.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(name_));
        const bool ok = query.exec(statement);
        if (!ok) {
            // Written only on failure, so the text of the last failed statement survives later
            // successful ones.
            lastError_ = query.lastError().text();
        }
        return ok;
    }
    // Gives the first column of the first row. A failed statement and an empty result both come
    // back as an invalid QVariant, which toInt() reads as 0.
    QVariant value(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    QString lastError() const { return lastError_; }

private:
    QString name_;
    QString lastError_;
};

DeclarationRecord recordWithCode(double code) {
    DeclarationRecord record;
    record.setNumber(FieldId::Codnin, code);
    return record;
}

}  // namespace

class TestRegisterCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and before every data row, so each starts with
    // an empty folder of its own.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // A handler may hold references to the locals of the test that installed it, as the one in
        // walkSeesOneCommittedState does, so it must not outlive that test.
        SetFaultHandler({});
        dir_.reset();
    }

    void numbers_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("problem");  // empty when the value fits

        const auto row = [](const char* name, FieldId id, double value, const QString& problem) {
            QTest::newRow(name) << static_cast<int>(id) << value << problem;
        };
        row("ordinary amount", FieldId::Mens, 250.5, {});
        row("negative amount", FieldId::Subv, -3.125, {});
        // The limits themselves are accepted on both sides; 1e12 below is already refused.
        row("largest amount", FieldId::Dic, kMaxAmount, {});
        row("smallest amount", FieldId::Dic, -kMaxAmount, {});
        row("amount beyond cents", FieldId::Mens, 1e17,
            u"«1e+17» no vale como «Asistencia horario general (Mensualidad)»"_s);
        row("amount just above", FieldId::Dic, 1e12,
            u"«1000000000000» no vale como «Diciembre (importe)»"_s);
        row("not a number", FieldId::Mens, kNaN,
            u"«NaN» no vale como «Asistencia horario general (Mensualidad)»: no es un número"_s);
        // The expected fragment stops inside the caption, so the row fixes how infinity is written
        // without depending on the rest of the caption.
        row("infinity", FieldId::Insc, kInfinity, u"«infinito» no vale como «Matrícula"_s);
        row("minus infinity", FieldId::Insc, -kInfinity, u"«-infinito» no vale"_s);
        row("code", FieldId::Codnin, 58, {});
        row("code zero", FieldId::Codnin, 0, {});
        row("code with decimals", FieldId::Codnin, 1.5,
            u"«1.5» no vale como «Código»: debe ser un número entero"_s);
        // The expected texts agree with seventeen significant digits: 1e17 is exact as a double
        // and prints as 1e+17, while the double nearest to 1e300 prints with a final 1.
        row("huge code", FieldId::Codnin, 1e300,
            u"«1.0000000000000001e+300» no vale como «Código»"_s);
        // Codes start at 0, accepted above, and end at the largest signed 32-bit integer.
        row("negative code", FieldId::Codnin, -1,
            u"«-1» no vale como «Código»: debe ser un número entero de 0 a 2.147.483.647"_s);
        row("code not a number", FieldId::Codnin, kNaN, u"«NaN» no vale como «Código»"_s);
        row("year", FieldId::Ano, 2024, {});
        row("five-digit year", FieldId::Ano, 20240,
            u"«20240» no vale como «Ejercicio»: debe ser un número entero de 0 a 9999"_s);
        row("huge year", FieldId::Ano, 1e300, u"no vale como «Ejercicio»"_s);
    }
    void numbers() {
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(QString, problem);
        const QString found = NumberProblem(static_cast<FieldId>(field), value);
        // Every string contains the empty string, so a value expected to fit is compared exactly;
        // contains() would pass whatever message came back.
        if (problem.isEmpty()) {
            QCOMPARE(found, QString());
        } else {
            QVERIFY2(found.contains(problem), qPrintable(found));
        }
    }

    void texts_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");  // empty when the text fits

        const auto row = [](const char* name, FieldId id, const QString& text,
                            const QString& problem) {
            QTest::newRow(name) << static_cast<int>(id) << text << problem;
        };
        row("plain name", FieldId::nombren, u"LUCÍA"_s, {});
        row("semicolon in a file field", FieldId::nombren, u"ANA;LUIS"_s,
            u"«ANA;LUIS» no vale como «Nombre del alumno/a»: el punto y coma"_s);
        row("semicolon in a month flag", FieldId::Dic1, u";"_s,
            u"no vale como «Diciembre (S/N)»"_s);
        // The same text is refused in nombren and accepted here: the semicolon rule depends on the
        // field, while the control character rows below also cover this field.
        row("semicolon outside the file", FieldId::Nombre, u"ANA;LUIS"_s, {});
        // The message shows the line feed as a visible symbol, so it stays on one line, and also
        // names the code point.
        row("line break", FieldId::apell1m, u"PÉREZ\nGIL"_s,
            u"«PÉREZ␊GIL» no vale como «1º apellido de la madre»: lleva un carácter de control (U+000A"_s);
        row("carriage return", FieldId::Nombre, u"A\rB"_s, u"(U+000D"_s);
        row("tab", FieldId::Nifm, u"1234\t5"_s, u"(U+0009"_s);
        row("NUL", FieldId::nombrep, u"JUAN"_s + QChar(u'\0'), u"(U+0000"_s);
        row("DEL", FieldId::nombrep, u"JUAN\x7f"_s, u"(U+007F"_s);
        row("C1 control", FieldId::Padres, u"A\u0085B"_s, u"(U+0085"_s);
        // Two UTF-16 units, an e and a combining accent, make one visible character, which fits a
        // field limited to 1.
        row("decomposed accents fit by characters", FieldId::Serie, u"e\u0301"_s, {});
        // Each emoji takes two UTF-16 units, so these 13 fill 26 units and still fit a limit of 25
        // characters. The next row has 26 characters and is one over.
        row("thirteen emoji in a 25-character field", FieldId::nombren, (u"😀"_s).repeated(13), {});
        row("twenty-six emoji", FieldId::nombren, (u"😀"_s).repeated(26),
            u"tiene 26 caracteres y el campo admite como máximo 25"_s);
        row("two characters in one", FieldId::Serie, u"AB"_s,
            u"«AB» no vale como «Serie»: tiene 2 caracteres y el campo admite como máximo 1"_s);
    }
    void texts() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const QString found = TextProblem(static_cast<FieldId>(field), text);
        if (problem.isEmpty()) {
            QCOMPARE(found, QString());
        } else {
            QVERIFY2(found.contains(problem), qPrintable(found));
        }
    }

    // FileTextProblem takes the caption from its caller instead of a field id, and the semicolon
    // and control character rules apply in the same way.
    void fileTextsOfTheDialog() {
        QCOMPARE(FileTextProblem(u"Código autorización centro"_s, u"AB-12"_s), QString());
        QVERIFY(FileTextProblem(u"Código autorización centro"_s, u"AB;12"_s)
                    .contains(u"«AB;12» no vale como «Código autorización centro»"));
        QVERIFY(FileTextProblem(u"Ejercicio"_s, u"2024\r\n"_s).contains(u"(U+000D"));
    }

    void captionsAreWhatTheUserSees() {
        QCOMPARE(FieldCaption(FieldId::Dic), u"Diciembre (importe)"_s);
        QCOMPARE(FieldCaption(FieldId::fecnac), u"Fecha de nacimiento"_s);
        QCOMPARE(FieldCaption(FieldId::Codnin), u"Código"_s);
        // Messages quote the caption to say which value was refused, so a field without one would
        // give a message that names nothing.
        for (const FieldDef& f : Fields()) {
            QVERIFY2(!FieldCaption(f.id).isEmpty(), qPrintable(FieldName(f.id)));
        }
    }

    void charactersAreCountedAsSeen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("composed é") << u"é"_s << qsizetype(1);
        QTest::newRow("decomposed é") << u"e\u0301"_s << qsizetype(1);
        QTest::newRow("thirteen emoji") << (u"😀"_s).repeated(13) << qsizetype(13);
        // The flag is two regional indicator symbols, four UTF-16 units in all, yet it is seen and
        // counted as one character.
        QTest::newRow("flag") << u"🇪🇸"_s << qsizetype(1);
    }
    void charactersAreCountedAsSeen() {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(CharacterCount(text), count);
    }

    void valuesInMessagesAreComposedAndCut() {
        QCOMPARE(ValueForMessage(u"Jose\u0301"_s), u"José"_s);
        // Above 60 characters the text is cut to 60 and an ellipsis is added, making 61; a text of
        // exactly 60 stays whole.
        QCOMPARE(ValueForMessage(QString(70, u'a')), QString(60, u'a') + u'…');
        QCOMPARE(ValueForMessage(QString(60, u'a')), QString(60, u'a'));
        QCOMPARE(ValueForMessage(QString(10 * 1024 * 1024, u'x')).size(), 61);
        // The cut goes by visible characters: 60 emoji are 120 UTF-16 units, and no surrogate pair
        // is split.
        QCOMPARE(ValueForMessage((u"😀"_s).repeated(70)), (u"😀"_s).repeated(60) + u'…');
        QCOMPARE(ValueForMessage(u"A\nB"_s), u"A␊B"_s);
    }

    // The store is the last line: whatever way a record arrives, it cannot be stored when the
    // table or the presentation file could not carry it.
    void storeRefusesWhatDoesNotFit_data() {
        // Each row uses either number or text, chosen by the type of the field; the other column
        // holds an unused filler.
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount")
            << static_cast<int>(FieldId::Mens) << 1e17 << QString()
            << u"El registro con código 7 no se puede guardar: «1e+17» no vale como «Asistencia horario general (Mensualidad)»"_s;
        QTest::newRow("year")
            << static_cast<int>(FieldId::Ano) << 1e300 << QString()
            << u"El registro con código 7 no se puede guardar: «1.0000000000000001e+300» no vale como «Ejercicio»"_s;
        QTest::newRow("name")
            << static_cast<int>(FieldId::nombren) << 0.0 << u"ANA;LUIS"_s
            << u"El registro con código 7 no se puede guardar: «ANA;LUIS» no vale como «Nombre del alumno/a»"_s;
    }
    // Checks both ways into the table. The bad value is first refused by insert, then removed so
    // that the record can be stored, and finally put back and refused by update with the same
    // message.
    void storeRefusesWhatDoesNotFit() {
        QFETCH(int, field);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto store = SqlDeclarationStore::openSqlite(dir_->path());
        DeclarationRecord record = recordWithCode(7);
        const auto id = static_cast<FieldId>(field);
        if (Field(id).type == FieldType::Text) {
            record.setText(id, text);
        } else {
            record.setNumber(id, number);
        }
        // Building the failure text can run the insert a second time. That is harmless here
        // because a refused insert must leave no row, as the next check confirms.
        QVERIFY2(messageOf([&] { store->insert(record); }).startsWith(message),
                 qPrintable(messageOf([&] { store->insert(record); })));
        QCOMPARE(store->loadOrder().size(), std::size_t(0));

        record.clear(id);
        // The returned id ties the record to its stored row, so the update below is refused for
        // its value and not for lack of a row.
        record.autoId = store->insert(record);
        if (Field(id).type == FieldType::Text) {
            record.setText(id, text);
        } else {
            record.setNumber(id, number);
        }
        QVERIFY(messageOf([&] { store->update(record); }).startsWith(message));
    }

    void engineErrorsInSpanish_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk I/O") << u"10"_s << u"disk I/O error"_s
                                  << u"falló la lectura o escritura del disco"_s;
        // SQLite keeps the primary code in the low byte of an extended one: 266 is 10 + 256, so it
        // must give the same reason as code 10.
        QTest::newRow("disk I/O, extended code")
            << u"266"_s << u"disk I/O error"_s << u"falló la lectura o escritura del disco"_s;
        QTest::newRow("disk full")
            << u"13"_s << u"database or disk is full Unable to commit transaction"_s
            << u"no queda espacio libre en el disco"_s;
        QTest::newRow("cannot open")
            << u"14"_s << u"unable to open database file Error opening database"_s
            << u"no se pudo abrir el fichero de la base de datos"_s;
        QTest::newRow("locked") << u"5"_s << u"database is locked"_s
                                << u"la base de datos está bloqueada por otro programa"_s;
        // 2067 is 19 + 8 * 256, the uniqueness case of a constraint failure. The reason speaks of
        // the code because that is the column the rule covers.
        QTest::newRow("duplicate code")
            << u"2067"_s << u"UNIQUE constraint failed: aeat2018.Codnin"_s
            << u"ya existe otro registro con el mismo código"_s;
    }
    void engineErrorsInSpanish() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Only the start is compared, so the description may go on after the Spanish reason.
        QVERIFY2(DescribeSqlError(code, text).startsWith(reason),
                 qPrintable(DescribeSqlError(code, text)));
    }

    void readOnlyOpeningCreatesNothing() {
        // A subfolder that does not exist yet, so the last check can tell whether the attempt
        // created even the folder.
        const QString folder = dir_->filePath(u"db"_s);
        const QString message = messageOf([&] {
            SqlDeclarationStore::openSqlite(folder, SqlDeclarationStore::Access::ReadOnly);
        });
        QVERIFY2(message.startsWith(u"No hay ninguna base de datos en"), qPrintable(message));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Under a lock held longer than the busy timeout the schema cannot be read: that is a
    // locked database, never a missing table to be created.
    void lockedDatabaseIsNotAMissingTable() {
        // The table has to exist before the lock is taken; otherwise a report of a missing table
        // would be correct.
        SqlDeclarationStore::openSqlite(dir_->path());
        RawConnection other(dir_->path());
        QVERIFY(other.exec(u"BEGIN EXCLUSIVE"_s));
        const QString message = messageOf([&] { SqlDeclarationStore::openSqlite(dir_->path()); });
        QVERIFY2(message.contains(u"bloqueada por otro programa"), qPrintable(message));
        // Either text would show that the opening had gone on to create the table after failing to
        // read the schema.
        QVERIFY2(!message.contains(u"already exists") && !message.contains(u"crear"),
                 qPrintable(message));
        QVERIFY(other.exec(u"ROLLBACK"_s));
    }

    void missingUniqueCodeRuleIsRestored() {
        removeUniqueCodeRule();
        // This opening has to put the rule back; the second insert of code 3 then fails in the
        // engine and one row remains.
        auto store = SqlDeclarationStore::openSqlite(dir_->path());
        store->insert(recordWithCode(3));
        const QString message = messageOf([&] { store->insert(recordWithCode(3)); });
        QVERIFY2(message.contains(u"ya existe otro registro con el mismo código"),
                 qPrintable(message));
        QCOMPARE(store->loadOrder().size(), std::size_t(1));
    }

    void duplicateCodesWithoutTheRuleAreReported() {
        removeUniqueCodeRule();
        {
            RawConnection other(dir_->path());
            // Code 4 appears once and 3 twice, so the message must pick out 3. A uniqueness rule
            // cannot be added over such rows, so the opening has to fail.
            QVERIFY(other.exec(u"INSERT INTO aeat2018 (\"Codnin\") VALUES (4), (3), (3)"_s));
        }
        const QString message = messageOf([&] { SqlDeclarationStore::openSqlite(dir_->path()); });
        QVERIFY2(message.contains(u"está dañada") && message.contains(u"con el código 3"),
                 qPrintable(message));
    }

    // A second connection commits a change of every record while a walk is half done: the
    // walk sees the table as it was, or as it became, never a mixture.
    void walkSeesOneCommittedState() {
        auto store = SqlDeclarationStore::openSqlite(dir_->path());
        {
            // One transaction around the 600 inserts means one commit instead of one for each row.
            StoreTransaction transaction(*store);
            for (int code = 1; code <= 600; ++code) {
                DeclarationRecord record = recordWithCode(code);
                record.setText(FieldId::nombren, u"VIEJO"_s);
                store->insert(record);
            }
            transaction.commit();
        }
        RawConnection other(dir_->path());
        bool changed = false;
        // Shows that the handler really ran. Without it the test would also pass if the fault
        // point were never reached and no update was attempted.
        bool tried = false;
        SetFaultHandler([&](std::string_view point, std::int64_t count) {
            // The tenth row lies well inside the 600, so the update arrives with part of the table
            // read and part still to come.
            if (point == "walk-row" && count == 10) {
                tried = true;
                changed = other.exec(u"UPDATE aeat2018 SET \"nombren\"='NUEVO'"_s);
            }
            // False reports no fault, so the walk continues to its end after the attempted update.
            return false;
        });
        QStringList names;
        {
            // The walk has its own block, so whatever it holds on the database is released before
            // the results are checked.
            RecordWalk walk(*store, QDate(2024, 1, 1));
            while (const DeclarationRecord* record = walk.next()) {
                names << record->text(FieldId::nombren);
            }
        }
        QVERIFY(tried);
        // The size is checked first because first() needs a list that is not empty. All 600 names
        // must then equal the first one, and that one must be the old name, since the walk began
        // before the update.
        QCOMPARE(names.size(), 600);
        QCOMPARE(names.count(names.first()), 600);
        QCOMPARE(names.first(), u"VIEJO"_s);
        Q_UNUSED(changed);  // blocked by the walk's read lock, or invisible to it
    }

    // "Vaciar" runs in one transaction: a process that dies after the rows were deleted but
    // before the commit leaves every record in place and the database sound.
    void emptyingKilledHalfWayLosesNothing() {
#ifndef Q_OS_UNIX
        QSKIP("needs fork()");
#else
        {
            // The store is closed before fork(), because an SQLite connection must not be carried
            // into a child process. The child opens its own.
            auto store = SqlDeclarationStore::openSqlite(dir_->path());
            StoreTransaction transaction(*store);
            for (int code = 1; code <= 50; ++code) {
                store->insert(recordWithCode(code));
            }
            transaction.commit();
        }
        const pid_t child = fork();
        if (child == 0) {
            // Installed only in the child, so the parent keeps running without a fault handler.
            SetFaultHandler(FaultHandlerFromEnvironmentFor("vaciar-middle"));
            try {
                auto store = SqlDeclarationStore::openSqlite(dir_->path());
                StoreTransaction transaction(*store);
                store->removeAll();
                // The fault point is expected to end the process before this commit, leaving the
                // deletion uncommitted.
                transaction.commit();
            } catch (...) {
            }
            // _exit runs no destructors or exit handlers, so the child neither deletes the
            // temporary folder the parent still needs nor goes on with the remaining tests. The
            // catch above serves the same end by keeping exceptions from reaching QTest.
            _exit(0);  // reached only when the fault point did not fire
        }
        int status = 0;
        // Waits until the child is gone, so its locks are released before the database is
        // examined.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // This exit code tells a death at the fault point from a run that reached the end and
        // returned 0.
        QCOMPARE(WEXITSTATUS(status), kFaultExitCode);

        // A new connection sees what the dead process left on disk; on first reading, SQLite
        // undoes an unfinished transaction. All 50 rows must then be back.
        RawConnection check(dir_->path());
        QCOMPARE(check.value(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QCOMPARE(check.value(u"SELECT COUNT(*) FROM aeat2018"_s).toInt(), 50);
#endif
    }

private:
    // The handler the fault-test tool installs, for one named point.
    static FaultHandler FaultHandlerFromEnvironmentFor(const char* point) {
        // The variable must be set before the handler is built from the environment. The change
        // affects the whole process, and the only call is made in the child.
        qputenv("TARSELL_FAULT", point);
        return FaultHandlerFromEnvironment();
    }

    // The table as a damaged copy or another tool may leave it: the same columns without the
    // rule that keeps codes unique.
    void removeUniqueCodeRule() {
        // Opening and dropping the store creates the real table, whose definition is then read
        // back, so the columns follow the current schema without being listed again here.
        SqlDeclarationStore::openSqlite(dir_->path());
        RawConnection other(dir_->path());
        QString create =
            other.value(u"SELECT sql FROM sqlite_master WHERE name='aeat2018'"_s).toString();
        // The text must match the stored definition exactly, or remove() changes nothing; the next
        // check catches that before a table that still has the rule is put in place.
        create.remove(u",CONSTRAINT aeat2018_codnin UNIQUE (\"Codnin\")"_s);
        QVERIFY(!create.contains(u"UNIQUE"));
        // The table is still empty at this point, so nothing is lost. Rows needed by a test are
        // added after this helper.
        QVERIFY(other.exec(u"DROP TABLE aeat2018"_s));
        QVERIFY2(other.exec(create), qPrintable(other.lastError()));
    }

    // Owns the folder of the current test; resetting it deletes the folder with its database.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt's SQL module needs a QCoreApplication, which this main provides without requiring a display.
QTEST_GUILESS_MAIN(TestRegisterCheck)
#include "tst_registercheck.moc"
