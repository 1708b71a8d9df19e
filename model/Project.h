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
class CurveSequence;
class AudioTrackChannel;
class DrumsDeck;
class InstrumentDeck;
class SourceDeck;
class NoteSequence;
class Pattern;
class Scene;
class Track;

// Where the curves of a copied deck channel point: an endpoint that begins with the source is
// moved under the destination.
struct EndpointTranslation {
  std::string source;
  std::string destination;
};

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

  // Automation curves. Every automated parameter keeps one idle curve that holds its value in
  // the patterns of its deck channel that do not automate it; each such pattern binds either
  // its own curve for the parameter or the idle curve. The operations keep it so. Endpoints
  // are absolute from the core group, or relative to the pattern's deck channel where said.
  // Main thread; null on failure, after an ERROR line where the failure is an inconsistency.

  // The first idle parameter curve of the value, or null.
  CurveSequence* FindIdleCurveSequence(data::Id valueId) const;
  // A curve of the parameter at the endpoint (relative to the pattern's deck channel, else
  // absolute), starting from the idle curve's first value or the parameter's own.
  CurveSequence* AddParameterCurveSequence(Pattern& pattern, const std::string& endpoint, bool addKeyFrames,
                                           const data::CallerID* caller);
  CurveSequence* CreateParameterCurveSequence(Pattern& pattern, const std::string& endpoint, bool addKeyFrames,
                                              double initialValue, const data::CallerID* caller);
  // Curves of MIDI controls of the pattern's deck, bound to its sound source; no idle curve.
  CurveSequence* AddControlChangeCurveSequence(Pattern& pattern, std::int32_t controlNumber,
                                               const data::CallerID* caller);
  CurveSequence* AddPitchBendCurveSequence(Pattern& pattern, const data::CallerID* caller);
  // For a duplicated deck channel: a copy of the curve retargeted through the translation
  // (with the target's idle curve made when missing), or for an idle curve the target's idle
  // curve. The curve to bind, or null.
  CurveSequence* AddCurveSequenceCopy(CurveSequence& curve, const EndpointTranslation& translation,
                                      const data::CallerID* caller);
  // Removes a curve that is not idle, and every reference to it; the parameter's idle curve is
  // bound again where the curve was, or removed with the parameter's last curve.
  void RemoveCurveSequence(CurveSequence& curve, const data::CallerID* caller);
  // Removes every curve that is not idle and whose target lies at or below the endpoint.
  void RemoveCurveSequencesForEndpoint(const std::string& endpoint, const data::CallerID* caller);
  // The endpoint of the node that the first binding of the curve targets; empty when none.
  std::string GetCurveBindingTargetEndpoint(const CurveSequence& curve) const;
  // The bindings, in all scenes, of curves that automate the value and are not idle.
  int CountParameterCurveBindings(data::Id valueId) const;
  // Whether any curve targets a value of the group or of a group below it.
  bool HasCurveSequenceForGroup(const data::DataGroup& group) const;

  // Scenes and their patterns. A scene holds one pattern per deck channel, in the audio
  // graph's order; the project owns the patterns' note sequences.

  // A new scene in the slot (-1: the first free one) under the name (empty: a free "Scene n"),
  // with a pattern for each deck channel; null, after an ERROR line, when the slot is taken.
  Scene* CreateScene(std::int32_t slotNumber, const std::string& name, const data::CallerID* caller);
  // The lowest slot number from 0 up that none of the scenes has.
  static std::int32_t NextFreeSlotNumber(const std::vector<Scene*>& scenes);
  // A new pattern for the deck channel, at its index in the scene: fresh note sequences bound
  // to the deck's sound source and the deck's idle curves bound. Null when either is missing.
  Pattern* AddPatternForDeckChannel(int deckChannelIndex, int sceneIndex, const data::CallerID* caller);
  // The key of a new pattern note sequence: pads and steps keep theirs, the rest follow the
  // project key (chromatic on a deck that does not play in key).
  void SetUpPatternNoteSequence(NoteSequence& sequence, bool primary, const std::string& deckType,
                                const data::DataGroup* deck, const data::CallerID* caller) const;
  // A copy of the child with that identifier appended as a note sequence; its identifier, or -1.
  data::Id AddNoteSequenceCopy(data::Id sequenceId);

  // What one deck channel, or one pad of a drums deck, plays in the scene: notes are
  // removed, curves other than idle ones removed with their bindings.
  void ClearDeckSequencesInScene(Scene& scene, data::Id deckChannelId, const data::CallerID* caller);
  void ClearPadSequencesInScene(Scene& scene, data::Id deckChannelId, std::int32_t padIndex,
                                const data::CallerID* caller);
  // Gives the deck channels their "ViewOrder" in the order of the identifiers; channels the
  // list misses follow in ascending identifier order, after a WARNING.
  void SetDeckChannelViewOrder(const std::vector<data::Id>& deckChannelIds, const data::CallerID* caller);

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
  void AddSceneCommands();
  void AddSequenceCommands();
  void SetSelectedScene(const Scene& scene, const data::CallerID* caller);
  data::CommandResponse HandleAddScene(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDuplicateScene(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveScene(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRemoveSequence(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleClearDeckSequences(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleClearPadSequences(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetActiveNoteSequences(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAddPatternAutomation(const data::DataCommand& command, const data::CallerID& caller);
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
