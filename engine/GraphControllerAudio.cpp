#include "engine/GraphControllerAudio.h"

#include <algorithm>
#include <cstring>

#include "engine/GraphControllerContext.h"
#include "engine/NodeParameterDataBindings.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::tidewheel::engine {

GraphController::Audio::Audio(GraphController& owner)
    : owner_(owner),
      ownQueue_("GraphController.Audio", kOwnQueueSlots),
      parameterChanges_(ParameterChangeQueue::kInitialCapacity, [this] { DrainParameterChangesLocked(); }) {
  groupedEvents_.reserve(kReservedGroupedEvents);
}

GraphController::Audio::~Audio() = default;

void GraphController::Audio::OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) {
  parameterChanges_.Push({static_cast<std::uint32_t>(nodeId), parameterId, value});
}

void GraphController::Audio::BeginBlock() {
  if (current_) current_->Events().BeginBlock();
}

void GraphController::Audio::Process(const audio::ChannelSet& input) {
  if (!current_) return;
  FeedInput(input);
  audio::Renderer& plan = current_->Plan();
  plan.ResetForCycle();
  plan.QueueRootJobs(owner_.pool_);
}

void GraphController::Audio::FeedInput(const audio::ChannelSet& input) {
  audio::Renderer& plan = current_->Plan();
  const auto buffers = plan.GraphInputBuffers().find(current_->GraphInputNodeId());
  if (buffers == plan.GraphInputBuffers().end()) return;
  const std::uint64_t frames = plan.FramesPerBlock();
  const std::vector<std::uint64_t>* channels = inputChannels_.get();
  const bool hasInput = channels != nullptr && !channels->empty() && input.channelCount > 0;
  for (std::uint64_t k = 0; k < buffers->second.size(); ++k) {
    float* destination = plan.Buffer(buffers->second[k]);
    std::uint64_t copied = 0;
    if (hasInput && k < 2) {
      const std::uint64_t channel = (*channels)[std::min<std::size_t>(k, channels->size() - 1)];
      // An index beyond the device's channels reads as silence, never outside the set.
      if (channel < input.channelCount && input.channels[channel] != nullptr) {
        copied = std::min(frames, input.frameCount);
        std::memcpy(destination, input.channels[channel], copied * sizeof(float));
      }
    }
    std::fill(destination + copied, destination + frames, 0.0F);
  }
}

void GraphController::Audio::SetContext(std::shared_ptr<Context> context) {
  if (current_ && context) context->Events().TakeOverEvents(current_->Events());
  current_.swap(context);
  // The audio side never frees a context: the replaced one goes back to the main thread.
  if (context) PushMain(&Main::ReleaseContext, owner_.main_.get(), std::move(context));
}

void GraphController::Audio::DispatchEvent(audio::Event event, std::uint32_t nodeId) {
  if (!current_) {
    VELMOR_LOG_REALTIME_WARNING(Audio) << "An event was pushed but there is no context to dispatch it, so it will "
                                          "never be processed by the intended destination node.";
    return;
  }
  current_->Events().ScheduleEvent(event, nodeId);
}

void GraphController::Audio::ApplyParameterEvent(audio::Event event, std::uint32_t nodeId, std::uint32_t bindingKey) {
  const auto* change = event.GetIf<audio::SetParameterEvent>();
  if (change == nullptr) return;
  const std::uint32_t parameterId = change->parameterId;
  DispatchEvent(event, nodeId);
  PushMain(&NodeParameterDataBindings::OnParameterChangeApplied, owner_.bindings_.get(), nodeId, parameterId,
           bindingKey);
}

void GraphController::Audio::PushGroupedEvent(audio::Event event, std::uint32_t nodeId, std::int32_t groupKey,
                                              bool flush) {
  if (groupedEvents_.size() == groupedEvents_.capacity()) {
    VELMOR_LOG_REALTIME_ERROR(Engine) << "The grouped events buffer should never reach capacity. We will now "
                                         "allocate on the audio thread. If this occurs often, the size of the "
                                         "grouped events buffer should be increased.";
  }
  groupedEvents_.push_back({groupKey, std::move(event), nodeId});
  if (!flush) return;
  for (const GroupedEvent& grouped : groupedEvents_) {
    if (grouped.groupKey == groupKey) DispatchEvent(grouped.event, grouped.nodeId);
  }
  std::erase_if(groupedEvents_, [groupKey](const GroupedEvent& grouped) { return grouped.groupKey == groupKey; });
}

void GraphController::Audio::SetNodeEnabled(bool enabled, std::uint32_t nodeId) {
  if (current_) current_->Plan().SetNodeEnabled(enabled, static_cast<std::int32_t>(nodeId));
}

void GraphController::Audio::SetInputChannels(std::shared_ptr<const std::vector<std::uint64_t>> channels) {
  inputChannels_.swap(channels);
}

void GraphController::Audio::ProcessParameterChanges() {
  parameterChanges_.WithSharedLock([this] { DrainParameterChangesLocked(); });
}

void GraphController::Audio::DrainParameterChangesLocked() {
  std::lock_guard lock(mainPushMutex_);
  // A block's reports become visible to the main thread together.
  thread::ScopedTransaction transaction(owner_.queues_.main);
  std::uint32_t count = 0;
  parameterChanges_.PopAllLocked([this, &count](const ParameterChange& change) {
    if (ReportParameterChange(change)) {
      ++count;
      lastValue_ = change.value;
    }
  });
  if (count > 0) owner_.owners_.PushMain(&GraphController::ResetIdleTimer, &owner_);
  changeTotal_ += count;
  if ((drainCounter_ & 0xFFu) != 0) {
    ++drainCounter_;
  } else if (count > 0) {
    drainCounter_ = 1;
    owner_.owners_.PushMain(&NodeParameterDataBindings::OnParameterChangeSummary, owner_.bindings_.get(),
                            static_cast<std::int32_t>(changeTotal_), lastValue_);
  }
}

bool GraphController::Audio::ReportParameterChange(const ParameterChange& change) {
  const audio::Node* node = current_ ? current_->FindNode(change.nodeId) : nullptr;
  if (node == nullptr) return false;
  std::int64_t caller = -1;
  std::int32_t key = -1;
  if (change.parameterId < node->Parameters().size()) {
    const audio::Parameter& parameter = node->Parameters()[change.parameterId];
    caller = parameter.sourceStamp;
    key = parameter.sourceId;
  }
  owner_.owners_.PushMain(&NodeParameterDataBindings::OnParameterReported, owner_.bindings_.get(), change.nodeId,
                          change.parameterId, caller, node->GetParameterTag(change.parameterId), key, change.value);
  return true;
}

void GraphController::Main::ReleaseContext(std::shared_ptr<Context> context) {
  // The last reference frees the context here; a transition plan that never finished its
  // fades ends its transition as it goes.
  context.reset();
  owner_.ResetDeactivatedNodes();
}

void GraphController::Main::OnTransitionComplete() { owner_.OnTransitionComplete(); }

}  // namespace velmor::tidewheel::engine
