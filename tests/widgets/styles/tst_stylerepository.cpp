// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appfolders.h"
#include "core/error.h"
#include "widgets/base/messages.h"
#include "widgets/styles/fontchooser.h"
#include "widgets/styles/stylefile.h"
#include "widgets/styles/stylerepository.h"
#include "widgets/styles/stylesheeteditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tarsell;

namespace {

using E = GridStyleElement;

// Acts on a modal dialog of type T as soon as its event loop runs.
template <typename T>
void whenShown(std::function<void(T*)> act, int tries = 500) {
    // A zero timer fires once an event loop runs, so this must be called before the statement that
    // blocks in a modal dialog. The timer then fires inside that dialog's own loop, while the
    // caller is still waiting.
    QTimer::singleShot(0, [act, tries] {
        // With no modal widget, or one of another type, the cast gives null and counts as "not yet
        // there".
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(dialog);
        } else if (tries > 0) {
            // Re-arming the timer, instead of looping here, gives control back to the event loop
            // so that the dialog can come up. With tries at 500 there are at most 501 looks; after
            // that act is not called.
            whenShown<T>(act, tries - 1);
        }
    });
}

// Finds a widget by type and object name at any depth below parent. A wrong name or a wrong type
// ends the whole run through qFatal, so callers use the result without a null check.
template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("missing child %s", name);
    }
    return found;
}

}  // namespace

// Tests the repository and the editor against real files in one temporary directory. That
// directory is shared by the test methods, which run in declaration order, so a style file written
// by one is still there for the next. Tests that need certain content write it themselves first.
class TestStyleRepository : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString styleFile() const { return dir_.filePath(QStringLiteral("ini/estilos.ini")); }

    // Returns void because QVERIFY expands to a plain return on failure. Truncating drops whatever
    // an earlier test left in the file.
    void writeStyleFile(const QByteArray& text) {
        QDir().mkpath(dir_.filePath(QStringLiteral("ini")));
        QFile file(styleFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // An unopenable file reads as empty text. The file is opened without text mode, so comparisons
    // are byte for byte.
    QByteArray styleFileText() const {
        QFile file(styleFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void twoSectionsGiveTwoSheetsFirstSelected() {
        writeStyleFile("[Azul]\nContent=16711680,0\n[Verde agua]\nHeader=65280,0\n");
        // The folders must be set before the repository is built, since the default constructor
        // takes no path and is expected to arrive at ini/estilos.ini below them.
        SetFolders(AppFolders::forApplication(dir_.path() + u'/'));
        StyleRepository repository;
        QCOMPARE(repository.objectName(), QStringLiteral("Testilo"));
        QCOMPARE(StyleRepository::instance(), &repository);
        QCOMPARE(repository.styleFile(), styleFile());
        QVERIFY(!repository.isVisible());

        QCOMPARE(repository.count(), 2);
        QCOMPARE(repository.lb()->count(), 2);
        QCOMPARE(repository.lb()->item(0)->text(), QStringLiteral("Azul"));
        QCOMPARE(repository.lb()->item(1)->text(), QStringLiteral("Verde agua"));
        QCOMPARE(repository.styleSheet(0)->caption(), QStringLiteral("Azul"));
        QCOMPARE(repository.styleSheet(1)->caption(), QStringLiteral("Verde agua"));
        // Sheets are children of Estilos(), which therefore owns them.
        QCOMPARE(repository.styleSheet(1)->parent(), repository.Estilos());
        QCOMPARE(repository.selectedIndex(), 0);
        QCOMPARE(repository.selectedStyleSheet(), repository.styleSheet(0));
        // With two sheets the valid indexes are 0 and 1; one past the end gives null instead of
        // failing.
        QCOMPARE(repository.styleSheet(2), nullptr);
    }

    // A missing file is not an error when constructing: the list is empty and the selection is -1.
    // Asking to edit without a selection is what throws.
    void missingFileGivesNoSheets() {
        StyleRepository repository(dir_.filePath(QStringLiteral("no/existe.ini")));
        QCOMPARE(repository.count(), 0);
        QCOMPARE(repository.selectedIndex(), -1);
        QCOMPARE(repository.selectedStyleSheet(), nullptr);
        QVERIFY_THROWS_EXCEPTION(TarsellError, repository.EditStyleSheet());
    }

    // The section without keys gets no sheet, so three sections give two sheets on each load.
    void reloadReplacesEverySheet() {
        writeStyleFile("[Uno]\nContent=0,0\n[Sin claves]\n[Dos]\nFooter=255\n");
        StyleRepository repository(styleFile());
        // The spy is attached after the constructor has loaded the file, so it counts just the
        // three explicit reloads.
        QSignalSpy loaded(&repository, &StyleRepository::styleSheetsLoaded);
        QList<QPointer<GridStyleSheet>> earlier;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < repository.count(); ++i) {
                earlier.append(repository.styleSheet(i));
            }
            // Moves the selection off the first sheet, so that finding index 0 after the reload
            // proves it was reset.
            repository.setSelectedIndex(1);
            repository.LoadStyleSheets();
            QCOMPARE(repository.count(), 2);
            QCOMPARE(repository.caption(0), QStringLiteral("Uno"));
            QCOMPARE(repository.caption(1), QStringLiteral("Dos"));
            QCOMPARE(repository.selectedIndex(), 0);
            QCOMPARE(repository.Estilos()->children().size(), 2);
            // No event loop runs between the reload and this check, so the old sheets must be
            // deleted at once; deleteLater would leave them alive here. The list grows by two per
            // round, to six pointers in the last.
            for (const QPointer<GridStyleSheet>& old : earlier) {
                QVERIFY(old.isNull());
            }
        }
        QCOMPARE(loaded.count(), 3);
    }

    void saveKeepsWhatItDoesNotKnow() {
        writeStyleFile("[Azul]\nContent=0,0\nPropio=1\n\n[Ajeno]\n; a mano\nZ=9\n");
        StyleRepository repository(styleFile());
        GridStyleSheet* azul = repository.styleSheet(0);
        azul->setStyle(
            E::Header,
            GridStyle{
                QColor(0, 0, 255), QColor(255, 255, 255), QFont(QStringLiteral("Arial"), 9), {}});
        repository.SaveStyleSheets();
        // Colours are stored as one number with red in the lowest byte: blue 255 gives 255 * 65536
        // = 16711680, and white gives 16777215. The new Header line goes after the section's last
        // key and before the blank line, while the unknown key, the hand-written comment and the
        // other section stay as they were.
        QCOMPARE(styleFileText(), QByteArray("[Azul]\nContent=0,0\nPropio=1\n"
                                             "Header=16711680,16777215,Arial,9,[]\n\n"
                                             "[Ajeno]\n; a mano\nZ=9\n"));
        repository.LoadStyleSheets();
        QCOMPARE(repository.styleSheet(0)->style(E::Header)->color->rgb(), QColor(0, 0, 255).rgb());
        QCOMPARE(repository.caption(1), QStringLiteral("Ajeno"));
    }

    void savingWithNothingLoadedKeepsTheFile() {
        // The file was missing at start; it is back (restored by hand) when the user saves.
        QFile::remove(styleFile());
        StyleRepository repository(styleFile());
        QCOMPARE(repository.count(), 0);
        const QByteArray text("[Azul]\nContent=0,0\n\n[Verde]\nContent=1,1\n");
        writeStyleFile(text);
        // The repository holds no sheets, yet sections it never loaded must not be taken for
        // deleted ones.
        repository.SaveStyleSheets();
        QCOMPARE(styleFileText(), text);
        repository.LoadStyleSheets();
        QCOMPARE(repository.count(), 2);
    }

    void savingWhereItCannotLeavesTheSheets() {
        const QString blocker = dir_.filePath(QStringLiteral("bloqueo"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A regular file stands where the path needs a directory, so neither the folder nor the
        // style file can be created.
        StyleRepository repository(blocker + QStringLiteral("/ini/estilos.ini"));
        auto sheet = ReadStyleSheets(QStringLiteral("[S]\nContent=0,0\n"));
        // The repository has nothing loaded; a sheet added by hand is what it would write.
        sheet[0]->setParent(repository.Estilos());
        auto* item = new QListWidgetItem(sheet[0]->caption(), repository.lb());
        // The list item carries its sheet as a QObject pointer in the user role, which is how
        // styleSheet(0) below finds it.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(sheet[0].get()));
        // Estilos() owns the sheet since setParent, so the smart pointer has to let go of it or it
        // would be deleted twice.
        QPointer<GridStyleSheet> kept = sheet[0].release();
        try {
            repository.SaveStyleSheets();
            QFAIL("saving must fail");
        } catch (const TarsellError& error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("No se pudo guardar el archivo de estilos")),
                     qPrintable(error.message()));
        }
        QVERIFY(!kept.isNull());
        QCOMPARE(repository.styleSheet(0), kept.data());
        QVERIFY(kept->style(E::Content).has_value());
    }

    void editStyleSheet_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Aceptar") << true;
        QTest::newRow("Cancelar") << false;
    }
    // Runs once per data row. The same edit is made in both; the button pressed decides whether it
    // reaches the sheet.
    void editStyleSheet() {
        QFETCH(bool, accept);
        writeStyleFile("[Uno]\nContent=0,0\n[Dos]\nHeader=255,0\n");
        const QByteArray before = styleFileText();
        StyleRepository repository(styleFile());
        repository.setSelectedIndex(1);
        GridStyleSheet* dos = repository.styleSheet(1);
        QSignalSpy changed(dos, &GridStyleSheet::changed);
        QString caption;
        // Armed before EditStyleSheet, which blocks until the editor closes. Capturing by
        // reference works because the lambda runs during that call, while these locals are alive.
        whenShown<StyleSheetEditor>([&](StyleSheetEditor* editor) {
            caption = editor->windowTitle();
            editor->setCurrentElement(E::Header);
            child<QCheckBox>(editor, "color")->click();  // the background goes back to the grid's
            child<QPushButton>(editor, accept ? "aceptar" : "cancelar")->click();
        });
        QCOMPARE(repository.EditStyleSheet(), accept);
        QCOMPARE(caption, QStringLiteral("StyleSheet Editor"));
        // Header=255,0 starts with both colours. Accepting removes the background and leaves the
        // text colour; cancelling leaves both.
        QCOMPARE(dos->style(E::Header)->color.has_value(), !accept);
        QVERIFY(dos->style(E::Header)->textColor.has_value());
        QCOMPARE(changed.count(), accept ? 1 : 0);
        QVERIFY(!repository.styleSheet(0)->style(E::Header));
        QCOMPARE(styleFileText(), before);  // only "Guardar estilos" writes the file
    }

    void editsReachTheSheetOnlyOnAccept() {
        GridStyleSheet sheet(QStringLiteral("S"));
        const GridStyle original{QColor(10, 20, 30), std::nullopt, std::nullopt, {}};
        sheet.setStyle(E::Content, original);
        StyleSheetEditor editor(sheet);
        QCOMPARE(editor.currentElement(), E::Content);
        auto* color = child<QCheckBox>(&editor, "color");
        QVERIFY(color->isChecked());
        color->click();
        QVERIFY(!editor.editedStyles()[int(E::Content)]->color);
        color->click();  // the colour taken away comes back
        QCOMPARE(editor.editedStyles()[int(E::Content)]->color, original.color);

        // Checking and unchecking an element without a style adds no style to it.
        editor.setCurrentElement(E::Footer);
        // The box follows the current element, so on Footer it starts unchecked and this click
        // adds a colour.
        color->click();
        QVERIFY(editor.editedStyles()[int(E::Footer)]->color.has_value());
        color->click();
        editor.setCurrentElement(E::Header);
        // Turning on a font also brings a text colour, as the two checks below show.
        child<QCheckBox>(&editor, "fuente")->click();
        QVERIFY(editor.editedStyles()[int(E::Header)]->font.has_value());
        QVERIFY(editor.editedStyles()[int(E::Header)]->textColor.has_value());
        QVERIFY(!sheet.style(E::Header));

        QSignalSpy changed(&sheet, &GridStyleSheet::changed);
        editor.accept();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Content ends equal to its original and Footer ends without a style, so neither emits
        // changed.
        QCOMPARE(changed.count(), 1);  // only the header changed
        QCOMPARE(*sheet.style(E::Content), original);
        QVERIFY(!sheet.style(E::Footer));
        QVERIFY(sheet.style(E::Header)->font.has_value());
    }

    void fontComesWithItsColour() {
        GridStyleSheet sheet(QStringLiteral("S"));
        StyleSheetEditor editor(sheet);
        editor.setCurrentElement(E::Group);
        // The button click below does not return until the chooser closes, so its answers are
        // prepared first.
        whenShown<FontChooser>([](FontChooser* chooser) {
            child<QFontComboBox>(chooser, "nombre")->setEditText(QStringLiteral("Tahoma"));
            child<QSpinBox>(chooser, "tamano")->setValue(14);
            child<QCheckBox>(chooser, "negrita")->setChecked(true);
            child<QCheckBox>(chooser, "tachado")->setChecked(true);
            chooser->setChosenColor(QColor(200, 0, 0));
            child<QPushButton>(chooser, "aceptar")->click();
        });
        child<QPushButton>(&editor, "elegirfuente")->click();
        const GridStyle& style = *editor.editedStyles()[int(E::Group)];
        QCOMPARE(style.font->family(), QStringLiteral("Tahoma"));
        QCOMPARE(style.font->pointSize(), 14);
        QVERIFY(style.font->bold() && style.font->strikeOut());
        QVERIFY(!style.font->italic() && !style.font->underline());
        QCOMPARE(style.textColor, QColor(200, 0, 0));
        QVERIFY(child<QCheckBox>(&editor, "fuente")->isChecked());
        // The chooser's result lives in the editor's copy until the editor itself is accepted.
        QVERIFY(!sheet.style(E::Group));
        editor.accept();
        QCOMPARE(sheet.style(E::Group)->font->pointSize(), 14);
    }

    void bitmapFromAFile() {
        const QString picture = dir_.filePath(QStringLiteral("fondo.png"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(QColor(12, 34, 56));
        QVERIFY(image.save(picture));
        const QString notPicture = dir_.filePath(QStringLiteral("nota.txt"));
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no es una imagen");
        text.close();

        GridStyleSheet sheet(QStringLiteral("S"));
        StyleSheetEditor editor(sheet);
        editor.setCurrentElement(E::Background);
        auto* bitmap = child<QCheckBox>(&editor, "bitmap");

        ScopedMessageResponder messages;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(notPicture);
            static_cast<QDialog*>(dialog)->accept();  // public through the base
        });
        bitmap->click();  // checking without a bitmap asks for one
        // A failed read unchecks the box again, so the second click below is once more a check and
        // asks for a file anew.
        QVERIFY(!bitmap->isChecked());
        QCOMPARE(messages.texts(), QStringList({QStringLiteral("No se puede leer la imagen \"%1\".")
                                                    .arg(QDir::toNativeSeparators(notPicture))}));

        // Each whenShown call acts on one dialog, so the second file dialog needs its own.
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(picture);
            static_cast<QDialog*>(dialog)->accept();  // public through the base
        });
        bitmap->click();
        QVERIFY(bitmap->isChecked());
        // QImage equality also compares the pixel format, and a loaded PNG may come back in
        // another one than it was saved from.
        QCOMPARE(
            editor.editedStyles()[int(E::Background)]->bitmap.convertToFormat(QImage::Format_RGB32),
            image);
    }
};

// Creates the QApplication that the widgets need, then runs the private slots.
QTEST_MAIN(TestStyleRepository)
#include "tst_stylerepository.moc"
