// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/templates/reportcommands.h"

#include "reportwindows/templates/reporttemplatesbrowser.h"
#include "widgets/base/commandhost.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tarsell {

namespace {

// A sheet with the coloured bands of a report and a pencil: drawn on a 64-unit square.
QIcon designerIcon() {
    // Adds two actions that open the report template browser, one in the "Informes" menu and one
    // on the shortcut bar. Both come from the same helper, which gives them a drawn icon, a shared
    // caption and an object name of their own.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Lets the drawing below use 64-unit coordinates at each size. At 16 pixels the factor is
        // 0.25, so the 1.6 outline is 0.4 pixels wide.
        p.scale(size / 64.0, size / 64.0);
        const QRectF sheet(10, 5, 38, 52);
        p.setPen(QPen(QColor(0x8a, 0x96, 0xa8), 1.6));
        p.setBrush(Qt::white);
        p.drawRoundedRect(sheet, 2, 2);
        const QColor bands[] = {QColor(0x4a, 0x7d, 0xc9), QColor(0xa9, 0xb4, 0xc4),
                                QColor(0xa9, 0xb4, 0xc4), QColor(0xa9, 0xb4, 0xc4),
                                QColor(0xe0, 0x8a, 0x3c)};
        // Bands start every 9 units, from 11 down to 47; the first is thicker, and the first and
        // last are wider.
        for (int i = 0; i < 5; ++i) {
            p.fillRect(QRectF(15, 11 + i * 9, i == 0 || i == 4 ? 28 : 22, i == 0 ? 5 : 3),
                       bands[i]);
        }
        QPainterPath pencil;
        pencil.moveTo(58, 26);
        pencil.lineTo(62, 30);
        pencil.lineTo(38, 54);
        pencil.lineTo(32, 56);
        pencil.lineTo(34, 50);
        pencil.closeSubpath();
        p.setPen(QPen(QColor(0x7a, 0x55, 0x10), 1.4));
        p.setBrush(QColor(0xf2, 0xb7, 0x3a));
        p.drawPath(pencil);
        // Painting must be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The owner is both parent and connection context, so the action and its connection end with it.
QAction* opener(QWidget* owner, const QString& name) {
    auto* action = new QAction(designerIcon(), QStringLiteral("Generador de informes"), owner);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, owner,
                     [] { ShowBrowser<ReportTemplatesBrowser>(); });
    return action;
}

}  // namespace

void AddReportCommands(CommandHost& host) {
    QWidget* owner = host.commandOwner();
    QMenu* informes = host.menu(QStringLiteral("Informes"));
    // Puts the action first in the menu. For an empty menu value(0) is null, and insertAction then
    // appends.
    informes->insertAction(informes->actions().value(0),
                           opener(owner, QStringLiteral("btngenerador")));
    host.addShortcut(opener(owner, QStringLiteral("btgenerador")));
}

}  // namespace tarsell
