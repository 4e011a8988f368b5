// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "core/faultpoint.h"
#include "declaration/core/presentationfile.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Checks the presentation file: the exact bytes PresentationFileWriter produces from a register,
// and what it leaves on disk when it refuses or fails. init() gives a test a new SQLite register
// and an empty models folder. Records normally enter through the dataset with add or
// addFullRecord; setStoredValue writes to the table directly when a test needs a value the program
// would not store itself. writer() and inputs() supply a valid call, and a test alters the one
// part it is about. Error tests compare the message and then the folder, where an earlier file
// must survive and no partial one may remain.
struct Child {
    double codnin;
    double ano;
    QString name;
    QDate birth;
};

// The marker keeps a missing file from passing for an empty one, which is a valid result for an
// empty table.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestPresentationFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("modelos")));
        // The data module takes over the store, so resetting module_ also closes the database.
        module_ = std::make_unique<DataModule>(
            SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
    }
    // The database is closed before the folder that holds it is deleted.
    void cleanup() {
        module_.reset();
        dir_.reset();
    }

    // Records go in with codes 5, 3 and 1 and come out in the order 1, 3, 5. The fourth field is
    // the line's own number, not the code: code 5 is written as 3. The years 2023 and 2022 stored
    // in the records give way to the typed 2024.
    void linesFollowCodninWithTheTypedYear() {
        addFullRecord();
        add({3, 2023, QStringLiteral("luis"), QDate(2024, 3, 5)});
        add({1, 2022, QStringLiteral("EVA"), QDate()});

        const PresentationResult result = writer().write(inputs());
        QCOMPARE(result.lines, 3);
        // Accented letters are single Latin-1 bytes, for example \xc9 for É. The literals are
        // split after some escapes because a hexadecimal escape takes in every hex digit that
        // follows: "\xcdA" would be read as one character, while in "\xc9REZ" the R ends the
        // escape. The name "luis" keeps its lower case, and a record without a birth date has an
        // empty field there.
        QCOMPARE(
            readAll(path()),
            QByteArray("2;233;2024;1;;;;;;;;;;;;EVA;;;;;;;;;;;;;;0.00;0.00;AB12;13;20240831;\r\n"
                       "2;233;2024;2;;;;;;;;;;;;luis;20240305;;;;;;;;;;;;;0.00;0.00;AB12;13;"
                       "20240831;\r\n"
                       "2;233;2024;3;12345678Z;P\xc9REZ;;MAR\xcd"
                       "A;X1234567L;N\xda\xd1"
                       "EZ;"
                       "G\xd3MEZ;JOS\xc9;K1234567L;N\xda\xd1"
                       "EZ;P\xc9REZ;ANA;20210601;S;S;S;S;S;"
                       "S;N;N;S;S;S;S;1234.50;0.00;AB12;13;20240831;\r\n"));
        // The pass over the table ends on its last record.
        QCOMPARE(module_->hacienda().number(FieldId::Codnin), 5.0);
    }

    // No records is not an error: the file is created with zero bytes.
    void emptyTableGivesAnEmptyFile() {
        writer().write(inputs());
        QVERIFY(QFile::exists(path()));
        QCOMPARE(QFileInfo(path()).size(), 0);
    }

    // The tail of a line is authorisation code, community and end date. A missing end date becomes
    // 20301231, while a missing community just leaves its field empty. The first and last items of
    // the list give codes 01 and 18, so the code always has two digits.
    void dialogFallbacks_data() {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("no end date")
            << QDate() << CommunityItems().first() << QByteArray(";01;20301231;\r\n");
        QTest::newRow("no community")
            << QDate(2024, 8, 31) << QString() << QByteArray(";;20240831;\r\n");
        QTest::newRow("last community")
            << QDate(2030, 1, 2) << CommunityItems().last() << QByteArray(";18;20300102;\r\n");
    }
    void dialogFallbacks() {
        QFETCH(QDate, end);
        QFETCH(QString, community);
        QFETCH(QByteArray, tail);
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        PresentationInputs in = inputs();
        in.authorisationEnd = end;
        in.communityItem = community;
        writer().write(in);
        const QByteArray bytes = readAll(path());
        QVERIFY2(bytes.endsWith(tail), bytes.constData());
    }

    void amountsIgnoreTheUserDecimalComma() {
        addFullRecord();
        // A default-constructed QLocale is a copy of the current default, which makes it the value
        // to restore.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        writer().write(inputs());
        // Restored before the check, because a failing QVERIFY returns at once and would leave the
        // Spanish locale to the tests that follow.
        QLocale::setDefault(previous);
        QVERIFY(readAll(path()).contains(";1234.50;0.00;"));
    }

    // A birth date that is stored but cannot be read is not treated like an absent one: "ayer" is
    // written as 20181226, where a null date would leave the field empty.
    void unreadableBirthDateHasItsStandIn() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        // The register is closed while a second connection changes its file, and reopened
        // afterwards so that the new value is read.
        module_.reset();
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which requires that nothing still uses the connection.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(
                dir_->filePath(QStringLiteral("db/") + SqlDeclarationStore::sqliteFileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("UPDATE aeat2018 SET \"fecnac\" = 'ayer'")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        module_ = std::make_unique<DataModule>(
            SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
        writer().write(inputs());
        QVERIFY(readAll(path()).contains(";EVA;20181226;"));
    }

    // Once EVA is deleted only LUIS is left, and his line is numbered 1 although his code is 2. A
    // single line end shows that the second run replaced the file and did not append to it.
    void generatingAgainReplacesTheFile() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        add({2, 2024, QStringLiteral("LUIS"), QDate()});
        writer().write(inputs());
        module_->hacienda().first();
        module_->hacienda().deleteRecord();
        writer().write(inputs());
        const QByteArray bytes = readAll(path());
        QCOMPARE(bytes.count("\r\n"), 1);
        QVERIFY(bytes.startsWith("2;233;2024;1;;;;;;;;;;;;LUIS;"));
    }

    // The placeholders stand for paths known only at run time; fileErrors fills them in.
    void fileErrors_data() {
        // {carpeta}: the models folder; {fichero}: the file.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("models folder missing")
            << "nofolder"
            << "No existe la carpeta de modelos {carpeta}: el fichero TARSELL_2024.CSV "
               "no se ha creado.";
        QTest::newRow("empty name")
            << "emptyname"
            << "Escriba el nombre del fichero; se guarda en la carpeta de modelos {carpeta}.";
        QTest::newRow("read-only file")
            << "readonly"
            << "No se puede escribir el fichero {fichero}: acceso denegado.";
        // A folder that has the file's name is reported in the same words as a read-only file.
        QTest::newRow("name of a folder")
            << "folder"
            << "No se puede escribir el fichero {fichero}: acceso denegado.";
    }
    // Each situation changes just one thing, the folder, the name or what already lies at the
    // path, and a valid record is present so that nothing else can be the cause.
    void fileErrors() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        PresentationInputs in = inputs();
        QString models = dir_->filePath(QStringLiteral("modelos"));
        if (situation == u"nofolder") {
            models = dir_->filePath(QStringLiteral("missing"));
        } else if (situation == u"emptyname") {
            in.fileName.clear();
        } else if (situation == u"readonly") {
            QFile old(path());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QVERIFY(old.setPermissions(QFile::ReadOwner));
        } else if (situation == u"folder") {
            QVERIFY(QDir(models).mkdir(in.fileName));
        }
        try {
            PresentationFileWriter(module_->hacienda(), models).write(in);
            // QFAIL returns from the test and does not throw, so the handler below sees only the
            // writer's own errors.
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            // The message shows paths with the platform's separators, so the expected text must be
            // converted in the same way.
            QCOMPARE(error.message(),
                     QString(message)
                         .replace(QStringLiteral("{carpeta}"), QDir::toNativeSeparators(models))
                         .replace(QStringLiteral("{fichero}"),
                                  QDir::toNativeSeparators(models + u'/' + in.fileName)));
        }
        if (situation == u"readonly") {
            // Write permission is given back so that the temporary folder can be deleted on
            // platforms that refuse to delete a read-only file.
            QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(readAll(path()), QByteArray("old"));
        }
    }

    // Latin-1 has no Ł. The record with that letter comes second, so a good line precedes the
    // failure, and still the earlier file must stay untouched.
    void unencodableCharacterLeavesTheEarlierFile() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        writer().write(inputs());
        const QByteArray earlier = readAll(path());

        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 42);
        data.setText(FieldId::apell1m, QStringLiteral("Łukasz"));
        data.post();
        try {
            writer().write(inputs());
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            // The message must lead the user to the spot: code of the record, label of the field,
            // and the character itself.
            QVERIFY2(error.message().contains(u"42") &&
                         error.message().contains(u"«1º apellido de la madre»") &&
                         error.message().contains(u"«Ł»"),
                     qPrintable(error.message()));
        }
        QCOMPARE(readAll(path()), earlier);
        // Exactly one file: the failed run left no second one beside it.
        QCOMPARE(QDir(dir_->filePath(QStringLiteral("modelos"))).entryList(QDir::Files).size(), 1);
    }

    // Another program commits a change of every name while the file is half written: the file
    // holds the table as it was or as it became, never a mixture.
    void fileHoldsOneCommittedState() {
        // The 600 rows go straight into the store in one transaction, past the dataset, which is
        // why the dataset is refreshed before the writer reads it.
        DeclarationStore& store = module_->store();
        {
            StoreTransaction transaction(store);
            for (int code = 1; code <= 600; ++code) {
                DeclarationRecord record;
                record.setNumber(FieldId::Codnin, code);
                record.setText(FieldId::nombren, QStringLiteral("VIEJO"));
                store.insert(record);
            }
            transaction.commit();
        }
        module_->hacienda().refresh();
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(
            dir_->filePath(QStringLiteral("db/") + SqlDeclarationStore::sqliteFileName()));
        // With no waiting time the other connection gets its answer at once, so the walk it
        // interrupts cannot be held up by a lock.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        bool reached = false;
        SetFaultHandler([&](std::string_view point, std::int64_t count) {
            // Acts once, at count 10 of 600, when a part of the records has been read. The handler
            // returns false, so the writing itself goes on undisturbed.
            if (point == "walk-row" && count == 10) {
                reached = true;
                // The result is not checked, since either outcome is allowed: a refused update
                // gives 600 old names, an accepted one must still not show up in only some of the
                // lines.
                QSqlQuery(other).exec(QStringLiteral("UPDATE aeat2018 SET \"nombren\"='NUEVO'"));
            }
            return false;
        });
        writer().write(inputs());
        SetFaultHandler({});
        other.close();
        // Overwriting the variable drops the last reference to the connection, which has to happen
        // before removeDatabase.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        // Without this the test would also pass if the change had never been tried.
        QVERIFY(reached);
        const QByteArray bytes = readAll(path());
        QCOMPARE(bytes.count("\r\n"), 600);
        QVERIFY2(bytes.count(";VIEJO;") == 600 || bytes.count(";NUEVO;") == 600,
                 qPrintable(QStringLiteral("%1 old and %2 new names")
                                .arg(bytes.count(";VIEJO;"))
                                .arg(bytes.count(";NUEVO;"))));
    }

    // Dots are fine inside a name, but a name of only one or two dots is refused. Backslashes and
    // drive letters are refused on every platform, not just on Windows, as the expected values do
    // not depend on the system.
    void fileNameIsABareName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << QStringLiteral("TARSELL_2024.CSV") << true;
        QTest::newRow("dots inside") << QStringLiteral("TARSELL..CSV") << true;
        QTest::newRow("parent folder") << QStringLiteral("../X.CSV") << false;
        QTest::newRow("two folders up") << QStringLiteral("../../OTRA/Y.CSV") << false;
        QTest::newRow("sub-folder") << QStringLiteral("SUB/X.CSV") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\X.CSV") << false;
        QTest::newRow("absolute") << QStringLiteral("/tmp/X.CSV") << false;
        QTest::newRow("drive letter") << QStringLiteral("C:X.CSV") << false;
        QTest::newRow("drive and folder") << QStringLiteral("C:\\X.CSV") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("line break") << QStringLiteral("A\nB.CSV") << false;
    }
    void fileNameIsABareName() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(PresentationFileNameProblem(name).isEmpty(), accepted);
        // For an accepted name only the rule is tested; the other tests cover the writing.
        if (accepted) {
            return;
        }
        QVERIFY(PresentationFileNameProblem(name).startsWith(u"El nombre de fichero «"));
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        QDir(dir_->path()).mkdir(QStringLiteral("OTRA"));
        PresentationInputs in = inputs();
        in.fileName = name;
        try {
            writer().write(in);
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            // The writer refuses with the very text of PresentationFileNameProblem, so a dialog
            // that asks beforehand and the writer cannot disagree.
            QCOMPARE(error.message(), PresentationFileNameProblem(name));
        }
        // "../X.CSV" seen from the models folder would land here, directly in the temporary
        // folder.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(dir_->filePath(QStringLiteral("OTRA"))).entryList(QDir::Files),
                 QStringList());
        QCOMPARE(QDir(dir_->filePath(QStringLiteral("modelos"))).entryList(QDir::Files),
                 QStringList());
    }

    // Texts stored before these rules existed (or by another program) are checked by the
    // writer itself, which names record and field and writes nothing.
    void textsThatWouldBreakTheLine_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("semicolon") << QStringLiteral("ANA;LUIS") << QStringLiteral("punto y coma");
        QTest::newRow("line feed") << QStringLiteral("ANA\nLUIS") << QStringLiteral("U+000A");
        QTest::newRow("carriage return") << QStringLiteral("ANA\r") << QStringLiteral("U+000D");
        QTest::newRow("tab") << QStringLiteral("\tANA") << QStringLiteral("U+0009");
        QTest::newRow("NUL") << QStringLiteral("ANA") + QChar(u'\0') << QStringLiteral("U+0000");
        QTest::newRow("DEL") << QStringLiteral("ANA\x7f") << QStringLiteral("U+007F");
    }
    void textsThatWouldBreakTheLine() {
        QFETCH(QString, value);
        QFETCH(QString, problem);
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        writer().write(inputs());
        // Kept to show that the failing second run leaves the result of the first one in place.
        const QByteArray earlier = readAll(path());
        add({42, 2024, QStringLiteral("LUIS"), QDate()});
        // The record is added with a good name and spoiled afterwards in the table itself, which
        // copies the state the writer has to cope with.
        setStoredText(42, QStringLiteral("2apellp"), value);

        try {
            writer().write(inputs());
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().startsWith(
                         u"El campo «2º apellido del padre» del registro con código 42 contiene") &&
                         error.message().contains(problem),
                     qPrintable(error.message()));
        }
        QCOMPARE(readAll(path()), earlier);
        // Hidden files are listed too, so a temporary file would be noticed under any name.
        QCOMPARE(
            QDir(dir_->filePath(QStringLiteral("modelos"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("TARSELL_2024.CSV")});
    }

    // The column Mens appears in the message under its label for the user. Code 1 has a valid
    // line, yet no file may exist afterwards, as there was no earlier one to keep.
    void amountTooLargeNamesRecordAndField() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        add({7, 2024, QStringLiteral("LUIS"), QDate()});
        setStoredNumber(7, QStringLiteral("Mens"), 1e17);
        try {
            writer().write(inputs());
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().startsWith(
                         u"El campo «Importe total satisfecho en el ejercicio» del registro "
                         u"con código 7 tiene el importe 1e+17"),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path()));
    }

    // These texts come from the dialog and not from a record, so the message speaks of "El dato"
    // and names no code. They are repeated in every line and would spoil all of them.
    void typedTextsThatWouldBreakTheLine_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("year");
        QTest::newRow("semicolon in the code") << QStringLiteral("AB;12") << QStringLiteral("2024");
        QTest::newRow("line break in the year")
            << QStringLiteral("AB12") << QStringLiteral("2024\r\n");
    }
    void typedTextsThatWouldBreakTheLine() {
        QFETCH(QString, code);
        QFETCH(QString, year);
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        PresentationInputs in = inputs();
        in.authorisationCode = code;
        in.yearText = year;
        try {
            writer().write(in);
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().startsWith(u"El dato «"), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path()));
    }

    // A run killed at the final rename leaves "name.XXXXXX" beside the file; the next run
    // removes it, and touches nothing else.
    void staleTemporaryFilesAreRemoved() {
        const QDir models(dir_->filePath(QStringLiteral("modelos")));
        // Both end in a dot and six letters or digits after the name of a presentation file. The
        // second belongs to another year: the cleaning is not limited to the file being written.
        const QStringList leftovers = {QStringLiteral("TARSELL_2024.CSV.aB3dE9"),
                                       QStringLiteral("TARSELL_2023.CSV.Qw12Er")};
        // Three near misses that must stay: the right ending on a foreign name, an ending of five
        // letters instead of six, and a finished file of another year.
        const QStringList others = {QStringLiteral("NOTAS.TXT.aB3dE9"),
                                    QStringLiteral("TARSELL_2024.CSV.copia"),
                                    QStringLiteral("TARSELL_2023.CSV")};
        for (const QString& name : leftovers + others) {
            QFile file(models.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        writer().write(inputs());
        QStringList expected = others + QStringList{QStringLiteral("TARSELL_2024.CSV")};
        // The listing below is sorted by name, so the expected names must be too.
        expected.sort();
        QCOMPARE(models.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // An error while syncing the data to disk must count as a failed run, even though the writing
    // had gone well until then.
    void failedSyncIsReported() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        SetFaultHandler([](std::string_view point, std::int64_t) {
            return point == "presentation-sync-error";
        });
        try {
            writer().write(inputs());
            // Cleared on both ways out, and before the macros, which may return from the test and
            // leave the handler active for the next one.
            SetFaultHandler({});
            QFAIL("a failed sync was ignored");
        } catch (const TarsellError& error) {
            SetFaultHandler({});
            QCOMPARE(error.message(),
                     QStringLiteral("Error de entrada y salida 5 al escribir el fichero %1.")
                         .arg(QDir::toNativeSeparators(path())));
        }
        // Neither the finished file nor a temporary one may remain.
        QCOMPARE(
            QDir(dir_->filePath(QStringLiteral("modelos"))).entryList(QDir::Files | QDir::Hidden),
            QStringList());
    }

private:
    void setStoredNumber(int code, const QString& field, double value) {
        setStoredValue(code, field, value);
    }
    void setStoredText(int code, const QString& field, const QString& value) {
        setStoredValue(code, field, value);
    }
    // Writes a value straight into the table, past every check, as older versions could.
    void setStoredValue(int code, const QString& field, const QVariant& value) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(
                dir_->filePath(QStringLiteral("db/") + SqlDeclarationStore::sqliteFileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // A column name cannot be bound as a parameter, so it is put into the text of the
            // statement. The value is bound, which lets semicolons and control characters reach
            // the table as they are.
            QVERIFY(query.prepare(
                QStringLiteral("UPDATE aeat2018 SET \"%1\" = ? WHERE \"Codnin\" = ?").arg(field)));
            query.addBindValue(value);
            query.addBindValue(code);
            QVERIFY(query.exec());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        // The dataset still holds the rows it read before the direct change, and the writer works
        // from the dataset.
        module_->hacienda().refresh();
    }

    // Built anew for each call, because it refers to the dataset of the current module_, and a
    // test may replace that.
    PresentationFileWriter writer() {
        return PresentationFileWriter(module_->hacienda(),
                                      dir_->filePath(QStringLiteral("modelos")));
    }

    // The list counts from 0, so position 12 is the thirteenth item, written as 13. The date comes
    // out as 20240831. The file name must match path().
    PresentationInputs inputs() const {
        PresentationInputs in;
        in.yearText = QStringLiteral("2024");
        in.fileName = QStringLiteral("TARSELL_2024.CSV");
        in.authorisationCode = QStringLiteral("AB12");
        in.communityItem = CommunityItems().at(12);
        in.authorisationEnd = QDate(2024, 8, 31);
        return in;
    }

    // Only valid for the file name given by inputs(); a test that changes the name has to build
    // its own path.
    QString path() const { return dir_->filePath(QStringLiteral("modelos/TARSELL_2024.CSV")); }

    // Goes through append and post as an entry by the user would. An invalid date is not passed
    // on, which leaves the field null.
    void add(const Child& child) {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, child.codnin);
        data.setNumber(FieldId::Ano, child.ano);
        data.setText(FieldId::nombren, child.name);
        if (child.birth.isValid()) {
            data.setDate(FieldId::fecnac, child.birth);
        }
        data.post();
    }

    // The record behind the fullest expected line. Its birth date is typed as day, month and year,
    // so 01/06/2021 is 1 June and is written as 20210601.
    void addFullRecord() {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        const std::pair<FieldId, QString> texts[] = {
            {FieldId::Nifm, QStringLiteral("12345678Z")},
            {FieldId::apell1m, QStringLiteral("PÉREZ")},
            {FieldId::nombrem, QStringLiteral("MARÍA")},
            {FieldId::Nifp, QStringLiteral("X1234567L")},
            {FieldId::apell1p, QStringLiteral("NÚÑEZ")},
            {FieldId::apell2p, QStringLiteral("GÓMEZ")},
            {FieldId::nombrep, QStringLiteral("JOSÉ")},
            {FieldId::nifn, QStringLiteral("K1234567L")},
            {FieldId::apell1, QStringLiteral("NÚÑEZ")},
            {FieldId::apell2, QStringLiteral("PÉREZ")},
            {FieldId::nombren, QStringLiteral("ANA")},
            {FieldId::fecnac, QStringLiteral("01/06/2021")},
        };
        for (const auto& [id, value] : texts) {
            data.setText(id, value);
        }
        // One letter per month field, in order. The two N stand at the seventh and eighth place,
        // so a shifted or reversed order would show in the line.
        const char* flags = "SSSSSSNNSSSS";
        for (int month = 0; month < 12; ++month) {
            data.setText(MonthFlagFields()[month], QString(QLatin1Char(flags[month])));
        }
        // The highest code of its test, although it is added first, so the line must move to the
        // end.
        data.setNumber(FieldId::Codnin, 5);
        // The file gives one amount for Insc and Mens together: 1000 + 234.5 = 1234.50. Subv has
        // its own, and 0.001 rounds to 0.00.
        data.setNumber(FieldId::Insc, 1000);
        data.setNumber(FieldId::Mens, 234.5);
        data.setNumber(FieldId::Subv, 0.001);
        data.post();
    }

    // Declared before module_, so that on destruction the database closes before its folder is
    // deleted.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DataModule> module_;
};

QTEST_GUILESS_MAIN(TestPresentationFile)
#include "tst_presentationfile.moc"
