#pragma once

#include "framework/styles/stylerepository.h"

namespace tarsell {

// The application's grid style repository, created at start-up after the data module and kept
// hidden for the whole run: the style sheets every browser grid applies.
using Testilo = StyleRepository;

}  // namespace tarsell
