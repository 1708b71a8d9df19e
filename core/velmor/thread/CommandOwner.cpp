#include "velmor/thread/CommandOwner.h"

#include <cstdlib>
#include <thread>
#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::thread {

CommandOwner::CommandOwner(std::string name) : name_(std::move(name)) {}

CommandOwner::~CommandOwner() {
  if (state_.load() == Unavailable) return;
  VELMOR_LOG_ERROR(Thread) << "The command owner (" << name_
                           << ") must call SetUnavailable on every instance of thread::CommandOwner, "
                           << "this must be done in the destructor of the owner.";
  std::abort();
}

void CommandOwner::SetUnavailable() {
  std::uint8_t expected = Available;
  while (!state_.compare_exchange_weak(expected, Unavailable)) {
    if (expected == Unavailable) return;
    expected = Available;
    std::this_thread::yield();
  }
}

bool CommandOwner::TryBeginExecution() {
  std::uint8_t expected = Available;
  while (!state_.compare_exchange_weak(expected, Executing)) {
    if (expected == Unavailable) return false;
    if (expected == Executing) return true;  // another command of this owner runs elsewhere
  }
  return true;
}

void CommandOwner::EndExecution() { state_.exchange(Available); }

}  // namespace velmor::thread
