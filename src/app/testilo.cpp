// Testilo is the framework's style repository under the name the application knows it by.
#include "app/testilo.h"
