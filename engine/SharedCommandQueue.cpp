#include "engine/SharedCommandQueue.h"

namespace velmor::tidewheel {

SharedCommandQueue::SharedCommandQueue(std::string name, std::uint64_t initialSlotCount)
    : queue_(std::move(name), initialSlotCount) {}

// The queue is declared last, so it goes first: its commands may hold retained objects.
SharedCommandQueue::~SharedCommandQueue() = default;

void SharedCommandQueue::Retain(std::shared_ptr<const void> object) {
  if (object) retained_.push_front(std::move(object));
}

void SharedCommandQueue::ReleaseUnused() {
  // Unlinked first and freed after the walk: a destructor that retains or releases objects
  // must not meet the list half-walked.
  std::forward_list<std::shared_ptr<const void>> unused;
  auto before = retained_.before_begin();
  for (auto entry = retained_.begin(); entry != retained_.end();) {
    if (entry->use_count() == 1) {
      unused.splice_after(unused.before_begin(), retained_, before);
      entry = std::next(before);
    } else {
      before = entry++;
    }
  }
}

std::size_t SharedCommandQueue::RetainedCount() const {
  return static_cast<std::size_t>(std::distance(retained_.begin(), retained_.end()));
}

EngineQueues::EngineQueues() : audio("Engine.Audio", 512), main("Engine.Main", 1024) {}

SharedCommandQueue::OwnerPair::OwnerPair(const std::string& name, EngineQueues& queues)
    : queues_(&queues),
      audioOwner_(std::make_shared<thread::CommandOwner>(name)),
      mainOwner_(std::make_shared<thread::CommandOwner>(name)) {}

SharedCommandQueue::OwnerPair::~OwnerPair() { Release(); }

void SharedCommandQueue::OwnerPair::Release() {
  for (auto* owner : {&audioOwner_, &mainOwner_}) {
    if (*owner) (*owner)->SetUnavailable();
    owner->reset();
  }
}

}  // namespace velmor::tidewheel
