#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace velmor::thread {

// Guards the target of queued commands. Every command addressed to the target holds a shared
// reference to its owner; the owning object calls SetUnavailable in its destructor, after which
// no command runs on the target any more: queued ones are dropped.
class CommandOwner {
 public:
  enum State : std::uint8_t { Available = 0, Executing = 1, Unavailable = 2 };

  explicit CommandOwner(std::string name);
  // Destroying an owner that was never made unavailable is a programming error: it stops the
  // process, since a command may still be about to call a destroyed target.
  ~CommandOwner();
  CommandOwner(const CommandOwner&) = delete;
  CommandOwner& operator=(const CommandOwner&) = delete;

  // Waits (spinning) while a command of this owner executes, then marks it unavailable.
  // Call exactly once, in the destructor of the object that owns the target.
  void SetUnavailable();

  // For commands: claims the owner for one call. False when it is unavailable.
  bool TryBeginExecution();
  void EndExecution();

  State GetState() const { return static_cast<State>(state_.load()); }
  const std::string& GetName() const { return name_; }

 private:
  std::atomic<std::uint8_t> state_{Available};
  std::string name_;
};

}  // namespace velmor::thread
