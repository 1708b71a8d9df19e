#pragma once

#include <string>

namespace velmor::tidewheel {

// The crash layer of the program: glog's failure signal handler, whose dump goes to standard
// error and into a report file prepared in advance. At signal time only open, write and close
// run, on buffers filled here beforehand: no allocation, no lock.

// Sets the file the next crash's report is written to and the text it starts with. False, with
// nothing changed, when either does not fit the fixed buffers (4096 bytes each). Main thread,
// at start-up: a crash while this runs writes no report file.
bool PrepareCrashReport(const std::string& path, const std::string& header);

// Installs the failure signal handler (SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS) with the
// report writer, once per process; later calls do nothing. SIGTERM keeps the disposition it had:
// it asks the program to end in order, it is no crash. Main thread.
void InstallCrashReportHandler();

}  // namespace velmor::tidewheel
