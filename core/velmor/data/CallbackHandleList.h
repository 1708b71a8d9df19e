#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "velmor/data/CallerID.h"

namespace velmor::data {

// A subscription to a callback list; destroying it ends the subscription.
class CallbackHandleBase {
 public:
  CallbackHandleBase() = default;
  virtual ~CallbackHandleBase() = default;
  CallbackHandleBase(const CallbackHandleBase&) = delete;
  CallbackHandleBase& operator=(const CallbackHandleBase&) = delete;
};

// An object that holds callback handles and can be asked to drop one when the list it belongs
// to is destroyed first. Not the caller identity: that one only decides which calls skip it.
class CallbackOwner {
 public:
  virtual ~CallbackOwner() = default;
  // Destroys the handle when this object holds it.
  virtual void RemoveCallbackHandle(CallbackHandleBase* handle) = 0;
};

namespace detail {
// Logs the message at ERROR on Data, runs the error hook and aborts: observer bookkeeping broken.
[[noreturn]] void EndProcessForBrokenCallbackList(const char* message);
}  // namespace detail

// An observer list safe against re-entrance on its own thread: callbacks may subscribe,
// unsubscribe and invoke the list again while it calls them. No locks.
template <typename... Args>
class CallbackHandleList {
 public:
  using Function = std::function<void(Args...)>;

  class CallbackHandle : public CallbackHandleBase {
   public:
    CallbackHandle(const CallerID* caller, CallbackHandleList* list) : caller_(caller), list_(list) {}
    ~CallbackHandle() override { list_->Release(this); }
    const CallerID* GetCaller() const { return caller_; }

   private:
    const CallerID* caller_;
    CallbackHandleList* list_;
  };

  CallbackHandleList() = default;
  CallbackHandleList(const CallbackHandleList&) = delete;
  CallbackHandleList& operator=(const CallbackHandleList&) = delete;

  // Never destroyed while invoking. Every remaining subscription's owner is asked to drop its
  // handle; a subscription without owner, or an owner that keeps the handle, ends the process.
  ~CallbackHandleList() {
    while (!entries_.empty()) {
      const Entry& last = entries_.back();
      if (last.owner == nullptr) {
        detail::EndProcessForBrokenCallbackList("A callback has been added without a callback owner");
      }
      const std::size_t before = entries_.size();
      last.owner->RemoveCallbackHandle(last.handle);
      if (entries_.size() >= before) {
        detail::EndProcessForBrokenCallbackList("Failed to remove the callback");
      }
    }
  }

  // A subscription without owner: the subscriber must drop the handle before the list dies.
  std::unique_ptr<CallbackHandleBase> Add(Function function, const CallerID* caller) {
    return AddEntry(nullptr, std::move(function), caller);
  }
  std::unique_ptr<CallbackHandleBase> Add(CallbackOwner* owner, Function function) {
    return AddEntry(owner, std::move(function), nullptr);
  }
  std::unique_ptr<CallbackHandleBase> Add(CallbackOwner* owner, Function function, const CallerID* caller) {
    return AddEntry(owner, std::move(function), caller);
  }

  // Calls every live subscription in order, skipping those made with the given caller.
  void Invoke(Args... args, const CallerID* caller = nullptr) {
    InvokeScope scope(*this);
    // Additions go to pending and removals only mark entries dead while invoking, so the
    // entries neither move nor grow during the walk.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& entry = entries_[i];
      if (entry.handle == nullptr || (caller != nullptr && entry.handle->GetCaller() == caller)) {
        continue;
      }
      entry.function(args...);
    }
  }

  std::size_t Size() const { return entries_.size() + pending_.size(); }

 private:
  struct Entry {
    CallbackOwner* owner;
    CallbackHandle* handle;  // null: destroyed during an invocation
    Function function;
  };

  // Keeps the depth right even when a callback throws.
  class InvokeScope {
   public:
    explicit InvokeScope(CallbackHandleList& list) : list_(list) { ++list_.invokeDepth_; }
    ~InvokeScope() {
      if (--list_.invokeDepth_ == 0) {
        list_.Settle();
      }
    }
    InvokeScope(const InvokeScope&) = delete;
    InvokeScope& operator=(const InvokeScope&) = delete;

   private:
    CallbackHandleList& list_;
  };

  std::unique_ptr<CallbackHandleBase> AddEntry(CallbackOwner* owner, Function function, const CallerID* caller) {
    auto handle = std::make_unique<CallbackHandle>(caller, this);
    Entry entry{owner, handle.get(), std::move(function)};
    if (invokeDepth_ == 0) {
      entries_.push_back(std::move(entry));
    } else {
      pending_.push_back(std::move(entry));
    }
    return handle;
  }

  // The outermost invocation ended: drop dead entries, admit pending ones at the front.
  void Settle() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.handle == nullptr; });
    if (!pending_.empty()) {
      std::vector<Entry> pending = std::move(pending_);
      pending_.clear();
      entries_.insert(entries_.begin(), std::make_move_iterator(pending.begin()),
                      std::make_move_iterator(pending.end()));
    }
  }

  void Release(CallbackHandle* handle) {
    const auto matches = [handle](const Entry& entry) { return entry.handle == handle; };
    if (auto it = std::find_if(entries_.begin(), entries_.end(), matches); it != entries_.end()) {
      if (invokeDepth_ != 0) {
        it->handle = nullptr;
      } else {
        entries_.erase(it);
      }
      return;
    }
    if (auto it = std::find_if(pending_.begin(), pending_.end(), matches); it != pending_.end()) {
      pending_.erase(it);
    }
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  std::uint32_t invokeDepth_ = 0;
};

}  // namespace velmor::data
