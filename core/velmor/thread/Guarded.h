#pragma once

#include <mutex>
#include <utility>

namespace velmor::thread {

// A value that is only reached under its own mutex.
template <typename T, typename Mutex = std::mutex>
class Guarded {
 public:
  template <typename Function>
  decltype(auto) With(Function&& function) {
    std::lock_guard lock(mutex_);
    return std::forward<Function>(function)(value_);
  }

  template <typename Function>
  decltype(auto) With(Function&& function) const {
    std::lock_guard lock(mutex_);
    return std::forward<Function>(function)(value_);
  }

 private:
  mutable Mutex mutex_;
  T value_{};
};

}  // namespace velmor::thread
