#include "model/Project.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/CommandParameters.h"
#include "model/CurveSequence.h"
#include "model/NoteSequence.h"
#include "model/ProjectEnums.h"
#include "model/Scene.h"
#include "model/UniqueName.h"
#include "model/ValueDeclarations.h"
#include "velmor/Color.h"
#include "velmor/audio/Scale.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

// The scene tabs cycle through these sixteen colours twice.
std::vector<Color> DefaultSceneTabColors() {
  static constexpr std::uint8_t kBytes[][3] = {
      {0xF8, 0x82, 0x1A}, {0x0F, 0x88, 0xCA}, {0xDC, 0x1D, 0x49}, {0x8D, 0xC6, 0x3F},
      {0xDB, 0x4E, 0x27}, {0x17, 0x3B, 0xA2}, {0x2B, 0xB6, 0x73}, {0xC0, 0x26, 0x26},
      {0xFA, 0xC3, 0x13}, {0x4E, 0xB6, 0x48}, {0x16, 0x30, 0x8B}, {0x1F, 0xAD, 0x26},
      {0xCE, 0x35, 0x9E}, {0x1D, 0xBE, 0xBD}, {0x00, 0x68, 0x38}, {0x47, 0x4B, 0xA0},
  };
  std::vector<Color> colors;
  for (int round = 0; round < 2; ++round) {
    for (const auto& rgb : kBytes) colors.push_back(Color::FromRgbBytes(rgb[0], rgb[1], rgb[2]));
  }
  return colors;
}

}  // namespace

Project::Project()
    : DataGroup("project", "Project data",
                {{"curveSequence", Cardinality::Many},
                 {"noteSequence", Cardinality::Many},
                 {"scene", Cardinality::Many},
                 {"scenePlayer", Cardinality::One},
                 {"arrangement", Cardinality::One},
                 {"audioGraph", Cardinality::One},
                 {"selectedDeck", Cardinality::One},
                 {"metadata", Cardinality::One},
                 {"mixer", Cardinality::One},
                 {"audioDeckColorCollection", Cardinality::One}}) {
  AddValues();
  AddCommand("Adjust", "Adjust the number value by the given delta", &Project::HandleAdjust);
  AddSceneCommands();
  AddSequenceCommands();
  AddKeyAndPatternCommands();
  AddAudioTrackCommands();
}

Project::~Project() = default;

void Project::AddValues() {
  number_ =
      DeclareUndoableValue<std::int32_t>(*this, "Number", 888, "A number that may be manipulated in a limited fashion");
  SetLinearRange(*number_, 0, 1002, 0);
  SetLinearRange(
      *DeclareUndoableValue(*this, "BPM", 120.0, "Tempo at which the arrangement is playing (beats per minute)."), 1.0,
      999.0, 1.0);
  SetLinearRange(*DeclareTransientValue<std::int32_t>(
                     *this, "InputOctave", 3,
                     "The octave that user note input (i.e. pads, computer keyboard) will be interpreted in"),
                 -2, 8, 3);
  DeclareUndoableValue(*this, "ScaleRootNote", musical_theory::Note{0},  // C
                       "The root note of the scale, the first part of the scale description.");
  DeclareUndoableValue(*this, "ScaleType", musical_theory::Scale::Type::AEOLIAN,
                       "The type of the scale, the second part of the scale decription.");
  DeclareUndoableValue(*this, "OriginKeySet", false, "Whether the origin key has been set for the project.");
  SetLinearRange(*DeclareUndoableValue<std::int32_t>(*this, "Transpose", 0, "The project key transpose value."), -12,
                 12, 0);
  SetLinearRange(
      *DeclareTransientValue<std::int32_t>(
          *this, "ActivePadBank", 0, "The set of pads that are triggerable via an 8-button control surface mapping."),
      0, 1, 0);
  DeclareTransientValue(*this, "ActivePlayControlArea", PlayControlArea::SCENE_PLAYER,
                        "The area that is receiving play state control events.");
  DeclareTransientValue(*this, "ShowArrangementView", false, "Whether the arrangement view is shown");
  DeclareTransientValue(*this, "ShowEffectsView", false, "Whether the effects view is currently being shown");
  DeclareTransientValue(*this, "UserEffectsViewPreference", false,
                        "Effects visibility preference that is manually set by the user");
  SetLinearRange(*DeclareTransientValue(*this, "DeckSceneViewRatio", 0.5,
                                        "The ratio of real estate taken up between deck and scene view"),
                 0.0, 1.0, 0.5);
  DeclareTransientValue(*this, "DeckSceneViewCollapsed", HorizontalCollapsedState::NONE,
                        "Whether the deck / scene splitter is collapsed");
  DeclareTransientValue(*this, "DeckLibraryViewRatio", 0.25,
                        "The ratio of real estate taken up between deck and scene vs library and arrangement");
  DeclareTransientValue(*this, "VerticalMainViewCollapsed", VerticalCollapsedState::NONE,
                        "Whether the upper / lower main view splitter is collapsed");
  DeclareTransientValue(*this, "SceneTrackSelectionChannel", SceneTrackSelectionChannel::DECK_CHANNEL,
                        "Used to indicate which channel is selected (and therefore receives control events) when the "
                        "scene track is selected");
  DeclareTransientValue(*this, "SelectedDeckChannelId", data::Id{}, "ID of the selected deck channel.");
  DeclareTransientValue(*this, "SelectedDeckChannelExpanded", true, "Whether the selected deck channel is expanded.");
  DeclareTransientValue(*this, "SelectedSceneId", data::Id{}, "ID of the selected scene.");
  DeclareTransientValue(*this, "SelectedTrackId", data::Id{},
                        "The ID of the currently selected track or -1 for the master track.");
  DeclareTransientValue(*this, "DisplayedAudioDeckId", data::Id{},
                        "The ID of the currently displayed audio source deck, or invalid if no audio source deck is "
                        "displayed.");
  DeclareUndoableValue(*this, "ProjectBatchCount", data::BatchCount{},
                       "The number of batch updates that are currently active.");
  DeclareTransientValue<std::int32_t>(*this, "NextRecordingNumber", 1, "The number of the next recording.");
  DeclareTransientValue(*this, "AudioRecordingsSinceLastSave", std::vector<std::string>{},
                        "Audio recordings that have been made since the project was last saved");
  DeclareTransientValue(*this, "DiscardRecordingsOnProjectTearDown", false,
                        "Whether to discard recordings when loading a project.");
  DeclareUndoableValue(*this, "SceneTabColors", DefaultSceneTabColors(), "The colors for each scene tab");
  DeclareTransientValue(*this, "TapTempoActive", false, "Whether Tap Tempo is active.");
  DeclareTransientValue(*this, "DisplayedAudioClipIdOfClipView", data::Id{},
                        "The id of the clip that is first selected.");
  DeclareTransientValue(*this, "AudioTrackDefaultNumEffectSlots", std::vector<std::int32_t>{0, 6},
                        "Default number of effect slots on an audio track channel strip. Size is 2 corresponding to "
                        "the pre-gain and post-fader effect slots.");
}

ChildRange<Scene> Project::Scenes() const { return Children<Scene>(*this, "scene"); }

std::vector<Scene*> Project::GetScenes() const { return TypedChildren<Scene>(*this, "scene"); }

std::vector<NoteSequence*> Project::GetNoteSequences() const {
  return TypedChildren<NoteSequence>(*this, "noteSequence");
}

AudioGraph* Project::GetAudioGraph() const { return GetTypedChild<AudioGraph>("audioGraph", 0); }

Arrangement* Project::GetArrangement() const { return GetTypedChild<Arrangement>("arrangement", 0); }

std::string Project::MakeUniqueSceneName(const std::string& desired) const {
  std::unordered_set<std::string> taken;
  for (const Scene* scene : Scenes()) taken.insert(scene->Name().Get());
  return MakeUniqueName(desired, taken);
}

CommandResponse Project::HandleAdjust(const DataCommand& command, const CallerID& caller) {
  const auto delta = IntParameter(command, "delta");
  if (!delta) return CommandResponse::InvalidCommand("An adjust command will always contain a valid delta value");
  // In 64 bits, so that no delta overflows; the value's range clamps the sum.
  const std::int64_t sum =
      std::clamp<std::int64_t>(std::int64_t{number_->Get()} + *delta, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  number_->Set(static_cast<std::int32_t>(sum), &caller);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
