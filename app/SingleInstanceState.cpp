#include "app/SingleInstanceState.h"

#include <exception>
#include <iterator>
#include <utility>

#include "app/OpenFileHandOver.h"
#include "velmor/logging/Log.h"
#include "velmor/os/RuntimeFolder.h"

namespace velmor::tidewheel {

SingleInstanceState::SingleInstanceState() {
  const std::string folder = os::RuntimeFolderPath();
  if (os::PrepareRuntimeFolder(folder) == 0) lock_.emplace(folder + "/instance.lock");
}

SingleInstanceState::~SingleInstanceState() {
  if (listener_.joinable()) {
    running_ = false;
    listener_.join();
  }
}

bool SingleInstanceState::IsSender() const {
  return lock_ && lock_->GetStatus() == os::InstanceLock::Status::HeldElsewhere;
}

bool SingleInstanceState::HoldsLock() const { return lock_ && lock_->IsHeld(); }

bool SingleInstanceState::StartListener() {
  running_ = true;
  try {
    listener_ = std::thread([this] { RunPipeListener(*this); });
    return true;
  } catch (const std::exception& error) {
    running_ = false;
    VELMOR_LOG_ERROR(Application) << "Failed to start the listener thread, paths from later starts are not taken: "
                                  << error.what();
    return false;
  }
}

void SingleInstanceState::QueuePaths(std::vector<std::string> paths) {
  std::lock_guard lock(pendingMutex_);
  pending_.insert(pending_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

std::vector<std::string> SingleInstanceState::TakePendingPaths() {
  std::lock_guard lock(pendingMutex_);
  return std::exchange(pending_, {});
}

}  // namespace velmor::tidewheel
