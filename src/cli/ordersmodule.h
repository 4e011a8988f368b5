// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarsell::cli {

// The orders that need the table-file, report and drawing libraries (importar, exportar,
// formatos, informe) live in a module of their own, "tarsell-cli-ordenes", loaded only for
// them: the other orders start with the database libraries alone. The module sits beside the
// tool (a build, a portable copy) or in the installation's private folder, with the reader
// process. Hands the whole run to it and answers its exit status; when it is missing, says
// so in Spanish and answers 1.
int RunInOrdersModule(int argc, char* argv[]);

}  // namespace tarsell::cli
