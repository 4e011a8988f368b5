// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/record.h"

#include <QTest>

using namespace tarsell;

// QTest::addColumn accepts only types known to Qt's meta-object system, so the record is declared
// here to travel through the data table.
Q_DECLARE_METATYPE(DeclarationRecord)

// The typed value of a field as every view, export, report and listing reads it.
class TestFieldValue : public QObject {
    Q_OBJECT

private:
    static DeclarationRecord sample() {
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, 7);
        record.setNumber(FieldId::Mens, 250.5);
        record.setNumber(FieldId::Come, 0);
        record.setNumber(FieldId::Ene, 100);
        record.setText(FieldId::nombren, QStringLiteral("ANA"));
        record.setText(FieldId::apell1, QStringLiteral("PEREZ"));
        record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2021, 6, 1)));
        // Comes last because the calculation reads the fields set above. Both dates are fixed, so
        // the age is 3 on whatever day the test runs: 1 June 2021 to 1 June 2024.
        record.derived = haciendaCalcFields(record, QDate(2024, 6, 1));
        return record;
    }

private Q_SLOTS:
    // An expected QVariant() is null and also has no type, so those rows demand an untyped result
    // and not, for instance, a null date.
    void value_data() {
        QTest::addColumn<DeclarationRecord>("record");
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("expected");
        const DeclarationRecord record = sample();
        DeclarationRecord inserted = record;
        inserted.autoId = 12;
        DeclarationRecord unreadable = record;
        unreadable.setDate(FieldId::Fecha, DateValue{DateValue::Kind::Unreadable, 0});

        QTest::newRow("number") << record << int(FieldId::Mens) << QVariant(250.5);
        // Come was set to 0 and Fijos was never set; the two rows keep a stored zero apart from an
        // empty field.
        QTest::newRow("zero is a number") << record << int(FieldId::Come) << QVariant(0.0);
        QTest::newRow("empty number is null") << record << int(FieldId::Fijos) << QVariant();
        QTest::newRow("text") << record << int(FieldId::nombren) << QVariant(QStringLiteral("ANA"));
        QTest::newRow("empty text is null") << record << int(FieldId::Nif) << QVariant();
        QTest::newRow("date") << record << int(FieldId::fecnac) << QVariant(QDate(2021, 6, 1));
        QTest::newRow("empty date is null") << record << int(FieldId::Fecha) << QVariant();
        QTest::newRow("unreadable date is null") << unreadable << int(FieldId::Fecha) << QVariant();
        QTest::newRow("Auto not yet inserted is null")
            << record << int(FieldId::Auto) << QVariant();
        QTest::newRow("Auto") << inserted << int(FieldId::Auto) << QVariant(12.0);
        // With this sample total equals Ene, 100, while the 250.5 of Mens shows up in isatisfecho
        // and not here.
        QTest::newRow("total") << record << int(FieldId::total) << QVariant(100.0);
        QTest::newRow("isatisfecho") << record << int(FieldId::isatisfecho) << QVariant(250.5);
        QTest::newRow("edad") << record << int(FieldId::edad) << QVariant(3.0);
        // The second surname is empty but its separating blank stays, hence the blank after PEREZ.
        // With no name at all, two blanks remain and the value is still not null.
        QTest::newRow("full name keeps its blanks")
            << record << int(FieldId::ncompleton) << QVariant(QStringLiteral("ANA PEREZ "));
        QTest::newRow("full name of nobody")
            << record << int(FieldId::ncompletop) << QVariant(QStringLiteral("  "));
    }
    void value() {
        QFETCH(DeclarationRecord, record);
        QFETCH(int, field);
        QFETCH(QVariant, expected);
        const QVariant value = FieldValue(record, static_cast<FieldId>(field));
        QCOMPARE(value.isNull(), expected.isNull());
        // Comparing two QVariants can convert between numeric types, so an int 3 would equal 3.0;
        // the type is therefore checked on its own.
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }

    // What holds nothing reads as 0 as a number and as an empty text.
    void emptyReadsAsZeroAndEmptyText() {
        const DeclarationRecord record = sample();
        for (FieldId id : {FieldId::Fijos, FieldId::Nif, FieldId::Fecha, FieldId::Auto}) {
            const QVariant value = FieldValue(record, id);
            QCOMPARE(value.toDouble(), 0.0);
            QCOMPARE(value.toString(), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
