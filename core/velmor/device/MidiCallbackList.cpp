#include "velmor/device/MidiCallbackList.h"

#include <algorithm>

namespace velmor::device::midi {

int CallbackList::Add(Callback callback) {
  auto entry = std::make_shared<Entry>();
  entry->callback = std::make_shared<const Callback>(std::move(callback));
  std::lock_guard lock(mutex_);
  entry->id = nextId_++;
  entries_.push_back(std::move(entry));
  return entries_.back()->id;
}

void CallbackList::Remove(int id) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
    if (found == entries_.end()) {
      return;
    }
    entry = *found;
    entries_.erase(found);
  }
  std::lock_guard lock(entry->mutex);
  entry->callback.reset();
}

void CallbackList::Notify() {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    entries = entries_;
  }
  for (const auto& entry : entries) {
    std::lock_guard lock(entry->mutex);
    if (const auto callback = entry->callback) {
      (*callback)();
    }
  }
}

}  // namespace velmor::device::midi
