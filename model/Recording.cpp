#include "model/Recording.h"

#include <filesystem>
#include <vector>

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Paths.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareTransientValue;

constexpr const char* kInvalidPath = "A record start command will always contain a valid path parameter";

// Only an absolute path that does not climb out of its folders may be recorded to: the command
// comes from automation clients as well as from the program.
bool IsRecordablePath(const std::string& path) {
  if (path.empty() || !filesystem::IsAbsolute(path)) return false;
  for (const auto& component : std::filesystem::path(path)) {
    if (component == "..") return false;
  }
  return true;
}

}  // namespace

RecorderNode::RecorderNode() : Node("recorder", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "IsRecording", false, "Whether this is recording or not");
  DeclareTransientValue(*this, "IsFinished", false,
                        "Whether this recording is finished and all file resources released");
  DeclareTransientValue(*this, "Error", false, "Will be set to true if an error occurs while recording");
  DeclareTransientValue(*this, "Notify", false, "Will be set to true if an samples are added to the threaded encoder");
  DeclareTransientValue(*this, "Armed", false, "Whether RecorderNode has memory buffer for recording");
  DeclareTransientValue(*this, "RecordingLengthSamples", 0.0, "Length of the recording in samples");
  AddCommand("Start", "Starts recording", &RecorderNode::HandleStart);
  AddCommand("Stop", "Stops recording", &RecorderNode::HandleStop);
}

RecorderNode::~RecorderNode() = default;

data::CommandResponse RecorderNode::HandleStart(const data::DataCommand& command, const data::CallerID&) {
  const std::string format = tidewheel::model::TextParameter(command, "output_format").value_or("wav");
  const auto path = tidewheel::model::TextParameter(command, "path");
  if (!path || !IsRecordablePath(*path)) return data::CommandResponse::InvalidCommand(kInvalidPath);
  const std::uint32_t start = tidewheel::model::UnsignedParameter(command, "start").value_or(0);
  const std::uint32_t length = tidewheel::model::UnsignedParameter(command, "length").value_or(0);
  const double gain = tidewheel::model::DoubleParameter(command, "gain_db").value_or(0.0);
  // A subscriber may remove the node: the second list is then gone with it.
  if (StartCallbacks.Invoke(*path, format)) StartParameterCallbacks.Invoke(start, length, gain);
  return data::CommandResponse{};
}

data::CommandResponse RecorderNode::HandleStop(const data::DataCommand&, const data::CallerID&) {
  StopCallbacks.Invoke();
  return data::CommandResponse{};
}

AudioRecorder::AudioRecorder()
    : NodeGroup("audioRecorder", "Audio Recorder",
                {{"cacheNode", Cardinality::One}, {"recorder", Cardinality::One}, {"connection", Cardinality::Many}}) {
  DeclareTransientValue(*this, "RecordingLength", 0.0, "Length of the recording in seconds");
  DeclareTransientValue(*this, "IsRecording", false,
                        "Whether recording is in progress, which includes writing to disk");
  DeclareTransientValue(*this, "Error", false, "Whether there was an that caused recording to fail");
  DeclareTransientValue(*this, "FilePath", std::string(), "The file path we are recording / have recorded to");
  DeclareTransientValue(*this, "FileFormat", std::string(), "The file format we are recording / have recorded with");
  DeclareTransientValue(*this, "AudioCache", std::string(), "Path of the recorded cache. Managed by AudioRecorder");
  DeclareTransientValue(*this, "CachedViewDetailLevels",
                        std::vector<double>{1824.0, 912.0, 456.0, 228.0, 114.0, 57.0, 28.5, 14.25},
                        "View detail levels of that the audio cache is decimated to.");
}

AudioRecorder::~AudioRecorder() = default;

AudioInput::AudioInput()
    : NodeGroup("audioInput", "Audio Input",
                {{"graphIn", Cardinality::One},
                 {"levelMeter", Cardinality::One},
                 {"audioRecorder", Cardinality::One},
                 {"connection", Cardinality::Many}}) {}

AudioInput::~AudioInput() = default;

}  // namespace velmor::audio::model
