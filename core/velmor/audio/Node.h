#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/Event.h"

// The base of every real-time DSP node of the audio graph.
//
// A node kind owns its DSP state and a numbered list of parameters whose entry 0 is always
// "Bypass". It is constructed on the main thread (with a process-wide id) and, once the graph
// holds it, touched only by the rendering thread that runs the job containing it: Render gets
// the job's channel set and the node's events of the block, sorted by frame. Kinds with timed
// events cut the block at them with ProcessWithEvents (ProcessWithEvents.h) and run their
// processing through ProcessWithBypass, which decides by the bypass flag, the input's silence
// and the tail whether the processing runs at all. Parameter changes from events go through
// UpdateParameter, which tells the listener (the graph controller's audio half) of each.

namespace velmor::audio {

// One entry of a node's parameter list; an id is also the entry's position.
struct Parameter {
  std::uint32_t id = 0;
  std::int32_t sourceId = -1;      // from the most recent SetParameterEvent for it
  std::int64_t sourceStamp = -1;   // likewise
  std::string name;
  std::int32_t kind = 0;  // how reports reach the model: 0 at once; 1 latest, 2 smallest, 3 largest later
  bool tag = false;
};

class Node {
 public:
  // Each audio port is one mono channel.
  struct PortLayout {
    std::uint32_t audioInputs = 0;
    std::uint32_t audioOutputs = 0;
    std::uint32_t eventInputs = 0;
    std::uint32_t eventOutputs = 0;
  };

  enum class ProcessingState : std::int32_t {
    Off = 0,   // processing skipped
    On = 1,    // processing runs
    Tail = 2,  // processing runs until the tail has elapsed
  };

  // Told of every parameter change that went through UpdateParameter, after it was applied, on
  // the rendering thread: it must not block. Not owned by the node.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) = 0;
  };

  // Main thread. Enabled, render active and processing, not live, with the single parameter
  // "Bypass" (id 0, kind 0).
  Node(std::int32_t nodeId, std::string name, PortLayout ports);
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Main thread, when the node is added while the engine runs and on every change of block
  // size or sample rate. May allocate.
  virtual void Prepare(std::uint64_t framesPerBlock, double sampleRate) = 0;
  // Rendering thread: processes one block in place.
  virtual void Render(ChannelSet& channels, std::span<const Event> events) = 0;
  // Ends every parameter ramp at its target.
  virtual void SkipRamps() = 0;
  // Clears the DSP state (delay lines, filter memories, envelopes).
  virtual void Reset() = 0;
  // True for the broadcast event types the node wants delivered.
  virtual bool AcceptsEvent(std::uint64_t eventType) const;
  // Unknown ids go to LogUnknownParameter and read as 0.
  virtual double GetParameter(std::uint32_t id) const = 0;
  // Sets with the node's smoothing; unknown ids go to LogUnknownParameter.
  virtual void SetParameter(std::uint32_t id, double value) = 0;
  // Sets without smoothing; the base calls SetParameter.
  virtual void SetParameterImmediately(std::uint32_t id, double value);
  // An event that reached the node outside a block; true when consumed. The base consumes none.
  virtual bool HandleEvent(const Event& event);
  // The tag of the entry at that position; false outside the list.
  virtual bool GetParameterTag(std::uint32_t position) const;
  // Sets the tag of the entry at that position; ignored outside the list.
  virtual void SetParameterTag(std::uint32_t position, bool tag);
  // Records the sender's bookkeeping of the latest SetParameterEvent in the entry at that
  // position; ignored outside the list. Rendering thread, before the event's block renders.
  void SetParameterSource(std::uint32_t position, std::int32_t sourceId, std::int64_t sourceStamp);
  virtual std::uint64_t GetLatency() const { return 0; }
  // True for kinds whose latency can change (they then call NotifyLatencyChanged).
  virtual bool HasLatency() const { return false; }

  // Rendering thread: the one entry for parameter changes from events. Id 0 applies the bypass
  // rule; other ids are set smoothed while the node processes and immediately while it is off.
  // Then tells the listener (if any) of every id, 0 included, as the last thing it does.
  void UpdateParameter(std::uint32_t id, double value);
  // The bypass rule alone, for the owner while the node is not live: 0 switches bypass off and
  // processing on; anything else (not-a-number too) switches bypass on, keeping processing on
  // for a tail to start, off without one (without Reset).
  void ApplyBypass(double value);
  // Writes the ERROR line of an unknown parameter id through the real-time log (the error hook
  // follows when it is written).
  void LogUnknownParameter(std::uint32_t id, double value) const;

  // Runs process(skippedFrames) → bool (true when it wrote audio into channels) under the bypass,
  // silence and tail rules; when it does not run, the channels pass untouched and their frames
  // are counted as skipped, handed to the next run.
  template <typename Process>
  void ProcessWithBypass(ChannelSet& channels, Process process) {
    if (BeginProcessing(channels)) EndProcessing(channels, process(skippedFrames_));
  }

  std::int32_t NodeId() const { return nodeId_; }
  const std::string& Name() const { return name_; }
  const PortLayout& Ports() const { return ports_; }
  const std::vector<Parameter>& Parameters() const { return parameters_; }
  ProcessingState State() const { return processingState_; }
  bool IsBypassed() const { return bypassed_; }
  std::uint64_t TailFrames() const { return tailFrames_; }
  std::uint64_t SkippedFrames() const { return skippedFrames_; }

  // The index of the render job holding the node, −1 when none; written by the renderer.
  std::int64_t Cluster() const { return cluster_; }
  void SetCluster(std::int64_t cluster) { cluster_ = cluster; }
  // A node not enabled stays in its job, which silences its channels instead of rendering it.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // A node not render active is left out of the plan.
  bool IsRenderActive() const { return renderActive_; }
  void SetRenderActive(bool active) { renderActive_ = active; }
  // Set on the audio side once a plan rendering the node is installed; until then the owner
  // applies parameter changes directly.
  bool IsLive() const { return live_; }
  void SetLive(bool live) { live_ = live; }
  void SetListener(Listener* listener) { listener_ = listener; }
  // Installed by the graph's owner for nodes whose HasLatency is true.
  void SetLatencyChangedCallback(std::function<void()> callback) { latencyChanged_ = std::move(callback); }

 protected:
  // Constructors of node kinds add their parameters in id order from 1.
  void AddParameter(std::uint32_t id, std::string name, std::int32_t kind);
  // Frames the node keeps rendering after its input went silent or bypass went on.
  void SetTailFrames(std::uint64_t frames) { tailFrames_ = frames; }
  // A new tail length (a new sample rate) that keeps a tail in progress as far from its end as
  // it was, in the tail's 32-bit arithmetic.
  void ChangeTailFrames(std::uint64_t frames);
  // Rendering thread: tells the graph's owner that GetLatency changed.
  void NotifyLatencyChanged() const;

 private:
  // The state machine: true when the processing runs this block; otherwise counts the frames as
  // skipped (and resets when processing stops).
  bool BeginProcessing(const ChannelSet& channels);
  void EndProcessing(ChannelSet& channels, bool wroteAudio);
  // Processing stops for good after this block: Reset, and the block counts as skipped.
  void StopProcessing(std::uint64_t frames);

  std::int64_t cluster_ = -1;
  std::int32_t nodeId_;
  std::string name_;
  PortLayout ports_;
  std::vector<Parameter> parameters_;
  bool enabled_ = true;
  bool renderActive_ = true;
  std::function<void()> latencyChanged_;
  bool live_ = false;
  bool bypassed_ = false;
  ProcessingState processingState_ = ProcessingState::On;
  std::uint64_t tailFrames_ = 0;
  std::int32_t tailRemaining_ = 0;
  std::uint64_t skippedFrames_ = 0;
  Listener* listener_ = nullptr;
};

}  // namespace velmor::audio
