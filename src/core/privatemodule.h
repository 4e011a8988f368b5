// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tarsell {

// A part of the program built as a module of its own and loaded the first time it is needed,
// so a start that never uses it maps neither it nor the libraries it needs. The module sits
// beside the program (a build, a portable copy) or in the installation's private folder, with
// the reader process. Linux only.
struct PrivateModuleEntry {
    void* function = nullptr;  // the entry; nullptr when the module is missing or unloadable
    QString path;              // the module's file; empty when it is missing
    QString error;             // why the module or its entry could not be loaded
};

// Loads the module named `fileName` and finds its entry `name`. The module stays loaded: what
// it made lives until the process ends. Needs no application object.
PrivateModuleEntry LoadPrivateModule(const char* fileName, const char* name);

}  // namespace tarsell
