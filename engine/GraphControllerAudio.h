#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/GraphController.h"
#include "engine/ParameterChangeQueue.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/Node.h"
#include "velmor/thread/CommandQueue.h"

namespace velmor::tidewheel::engine {

// The audio-thread half of the graph controller: the plan the render cycles use, the events,
// parameter events and node switches the main thread sends, and the parameter changes nodes
// report while they render, handed back to the main thread once per block.
//
// The render cycle (one at a time) drains "Engine.Audio" and then this half's own queue
// "GraphController.Audio", which input threads fill under the push mutex; then BeginBlock and
// Process start the block on the "Audio Graph" pool. Contexts arrive whole and go back to the
// main thread whole: the audio side never frees one. Every push of this half onto "Engine.Main"
// takes the main-push mutex, so that the producers of that single-producer queue (the cycle's
// drain, block completions, transition ends, latency changes, a drain at full capacity) never
// push at the same time; in the normal path nothing else holds it.
class GraphController::Audio : public audio::Node::Listener {
 public:
  using ParameterChange = ParameterChangeQueue::Change;

  struct GroupedEvent {
    std::int32_t groupKey = 0;
    audio::Event event;
    std::uint32_t nodeId = 0;
  };

  static constexpr std::uint64_t kOwnQueueSlots = 2048;
  static constexpr std::size_t kReservedGroupedEvents = 64;

  explicit Audio(GraphController& owner);
  ~Audio() override;

  // Any thread that changes a node's parameter.
  void OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) override;

  // --- The render cycle, in its order.
  Context* GetCurrentContext() const { return current_.get(); }
  // Runs the commands input threads queued.
  void DrainOwnQueue() { ownQueue_.Process(); }
  // The current context's block starts now; nothing without one.
  void BeginBlock();
  // Feeds the graph input node from the device input and starts the block on the workers.
  void Process(const audio::ChannelSet& input);

  // --- Command handlers on the audio side.
  void SetContext(std::shared_ptr<Context> context);
  void DispatchEvent(audio::Event event, std::uint32_t nodeId);
  void ApplyParameterEvent(audio::Event event, std::uint32_t nodeId, std::uint32_t bindingKey);
  void PushGroupedEvent(audio::Event event, std::uint32_t nodeId, std::int32_t groupKey, bool flush);
  void SetNodeEnabled(bool enabled, std::uint32_t nodeId);
  void SetInputChannels(std::shared_ptr<const std::vector<std::uint64_t>> channels);
  // The completion of each rendered block: the reported changes go to the main thread in one
  // transaction.
  void ProcessParameterChanges();

  // --- Main thread.
  // Builds a plan of the graph with its pending changes, posts it and commits the changes.
  void RecreateExecutionPlan() { owner_.RecreateExecutionPlan(); }
  // Queues a call for the render cycle on "GraphController.Audio"; any thread.
  template <typename... Args, typename... Values>
  void PushOwn(void (Audio::*method)(Args...), Values&&... values) {
    if (!IsAvailable(owner_.owners_.AudioOwner())) return;
    std::lock_guard lock(pushMutex_);
    PushUntilAccepted(ownQueue_, owner_.owners_.AudioOwner(), method, this, std::forward<Values>(values)...);
  }
  // Queues a call on "Engine.Main" under the main-push mutex; any thread.
  template <typename Target, typename... Args, typename... Values>
  void PushMain(void (Target::*method)(Args...), Target* target, Values&&... values) {
    std::lock_guard lock(mainPushMutex_);
    owner_.owners_.PushMain(method, target, std::forward<Values>(values)...);
  }
  // While no render cycle runs: forgets the context, so it goes back to the main thread.
  std::shared_ptr<Context> TakeCurrentContext() { return std::move(current_); }

  std::uint16_t ParameterChangeCapacity() const { return parameterChanges_.Capacity(); }
  std::uint32_t ChangeTotal() const { return changeTotal_; }
  const std::vector<std::uint64_t>* InputChannels() const { return inputChannels_.get(); }
  std::size_t GroupedEventCount() const { return groupedEvents_.size(); }

 private:
  static bool IsAvailable(const std::shared_ptr<thread::CommandOwner>& owner) {
    return owner && owner->GetState() != thread::CommandOwner::Unavailable;
  }
  // Under the queue's lock (shared, or exclusive at capacity), then the main-push mutex.
  void DrainParameterChangesLocked();
  // False when the plan in use does not hold the node.
  bool ReportParameterChange(const ParameterChange& change);
  void FeedInput(const audio::ChannelSet& input);

  GraphController& owner_;
  std::mutex pushMutex_;
  std::mutex mainPushMutex_;
  thread::CommandQueue ownQueue_;
  ParameterChangeQueue parameterChanges_;
  std::shared_ptr<Context> current_;
  std::vector<GroupedEvent> groupedEvents_;
  std::uint32_t changeTotal_ = 0;
  std::uint32_t drainCounter_ = 1;
  std::uint32_t drainCount_ = 0;
  double lastValue_ = 0.0;
  // Retained by "Engine.Audio" until the main thread finds it unused, so replacing it frees
  // nothing here.
  std::shared_ptr<const std::vector<std::uint64_t>> inputChannels_;
};

// The main-thread partner of the audio half: takes back retired contexts and ends transitions.
class GraphController::Main {
 public:
  explicit Main(GraphController& owner) : owner_(owner) {}

  // Frees the context unless something else still holds it, then resets the nodes whose
  // transition has ended.
  void ReleaseContext(std::shared_ptr<Context> context);
  void OnTransitionComplete();

 private:
  GraphController& owner_;
};

}  // namespace velmor::tidewheel::engine
