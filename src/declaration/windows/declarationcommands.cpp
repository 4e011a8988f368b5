// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/declarationcommands.h"

#include "core/error.h"
#include "declaration/windows/certificatesbrowser.h"
#include "declaration/windows/commandicons.h"
#include "declaration/windows/declarationbrowser.h"
#include "widgets/base/commandhost.h"
#include "widgets/base/messages.h"
#include "widgets/browser/browserwindow.h"

#include <QAction>
#include <QMenu>
#include <functional>

namespace tarsell {

namespace {

// Builds the actions through which the main window opens the declarations browser and the
// certificates browser. Five actions, in two menus and two shortcuts, share two opening functions
// and two icons, so a change to either function reaches each entry that uses it. The opening
// functions come from opener, which turns a TarsellError raised while a browser is being built
// into a message.
QAction* command(QWidget* owner, const QString& name, const QString& text, const QIcon& icon) {
    auto* action = new QAction(icon, text, owner);
    action->setObjectName(name);
    return action;
}

// Opens a browser; a table that cannot be shown is reported over the owner.
std::function<void()> opener(QWidget* owner, std::function<void()> show) {
    // Owner and function are captured by value because the result is kept by the connections and
    // runs long after this call. The declarations browser's constructor throws when there is no
    // data module, and that error ends here.
    return [owner, show = std::move(show)] {
        try {
            show();
        } catch (const TarsellError& error) {
            Messages::showError(error.message(), owner);
        }
    };
}

}  // namespace

void AddDeclarationCommands(CommandHost& host) {
    QWidget* owner = host.commandOwner();
    // Nothing is opened yet: the browser is shown only when one of the connected actions is
    // triggered.
    const auto declarations = opener(owner, [] { ShowBrowser<DeclarationBrowser>(); });
    const auto certificates = opener(owner, [] { ShowBrowser<CertificatesBrowser>(); });

    const QIcon declarationIcon = DeclarationIcon();
    const QIcon certificateIcon = CertificateIcon();
    QMenu* ficheros = host.menu(QStringLiteral("&Ficheros"));
    QAction* fileCommand = command(owner, QStringLiteral("dxBarLargeButton33"),
                                   QStringLiteral("Modelo 233"), declarationIcon);
    // With the owner as context, the connection is dropped when the owner is destroyed, so the
    // message box cannot be given a dead parent.
    QObject::connect(fileCommand, &QAction::triggered, owner, declarations);
    ficheros->addAction(fileCommand);

    QMenu* informes = host.menu(QStringLiteral("Informes"));
    QAction* modelo = command(owner, QStringLiteral("dxBarLargeButton32"),
                              QStringLiteral("Modelo 233"), declarationIcon);
    QObject::connect(modelo, &QAction::triggered, owner, declarations);
    QAction* hacienda = command(owner, QStringLiteral("dxBarLargeButton41"),
                                QStringLiteral("Certificado Hacienda"), certificateIcon);
    QObject::connect(hacienda, &QAction::triggered, owner, certificates);
    // The order of these calls sets the order in the menu: the certificate comes before the form,
    // although its action was created second.
    informes->addAction(hacienda);
    informes->addAction(modelo);

    QAction* clientes =
        command(owner, QStringLiteral("clientes"), QStringLiteral("Modelo 233"), declarationIcon);
    QObject::connect(clientes, &QAction::triggered, owner, declarations);
    QAction* servicios = command(owner, QStringLiteral("servicios"),
                                 QStringLiteral("Certificados Padres"), certificateIcon);
    QObject::connect(servicios, &QAction::triggered, owner, certificates);
    // These two actions are separate objects from the menu ones, with their own names and
    // captions, but they run the same opening functions.
    host.addShortcut(clientes);
    host.addShortcut(servicios, true);
}

}  // namespace tarsell
