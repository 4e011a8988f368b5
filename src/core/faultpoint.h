// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tarsell {

// Named places where crash-consistency tests stop the program (or make a step fail) to check
// that nothing is left half done. A release program installs no handler, so a fault point is
// a test of an empty function object and nothing else; only test builds install one.

// Answers true when the step at `point` must report a failure instead of doing its work; a
// handler may also end the process there. `count` tells which pass reached the point (rows
// imported so far, for example), 0 where there is only one.
using FaultHandler = std::function<bool(std::string_view point, std::int64_t count)>;

void SetFaultHandler(FaultHandler handler);
bool FaultPoint(std::string_view point, std::int64_t count = 0);

// The handler of the fault-test build of the command-line tool: reads the variable
// TARSELL_FAULT as "point" or "point:count". At the named point (and count) a name ending in
// "-error" makes the step fail; any other name ends the process at once with exit status 86,
// without unwinding, flushing or closing anything, as a kill would.
FaultHandler FaultHandlerFromEnvironment();

inline constexpr int kFaultExitCode = 86;

}  // namespace tarsell
