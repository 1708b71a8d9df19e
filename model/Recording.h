#pragma once

#include <cstdint>
#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"

namespace velmor::audio::model {

// Writes what passes through it into a file. Its commands only carry the requests to the
// recorder's engine controller, which subscribes to the lists below and reports through the
// values. The lists are destroyed with the node, telling the owners of handles still in them.
class RecorderNode : public Node {
 public:
  RecorderNode();
  ~RecorderNode() override;

  // "Start", first: (path, output format).
  data::CallbackHandleList<std::string, std::string> StartCallbacks;
  // "Start", second: (start, length, gain in dB).
  data::CallbackHandleList<std::uint32_t, std::uint32_t, double> StartParameterCallbacks;
  // "Stop".
  data::CallbackHandleList<> StopCallbacks;

 private:
  // Refuses a missing, empty, relative or ".."-climbing path and calls nothing then.
  data::CommandResponse HandleStart(const data::DataCommand& command, const data::CallerID& caller);
  // Always succeeds; the subscribers decide what a stop without a recording means.
  data::CommandResponse HandleStop(const data::DataCommand& command, const data::CallerID& caller);
};

// Pairs a recorder node with a cache node and describes the recording made.
class AudioRecorder : public NodeGroup {
 public:
  AudioRecorder();
  ~AudioRecorder() override;
};

// One audio input: its graph input, meter and audio recorder.
class AudioInput : public NodeGroup {
 public:
  AudioInput();
  ~AudioInput() override;
};

}  // namespace velmor::audio::model
