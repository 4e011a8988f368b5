// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QWidget;

namespace tarsell {

// The standard text-editing commands of a window ("Cortar", "Copiar", "Pegar", "Seleccionar
// todo", "Deshacer", "Borrar" with the platform's keys), acting on the focused text field and
// enabled only while one has the focus, so that the keys stay free for the commands of the
// other widgets (Del in a record grid).
class EditCommands : public QObject {
    Q_OBJECT

public:
    // Adds the commands to `window`, which owns them.
    explicit EditCommands(QWidget& window);
};

}  // namespace tarsell
