/*
 * Builds the application object first, since Qt needs it before any widget, then returns the
 * start-up's result as the exit code.
 */
#include "app/startup.h"

int main(int argc, char* argv[]) {
    tarsell::TarsellApplication application(argc, argv);
    tarsell::Startup startup;
    return startup.run();
}
