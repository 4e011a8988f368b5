#include "framework/utilities.h"
