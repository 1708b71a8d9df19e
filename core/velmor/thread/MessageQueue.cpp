#include "velmor/thread/MessageQueue.h"

#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::thread {

MessageQueue::MessageQueue(std::size_t maximumBytes) : maximumBytes_(maximumBytes) {}

bool MessageQueue::Push(std::string text) {
  {
    std::lock_guard lock(listMutex_);
    const std::size_t cost = Cost(text);
    if (cost > maximumBytes_ - waitingBytes_) return false;
    writeList_.push_back(text);
    waitingBytes_ += cost;
  }
  std::lock_guard lock(callbackMutex_);
  if (callback_) {
    callback_(text);
  }
  return true;
}

void MessageQueue::Process(const Handler& handler) {
  {
    std::lock_guard lock(listMutex_);
    if (!processList_.empty()) {
      // A handler raised an error during the previous run; its left-over texts go back to the
      // write list by the exchange below and come out in the run after this one.
      VELMOR_LOG_ERROR(Thread) << "Process message queue is expected to be empty";
    }
    std::swap(writeList_, processList_);
    waitingBytes_ = 0;
    for (const std::string& text : writeList_) waitingBytes_ += Cost(text);
  }
  while (!processList_.empty()) {
    // Taken off before the call, so a text whose handler throws is not handed out again.
    const std::string text = std::move(processList_.front());
    processList_.pop_front();
    handler(text);
  }
}

void MessageQueue::SetCallback(Handler callback) {
  std::lock_guard lock(callbackMutex_);
  callback_ = std::move(callback);
}

}  // namespace velmor::thread
