#include "velmor/data/DataConnection.h"

#include <algorithm>

namespace velmor::data {

namespace {

// Destroys the handle when the vector holds it; whether it did.
bool EraseHandle(std::vector<std::unique_ptr<CallbackHandleBase>>& handles, const CallbackHandleBase* handle) {
  const auto found =
      std::find_if(handles.begin(), handles.end(), [handle](const auto& held) { return held.get() == handle; });
  if (found == handles.end()) return false;
  handles.erase(found);
  return true;
}

}  // namespace

void DataConnection::RemoveCallbackHandle(CallbackHandleBase* handle) {
  if (EraseHandle(handles_, handle)) return;
  for (auto entry = handlesByObject_.begin(); entry != handlesByObject_.end(); ++entry) {
    if (EraseHandle(entry->second, handle)) {
      if (entry->second.empty()) handlesByObject_.erase(entry);
      return;
    }
  }
}

void DataConnection::KeepHandle(std::unique_ptr<CallbackHandleBase> handle) { handles_.push_back(std::move(handle)); }

void DataConnection::KeepHandle(const Data& object, std::unique_ptr<CallbackHandleBase> handle) {
  handlesByObject_[&object].push_back(std::move(handle));
}

void DataConnection::ReleaseHandles(const Data& object) {
  // Taken out of the map first: destroying handles must not meet a half-erased entry.
  const auto entry = handlesByObject_.find(&object);
  if (entry == handlesByObject_.end()) return;
  const auto handles = std::move(entry->second);
  handlesByObject_.erase(entry);
}

void DataConnection::ReleaseAllHandles() {
  auto handles = std::move(handles_);
  handles_.clear();
  handles.clear();
  auto filed = std::move(handlesByObject_);
  handlesByObject_.clear();
}

}  // namespace velmor::data
