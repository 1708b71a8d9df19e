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

  // Every remaining subscription's owner is asked to drop its handle; a subscription without
  // owner, or an owner that keeps the handle, ends the process. A callback may destroy the list
  // it was called from: the invocations under way then stop after the running callbacks return.
  ~CallbackHandleList() {
    for (Entry* last = FindLastLive(); last != nullptr; last = FindLastLive()) {
      if (last->owner == nullptr) {
        detail::EndProcessForBrokenCallbackList("A callback has been added without a callback owner");
      }
      const std::size_t before = CountLive();
      last->owner->RemoveCallbackHandle(last->handle);
      if (CountLive() >= before) {
        detail::EndProcessForBrokenCallbackList("Failed to remove the callback");
      }
    }
    if (invokeDepth_ != 0) {
      // The running callbacks live on in the entries until their invocations have returned.
      invocation_->listDestroyed = true;
      invocation_->entries = std::move(entries_);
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

  // Calls every live subscription in order, skipping those made with the given caller. False
  // when a callback destroyed the list: its holder is then usually gone too, and the caller
  // must touch nothing of it.
  bool Invoke(Args... args, const CallerID* caller = nullptr) {
    if (entries_.empty()) return true;
    if (!invocation_) invocation_ = std::make_shared<Invocation>();
    const std::shared_ptr<Invocation> invocation = invocation_;
    InvokeScope scope(*this, *invocation);
    // Additions go to pending and removals only mark entries dead while invoking, so the
    // entries neither move nor grow during the walk.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& entry = entries_[i];
      if (entry.handle == nullptr || (caller != nullptr && entry.handle->GetCaller() == caller)) {
        continue;
      }
      entry.function(args...);
      if (invocation->listDestroyed) return false;
    }
    return true;
  }

  std::size_t Size() const { return entries_.size() + pending_.size(); }

 private:
  struct Entry {
    CallbackOwner* owner;
    CallbackHandle* handle;  // null: destroyed during an invocation
    Function function;
  };

  // What the invocations under way share with the list: whether a callback destroyed it, and
  // then its entries, so that the running callbacks stay alive until they return.
  struct Invocation {
    bool listDestroyed = false;
    std::vector<Entry> entries;
  };

  // Keeps the depth right even when a callback throws; leaves a destroyed list alone.
  class InvokeScope {
   public:
    InvokeScope(CallbackHandleList& list, const Invocation& invocation) : list_(list), invocation_(invocation) {
      ++list_.invokeDepth_;
    }
    ~InvokeScope() {
      if (!invocation_.listDestroyed && --list_.invokeDepth_ == 0) {
        list_.Settle();
      }
    }
    InvokeScope(const InvokeScope&) = delete;
    InvokeScope& operator=(const InvokeScope&) = delete;

   private:
    CallbackHandleList& list_;
    const Invocation& invocation_;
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

  // The last subscription whose handle is alive, pending ones counting as the earliest.
  Entry* FindLastLive() {
    for (std::vector<Entry>* entries : {&entries_, &pending_}) {
      const auto live = std::find_if(entries->rbegin(), entries->rend(),
                                     [](const Entry& entry) { return entry.handle != nullptr; });
      if (live != entries->rend()) return &*live;
    }
    return nullptr;
  }

  std::size_t CountLive() const {
    const auto live = [](const Entry& entry) { return entry.handle != nullptr; };
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), live) +
                                    std::count_if(pending_.begin(), pending_.end(), live));
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  std::uint32_t invokeDepth_ = 0;
  // Made by the first invocation that has entries to call.
  std::shared_ptr<Invocation> invocation_;
};

}  // namespace velmor::data
