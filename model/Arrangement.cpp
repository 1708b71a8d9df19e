#include "model/Arrangement.h"

#include <algorithm>
#include <limits>

#include "model/BatchHold.h"
#include "model/ChannelStrip.h"
#include "model/Clip.h"
#include "model/ClipTicks.h"
#include "model/CommandParameters.h"
#include "model/DeckNodes.h"
#include "model/Note.h"
#include "model/NoteSequence.h"
#include "model/Pattern.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

constexpr double kBarLengthInTicks = 3840.0;
constexpr double kBeatLengthInTicks = 960.0;

// The zoom levels of every song view, built once: from 1 doubling up to 512 pixels per beat.
const std::vector<double>& SupportedZoomLevels() {
  static const std::vector<double> levels = [] {
    std::vector<double> built;
    for (double level = 1.0; level <= 512.0; level *= 2.0) built.push_back(level);
    return built;
  }();
  return levels;
}

// A command that reaches the engine through an interface it may not have registered yet.
CommandResponse NoInterface(const char* interfaceName) {
  return CommandResponse::InvalidCommand(std::string("The arrangement has no ") + interfaceName +
                                         " interface registered");
}

}  // namespace

Arrangement::Arrangement() : DataGroup("arrangement", "", {{"track", Cardinality::Many}}) {
  AddValues();
  AddCommand("Play", "Plays/pauses the arrangement", &Arrangement::HandlePlay);
  AddCommand("StartClipsEdit", "Starts an ongoing edit of clips", &Arrangement::HandleStartClipsEdit);
  AddCommand("EndClipsEdit", "Ends the editing of clips", &Arrangement::HandleEndClipsEdit);
  AddCommand("AddClip", "Adds a clip.", "id-command-clip-add", &Arrangement::HandleAddClip);
  AddCommand("MoveSelectedClips", "Moves the given clips to new positions/tracks.", "id-command-clip-move",
             &Arrangement::HandleMoveSelectedClips);
  AddCommand("CopySelectedClips", "Copies the given clips to new positions/tracks.", "id-command-clip-move",
             &Arrangement::HandleCopySelectedClips);
  AddCommand("SetProjectedClipLength", "Analyse the dragged file url to calculate the clips length if dropped",
             &Arrangement::HandleSetProjectedClipLength);
  AddCommand("Record", "Start/stops recording into this arrangment", &Arrangement::HandleRecord);
  AddCommand("ResizeClipFromStart", "Resizes a given clip with a new start position (Parameters: clip_id, start)",
             "id-view-clip-resize", &Arrangement::HandleResizeClipFromStart);
  AddCommand("ResizeClipFromEnd", "Resizes a given clip with a new length (Parameters: clip_id, length)",
             "id-view-clip-resize", &Arrangement::HandleResizeClipFromEnd);
  AddCommand("ResizeClipRegion",
             "Resizes a given clip's audio region with a new start and end position (Parameters: clip_id, "
             "start_position, end_position)",
             "id-view-clip-resize", &Arrangement::HandleResizeClipRegion);
  AddCommand("CancelPendingClipChanges",
             "Cancels any pending changes which have currently been made to the size of a clip or its audio region",
             &Arrangement::HandleCancelPendingClipChanges);
}

Arrangement::~Arrangement() { clipsEditHold_.reset(); }

void Arrangement::AddValues() {
  DeclareTransientValue(*this, "AudioInputMonitoringEnabled", false,
                        "Whether input monitoring is enabled for the selected audio track.");
  DeclareTransientValue(*this, "IsPlaying", false, "Whether the arrangement is playing.");
  length_ = DeclareTransientValue(*this, "Length", 0.0, "The length of the arrangement in ticks.");
  length_->AddPreset("BAR_LENGTH_IN_TICKS", kBarLengthInTicks);
  length_->AddPreset("BEAT_LENGTH_IN_TICKS", kBeatLengthInTicks);
  DeclareTransientValue(*this, "IsRecording", false, "Whether the arrangement is currently being recorded into.");
  DeclareTransientValue(*this, "IsRecordingOrWriting", false,
                        "Whether the arrangement is currently being recorded into or writing the recording to disk.");
  clipsBatchCount_ = DeclareUndoableValue(*this, "ClipsBatchCount", data::BatchCount{},
                                          "The number of batch updates that are currently active.");
  clipSelectionBatchCount_ =
      DeclareUndoableValue(*this, "ClipSelectionBatchCount", data::BatchCount{},
                           "The number of batch updates to clip selection that are currently active.");
  clipsEditMode_ =
      DeclareTransientValue(*this, "ClipsEditMode", ClipsEditType::NONE, "The mode clips are being edited in.");
  DeclareTransientValue(*this, "ViewLength", 0.0, "The length of the arrangement tracks that can be viewed in ticks.");
  DeclareTransientValue(*this, "Position", 0.0, "The position of the playhead in the arrangement in ticks.");
  DeclareTransientValue(*this, "PendingPosition", -1.0,
                        "The position to which the playhead will jump after finishing playback of the current bar, "
                        "or -1.0 if no position is pending.");
  songAnchorPosition_ = DeclareTransientValue(*this, "SongAnchorPosition", 0.0,
                                              "The position of the song anchor in the arrangement in ticks.");
  SetLinearRange(*DeclareTransientValue(*this, "HorizontalScrollPosition", 0.0,
                                        "The current horizontal scroll position within the arrangement."),
                 0.0, 1.0, 0.0);
  SetLinearRange(*DeclareTransientValue(*this, "VerticalScrollPosition", 0.0,
                                        "The current vertical scroll position within the arrangement."),
                 0.0, 1.0, 0.0);
  DeclareTransientValue(
      *this, "EndOfPlayLimit", 300.0,
      "The length of time to play past the end of the last clip or the last start position, in seconds");
  DeclareTransientValue(*this, "PlayingSceneId", data::Id{},
                        "Id of the currently playing scene. Do not set this value from the API.");
  selectedClips_ = DeclareTransientValue(*this, "SelectedClips", std::unordered_set<data::Id>{},
                                         "The clips which are currently selected");
  trackViewOrder_ = DeclareUndoableValue(*this, "TrackViewOrder", std::vector<data::Id>{},
                                         "The order or tracks as they should appear in the view");
  DeclareTransientValue(*this, "UpdateScenePadSelection", true,
                        "Whether the selected scene pad matches the currently playing arrangement scene clip");
  SetLinearRange(
      *DeclareTransientValue(*this, "ZoomLevel", 16.0, "The arrangement zoom level in logical pixels per beat."), 1.0,
      512.0, 16.0);
  DeclareTransientValue(*this, "SupportedZoomLevels", SupportedZoomLevels(),
                        "All supported zoom levels in the arrangement view (in pixels per beat). This data value "
                        "should never be changed at runtime.");
  SetLinearRange(
      *DeclareTransientValue(*this, "SongViewTrackSidebarWidth", 163.0, "Width in px of track sidebar in song view"),
      163.0, 366.0, 163.0);
  DeclareTransientValue(*this, "SidebarAreaSelected", false,
                        "If arrangement has focus, indicates which part of arrangement has focus (either the sidebar "
                        "area or the clip area). Otherwise, indicates which part would get focus if arrangement were "
                        "to get focus.");
  DeclareUndoableValue(*this, "LoopStart", 0.0, "The start position of the song loop");
  DeclareUndoableValue(*this, "LoopEnd", kBarLengthInTicks, "The end position of the song loop");
  DeclareUndoableValue(*this, "LoopActive", false, "Whether the song loop is enabled or not.");
  DeclareTransientValue<std::int32_t>(
      *this, "ProjectedClipLength", 0,
      "The calculated length in ticks that the currently dragged clip will have when dropped.");
  DeclareTransientValue(*this, "ShowAutomationView", false, "Whether song view automation is shown.");
}

ChildRange<Track> Arrangement::Tracks() const { return Children<Track>(*this, "track"); }

Arrangement::TransportInterface* Arrangement::GetTransportInterface() const {
  return GetControllerInterface<TransportInterface>();
}

Arrangement::AudioDeckDeleterInterface* Arrangement::GetAudioDeckDeleterInterface() const {
  return GetControllerInterface<AudioDeckDeleterInterface>();
}

CommandResponse Arrangement::HandlePlay(const DataCommand& command, const CallerID&) {
  return RunTransport(command, "play", "The arrangement play state must be specified", &TransportInterface::Play);
}

CommandResponse Arrangement::HandleRecord(const DataCommand& command, const CallerID&) {
  return RunTransport(command, "record", "The arrangement recording state must be specified",
                      &TransportInterface::Record);
}

CommandResponse Arrangement::RunTransport(const DataCommand& command, const char* flagName, const char* missingText,
                                          void (TransportInterface::*operation)(bool)) {
  const auto flag = BoolParameter(command, flagName);
  if (!flag) return CommandResponse::InvalidCommand(missingText);
  TransportInterface* transport = GetTransportInterface();
  if (transport == nullptr) return NoInterface("transport");
  (transport->*operation)(*flag);
  return CommandResponse{};
}

CommandResponse Arrangement::HandleSetProjectedClipLength(const DataCommand& command, const CallerID&) {
  const auto url = TextParameter(command, "url");
  if (!url) return CommandResponse::InvalidCommand("The url of the dragged file must be specified");
  auto* arrangement = GetControllerInterface<ArrangementInterface>();
  if (arrangement == nullptr) return NoInterface("arrangement");
  arrangement->CalculateProjectedClipLength(*url);
  return CommandResponse{};
}

std::vector<Clip*> Arrangement::GetSelectedClipsIfAllExist() const {
  std::vector<Clip*> clips;
  for (const data::Id id : selectedClips_->Get()) {
    auto* clip = GetRegistry() != nullptr ? dynamic_cast<Clip*>(GetRegistry()->Find(id)) : nullptr;
    if (clip == nullptr) return {};
    clips.push_back(clip);
  }
  return clips;
}

std::int32_t Arrangement::GetSelectionStartPosition() const {
  const std::vector<Clip*> clips = GetSelectedClipsIfAllExist();
  if (clips.empty()) return 0;
  std::int32_t start = std::numeric_limits<std::int32_t>::max();
  for (const Clip* clip : clips) start = std::min(start, clip->Start().Get());
  return start;
}

std::int32_t Arrangement::GetSelectionEndPosition() const {
  const std::vector<Clip*> clips = GetSelectedClipsIfAllExist();
  if (clips.empty()) return 0;
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (const Clip* clip : clips) end = std::max(end, clip->End());
  return ClampTicks(end);
}

void Arrangement::MoveSongAnchorToSelection() {
  if (selectedClips_->Get().empty()) return;
  songAnchorPosition_->Set(GetSelectionStartPosition(), nullptr);
}

int Arrangement::GetTrackViewIndex(const Track& track) const {
  const std::vector<data::Id>& order = trackViewOrder_->Get();
  const auto found = std::find(order.begin(), order.end(), data::Id(track.GetId()));
  return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

int Arrangement::ClampTrackOffset(int offset, const std::vector<int>& viewIndices) const {
  if (viewIndices.empty() || offset == 0) return 0;
  const auto [lowest, highest] = std::minmax_element(viewIndices.begin(), viewIndices.end());
  if (offset > 0) {
    const int count = static_cast<int>(trackViewOrder_->Get().size());
    return std::min(offset, count - 1 - *highest);
  }
  return std::max(offset, std::min(1 - *lowest, 0));
}

bool Arrangement::IsMultipleAudioDecksSelected() const {
  std::set<std::int32_t> decks;
  for (const data::Id id : selectedClips_->Get()) {
    const auto* clip = GetRegistry() != nullptr ? dynamic_cast<const Clip*>(GetRegistry()->Find(id)) : nullptr;
    if (clip == nullptr) {
      VELMOR_LOG_ERROR(Model) << "The selected clip should always be found in the registry";
      continue;
    }
    if (clip->AudioDeckId().Get() != data::Id{}) decks.insert(clip->AudioDeckId().Get());
    if (decks.size() >= 2) return true;
  }
  return false;
}

bool Arrangement::IsTrackAudible(const Track& track) const {
  const auto* channel = GetRegistry() != nullptr
                            ? dynamic_cast<const TrackChannel*>(GetRegistry()->Find(track.TrackChannelId().Get()))
                            : nullptr;
  const ChannelStrip* strip = channel != nullptr ? GetChannelStrip(*channel, 0) : nullptr;
  const MuteSoloNode* muteSolo = strip != nullptr ? GetMuteSolo(*strip) : nullptr;
  // A track whose mixer cannot be found is not known to sound.
  if (muteSolo == nullptr) return false;
  const auto* muted = data::GetTypedValue<bool>(*muteSolo, "Muted");
  const auto* soloedOut = data::GetTypedValue<bool>(*muteSolo, "SoloedOut");
  return !(muted != nullptr && muted->Get()) && !(soloedOut != nullptr && soloedOut->Get());
}

bool Arrangement::SceneHasNoteIn(data::Id sceneId, std::int64_t relativeStart, std::int64_t relativeEnd) const {
  const data::DataRegistry* registry = GetRegistry();
  const auto* scene = registry != nullptr ? dynamic_cast<const Scene*>(registry->Find(sceneId)) : nullptr;
  if (scene == nullptr) return false;
  for (const Pattern* pattern : scene->GetPatterns()) {
    const auto* sequence = dynamic_cast<const NoteSequence*>(registry->Find(pattern->ActiveNoteSequenceId().Get()));
    if (sequence == nullptr) continue;
    for (const Note* note : sequence->GetNotes()) {
      const double start = note->Start().Get();
      if (static_cast<double>(relativeStart) <= start && start <= static_cast<double>(relativeEnd)) return true;
    }
  }
  return false;
}

bool Arrangement::HasAudibleClipsInRange(std::int32_t start, std::int32_t end, data::Id excludedTrackChannelId) const {
  std::unordered_set<data::Id> examinedScenes;
  for (const Track* track : Tracks()) {
    const TrackType type = track->Type().Get();
    if (type == TrackType::MASTER || track->TrackChannelId().Get() == excludedTrackChannelId) continue;
    if (!IsTrackAudible(*track)) continue;
    for (const Clip* clip : ClipChildren(*track)) {
      const std::int64_t clipStart = clip->Start().Get();
      const std::int64_t clipEnd = clip->End();
      if (!(clipStart <= end && clipEnd >= start)) continue;
      if (type == TrackType::AUDIO) return true;
      if (type != TrackType::SCENE || !examinedScenes.insert(clip->SceneId().Get()).second) continue;
      const std::int64_t relativeStart = std::max<std::int64_t>(start - clipStart, 0);
      const std::int64_t relativeEnd = end < clipEnd ? end - clipStart : clip->Length().Get();
      if (SceneHasNoteIn(clip->SceneId().Get(), relativeStart, relativeEnd)) return true;
    }
  }
  return false;
}

data::Id Arrangement::GetClipSamplerId(const Clip& clip) const {
  const auto* track = dynamic_cast<const Track*>(clip.GetParent());
  if (clip.SampleId().Get() == data::Id{} || track == nullptr || track->TrackChannelId().Get() == data::Id{}) {
    return data::Id{};
  }
  const auto* channel = GetRegistry() != nullptr
                            ? dynamic_cast<const AudioTrackChannel*>(GetRegistry()->Find(track->TrackChannelId().Get()))
                            : nullptr;
  if (channel == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Track's TrackChannelId does not reference a valid AudioTrackChannel";
    return data::Id{};
  }
  const audio::model::SamplerNode* sampler = GetSampler(*channel);
  if (sampler == nullptr) {
    VELMOR_LOG_ERROR(Model) << "AudioTrackChannel does not contain a SamplerNode child";
    return data::Id{};
  }
  return sampler->GetId();
}

void Arrangement::RemoveTrack(Track& track) {
  if (track.Type().Get() != TrackType::AUDIO) {
    VELMOR_LOG_ERROR(Model) << "Only tracks of type AUDIO can be removed";
    return;
  }
  RemoveChild(&track, nullptr);
}

}  // namespace velmor::tidewheel::model
