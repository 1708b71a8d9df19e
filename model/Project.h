#pragma once

#include <cstdint>
#include <functional>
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

class Arrangement;
class AudioGraph;
class AudioTrackChannel;
class DrumsDeck;
class InstrumentDeck;
class SourceDeck;
class NoteSequence;
class Scene;
class Track;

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
  // The "arrangement" child, or null.
  Arrangement* GetArrangement() const;
  // The desired name when no scene is named so, else its first free numbered form ("Verse"
  // gives "Verse 2"). Main thread.
  std::string MakeUniqueSceneName(const std::string& desired) const;
  // The key of the sounding scale: the root moved by "Transpose", as the scale's key number;
  // -1 without a root or for the chromatic scale.
  std::int32_t GetCurrentKey() const;
  // Walks the holders of audio files of the audio graph: the deck channels' source, drums and
  // instrument decks, the audio-track decks, then the audio track channels (plug-in decks hold
  // none). True at the first test that answers true; false without an audio graph.
  bool VisitAssetHolders(const std::function<bool(SourceDeck&)>& sourceDeckTest,
                         const std::function<bool(DrumsDeck&)>& drumsDeckTest,
                         const std::function<bool(InstrumentDeck&)>& instrumentDeckTest,
                         const std::function<bool(AudioTrackChannel&)>& audioTrackChannelTest) const;
  // The track named by "SelectedTrackId", or null.
  Track* GetSelectedTrack() const;
  // Names the track after the desired name, numbered on when another audio track of the
  // arrangement already has it ("Audio 1" gives "Audio 2"). Main thread.
  void SetUniqueTrackName(Track& track, const std::string& desired) const;
  // Splits the selected audio track's clip under the song anchor into [start, anchor) and a
  // copy over [anchor, end), selected, as one clips edit. False (logged) with nothing changed.
  bool SplitAudioClipAtSongAnchor();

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
  void AddKeyAndPatternCommands();
  data::CommandResponse HandleMakeRandomDrumSequence(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetProjectKey(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleExportPattern(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleImportPatternToExistingDeck(const data::DataCommand& command,
                                                          const data::CallerID& caller);
  void AddAudioTrackCommands();
  data::CommandResponse HandleRemoveAudioTrack(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDuplicateAudioTrack(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSplitAudioClip(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::int32_t>* number_ = nullptr;
};

}  // namespace velmor::tidewheel::model
