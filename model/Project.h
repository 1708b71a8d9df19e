#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Navigation.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

class AudioGraph;
class NoteSequence;
class Scene;

// One open project: its tempo, key, selection and layout values, and the parent of its
// scenes, scene player, sequences, arrangement and audio graph, which whoever builds the
// project adds. The project controller follows it through the request lists below.
class Project : public data::DataGroup {
 public:
  Project();
  ~Project() override;

  // The "scene" children, as a view and as a new vector.
  ChildRange<Scene> Scenes() const;
  std::vector<Scene*> GetScenes() const;
  std::vector<NoteSequence*> GetNoteSequences() const;
  // The "audioGraph" child, or null.
  AudioGraph* GetAudioGraph() const;
  // The desired name when no scene is named so, else its first free numbered form ("Verse"
  // gives "Verse 2"). Main thread.
  std::string MakeUniqueSceneName(const std::string& desired) const;
  // Removes each curve sequence that is not idle and whose target's endpoint is the endpoint
  // or lies below it; the endpoint ends at a whole segment, so "channelStrip[1]" leaves
  // "channelStrip[10]" alone. Main thread.
  static void RemoveCurveSequencesForEndpoint(Project& project, const std::string& endpoint,
                                              const data::CallerID* caller);

  data::DataValue<std::int32_t>& Number() const { return *number_; }

  // Requests handed to the project controller, fired by the project's commands.
  // (deck channel id, scene id, file path)
  data::CallbackHandleList<std::int32_t, std::int32_t, std::string> ExportPatternRequested;
  // (deck channel id, scene id, file path)
  data::CallbackHandleList<std::int32_t, std::int32_t, std::string> ImportPatternRequested;
  // (deck channel id, scene id, genre)
  data::CallbackHandleList<std::int32_t, std::int32_t, std::string> RandomDrumSequenceRequested;
  data::CallbackHandleList<> DiscardUnsavedAudioRecordingsRequested;
  data::CallbackHandleList<> TapTempoRequested;

 private:
  void AddValues();
  data::CommandResponse HandleAdjust(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::int32_t>* number_ = nullptr;
};

}  // namespace velmor::tidewheel::model
