#pragma once

namespace velmor::tidewheel {

// The program: decides whether this process is the running instance or a later start that only
// hands its paths over; in the running instance sets up logging, reads the developer settings,
// builds every service in order, runs Qt's event loop with the main-thread pump on a 16 ms
// timer until the loop quits (SIGINT and SIGTERM quit it too), stops the services, sends the exit
// reports, logs the result and destroys everything in reverse order of creation, the
// single-instance state last. `arguments` are UTF-8, the program path first. The result is the
// exit status: the event loop's result, or for a later start 0 when every path was handed over
// and 1 otherwise. Main thread; once per process.
int tidewheel_main(int argumentCount, char** arguments);

}  // namespace velmor::tidewheel
