#include "velmor/device/MidiPollingAgent.h"

#include <chrono>

namespace velmor::device::midi {

PollingAgentImpl::~PollingAgentImpl() { Stop(); }

void PollingAgentImpl::Start(Callback callback) {
  std::lock_guard state(stateMutex_);
  if (thread_.joinable()) {
    return;
  }
  callback_ = std::move(callback);
  {
    std::lock_guard wait(waitMutex_);
    running_ = true;
  }
  thread_ = std::thread([this] { PollingLoop(); });
}

void PollingAgentImpl::Stop() {
  std::lock_guard state(stateMutex_);
  if (thread_.joinable()) {
    {
      std::lock_guard wait(waitMutex_);
      running_ = false;
    }
    wake_.notify_all();
    thread_.join();
  }
  callback_ = nullptr;
}

void PollingAgentImpl::PollingLoop() {
  for (;;) {
    callback_();
    std::unique_lock wait(waitMutex_);
    if (!running_) {
      return;
    }
    wake_.wait_for(wait, std::chrono::seconds(1));
    if (!running_) {
      return;
    }
  }
}

}  // namespace velmor::device::midi
