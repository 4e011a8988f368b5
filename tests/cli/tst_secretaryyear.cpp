// SPDX-License-Identifier: GPL-3.0-or-later
// A school's year through tarsell-cli, as a secretary does it from a fresh folder: the centre's
// data once, last year's children from a spreadsheet, the check, the presentation file, one
// family's certificate, one PDF per family, and the next year.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tarsell::test::ToolRun;

namespace {

// Three families of 2026: two children under three all year, one who turned three in 2025 and
// leaves when the year closes.
QByteArray ChildrenCsv() {
    QByteArray csv = "Codnin,Ano,nombren,1apell,2apell,fecnac,nombrem,1apellm,2apellm,Nifm,Mens";
    for (const char* month :
         {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"}) {
        csv += QByteArray(",") + month + ',' + month + '1';
    }
    csv += "\r\n";
    const QList<QByteArray> children = {
        "1,2026,LUCIA,PEREZ,SOLER,15/03/2024,ANA,SOLER,GIL,12345678Z,300",
        "2,2026,MARC,RUIZ,VIDAL,02/11/2025,EVA,VIDAL,ROS,00000000T,250",
        "3,2026,PAU,GARCIA,MAS,10/01/2023,MARTA,MAS,PONS,99999999R,200"};
    for (const QByteArray& child : children) {
        QByteArray line = child;
        const QByteArray amount = child.split(',').last();
        for (int month = 0; month < 12; ++month) {
            line += ',' + amount + ",S";
        }
        csv += line + "\r\n";
    }
    return csv;
}

QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-layout"_s, pdf, u"-"_s});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class TestSecretaryYear : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    ToolRun cli(const QString& app, const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"TARSELL_BD"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(app);
        return tarsell::test::RunTool(process, QStringLiteral(TARSELL_CLI),
                                      QStringList{u"--carpeta"_s, app} + args);
    }
    QString shipped(const QString& name) const {
        return QDir(QStringLiteral(TARSELL_SHIPPED_REPORTS)).filePath(name);
    }

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
    }

    void wholeYearFromAFreshFolder() {
        // Last year's spreadsheet, as another installation exports it.
        const QString other = dir_.filePath(u"otra"_s);
        const QString app = dir_.filePath(u"centro"_s);
        QVERIFY(QDir().mkpath(other) && QDir().mkpath(app));
        // The presentation files' folder is part of an installation; nothing creates it.
        QVERIFY(QDir().mkpath(app + u"/modelos"_s));
        QFile csv(dir_.filePath(u"ninos.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(ChildrenCsv());
        csv.close();
        ToolRun run = cli(other, {u"importar"_s, csv.fileName()});
        QCOMPARE(run.exitCode, 0);
        const QString sheet = dir_.filePath(u"ninos.xlsx"_s);
        QCOMPARE(cli(other, {u"exportar"_s, sheet}).exitCode, 0);

        // 1. The centre's data, once.
        run = cli(app, {u"centro"_s, u"--nombre"_s, u"Escola Bressol Els Pins"_s, u"--nif"_s,
                        u"B12345674"_s, u"--codauto"_s, u"08012345"_s, u"--ffa"_s, u"31/08/2030"_s,
                        u"--tipo-autorizacion"_s, u"educativa"_s, u"--ccaa"_s, u"09"_s,
                        u"--firmante"_s, u"Núria Puig Roca"_s, u"--cargo"_s, u"Directora"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        run = cli(app, {u"centro"_s});
        QVERIFY(run.out.contains("Escola Bressol Els Pins"));

        // 2. The children, from the spreadsheet.
        run = cli(app, {u"importar"_s, sheet});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("Registros añadidos: 3"));

        // 3. The check finds no error.
        run = cli(app, {u"comprobar"_s, u"--ejercicio"_s, u"2026"_s});
        QVERIFY2(run.exitCode == 0 || run.exitCode == 2, run.out.constData());

        // 4. The presentation file.
        run = cli(app, {u"modelo233"_s, u"--ejercicio"_s, u"2026"_s, u"--codauto"_s, u"08012345"_s,
                        u"--ccaa"_s, u"09"_s, u"--ffa"_s, u"31/08/2030"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(QFile::exists(app + u"/modelos/TARSELL_2026.CSV"_s));

        // 5. One family's certificate: that family only, under the centre's name.
        const QString detailed = shipped(u"C001 - Certificado AEAT DETALLADO.QR2"_s);
        const QString one = dir_.filePath(u"marc.pdf"_s);
        run = cli(app, {u"informe"_s, detailed, u"--registros"_s, u"2"_s, u"--pdf"_s, one});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString text = PdfText(one);
        QVERIFY2(text.contains(u"MARC"_s), qPrintable(text));
        QVERIFY(!text.contains(u"LUCIA"_s) && !text.contains(u"PAU"_s));
        QVERIFY(text.contains(u"Escola Bressol Els Pins"_s));
        QVERIFY(text.contains(u"B12345674"_s));
        QVERIFY(!text.contains(u"NOMBRE DEL CENTRO"_s));

        // 6. One PDF per family.
        const QString folder = dir_.filePath(u"certificados"_s);
        run = cli(app, {u"informe"_s, detailed, u"--por-registro"_s, folder});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(QDir(folder).entryList({u"*.pdf"_s}, QDir::Files).size(), 3);

        // 7. The next year: 2026 archived, the two youngest carried over, the eldest gone.
        run = cli(app, {u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        run = cli(app, {u"listar"_s});
        QVERIFY(run.out.contains("MARC") && run.out.contains("LUCIA"));
        QVERIFY(!run.out.contains("PAU"));
        QVERIFY(run.out.contains("\t2027\t"));
        run = cli(app, {u"--bd"_s, u"archivo/2026"_s, u"listar"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.contains("PAU"));
        // The archived year still prints the family's certificate with the centre's data.
        const QString archived = dir_.filePath(u"pau.pdf"_s);
        run = cli(app, {u"--bd"_s, u"archivo/2026"_s, u"informe"_s, detailed, u"--registros"_s,
                        u"3"_s, u"--pdf"_s, archived});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(PdfText(archived).contains(u"Escola Bressol Els Pins"_s));
    }
};

QTEST_GUILESS_MAIN(TestSecretaryYear)
#include "tst_secretaryyear.moc"
