#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RecordingUsageEvents.h"
#include "SourceDeckTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/CurveSequence.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MixerNodes.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/ScrubbingNode.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using testing::SetValue;
using testing::ValueOf;

using analytics::testing::Event;

const data::CallerID kUser;

class SourceDeckPadsTest : public testing::SourceDeckFixture {
 protected:
  SourceDeckPadsTest() { analytics::SetUsageEvents(events); }
  ~SourceDeckPadsTest() override { analytics::SetUsageEvents(nullptr); }

  Project& TheProject() { return *FindProjectAncestor(*graph); }

  // A curve that automates the value, added to the project.
  CurveSequence* Automate(const data::DataValueBase& value) {
    auto* curve = static_cast<CurveSequence*>(TheProject().AddChild(Make("curveSequence")));
    curve->TargetParameterId().Set(data::Id(value.GetId()), nullptr);
    return curve;
  }

  std::size_t CurveCount() { return TheProject().GetChildCount("curveSequence"); }

  std::shared_ptr<analytics::testing::RecordingUsageEvents> events =
      std::make_shared<analytics::testing::RecordingUsageEvents>();
};

TEST_F(SourceDeckPadsTest, LoadingANewSongResetsTheDeckButWhatTheUserChose) {
  AttachController();
  PutSample(3, 1.0, 2.0);
  deck->SelectCue(3, nullptr);
  SetValue(*deck, "AutoSetMode", AutoSetMode::SLICER);
  SetValue(*deck, "KeySync", false);
  SetValue(*deck, "Momentary", false);
  SetValue(*deck, "ViewDetail", 114.0);
  SetValue(*deck, "Key", static_cast<musical_theory::Key>(5));
  SetValue(*deck, "OriginalBPM", 98.0);
  SetValue(*deck, "KeyboardModePadIndex", 2);
  SetValue(*deck, "CachedKeyShiftOffset", 3);
  deck->TempoMap().Set("AQ==", nullptr);
  deck->SlicerCueLength().Set(BeatFraction::EIGHT, nullptr);
  std::vector<std::string> loads;
  const auto handle = deck->SourceSongLoadCallbacks.Add([&](const std::string& path) { loads.push_back(path); },
                                                         nullptr);

  // The caller's keep set is honoured too.
  ASSERT_TRUE(deck->LoadSample("/music/Song.WAV", {false, true, false, true, false}, {deck->GetValue("CachedKeyShiftOffset")}));

  EXPECT_EQ(events->Events(), (std::vector<Event>{{"Deck", "Load Sample", "wav", analytics::kNoValue}}));
  EXPECT_EQ(loads, std::vector<std::string>{"/music/Song.WAV"});
  EXPECT_EQ(ValueOf<AutoSetMode>(*deck, "AutoSetMode"), AutoSetMode::SLICER);
  EXPECT_FALSE(ValueOf<bool>(*deck, "KeySync"));
  EXPECT_FALSE(ValueOf<bool>(*deck, "Momentary"));
  EXPECT_EQ(ValueOf<double>(*deck, "ViewDetail"), 114.0);
  EXPECT_EQ(ValueOf<std::int32_t>(*deck, "CachedKeyShiftOffset"), 3);
  EXPECT_EQ(ValueOf<musical_theory::Key>(*deck, "Key"), musical_theory::INVALID_KEY);
  EXPECT_EQ(ValueOf<double>(*deck, "OriginalBPM"), 0.0);
  EXPECT_EQ(ValueOf<std::int32_t>(*deck, "KeyboardModePadIndex"), -1);
  EXPECT_EQ(deck->TempoMap().Get(), "undefined");
  EXPECT_EQ(deck->SlicerCueLength().Get(), BeatFraction::ONE);
  EXPECT_TRUE(deck->SelectedCueIndices().Get().empty());
  EXPECT_EQ(deck->SourceSongFilePath().Get(), "/music/Song.WAV");
  EXPECT_EQ(GetScrubbingNode(*deck)->Path().Get(), "/music/Song.WAV");
  for (const auto& [name, expected] : std::vector<std::pair<const char*, bool>>{
           {"SetProjectKeyPostLoad", false}, {"SetProjectBpmPostLoad", true}, {"AutoSetCuesPostLoad", false},
           {"UpdateDeckNamePostLoad", true}, {"DeterminePitchShiftingMethodPostLoad", false}}) {
    EXPECT_EQ(ValueOf<bool>(*deck, name), expected) << name;
  }

  EXPECT_EQ(SampleAt(3), nullptr);
  const audio::model::Sample* source = GetSourceSample(*deck);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(ValueOf<std::string>(*source, "FilePath"), "/music/Song.WAV");
  EXPECT_EQ(ValueOf<double>(*source, "MinimumAttack"), 0.003);
  EXPECT_EQ(ValueOf<unsigned short>(*source, "NominalNote"), 255);
  EXPECT_EQ(ValueOf<audio::TriggerRange>(*source, "TriggerNoteRange"), (audio::TriggerRange{255, 255}));
  EXPECT_TRUE(ValueOf<bool>(*source, "IgnoreNoteOff"));

  ASSERT_EQ(controller.resets.size(), 1u);
  EXPECT_EQ(controller.resets[0].group, deck);
  const auto* sampler = GetSampler(*deck);
  const auto* control = GetSourceDeckPlaybackControlNode(*deck);
  EXPECT_EQ(controller.resets[0].keep,
            (SourceDeck::KeepSet{deck->GetValue("CachedKeyShiftOffset"), sampler->GetValue("Sync"),
                                 sampler->GetValue("CurrentPolyphony"), sampler->GetValue("TransposeMode"),
                                 &control->OriginalBPM(), &control->CurrentBPM()}));
}

TEST_F(SourceDeckPadsTest, AnalyticsHearOnlyTheLowerCasedExtension) {
  for (const auto& [path, label] : std::vector<std::pair<std::string, std::string>>{
           {"/music/Song.WAV", "wav"}, {"/music/no extension", ""}, {"/my.music/song", ""}, {"Take.Mp3", "mp3"}}) {
    ASSERT_TRUE(deck->LoadSample(path, {}, {}));
    EXPECT_EQ(events->Events().back().label, label) << path;
  }
}

TEST_F(SourceDeckPadsTest, AnAudioTrackDeckSlicesInLongerCuesAndClosesTheClipView) {
  deck->DeckType().Set(SourceDeck::Type::AUDIO_TRACK, nullptr);
  SetValue(TheProject(), "DisplayedAudioClipIdOfClipView", data::Id(12));
  ASSERT_TRUE(deck->LoadSample("/music/take.wav", {}, {}));
  EXPECT_EQ(deck->SlicerCueLength().Get(), BeatFraction::THIRTY_TWO);
  EXPECT_EQ(ValueOf<data::Id>(TheProject(), "DisplayedAudioClipIdOfClipView"), data::Id());
}

TEST_F(SourceDeckPadsTest, AMissingSongIsRelinkedKeepingEveryPad) {
  LoadSong("/old/song.wav");
  PutSample(2, 1.0, 2.5, "/old/song.wav");
  SetValue(*deck, "Key", static_cast<musical_theory::Key>(5));
  deck->MissingContent().Set(true, nullptr);
  ASSERT_TRUE(deck->LoadSample("/new/song.wav", {}, {}));
  EXPECT_EQ(events->Events().size(), 2u);
  EXPECT_EQ(ValueOf<musical_theory::Key>(*deck, "Key"), static_cast<musical_theory::Key>(5));
  EXPECT_FALSE(deck->SetCueInProgress().Get());
  EXPECT_EQ(deck->SourceSongFilePath().Get(), "/new/song.wav");
  EXPECT_EQ(GetScrubbingNode(*deck)->Path().Get(), "/new/song.wav");
  for (int slot : {2, 16}) {
    ASSERT_NE(SampleAt(slot), nullptr) << slot;
    EXPECT_EQ(ValueOf<std::string>(*SampleAt(slot), "FilePath"), "/new/song.wav");
  }
  EXPECT_EQ(SampleAt(2)->StartPosition().Get(), 1.0);
  EXPECT_EQ(SampleAt(2)->EndPosition().Get(), 2.5);
}

TEST_F(SourceDeckPadsTest, LoadingNeedsTheScrubbingNodeAndSlots) {
  deck->RemoveChild(GetScrubbingNode(*deck), nullptr);
  EXPECT_FALSE(deck->LoadSample("/music/song.wav", {}, {}));
  EXPECT_TRUE(events->Events().empty());
  EXPECT_EQ(deck->SourceSongFilePath().Get(), "");
}

TEST_F(SourceDeckPadsTest, SetPadSampleCutsThePadAndPutsArmedBack) {
  LoadSong("/music/song.wav");
  SetValue(*channel, "Armed", true);
  std::vector<bool> armedSeen;
  const auto watch = data::GetTypedValue<bool>(*channel, "Armed")->AddChangedCallback(
      [&] { armedSeen.push_back(ValueOf<bool>(*channel, "Armed")); }, nullptr);
  armedSeen.clear();

  audio::model::Sample* pad = deck->SetPadSample(1.25, 4, &kUser, DefaultPadColor(), 3.5, false);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(SampleAt(4), pad);
  EXPECT_EQ(armedSeen, (std::vector<bool>{false, true}));
  EXPECT_EQ(ValueOf<std::string>(*pad, "FilePath"), "/music/song.wav");
  EXPECT_EQ(pad->StartPosition().Get(), 1.25);
  EXPECT_EQ(pad->EndPosition().Get(), 3.5);
  EXPECT_FALSE(ValueOf<bool>(*pad, "Endless"));
  EXPECT_EQ(ValueOf<unsigned short>(*pad, "NominalNote"), 4);
  EXPECT_EQ(ValueOf<audio::TriggerRange>(*pad, "TriggerNoteRange"), (audio::TriggerRange{4, 4}));
  EXPECT_EQ(ValueOf<Color>(*pad, "Color"), (Color{1.0, 0.0, 1.0, 0.8}));  // the sample's own colour
  EXPECT_FALSE(deck->SetCueInProgress().Get());

  const Color red{1.0, 0.0, 0.0, 1.0};
  EXPECT_EQ(ValueOf<Color>(*deck->SetPadSample(0.0, 4, &kUser, red, 1.0, true), "Color"), red);

  for (int pad : {-1, 16, 17}) {
    armedSeen.clear();
    EXPECT_EQ(deck->SetPadSample(0.0, pad, &kUser, DefaultPadColor(), 1.0, true), nullptr) << pad;
    EXPECT_TRUE(ValueOf<bool>(*channel, "Armed"));
  }
}

TEST_F(SourceDeckPadsTest, AudioDeckPadsTakeTheDeckColourAndTheNextFreeName) {
  deck->DeckType().Set(SourceDeck::Type::AUDIO_TRACK, nullptr);
  const Color blue{0.0, 0.0, 1.0, 1.0};
  deck->AudioDeckColor().Set(blue, nullptr);
  SetValue(*PutSample(0, 0, 1), "Name", std::string("Pad 1"));
  SetValue(*PutSample(1, 0, 1), "Name", std::string("Pad 2"));
  audio::model::Sample* pad = deck->SetPadSample(2.0, 2, nullptr, DefaultPadColor(), 3.0, true);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(ValueOf<std::string>(*pad, "Name"), "Pad 3");
  EXPECT_EQ(ValueOf<Color>(*pad, "Color"), blue);
}

TEST_F(SourceDeckPadsTest, ClearPadTakesTheAutomationEffectsAndSettingsOfThatPadOnly) {
  AttachController();
  PutSample(1, 0, 1);
  PutSample(10, 0, 1);
  deck->SelectCue(1, nullptr);
  ChannelStrip* strip = GetChannelStrip(*deck, 1);
  auto* unit = static_cast<EffectsUnit*>(strip->GetChild("effectsUnit", 1));
  unit->SetEffectSlotCount(1);
  unit->BeatsMultiplier().Set(2, nullptr);
  auto* slot = static_cast<EffectSlot*>(unit->GetChild("effectSlot", 0));
  slot->AddChild(Make("effect"));
  auto* control = GetSamplePlaybackControlNode(*deck, 1);
  SetValue(*control, "PitchSemitoneOffset", 3.0);
  SetValue(*control, "TimeStretchMultiplier", 2.0);
  Automate(*GetTrim(*strip)->GetValue("Gain"));
  Automate(*control->GetValue("PitchSemitoneOffset"));
  Automate(*SampleAt(1)->GetValue("Gain"));
  Automate(*GetTrim(*GetChannelStrip(*deck, 10))->GetValue("Gain"));
  Automate(*GetTrim(*GetChannelStrip(*deck, 2))->GetValue("Gain"))->Idle().Set(true, nullptr);  // kept anyway
  Automate(*GetTrim(*strip)->GetValue("Gain"))->Idle().Set(true, nullptr);

  deck->ClearPad(1, &kUser);

  EXPECT_EQ(SampleAt(1), nullptr);
  EXPECT_NE(SampleAt(10), nullptr);
  EXPECT_TRUE(deck->SelectedCueIndices().Get().empty());
  // Pad 10's and pad 2's idle one: pad 1's idle curve goes with the last curve of its parameter.
  EXPECT_EQ(CurveCount(), 2u);
  EXPECT_EQ(GetEffect(*slot), nullptr);
  EXPECT_EQ(unit->BeatsMultiplier().Get(), 7);
  EXPECT_EQ(ValueOf<double>(*control, "PitchSemitoneOffset"), 0.0);
  EXPECT_EQ(ValueOf<double>(*control, "TimeStretchMultiplier"), 1.0);
  ASSERT_EQ(controller.resets.size(), 1u);
  EXPECT_EQ(controller.resets[0].group, strip);
  EXPECT_TRUE(controller.resets[0].keep.empty());
}

TEST_F(SourceDeckPadsTest, DuplicateCueCopiesThePadItsStripAndControlAndSelectsIt) {
  LoadSong("/music/song.wav");
  PutSample(2, 1.0, 2.0);
  SetValue(*GetTrim(*GetChannelStrip(*deck, 2)), "Gain", 0.5);
  SetValue(*GetSamplePlaybackControlNode(*deck, 2), "PitchSemitoneOffset", -2.0);
  SetValue(*GetSamplePlaybackControlNode(*deck, 2), "TimeStretchMultiplier", 0.5);
  PutSample(5, 7.0, 8.0);

  const SourceDeck::PadResult result = deck->DuplicateCue(2, 5, &kUser);
  ASSERT_NE(result.sample, nullptr) << result.error;
  EXPECT_EQ(SampleAt(5), result.sample);
  EXPECT_EQ(result.sample->StartPosition().Get(), 1.0);
  EXPECT_EQ(ValueOf<unsigned short>(*result.sample, "NominalNote"), 5);
  EXPECT_EQ(ValueOf<audio::TriggerRange>(*result.sample, "TriggerNoteRange"), (audio::TriggerRange{5, 5}));
  EXPECT_EQ(ValueOf<double>(*GetTrim(*GetChannelStrip(*deck, 5)), "Gain"), 0.5);
  EXPECT_EQ(ValueOf<double>(*GetSamplePlaybackControlNode(*deck, 5), "PitchSemitoneOffset"), -2.0);
  EXPECT_EQ(ValueOf<double>(*GetSamplePlaybackControlNode(*deck, 5), "TimeStretchMultiplier"), 0.5);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), std::vector<int>{5});
  EXPECT_NE(SampleAt(2), nullptr);
}

TEST_F(SourceDeckPadsTest, DuplicateCueRefusesWithItsReasons) {
  LoadSong("/music/song.wav");
  PutSample(2, 1.0, 2.0);
  SetValue(*PutSample(6, 3.0, 4.0), "Favorite", true);
  struct Case {
    int source;
    int target;
    std::string error;
  };
  const std::vector<Case> cases = {
      {2, 16, "Source and/or target cue index is out of bounds"},
      {17, 3, "Source and/or target cue index is out of bounds"},
      {-1, 3, "Source and/or target cue index is out of bounds"},
      {4, 3, "Source cue does not exist"},
      {2, 6, "Target cue is favorited"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(deck->DuplicateCue(test.source, test.target, &kUser).error, test.error)
        << test.source << " to " << test.target;
  }
  EXPECT_EQ(SampleAt(6)->StartPosition().Get(), 3.0);

  // Fewer strips than pads: the target is emptied all the same.
  deck->RemoveChild(GetChannelStrip(*deck, 15), nullptr);
  PutSample(15, 5.0, 6.0);
  EXPECT_EQ(deck->DuplicateCue(2, 15, &kUser).error, "SourceDeck channelStrips not found at indexes: 2 15");
  EXPECT_EQ(SampleAt(15), nullptr);

  deck->RemoveChild(GetSampler(*deck), nullptr);
  EXPECT_EQ(deck->DuplicateCue(2, 3, &kUser).error, "Sampler node does not exist");
}

TEST_F(SourceDeckPadsTest, SelectionAndAutoSetPadsFollowThePads) {
  deck->SelectCue(3, &kUser);
  deck->SelectCue(3, &kUser);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), std::vector<int>{3});
  deck->SelectedCueIndices().Set({4, 3, 5, 3}, nullptr);
  deck->DeselectCue(3, &kUser);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (std::vector<int>{4, 5, 3}));
  deck->DeselectCue(9, &kUser);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (std::vector<int>{4, 5, 3}));

  EXPECT_TRUE(deck->GetAutoSetPadIndices().empty());  // no song yet
  LoadSong("/music/song.wav");
  PutSample(0, 0, 1);
  SetValue(*PutSample(1, 0, 1), "Favorite", true);
  std::vector<int> expected = {0};
  for (int pad = 2; pad < 16; ++pad) expected.push_back(pad);
  EXPECT_EQ(deck->GetAutoSetPadIndices(), expected);
  EXPECT_TRUE(deck->HasPadSample(1));
  EXPECT_FALSE(deck->HasPadSample(2));
  EXPECT_FALSE(deck->HasPadSample(16));
  EXPECT_FALSE(deck->HasPadSample(-1));
}

TEST_F(SourceDeckPadsTest, TheSourceStartMovesWithoutAnUndoRecord) {
  registry.EnableUndo();
  data::ActionList& undo = *registry.GetActionList();
  EXPECT_FALSE(deck->SetSourceStartPosition(2.0, &kUser));
  LoadSong("/music/song.wav");
  const std::size_t before = undo.GetHistorySize();
  const int action = undo.BeginAction("move");
  EXPECT_TRUE(deck->SetSourceStartPosition(2.0, &kUser));
  undo.EndAction(action);
  EXPECT_EQ(GetSourceSample(*deck)->StartPosition().Get(), 2.0);
  EXPECT_EQ(undo.GetHistorySize(), before);
  EXPECT_FALSE(undo.IsSuspended());
}

}  // namespace
}  // namespace velmor::tidewheel::model
