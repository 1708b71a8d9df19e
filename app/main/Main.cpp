// The entry of the program velmor-duvire: its arguments are already UTF-8 on Linux.
#include "app/TidewheelMain.h"

int main(int argc, char** argv) { return velmor::tidewheel::tidewheel_main(argc, argv); }
