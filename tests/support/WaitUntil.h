#pragma once

#include <chrono>
#include <thread>

namespace velmor::testing {

// Checks the condition (which may also do a turn of work, such as draining a queue) until it
// holds, with a short pause between checks. False when it still does not hold after `limit`:
// generous, so that a loaded machine passes, yet bounded, so that a broken test fails instead
// of hanging.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace velmor::testing
