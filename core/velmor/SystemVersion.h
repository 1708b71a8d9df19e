#pragma once

namespace velmor {

// The running system's version (the kernel release's major and minor numbers). On failure
// logs an error and leaves both as they were; callers preset them to 0.
void GetWindowsVersion(int& major, int& minor);

}  // namespace velmor
