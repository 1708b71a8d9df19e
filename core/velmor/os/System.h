#pragma once

#include <string>

namespace velmor::os {

// The running kernel's release as major and minor ("6.1.0-18-amd64" gives 6 and 1).
// False, with both left alone, when it cannot be read.
bool SystemVersion(int& major, int& minor);

// The system's text for an errno value.
std::string SystemErrorText(int error);

}  // namespace velmor::os
