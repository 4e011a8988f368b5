// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/aboutform.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

// Exercises the about dialog and its text helpers. The version and file date helpers are called
// with fixed inputs, while the remaining tests build a fresh form and read its public widgets
// directly. The tests that send mouse or key events first show the form and wait until it is
// exposed, so the events reach a window that is really on screen. No state is kept between tests.
class TestAboutForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionText_data();
    void versionText();
    void showsProgramVersionAndDate();
    void executableDateOfAFile();
    void doubleClicksToggleTheScrollingPanel();
    void keysCloseWithOk_data();
    void keysCloseWithOk();
};

void TestAboutForm::versionText_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("project version") << "0.1.0"
                                     << " Versión 0.1.0.0";
    QTest::newRow("four numbers") << "2.0.0.7"
                                  << " Versión 2.0.0.7";
    QTest::newRow("leading zeros") << "02.010"
                                   << " Versión 2.10.0.0";
    QTest::newRow("no version") << ""
                                << "";
    QTest::newRow("not numbers") << "1.beta"
                                 << "";
    // Each part must fit 16 bits, at most 65535; 70000 does not, and the whole text comes back
    // empty instead of being cut down.
    QTest::newRow("over 16 bits") << "70000.1"
                                  << "";
}

void TestAboutForm::versionText() {
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(VersionText(version), expected);
}

void TestAboutForm::showsProgramVersionAndDate() {
    AboutForm form;
    QCOMPARE(form.objectName(), QStringLiteral("AboutForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Acerca de Tarsell"));
    QCOMPARE(form.size(), QSize(395, 528));
    QCOMPARE(form.Label1->text(), QStringLiteral(" Versión 0.1.0.0"));
    // The date depends on when the test program was built, so only its shape is checked, including
    // the two spaces after the colon.
    const QRegularExpression date(QStringLiteral("^Fecha del ejecutable:  \\d\\d/\\d\\d/\\d{4}$"));
    QVERIFY2(date.match(form.Label7->text()).hasMatch(), qPrintable(form.Label7->text()));
    QVERIFY(!form.Image1->pixmap().isNull());
    QVERIFY(!form.AppIcon->pixmap().isNull());
}

void TestAboutForm::executableDateOfAFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("programa"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must leave QFile's buffer before the time is set; written later, on close, it would
    // replace the chosen modification time with the current one.
    file.flush();
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 9), QTime(10, 0)),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(AboutForm::ExecutableDateText(path),
             QStringLiteral("Fecha del ejecutable:  09/03/2024"));
}

void TestAboutForm::doubleClicksToggleTheScrollingPanel() {
    AboutForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.SecretPanel1->isActive());

    // A double click on the panel in the normal view keeps it normal.
    QTest::mouseDClick(form.SecretPanel1, Qt::LeftButton, {}, QPoint(300, 90));
    QVERIFY(!form.SecretPanel1->isActive());

    QTest::mouseDClick(form.AppIcon, Qt::LeftButton);
    QVERIFY(form.SecretPanel1->isActive());
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents.
    QVERIFY(form.OkBtn->isHidden());
    QVERIFY(form.Image1->isHidden());

    QTest::mouseDClick(form.SecretPanel1, Qt::LeftButton, {}, QPoint(200, 200));
    QVERIFY(!form.SecretPanel1->isActive());
    QVERIFY(!form.OkBtn->isHidden());
    QVERIFY(!form.AppIcon->isHidden());
}

void TestAboutForm::keysCloseWithOk_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestAboutForm::keysCloseWithOk() {
    QFETCH(int, key);
    AboutForm form;
    // QDialog by itself rejects on Escape, so the result check below proves that the form treats
    // both keys as acceptance.
    QSignalSpy finished(&form, &QDialog::finished);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, static_cast<Qt::Key>(key));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
