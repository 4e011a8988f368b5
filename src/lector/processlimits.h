// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarsell {

// Caps this process: its address space at what it holds now plus `memoryMb`, its processor
// time at `cpuSeconds` (then the system stops it). Where the system has no such limits
// (Windows: a job object of the parent would hold them) nothing is capped.
void LimitThisProcess(int memoryMb, int cpuSeconds);

}  // namespace tarsell
