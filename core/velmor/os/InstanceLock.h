#pragma once

#include <string>

namespace velmor::os {

// An exclusive advisory lock (flock) on one file, held while the object lives: the first
// process to take it is the program's running instance. The lock belongs to the open file
// description, so even a second taker within the same process is refused. Not thread-safe;
// one owner.
class InstanceLock {
 public:
  enum class Status {
    Held,           // this object holds the lock
    HeldElsewhere,  // another open file description holds it
    Failed,         // the file could not be opened or locked; see Error()
  };

  // Opens `path` (created with mode 0600 when missing, never through a symbolic link) and
  // tries to lock it without waiting.
  explicit InstanceLock(const std::string& path);
  // Releases the lock by closing the file; the file itself stays.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Status GetStatus() const { return status_; }
  bool IsHeld() const { return status_ == Status::Held; }
  // The errno of the failure; 0 unless Failed.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  Status status_ = Status::Failed;
  int error_ = 0;
};

}  // namespace velmor::os
