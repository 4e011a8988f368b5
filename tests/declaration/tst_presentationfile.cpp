/*
 * Writes the presentation file from a real SQLite store in a temporary folder and compares the
 * resulting bytes. A test fills the table through add() or addFullRecord(), takes the dialog's
 * values from inputs(), runs a fresh writer() and reads the file back from path(). Refusals arrive
 * as TarsellError, and the tests check its text as well as what is left on disk. init() and
 * cleanup() replace the folder and the module around each test, so records and files do not pass
 * from one to the next.
 */
#include "data/datamodule.h"
#include "data/error.h"
#include "data/sqlstore.h"
#include "declaration/presentationfile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// A null birth leaves the date field of the record unset. That is a different case from a stored
// date that cannot be read.
struct Child {
    double codnin;
    double ano;
    QString name;
    QDate birth;
};

// A file that cannot be opened gives "<missing>" instead of empty bytes, so it cannot be mistaken
// for an empty file in a comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestPresentationFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test also calls this before each row of a data-driven test, so the rows of fileErrors
    // start with a clean folder and an empty table.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("modelos")));
        module_ = std::make_unique<Tdm1>(
            SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
    }
    void cleanup() {
        // The module has its database inside the temporary folder, so it is closed before the
        // folder is deleted.
        module_.reset();
        dir_.reset();
    }

    // The records go in as 5, 3, 1 and must come out as 1, 3, 5. The fourth item is a running line
    // number, not Codnin, and the third is the typed 2024 although two records hold 2023 and 2022.
    void linesFollowCodninWithTheTypedYear() {
        addFullRecord();
        add({3, 2023, QStringLiteral("luis"), QDate(2024, 3, 5)});
        add({1, 2022, QStringLiteral("EVA"), QDate()});

        const PresentationResult result = writer().write(inputs());
        QCOMPARE(result.lines, 3);
        // Accented letters are one byte each, such as \xc9 for É. The literals are split after
        // some escapes because a following A or E would be read as another hexadecimal digit.
        // "luis" shows that names keep their case, and the empty item after EVA is her unset birth
        // date.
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

    void emptyTableGivesAnEmptyFile() {
        writer().write(inputs());
        // QFileInfo::size() is 0 for a missing file too, so existence is checked first.
        QVERIFY(QFile::exists(path()));
        QCOMPARE(QFileInfo(path()).size(), 0);
    }

    // Each row gives the end of the line: community code, then end date. A null date becomes
    // 20301231, while a null community leaves its item empty.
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

    // Under the Spanish locale 1234.5 would be written with a comma; the file must still have a
    // point.
    void amountsIgnoreTheUserDecimalComma() {
        addFullRecord();
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        writer().write(inputs());
        // Restored before the check, because a failing QVERIFY returns at once and would leave
        // later tests in Spanish.
        QLocale::setDefault(previous);
        QVERIFY(readAll(path()).contains(";1234.50;0.00;"));
    }

    void unreadableBirthDateHasItsStandIn() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        // The module is closed while the row is changed through a second connection, then opened
        // again so that the writer works from the changed database.
        module_.reset();
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(
                dir_->filePath(QStringLiteral("db/") + SqlDeclarationStore::sqliteFileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("UPDATE aeat2018 SET \"fecnac\" = 'ayer'")));
        }
        // The inner block has ended by now, so db and query are gone. Qt requires that before a
        // connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        module_ = std::make_unique<Tdm1>(
            SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
        writer().write(inputs());
        // The text 'ayer' is no date, and the line carries 20181226 in its place. An unset date
        // gives an empty item instead.
        QVERIFY(readAll(path()).contains(";EVA;20181226;"));
    }

    void generatingAgainReplacesTheFile() {
        add({1, 2024, QStringLiteral("EVA"), QDate()});
        add({2, 2024, QStringLiteral("LUIS"), QDate()});
        writer().write(inputs());
        // Writing leaves the table on its last record, so without this step LUIS would be deleted
        // instead of EVA. LUIS has Codnin 2 but then gets line number 1.
        module_->hacienda().first();
        module_->hacienda().deleteRecord();
        writer().write(inputs());
        const QByteArray bytes = readAll(path());
        QCOMPARE(bytes.count("\r\n"), 1);
        QVERIFY(bytes.startsWith("2;233;2024;1;;;;;;;;;;;;LUIS;"));
    }

    // A missing folder or an empty name gives one message; a target that exists but cannot be
    // written gives the other.
    void fileErrors_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("models folder missing") << "nofolder"
                                               << "Invalid filename";
        QTest::newRow("empty name") << "emptyname"
                                    << "Invalid filename";
        QTest::newRow("read-only file") << "readonly"
                                        << "File access denied";
        QTest::newRow("name of a folder") << "folder"
                                          << "File access denied";
    }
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
            QFAIL("the file was written");
        } catch (const TarsellError& error) {
            QCOMPARE(error.message(), message);
        }
        if (situation == u"readonly") {
            // Write permission is given back so that the temporary folder can be removed on
            // systems that refuse to delete read-only files.
            QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(readAll(path()), QByteArray("old"));
        }
    }

    // Ł has no place in the file's encoding. The message must name the record's Codnin, the column
    // and the character, so that the user can find it.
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
            QVERIFY2(error.message().contains(u"42") && error.message().contains(u"«1apellm»") &&
                         error.message().contains(u"«Ł»"),
                     qPrintable(error.message()));
        }
        QCOMPARE(readAll(path()), earlier);
        // Only the earlier file may remain: a refused write leaves no partial file beside it.
        QCOMPARE(QDir(dir_->filePath(QStringLiteral("modelos"))).entryList(QDir::Files).size(), 1);
    }

private:
    // Built anew for each call, since unreadableBirthDateHasItsStandIn replaces module_ halfway.
    PresentationFileWriter writer() {
        return PresentationFileWriter(module_->hacienda(),
                                      dir_->filePath(QStringLiteral("modelos")));
    }

    PresentationInputs inputs() const {
        PresentationInputs in;
        in.yearText = QStringLiteral("2024");
        in.fileName = QStringLiteral("TARSELL_2024.CSV");
        in.authorisationCode = QStringLiteral("AB12");
        // The codes start at 01, so index 12 is the item with code 13.
        in.communityItem = CommunityItems().at(12);
        in.authorisationEnd = QDate(2024, 8, 31);
        return in;
    }

    // The name must stay equal to the fileName set in inputs().
    QString path() const { return dir_->filePath(QStringLiteral("modelos/TARSELL_2024.CSV")); }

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

    // Fills the items that add() leaves empty. The birth date goes in as text with the day first:
    // 01/06/2021 comes out as 20210601.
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
        // The two N at positions 6 and 7 make a shifted or reversed order of the months visible.
        const char* flags = "SSSSSSNNSSSS";
        for (int month = 0; month < 12; ++month) {
            data.setText(MonthFlagFields()[month], QString(QLatin1Char(flags[month])));
        }
        data.setNumber(FieldId::Codnin, 5);
        // The first amount in the file is the sum of these two: 1000 + 234.5 gives 1234.50. Subv
        // is the second, and 0.001 rounds to 0.00.
        data.setNumber(FieldId::Insc, 1000);
        data.setNumber(FieldId::Mens, 234.5);
        data.setNumber(FieldId::Subv, 0.001);
        data.post();
    }

    // Members are destroyed in reverse order, so module_ is released before dir_ even without
    // cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Tdm1> module_;
};

QTEST_GUILESS_MAIN(TestPresentationFile)
#include "tst_presentationfile.moc"
