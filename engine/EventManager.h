#pragma once

#include <cstdint>
#include <unordered_map>

#include "velmor/audio/Event.h"
#include "velmor/audio/EventBufferTable.h"

namespace velmor::audio {
class Graph;
class Node;
}  // namespace velmor::audio

namespace velmor::tidewheel::engine {

// The steady clock now, in seconds counted in whole milliseconds: the clock live input is
// stamped with.
double SteadyClockSeconds();

// Decides in which render block, and at which frame in it, each event sent to a node takes
// effect. Events stamped with the steady clock (time base HOST_CLOCK) keep their distance to
// the block they arrived in: an event stamped during the previous block lands at the same
// position in this one, a late one at frame 0 (counted), an early one waits in the next
// buffers. Registration runs on the main thread while a render context is built; everything
// else on the audio side, without allocating while the reserved buffers suffice.
class EventManager {
 public:
  struct EventPerformanceMetrics {
    std::int32_t lateEventCount = 0;
    double meanLateness = 0.0;  // frames
  };

  EventManager(std::uint32_t bufferSize, double sampleRate);

  // Main thread: reserves the node's buffers in both sets and lists it under the transport
  // event type when it accepts transport events.
  void RegisterNode(const audio::Node& node, const audio::Graph& graph);

  // Audio side: a new block starts now; the current buffers are emptied and the events of the
  // next buffers that fall into this block move in.
  void BeginBlock();
  // Audio side: places the event into the node's current or next buffer.
  void ScheduleEvent(const audio::Event& event, std::uint32_t nodeId);
  // Audio side: takes over the queued events of the manager this one replaces (for the nodes
  // this one knows), its lateness and, when the format is the same, its block timing.
  void TakeOverEvents(EventManager& old);

  audio::EventBufferTable& Current() { return current_; }
  const audio::EventBufferTable& Current() const { return current_; }
  const audio::EventBufferTable& Next() const { return next_; }
  const EventPerformanceMetrics& Metrics() const { return metrics_; }
  void ResetMetrics() { metrics_ = {}; }
  double BlockStartTime() const { return blockStartTime_; }
  std::int32_t FramePosition() const { return framePosition_; }
  std::uint32_t BufferSize() const { return bufferSize_; }
  double SampleRate() const { return sampleRate_; }
  // Whether a note event carrying both of its identifiers was placed for the node.
  bool HasTrackedNotes(std::uint32_t nodeId) const;

 private:
  static bool IsTrackedNoteEvent(const audio::Event& event);
  std::int64_t FrameOffsetOf(const audio::Event& event) const;
  void MoveDueEvents(std::uint32_t nodeId, std::vector<audio::Event>& waiting);
  void MarkNotes(const audio::Event& event, std::uint32_t nodeId);

  audio::EventBufferTable current_;
  audio::EventBufferTable next_;
  double blockStartTime_;
  std::int32_t framePosition_;
  EventPerformanceMetrics metrics_;
  std::uint32_t bufferSize_;
  double sampleRate_;
  std::unordered_map<std::uint32_t, bool> noteFlags_;
  bool notesPending_ = false;
  bool nextPending_ = false;
};

}  // namespace velmor::tidewheel::engine
