// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarsell {

class CommandHost;

// "Generador de informes" in the "Informes" menu and on the shortcut bar: both open the
// report template browser.
void AddReportCommands(CommandHost& host);

}  // namespace tarsell
