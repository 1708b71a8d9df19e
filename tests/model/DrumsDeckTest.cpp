#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/DeckChannel.h"
#include "model/DrumsDeck.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "velmor/Color.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

using Cues = std::vector<std::int32_t>;

constexpr int kPads = 16;

// Counts the resets the engine's drums deck controller is asked for, by group key.
class RecordingResetter : public DrumsDeck::DrumsDeckControllerInterface {
 public:
  void ResetToDefaults(data::DataGroup& group, const data::CallerID&) override { reset.push_back(group.GetName()); }
  std::vector<std::string> reset;
};

// A drums channel with a kit of 16 pads, each with its sampler slot, strip and cue.
class DrumsDeckTest : public testing::SerializedAudioNodeFixture {
 protected:
  DrumsDeckTest() {
    channel = static_cast<DeckChannel*>(AddToTree(Make("deckChannel")));
    deck = static_cast<DrumsDeck*>(channel->AddChild(Make("drumsDeck")));
    sampler = static_cast<audio::model::SamplerNode*>(deck->AddChild(Make("sampler")));
    control = deck->AddChild(Make("drumsPlaybackControlNode"));
    for (int pad = 0; pad < kPads; ++pad) {
      sampler->AddChild(Make("sampleSlot"));
      control->AddChild(Make("drumsPlaybackControlNodeCue"));
      deck->AddChild(Make("channelStrip"));
    }
  }

  testing::Answer ToDeck(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*deck), name, parameters);
  }
  audio::model::Sample* PadSample(int pad) const { return GetSample(*GetSampleSlot(*sampler, pad)); }
  DrumsPlaybackControlNodeCue& Cue(int pad) const {
    return *control->GetTypedChild<DrumsPlaybackControlNodeCue>("drumsPlaybackControlNodeCue", pad);
  }
  template <typename T>
  data::DataValue<T>& SampleValue(int pad, const char* name) const {
    return *data::GetTypedValue<T>(*PadSample(pad), name);
  }
  std::string SetCue(int pad, const std::string& path) {
    return ToDeck("SetCue", R"({"file_path":")" + path + R"(","cue_index":)" + std::to_string(pad) + "}").type;
  }

  DeckChannel* channel = nullptr;
  DrumsDeck* deck = nullptr;
  audio::model::SamplerNode* sampler = nullptr;
  data::DataGroup* control = nullptr;
};

TEST_F(DrumsDeckTest, SetCueOnAnEmptyPadMakesAPadSampleAndResetsItsCue) {
  Cue(4).PlaybackSpeed().Set(2.0, &caller);
  Cue(4).PitchSemitoneOffset().Set(-3.0, &caller);
  channel->DeckSourcePropertiesChanged().Set(false, &caller);
  ASSERT_EQ(SetCue(4, "/kit/snare.wav"), "SUCCESS");
  EXPECT_EQ(SampleValue<std::string>(4, "FilePath").Get(), "/kit/snare.wav");
  EXPECT_TRUE(SampleValue<bool>(4, "IgnoreNoteOff").Get());
  EXPECT_EQ(SampleValue<std::int32_t>(4, "TriggerChannel").Get(), 4);
  EXPECT_EQ(SampleValue<double>(4, "EndPosition").Get(), 10.0);
  EXPECT_FALSE(SampleValue<bool>(4, "Endless").Get());
  EXPECT_FALSE(SampleValue<bool>(4, "Polyphonic").Get());
  EXPECT_EQ(Cue(4).PlaybackSpeed().Get(), 1.0);
  EXPECT_EQ(Cue(4).PitchSemitoneOffset().Get(), 0.0);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), Cues{4});
  EXPECT_FALSE(deck->Empty().Get());
  EXPECT_FALSE(channel->DeckSourcePropertiesChanged().Get());
}

TEST_F(DrumsDeckTest, SetCueOnAFilledPadKeepsTheSampleSettings) {
  struct Case {
    const char* what;
    bool failed;
    bool reverse;
    double start;
    double end;
  };
  // A healthy forward sample starts over; a failed or reversed one keeps its play range.
  for (const Case& test : {Case{"healthy", false, false, 0.0, 10.0}, Case{"failed", true, false, 2.0, 30.0},
                           Case{"reversed", false, true, 2.0, 30.0}}) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(SetCue(2, "/kit/old.wav"), "SUCCESS");
    SampleValue<double>(2, "Gain").Set(0.5, &caller);
    SampleValue<double>(2, "StartPosition").Set(2.0, &caller);
    SampleValue<double>(2, "EndPosition").Set(30.0, &caller);
    SampleValue<double>(2, "SourceFileLength").Set(40.0, &caller);
    SampleValue<Color>(2, "Color").Set(Color{0.0, 1.0, 0.0, 1.0}, &caller);
    SampleValue<bool>(2, "FailedToLoad").Set(test.failed, &caller);
    SampleValue<bool>(2, "Reverse").Set(test.reverse, &caller);
    Cue(2).PlaybackSpeed().Set(2.0, &caller);
    ASSERT_EQ(SetCue(2, "/kit/new.wav"), "SUCCESS");
    EXPECT_EQ(sampler->GetChild("sampleSlot", 2)->GetChildCount("sample"), 1u);
    EXPECT_EQ(SampleValue<std::string>(2, "FilePath").Get(), "/kit/new.wav");
    EXPECT_EQ(SampleValue<double>(2, "Gain").Get(), 0.5);
    EXPECT_EQ(SampleValue<double>(2, "SourceFileLength").Get(), 0.0);
    EXPECT_EQ(SampleValue<Color>(2, "Color").Get(), SampleValue<Color>(2, "Color").GetDefault());
    EXPECT_EQ(SampleValue<double>(2, "StartPosition").Get(), test.start);
    EXPECT_EQ(SampleValue<double>(2, "EndPosition").Get(), test.end);
    EXPECT_EQ(Cue(2).PlaybackSpeed().Get(), 2.0);
  }
}

TEST_F(DrumsDeckTest, SetCueRefusesBadParametersAndPadsOutsideTheKit) {
  deck->SelectedCueIndices().Set({1}, &caller);
  channel->DeckSourcePropertiesChanged().Set(true, &caller);
  const testing::Answer missing{"INVALID_COMMAND",
                                "Missing or invalid 'file_path' and 'cue_index' parameters from the command"};
  EXPECT_EQ(ToDeck("SetCue", R"({"cue_index":1})"), missing);
  EXPECT_EQ(ToDeck("SetCue", R"({"file_path":"/a.wav","cue_index":-1})"), missing);
  EXPECT_EQ(ToDeck("SetCue", R"({"file_path":"/a.wav","cue_index":16})"),
            (testing::Answer{"INVALID_COMMAND", "Failed to set cue"}));
  EXPECT_EQ(ToDeck("SetCue", R"({"file_path":"/a.wav","cue_index":4294967295})"),
            (testing::Answer{"INVALID_COMMAND", "Failed to set cue"}));
  EXPECT_EQ(deck->SelectedCueIndices().Get(), Cues{1});
  EXPECT_TRUE(deck->Empty().Get());
  EXPECT_TRUE(channel->DeckSourcePropertiesChanged().Get());
}

TEST_F(DrumsDeckTest, DeleteCuesClearsEachPadAndAnswersTheLastError) {
  RecordingResetter resetter;
  deck->SetControllerInterface<DrumsDeck::DrumsDeckControllerInterface>(&resetter);
  auto* unit = static_cast<EffectsUnit*>(GetChannelStrip(*deck, 3)->AddChild(Make("effectsUnit")));
  unit->SetEffectSlotCount(1);
  data::DataGroup* effectSlot = unit->GetChild("effectSlot", 0);
  effectSlot->AddChild(Make("effect"));
  ASSERT_EQ(SetCue(3, "/kit/kick.wav"), "SUCCESS");
  ASSERT_EQ(SetCue(5, "/kit/hat.wav"), "SUCCESS");
  deck->SelectedCueIndices().Set({5, 3}, &caller);
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[6, 3, 99]})"),
            (testing::Answer{"INVALID_COMMAND", "cue_index is out of bounds"}));
  EXPECT_EQ(PadSample(3), nullptr);
  EXPECT_NE(PadSample(5), nullptr);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), Cues{5});
  EXPECT_EQ(effectSlot->GetChildCount("effect"), 0u);
  EXPECT_EQ(resetter.reset, (std::vector<std::string>{"channelStrip", "drumsPlaybackControlNodeCue"}));
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[6]})"),
            (testing::Answer{"INVALID_COMMAND", "Sample does not exist"}));
  EXPECT_EQ(resetter.reset.size(), 2u);  // a pad without a sample keeps its strip and cue
  deck->RemoveChild(GetChannelStrip(*deck, 15), nullptr);
  ASSERT_EQ(SetCue(15, "/kit/clap.wav"), "SUCCESS");
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[15]})"),
            (testing::Answer{"INVALID_COMMAND", "DrumsDeck channelStrip not found at index: 15"}));
  EXPECT_EQ(PadSample(15), nullptr);
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":5})"),
            (testing::Answer{"INVALID_COMMAND", "Missing or invalid 'cue_indices' parameter from the command"}));
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[5]})"), testing::kSuccess);
}

TEST_F(DrumsDeckTest, CueCommandsNeedASamplerAndAControlNode) {
  ASSERT_EQ(SetCue(1, "/kit/kick.wav"), "SUCCESS");
  deck->RemoveChild(control, nullptr);
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[1]})"),
            (testing::Answer{"INVALID_COMMAND", "The drums deck control node does not exist"}));
  EXPECT_EQ(PadSample(1), nullptr);
  deck->RemoveChild(sampler, nullptr);
  const testing::Answer noSampler{"INVALID_COMMAND", "SamplerNode does not exist"};
  EXPECT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[1]})"), noSampler);
  EXPECT_EQ(ToDeck("SelectAllCues"), noSampler);
  EXPECT_EQ(SetCue(1, "/kit/kick.wav"), "INVALID_COMMAND");
}

TEST_F(DrumsDeckTest, SelectionFollowsThePadsWithSamples) {
  EXPECT_EQ(ToDeck("SelectAllCues"), testing::kSuccess);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), Cues{});
  for (int pad : {5, 0, 2}) ASSERT_EQ(SetCue(pad, "/kit/a.wav"), "SUCCESS");
  EXPECT_EQ(ToDeck("SelectAllCues"), testing::kSuccess);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (Cues{0, 2, 5}));
  deck->DeselectCue(2, &caller);
  deck->DeselectCue(7, &caller);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), (Cues{0, 5}));
  deck->SelectedCueIndices().Set({4, 2}, &caller);
  deck->SelectCue(4, &caller);
  EXPECT_EQ(deck->SelectedCueIndices().Get(), Cues{4});
  int changes = 0;
  auto handle = deck->SelectedCueIndices().AddChangedCallback([&changes] { ++changes; }, nullptr);
  deck->SelectCue(4, &caller);
  EXPECT_EQ(changes, 1);  // the call the subscription makes at once, and no change after it
}

TEST_F(DrumsDeckTest, SwappingAndDuplicatingPadsIsRefused) {
  ASSERT_EQ(SetCue(1, "/kit/kick.wav"), "SUCCESS");
  EXPECT_EQ(ToDeck("SwapCues", R"({"cue_indices":[1, 2]})"),
            (testing::Answer{"INVALID_COMMAND", "\"SwapCues\" is not supported by the drums deck"}));
  EXPECT_EQ(ToDeck("DuplicateCue"),
            (testing::Answer{"INVALID_COMMAND", "\"DuplicateCue\" is not supported by the drums deck"}));
  EXPECT_NE(PadSample(1), nullptr);
  EXPECT_EQ(PadSample(2), nullptr);
}

TEST_F(DrumsDeckTest, ACueParameterIsOneOfThePadsStripOrCue) {
  const data::Id level(GetChannelStrip(*deck, 3)->AddChild(Make("level"))->GetValue("Gain")->GetId());
  const data::Id speed(Cue(2).PlaybackSpeed().GetId());
  for (int pad = 0; pad < kPads; ++pad) {
    EXPECT_EQ(deck->IsCueParameter(level, pad), pad == 3) << pad;
    EXPECT_EQ(deck->IsCueParameter(speed, pad), pad == 2) << pad;
  }
  auto* other = static_cast<DrumsDeck*>(AddToTree(Make("drumsDeck")));
  EXPECT_FALSE(other->IsCueParameter(level, 3));
  EXPECT_FALSE(deck->IsCueParameter(deck->Empty().GetId(), 0));
  EXPECT_FALSE(deck->IsCueParameter(data::Id{}, 0));
}

TEST_F(DrumsDeckTest, OneUndoRevertsEachPadCommand) {
  ASSERT_EQ(SetCue(1, "/kit/kick.wav"), "SUCCESS");
  registry.EnableUndo();
  ASSERT_EQ(SetCue(1, "/kit/snare.wav"), "SUCCESS");
  ASSERT_EQ(ToDeck("DeleteCues", R"({"cue_indices":[1]})"), testing::kSuccess);
  const data::ActionList& undo = *registry.GetActionList();
  ASSERT_EQ(undo.GetHistorySize(), 2u);
  EXPECT_EQ(undo.GetActionTitle(1), "id-command-cue-set");
  EXPECT_EQ(undo.GetActionTitle(2), "id-command-cues-delete");
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(SampleValue<std::string>(1, "FilePath").Get(), "/kit/snare.wav");
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(SampleValue<std::string>(1, "FilePath").Get(), "/kit/kick.wav");
}

}  // namespace
}  // namespace velmor::tidewheel::model
