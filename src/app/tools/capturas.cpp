// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the pictures of the help documents from the real windows: starts the application over
// a folder of its own with a few sample records, opens the windows a user meets and saves each
// one as a PNG file.
//
//     tarsell_capturas CARPETA_DE_SALIDA ESTILOS.ini FONDO.bmp
//     tarsell_capturas --ventanas CARPETA_DE_SALIDA CARPETA_DEL_PROGRAMA
//
// The second form looks at every window as it opens on the screen it runs on (the main window
// maximised, the browsers where they first open, the dialogs, the designer and the preview
// maximised), to check that nothing is cut or outside at a given screen size; the program's
// folder gives the styles, background and shipped reports.
//
// Run it under a display (scripts/capturas.sh uses Xvfb); nothing of the user's is touched.

#include "app/startup.h"
#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/presentationdialog.h"
#include "register/datamodule.h"
#include "register/fields.h"
#include "reports/engine/reportfile.h"
#include "reports/preview/reportpreview.h"
#include "reportwindows/designer/designcanvas.h"
#include "reportwindows/designer/reportdesignerdialog.h"
#include "reportwindows/templates/reporttemplatesbrowser.h"
#include "widgets/base/messages.h"
#include "widgets/browser/browserwindow.h"
#include "widgets/browser/taskpanegroup.h"
#include "widgets/grid/datagrid.h"
#include "widgets/styles/stylerepository.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace tarsell;

namespace {

// Folder for the pictures, without a trailing slash. main sets it before the first save; it is
// global so that the captureless callbacks for dialogs and designer can save too.
QString g_output;

// Gives pending layout, paint and timer events time to run: ten rounds of 30 ms, so about 0.3 s at
// least. With the event loop switched off in main, events outside a modal dialog are delivered
// mostly from here, including the timers armed by saveNextDialog.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// Settles first, so the widget is laid out and painted before it is grabbed. grab() renders the
// widget with its children and not the screen, so a separate top-level window never appears in the
// picture. A failed write is reported and the run goes on; the exit code does not show it.
void save(QWidget* widget, const QString& name) {
    settle();
    const QString path = g_output + u'/' + name + QStringLiteral(".png");
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(path));
    }
}

// Saves the next modal dialog as it shows, then closes it with `close`.
void saveNextDialog(const QString& name, std::function<void(QDialog*)> close, int tries = 300) {
    // Has to be armed before the command that opens the dialog, because a modal dialog blocks its
    // caller: the timer then fires inside the dialog's own event loop. Without a dialog it tries
    // again every 20 ms; 300 retries after the first look make about 6 seconds, after which it
    // gives up silently.
    QTimer::singleShot(20, [name, close, tries] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The picture comes before `close`, which ends the dialog and lets the blocked command
            // return to its caller.
            save(dialog, name);
            close(dialog);
        } else if (tries > 0) {
            saveNextDialog(name, close, tries - 1);
        }
    });
}

// One child's record. The texts are UTF-8 literals, so they are decoded with fromUtf8 to keep the
// accents; `fee` is the amount of one month, without meals.
struct Sample {
    int code;
    const char* child;
    const char* surname1;
    const char* surname2;
    const char* mother;
    const char* motherNif;
    const char* father;
    const char* fatherNif;
    QDate born;
    double fee;
};

// Appends four records for `year` to the dataset, posting each one before the next begins. Calling
// it twice would append the same codes again.
void addSamples(DeclarationDataset& data, int year) {
    // Birth dates are relative to `year`, so the children keep plausible ages whenever the
    // pictures are taken: for 2024 they are born between 2021 and 2023.
    const Sample samples[] = {
        {1, "LUCÍA", "GARCÍA", "MARTÍN", "ANA", "12345678Z", "PEDRO", "87654321X",
         QDate(year - 2, 3, 14), 210},
        {2, "HUGO", "LÓPEZ", "SANZ", "MARTA", "11111111H", "JAVIER", "22222222J",
         QDate(year - 1, 9, 2), 185},
        {3, "MARTINA", "RUIZ", "PÉREZ", "LAURA", "33333333P", "DAVID", "44444444A",
         QDate(year - 2, 11, 27), 210},
        {4, "DANIEL", "FERNÁNDEZ", "GIL", "SARA", "55555555K", "RAÚL", "66666666Q",
         QDate(year - 3, 1, 8), 240},
    };
    for (const Sample& sample : samples) {
        data.append();
        data.setNumber(FieldId::Codnin, sample.code);
        data.setNumber(FieldId::Ano, year);
        const QString child = QString::fromUtf8(sample.child);
        const QString surname1 = QString::fromUtf8(sample.surname1);
        const QString surname2 = QString::fromUtf8(sample.surname2);
        // Surnames first, then the name: "GARCÍA MARTÍN, LUCÍA".
        data.setText(FieldId::Nombre, surname1 + u' ' + surname2 + QStringLiteral(", ") + child);
        data.setText(FieldId::Padres, QString::fromUtf8(sample.father) + QStringLiteral(" y ") +
                                          QString::fromUtf8(sample.mother));
        // The record's general tax number is the mother's, the same value that goes into Nifm
        // below.
        data.setText(FieldId::Nif, QString::fromUtf8(sample.motherNif));
        data.setText(FieldId::nombren, child);
        data.setText(FieldId::apell1, QString::fromUtf8(sample.surname1));
        data.setText(FieldId::apell2, QString::fromUtf8(sample.surname2));
        data.setText(FieldId::nombrem, QString::fromUtf8(sample.mother));
        // By Spanish custom a child takes the father's first surname and then the mother's, so the
        // mother gets the child's second surname and the father the first.
        data.setText(FieldId::apell1m, QString::fromUtf8(sample.surname2));
        data.setText(FieldId::Nifm, QString::fromUtf8(sample.motherNif));
        data.setText(FieldId::nombrep, QString::fromUtf8(sample.father));
        data.setText(FieldId::apell1p, QString::fromUtf8(sample.surname1));
        data.setText(FieldId::Nifp, QString::fromUtf8(sample.fatherNif));
        data.setDate(FieldId::fecnac, sample.born);
        data.setNumber(FieldId::Insc, 90);
        // Eleven months, because August is skipped below. For a fee of 210 this gives 2310, plus
        // 660 for meals: 2970, the sum of eleven monthly amounts of 270. Change the skipped month
        // or the 60 in all of these places together.
        data.setNumber(FieldId::Mens, sample.fee * 11);
        data.setNumber(FieldId::Come, 60 * 11);
        // Months count from 0, so 7 is August; its amount and flag stay unset.
        for (int month = 0; month < 12; ++month) {
            if (month == 7) {
                continue;  // closed in August
            }
            data.setNumber(MonthAmountFields()[month], sample.fee + 60);
            data.setText(MonthFlagFields()[month], QStringLiteral("S"));
        }
        data.post();
    }
    // Leaves the dataset on the first sample instead of the last one appended.
    data.first();
}

// A listing as a school would make it in the designer: a title, column captions, the children
// grouped by year with their fees, and the total.
void writeSampleReport(const QString& path) {
    using namespace tarsell::reports;
    // Positions and sizes are in millimetres, measured inside each band. The empty report already
    // brings its title and detail bands, which are filled through their pointers below; the
    // group's two bands have to be created first.
    Report report = ReportDocument::emptyReport();
    report.title = QStringLiteral("Cuotas por alumno");
    // newElement supplies the defaults of a label; its geometry is then replaced as a whole, so
    // `where` decides the size as well as the place.
    const auto text = [](const QString& caption, QRectF where, bool bold = false) {
        ReportElement element = DesignCanvas::newElement(ElementKind::Label, where.topLeft());
        element.text = caption;
        element.geometryMm = where;
        element.font.setBold(bold);
        return element;
    };
    report.titleBand->elements = {
        text(QStringLiteral("Escuela Infantil Los Pinos"), {0, 2, 120, 7}, true),
        text(QStringLiteral("Cuotas pagadas por alumno"), {0, 9, 120, 5})};
    report.titleBand->elements[0].font.setPointSize(14);
    ReportElement page = DesignCanvas::newElement(ElementKind::SystemValue, {140, 2});
    report.titleBand->elements.append(page);
    ReportGroup group;
    group.field = QStringLiteral("Ano");
    // The band must exist before its height and elements are reached through the arrow; the footer
    // follows the same order.
    group.header = ReportBand{};
    group.header->heightMm = 8;
    ReportElement year = DesignCanvas::newElement(ElementKind::Field, {0, 1});
    year.field = QStringLiteral("Ano");
    year.font.setBold(true);
    group.header->elements = {text(QStringLiteral("Ejercicio"), {0, 1, 20, 5}, true), year};
    // Moves the year field to the right of its caption, which ends at 20 mm, leaving a gap of 2
    // mm. The list holds a copy of `year`, so the change is made on the element in the list.
    group.header->elements[1].geometryMm.moveLeft(22);
    group.footer = ReportBand{};
    group.footer->heightMm = 8;
    // Starts at 140 mm like the detail's total, with the same format and alignment, so that the
    // sum stands under the column it adds up.
    ReportElement sum = DesignCanvas::newElement(ElementKind::Field, {140, 1});
    sum.field = QStringLiteral("total");
    sum.aggregate = SummaryKind::Sum;
    sum.format = QStringLiteral("#,0.00");
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.borders = Border::Top;
    group.footer->elements = {text(QStringLiteral("Total del ejercicio"), {95, 1, 40, 5}, true),
                              sum};
    report.groups.append(group);
    report.detail->elements.clear();
    ReportElement name = DesignCanvas::newElement(ElementKind::Field, {0, 0.5});
    name.field = QStringLiteral("Nombre");
    name.geometryMm.setWidth(80);
    ReportElement total = DesignCanvas::newElement(ElementKind::Field, {140, 0.5});
    total.field = QStringLiteral("total");
    total.format = QStringLiteral("#,0.00");
    total.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The order matters to the designer pictures: index 1 of this band, the element they select,
    // is the total.
    report.detail->elements = {name, total};
    SaveReport(report, path);
}

// Finds a command by its object name anywhere below `window`. A missing one ends the process with
// code 1, so callers can use the result without a null check.
QAction* action(QWidget* window, const char* name) {
    auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "falta la orden %s\n", name);
        std::exit(1);
    }
    return found;
}

// Every window at the screen's size, as a user meets it.
int surveyWindows(Startup& startup, const QString& app) {
    // Pictures the main window first, then the browsers at the size they open with, and after that
    // maximised, together with their dialogs, the preview and the designer. The first pictures
    // have to come before any showMaximized on a browser, or the opening size would be lost.
    QMainWindow* window = startup.mainWindow();
    window->showMaximized();
    settle();
    save(window, QStringLiteral("principal"));
    // The records go in before the browsers open, so that their grids have rows to show.
    addSamples(startup.dataModule()->hacienda(), QDate::currentDate().year() - 1);

    action(window, "clientes")->trigger();
    save(window, QStringLiteral("visor-modelo233"));
    action(window, "servicios")->trigger();
    save(window, QStringLiteral("visor-certificados"));
    action(window, "btgenerador")->trigger();
    save(window, QStringLiteral("visor-generador"));

    // The browsers are looked up below the main window after their commands ran; all three are
    // needed further on, so one missing ends the survey.
    auto* declarations = window->findChild<DeclarationBrowser*>();
    auto* certificates = window->findChild<CertificatesBrowser*>();
    auto* templates = window->findChild<ReportTemplatesBrowser*>();
    if (!declarations || !certificates || !templates) {
        std::fprintf(stderr, "no se abrieron los tres visores\n");
        return 1;
    }
    declarations->frameWindow()->showMaximized();
    save(window, QStringLiteral("visor-modelo233-maximizado"));
    saveNextDialog(QStringLiteral("edicion"), [](QDialog* dialog) { dialog->reject(); });
    action(declarations, "Modificar")->trigger();
    settle();
    // Each row names the picture, the window that owns the command and the command's object name.
    // The owner matters because action() searches below that window alone.
    const struct {
        const char* picture;
        QWidget* owner;
        const char* command;
    } dialogs[] = {{"comprobar", declarations, "comprobar"},
                   {"exportar", declarations, "Exportar"},
                   {"importar", declarations, "importar"},
                   {"acerca-de", window, "dxBarLargeButton47"},
                   {"base-de-datos", window, "acbasedatos"}};
    for (const auto& dialog : dialogs) {
        saveNextDialog(QString::fromLatin1(dialog.picture), [](QDialog* d) { d->reject(); });
        action(dialog.owner, dialog.command)->trigger();
        settle();
    }
    {
        // Shown without a modal loop, so the code goes on to press its button and picture the
        // result. The block destroys the dialog before the next window is opened.
        PresentationDialog presentation(window);
        presentation.show();
        presentation.bgenerar()->click();
        save(&presentation, QStringLiteral("presentacion-generado"));
    }

    certificates->frameWindow()->showMaximized();
    action(certificates, "resumido")->trigger();
    settle();
    // The preview is a top-level window of its own, so it is looked for among those and not below
    // the main window; hidden ones are passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<reports::ReportPreview*>(top);
            preview && preview->isVisible()) {
            preview->setZoom(0);
            save(preview, QStringLiteral("vista-previa-pagina-entera"));
            preview->close();
        }
    }

    templates->frameWindow()->showMaximized();
    writeSampleReport(app + QStringLiteral("/REPORT/cuotas.QR2"));
    // Stores what to do with the designer when it opens; it runs once "Modificar" is triggered
    // below, so it must be set before. It ends with reject(), which leaves the designer without
    // accepting anything.
    templates->rdd()->setSession([](reports::ReportDesigner& designer) {
        designer.showMaximized();
        designer.canvas()->setSelection({{{reports::BandSlot::Detail}, 1}});
        save(&designer, QStringLiteral("disenador-maximizado"));
        designer.reject();
    });
    templates->cxGrid1()->setFocus();
    action(templates, "Modificar")->trigger();
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    TarsellApplication application(argc, argv);
    // Both forms take three arguments, so the first one tells them apart. The count is tested
    // first, which keeps argv[1] from being read when it is absent.
    const bool survey = argc == 4 && QString::fromLocal8Bit(argv[1]) == u"--ventanas";
    if (argc != 4) {
        std::fprintf(stderr,
                     "uso: %s CARPETA_DE_SALIDA ESTILOS.ini FONDO.bmp\n"
                     "     %s --ventanas CARPETA_DE_SALIDA CARPETA_DEL_PROGRAMA\n",
                     argv[0], argv[0]);
        // Code 2 means wrong usage; 1 means that the application or one of its windows did not
        // open.
        return 2;
    }
    // The flag of the second form shifts the output folder by one place. argv[3] is the program's
    // folder in that form and the background file in the first, so `program` has a meaning in the
    // survey alone.
    g_output = QString::fromLocal8Bit(argv[survey ? 2 : 1]);
    QDir().mkpath(g_output);
    const QString program = QString::fromLocal8Bit(argv[3]) + u'/';
    const QString styles =
        survey ? program + QStringLiteral("ini/estilos.ini") : QString::fromLocal8Bit(argv[2]);
    const QString background =
        survey ? program + QStringLiteral("bmp/fondo.bmp") : QString::fromLocal8Bit(argv[3]);

    // Declared before `startup`, so it is destroyed after it: the folder is removed once the
    // windows and data using it are gone.
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("app"));
    // The folders come before the copies, since QFile::copy does not create the folder it writes
    // into.
    for (const char* folder : {"ini", "bmp", "modelos", "exportar", "REPORT"}) {
        QDir().mkpath(app + u'/' + QLatin1String(folder));
    }
    QDir().mkpath(home.filePath(QStringLiteral("datos")));
    QFile::copy(styles, app + QStringLiteral("/ini/estilos.ini"));
    QFile::copy(background, app + QStringLiteral("/bmp/fondo.bmp"));
    if (survey) {
        // Takes the plain files directly inside REPORT; entryList gives bare names, so the folder
        // is put in front on both sides.
        const QStringList reports = QDir(program + QStringLiteral("REPORT")).entryList(QDir::Files);
        for (const QString& report : reports) {
            QFile::copy(program + QStringLiteral("REPORT/") + report,
                        app + QStringLiteral("/REPORT/") + report);
        }
    }
    // Has to happen before Startup is built, so that paths looked up from these variables during
    // start-up lead into the temporary folder.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        qputenv(variable, home.path().toUtf8());
    }

    // Any question on the way ("¿ Cancelar edición ?") is answered Sí.
    ScopedMessageResponder answers(MessageButton::Yes);
    StartupSettings settings;
    settings.applicationFolder = app;
    settings.appDataFolder = home.filePath(QStringLiteral("datos"));
    // A marker folder of its own lets this run start while the user's copy of the program is open,
    // since the two do not meet at the same lock file.
    settings.lockFolder = home.path();
    // run() returns as soon as the windows exist, and the code below drives them itself.
    settings.runEventLoop = false;
    // Owns the main window and the data module, so the pointers taken from it below depend on it
    // staying alive until main ends.
    Startup startup(settings);
    if (startup.run() != 0 || !startup.mainWindow() || !startup.dataModule()) {
        std::fprintf(stderr, "la aplicación no arrancó\n");
        return 1;
    }
    if (survey) {
        return surveyWindows(startup, app);
    }
    QMainWindow* window = startup.mainWindow();
    window->showNormal();
    // A fixed size keeps the help pictures alike from one run to the next, whatever the screen;
    // the survey uses the screen's size instead.
    window->setGeometry(0, 0, 1280, 800);
    settle();
    save(window, QStringLiteral("principal"));

    const int year = QDate::currentDate().year() - 1;
    addSamples(startup.dataModule()->hacienda(), year);

    action(window, "clientes")->trigger();
    auto* browser = qobject_cast<DeclarationBrowser*>(window->findChild<DeclarationBrowser*>());
    if (!browser) {
        std::fprintf(stderr, "no se abrió el visor de declaraciones\n");
        return 1;
    }
    browser->frameWindow()->showMaximized();
    // The first style of the list, as a user would pick it.
    if (browser->lbestilos()->count() > 0) {
        // Selecting a row from code sends no click, so the click handler is called by hand to
        // apply the style. The count is checked because the list may be empty.
        browser->lbestilos()->setCurrentRow(0);
        browser->lbestilosClick();
    }
    browser->cxGrid1()->setFocus();
    save(window, QStringLiteral("modelo233"));

    // The panel is opened for this picture and collapsed again, so that it does not take room in
    // the later ones.
    browser->mperso()->setCollapsed(false);
    save(browser, QStringLiteral("personalizar"));
    browser->mperso()->setCollapsed(true);

    saveNextDialog(QStringLiteral("edicion"), [](QDialog* dialog) {
        // Leaves without changes: the question to cancel is not asked for an untouched record.
        dialog->reject();
    });
    action(browser, "Modificar")->trigger();
    settle();

    saveNextDialog(QStringLiteral("presentacion"), [](QDialog* dialog) { dialog->reject(); });
    action(browser, "generar233")->trigger();
    settle();

    action(window, "servicios")->trigger();
    // Tiling needs both browsers open, so it follows the command that opens the second.
    action(window, "btnvertical")->trigger();
    save(window, QStringLiteral("mosaico"));

    // The report template browser and the designer on a listing made in it.
    QDir().mkpath(app + QStringLiteral("/REPORT"));
    // Written before the template browser opens, so the listing is already in the folder when the
    // browser starts.
    writeSampleReport(app + QStringLiteral("/REPORT/cuotas.QR2"));
    action(window, "btnclose")->trigger();
    action(window, "btgenerador")->trigger();
    auto* templates = window->findChild<ReportTemplatesBrowser*>();
    if (!templates) {
        std::fprintf(stderr, "no se abrió el generador de informes\n");
        return 1;
    }
    templates->frameWindow()->showMaximized();
    save(window, QStringLiteral("generador"));
    // Pictures the designer, then three of its dialogs in turn. Each saveNextDialog is armed just
    // before the command it belongs to; two armed at once could both catch the same dialog.
    templates->rdd()->setSession([](reports::ReportDesigner& designer) {
        designer.resize(1280, 800);
        designer.show();
        designer.canvas()->setSelection({{{reports::BandSlot::Detail}, 1}});
        save(&designer, QStringLiteral("disenador"));
        saveNextDialog(QStringLiteral("disenador-elemento"), [](QDialog* d) { d->reject(); });
        // Emits the canvas's own signal in place of a mouse action, for the same element that was
        // selected above.
        Q_EMIT designer.canvas()->editElementRequested({{reports::BandSlot::Detail}, 1});
        saveNextDialog(QStringLiteral("disenador-banda"), [](QDialog* d) { d->reject(); });
        designer.action(QStringLiteral("configurarbanda"))->trigger();
        saveNextDialog(QStringLiteral("disenador-consulta"), [](QDialog* d) { d->reject(); });
        designer.action(QStringLiteral("consulta"))->trigger();
        designer.reject();
    });
    // Opens the designer and so runs the session stored above; the last pictures are taken during
    // this call.
    action(templates, "Modificar")->trigger();

    return 0;
}
