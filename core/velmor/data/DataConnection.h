#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CallerID.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {

// Base of every observer of the data tree: owns its subscriptions, filed by observed object so
// they can be dropped together, and subscribes and changes data with one caller identity.
class DataConnection : public CallbackOwner {
 public:
  enum class RemovalTiming { AfterRemoval = 0, BeforeRemoval = 1 };

  DataConnection() = default;
  ~DataConnection() override = default;
  DataConnection(const DataConnection&) = delete;
  DataConnection& operator=(const DataConnection&) = delete;

  void RemoveCallbackHandle(CallbackHandleBase* handle) override;
  virtual void Connect() {}
  virtual void Disconnect() {}

  // Tells the function of every present child of type T (true), of every one inserted later
  // (true) and of every one removed (false), after which the handles filed under that child
  // are dropped. Changes this connection makes itself are not reported.
  template <typename T>
  void ObserveChildren(DataGroup& group, std::function<void(T&, bool)> function,
                       RemovalTiming timing = RemovalTiming::AfterRemoval);

  const CallerID& GetCallerId() const { return callerId_; }

 protected:
  void KeepHandle(std::unique_ptr<CallbackHandleBase> handle);
  // Files the handle under the object it concerns.
  void KeepHandle(const Data& object, std::unique_ptr<CallbackHandleBase> handle);
  // Drops every handle filed under the object.
  void ReleaseHandles(const Data& object);
  // Drops every handle: the plain ones first, then those filed by object.
  void ReleaseAllHandles();

 private:
  CallerID callerId_;
  // Destroyed in the reverse order: the filed handles first.
  std::vector<std::unique_ptr<CallbackHandleBase>> handles_;
  std::map<const Data*, std::vector<std::unique_ptr<CallbackHandleBase>>> handlesByObject_;
};

template <typename T>
void DataConnection::ObserveChildren(DataGroup& group, std::function<void(T&, bool)> function, RemovalTiming timing) {
  KeepHandle(group, group.AddChildInsertedCallback(
                        [function](DataGroup& child, unsigned) {
                          if (auto* typed = dynamic_cast<T*>(&child)) function(*typed, true);
                        },
                        &callerId_));
  auto removal = [this, function](DataGroup& child, unsigned) {
    if (auto* typed = dynamic_cast<T*>(&child)) {
      function(*typed, false);
      ReleaseHandles(child);
    }
  };
  if (timing == RemovalTiming::AfterRemoval) {
    KeepHandle(group, group.AddChildRemovedCallback(removal, &callerId_));
  } else if (timing == RemovalTiming::BeforeRemoval) {
    KeepHandle(group, group.AddChildAboutToBeRemovedCallback(removal, &callerId_));
  }
}

}  // namespace velmor::data
