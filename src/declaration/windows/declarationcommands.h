// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarsell {

class CommandHost;

// The Modelo 233 commands of the main window: "Modelo 233" in "&Ficheros", "Certificado
// Hacienda" and "Modelo 233" in "Informes", and the shortcut buttons "Modelo 233" and
// "Certificados Padres". They open the declarations browser and the certificates browser.
void AddDeclarationCommands(CommandHost& host);

}  // namespace tarsell
