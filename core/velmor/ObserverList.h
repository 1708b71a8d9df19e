#pragma once

#include <algorithm>
#include <vector>

namespace velmor {

// Registrations of objects it does not own, called in reverse order of registration.
// An object removed during a pass is not called in the rest of it; one added during a pass
// is first called in the next. No lock: every call must come from one thread.
template <typename T>
class ObserverList {
 public:
  void Add(T* observer) {
    if (std::find(registered_.begin(), registered_.end(), observer) == registered_.end()) {
      registered_.push_back(observer);
    }
  }

  void Remove(T* observer) {
    const auto found = std::find(registered_.begin(), registered_.end(), observer);
    if (found == registered_.end()) return;
    registered_.erase(found);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), observer), pending_.end());
  }

  // One dispatch pass: `call(T&)` for every registered object.
  template <typename Call>
  void Dispatch(Call&& call) {
    pending_ = registered_;
    while (!pending_.empty()) {
      T* next = pending_.back();
      pending_.pop_back();
      call(*next);
    }
  }

  const std::vector<T*>& Registered() const { return registered_; }

 private:
  std::vector<T*> registered_;
  std::vector<T*> pending_;
};

}  // namespace velmor
