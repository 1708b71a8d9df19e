#include "engine/EventManager.h"

#include <chrono>
#include <cmath>

#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/Node.h"

namespace velmor::tidewheel::engine {

double SteadyClockSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
}

EventManager::EventManager(std::uint32_t bufferSize, double sampleRate)
    : blockStartTime_(SteadyClockSeconds()),
      framePosition_(-static_cast<std::int32_t>(bufferSize)),
      bufferSize_(bufferSize),
      sampleRate_(sampleRate) {}

void EventManager::RegisterNode(const audio::Node& node, const audio::Graph& graph) {
  current_.AddNode(node, graph);
  next_.AddNode(node, graph);
  noteFlags_.emplace(static_cast<std::uint32_t>(node.NodeId()), false);
  if (node.AcceptsEvent(audio::kEventType<audio::TransportEvent>)) {
    current_.Subscribe(audio::kEventType<audio::TransportEvent>, node.NodeId());
  }
}

bool EventManager::HasTrackedNotes(std::uint32_t nodeId) const {
  const auto found = noteFlags_.find(nodeId);
  return found != noteFlags_.end() && found->second;
}

bool EventManager::IsTrackedNoteEvent(const audio::Event& event) {
  const audio::NoteEventFields* fields = event.GetIf<audio::NoteOnEvent>();
  if (fields == nullptr) fields = event.GetIf<audio::NoteOffEvent>();
  return fields != nullptr && fields->noteId != -1 && fields->chordId != -1;
}

void EventManager::MarkNotes(const audio::Event& event, std::uint32_t nodeId) {
  if (!IsTrackedNoteEvent(event)) return;
  notesPending_ = true;
  if (const auto found = noteFlags_.find(nodeId); found != noteFlags_.end()) found->second = true;
}

std::int64_t EventManager::FrameOffsetOf(const audio::Event& event) const {
  return std::llround((event.time - blockStartTime_) * sampleRate_ - framePosition_);
}

void EventManager::BeginBlock() {
  blockStartTime_ = SteadyClockSeconds();
  framePosition_ = -static_cast<std::int32_t>(bufferSize_);
  current_.ForEach([](std::uint32_t, audio::EventBufferSet& set) {
    set.inputEvents.clear();
    for (auto& port : set.outputEvents) port.clear();
  });
  if (!notesPending_ && !nextPending_) return;
  notesPending_ = false;
  nextPending_ = false;
  next_.ForEach([this](std::uint32_t nodeId, audio::EventBufferSet& set) { MoveDueEvents(nodeId, set.inputEvents); });
}

void EventManager::MoveDueEvents(std::uint32_t nodeId, std::vector<audio::Event>& waiting) {
  if (const auto found = noteFlags_.find(nodeId); found != noteFlags_.end()) found->second = false;
  for (auto it = waiting.begin(); it != waiting.end();) {
    MarkNotes(*it, nodeId);
    if (FrameOffsetOf(*it) < static_cast<std::int64_t>(bufferSize_)) {
      const audio::Event due = *it;
      it = waiting.erase(it);
      ScheduleEvent(due, nodeId);
    } else {
      ++it;
    }
  }
  if (!waiting.empty()) nextPending_ = true;
}

void EventManager::ScheduleEvent(const audio::Event& event, std::uint32_t nodeId) {
  MarkNotes(event, nodeId);
  if (event.timeBase != audio::EventTimeBase::HOST_CLOCK) {
    current_.Push(event, nodeId);
    return;
  }
  const std::int64_t offset = FrameOffsetOf(event);
  audio::Event placed = event;
  if (offset < 0) {
    // The later events of this block keep their distance to this one.
    framePosition_ += static_cast<std::int32_t>(offset);
    ++metrics_.lateEventCount;
    metrics_.meanLateness += (static_cast<double>(-offset) - metrics_.meanLateness) / metrics_.lateEventCount;
    placed.frameOffset = 0;
  } else if (offset >= static_cast<std::int64_t>(bufferSize_)) {
    if (audio::EventBufferSet* later = next_.Find(nodeId)) {
      nextPending_ = true;
      later->inputEvents.push_back(event);
    }
    return;
  } else {
    placed.frameOffset = static_cast<std::uint64_t>(offset);
  }
  current_.Push(placed, nodeId);
}

void EventManager::TakeOverEvents(EventManager& old) {
  old.current_.ForEach([this, &old](std::uint32_t nodeId, audio::EventBufferSet& set) {
    audio::EventBufferSet* mine = current_.Find(nodeId);
    if (mine == nullptr || set.inputEvents.empty()) return;
    mine->inputEvents = set.inputEvents;
    if (old.HasTrackedNotes(nodeId)) {
      noteFlags_[nodeId] = true;
      notesPending_ = true;
    }
  });
  old.next_.ForEach([this](std::uint32_t nodeId, audio::EventBufferSet& set) {
    audio::EventBufferSet* mine = next_.Find(nodeId);
    if (mine == nullptr || set.inputEvents.empty()) return;
    mine->inputEvents = set.inputEvents;
    nextPending_ = true;
  });
  if (old.sampleRate_ == sampleRate_ && old.bufferSize_ == bufferSize_) {
    blockStartTime_ = old.blockStartTime_;
    framePosition_ = old.framePosition_;
  }
  metrics_.lateEventCount += old.metrics_.lateEventCount;
  metrics_.meanLateness = old.metrics_.meanLateness;
}

}  // namespace velmor::tidewheel::engine
