#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/Decks.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Recording.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/SceneSequenceReferences.h"
#include "model/SequenceBinding.h"
#include "model/TempoMapText.h"
#include "model/TrackChannel.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

using testing::Answer;
using testing::kSuccess;

const data::CallerID kTest;

template <typename T>
void Set(data::DataGroup& group, const std::string& name, T value) {
  data::GetTypedValue<T>(group, name)->Set(std::move(value), &kTest);
}

class AudioNodeOperationsTest : public testing::AudioNodeFixture {
 protected:
  // A source deck with a sampler of `slots` slots, each holding a sample whose SampleId is
  // 100 plus its index, a playback control per slot and the source control.
  SourceDeck* AddSourceDeck(int slots) {
    auto* deck = AddToTree(MakeAs<SourceDeck>("sourceDeck"));
    auto* sampler = deck->AddChild(Make("sampler"));
    for (int index = 0; index < slots; ++index) {
      auto* sample = sampler->AddChild(Make("sampleSlot"))->AddChild(Make("sample"));
      Set(*sample, "SampleId", 100 + index);
      deck->AddChild(Make("samplePlaybackControlNode"));
    }
    deck->AddChild(Make("sourceDeckPlaybackControlNode"));
    return deck;
  }
};

class RecorderCommandTest : public AudioNodeOperationsTest {
 protected:
  RecorderCommandTest() {
    recorder = AddToTree(MakeAs<audio::model::RecorderNode>("recorder"));
    handles.Keep(recorder->StartCallbacks.Add(
        &handles, [this](std::string path, std::string format) { calls.push_back("start " + path + " " + format); }));
    handles.Keep(
        recorder->StartParameterCallbacks.Add(&handles, [this](std::uint32_t start, std::uint32_t length, double gain) {
          calls.push_back("region " + std::to_string(start) + " " + std::to_string(length) + " " + testing::Num(gain));
        }));
    handles.Keep(recorder->StopCallbacks.Add(&handles, [this] { calls.push_back("stop"); }));
  }

  Answer SendToRecorder(const std::string& name, const std::string& parameters) {
    return Send(Endpoint(*recorder), name, parameters);
  }

  testing::HandleOwner handles;
  audio::model::RecorderNode* recorder = nullptr;
  std::vector<std::string> calls;
};

TEST_F(RecorderCommandTest, StartCallsBothListsInOrderWithTheDefaultsApplied) {
  EXPECT_EQ(SendToRecorder("Start", R"({"path":"/music/take.wav"})"), kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"start /music/take.wav wav", "region 0 0 " + testing::Num(0)}));
  calls.clear();
  EXPECT_EQ(SendToRecorder("Start", R"({"path":"/music/take.mp3","output_format":"mp3","start":48000,)"
                                    R"("length":96000,"gain_db":-3.5})"),
            kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"start /music/take.mp3 mp3", "region 48000 96000 " + testing::Num(-3.5)}));
  calls.clear();
  // Members of another JSON kind keep their defaults.
  EXPECT_EQ(SendToRecorder("Start", R"({"path":"/a.wav","output_format":3,"start":-1,"gain_db":"loud"})"), kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"start /a.wav wav", "region 0 0 " + testing::Num(0)}));
}

TEST_F(RecorderCommandTest, StartRefusesPathsThatCannotBeRecordedTo) {
  const Answer refused{"INVALID_COMMAND", "A record start command will always contain a valid path parameter"};
  for (const char* parameters :
       {R"({"output_format":"wav"})", R"({"path":""})", R"({"path":7})", R"({"path":"take.wav"})",
        R"({"path":"music/take.wav"})", R"({"path":"/music/../../etc/take.wav"})", R"({"path":"/music/.."})"}) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(SendToRecorder("Start", parameters), refused);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(RecorderCommandTest, StopAlwaysSucceeds) {
  EXPECT_EQ(SendToRecorder("Stop", "{}"), kSuccess);
  EXPECT_EQ(SendToRecorder("Stop", R"({"path":3})"), kSuccess);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stop"}));
}

TEST_F(AudioNodeOperationsTest, CallbackListsDieWithTheirNode) {
  testing::HandleOwner handles;
  auto* recorder = AddToTree(MakeAs<audio::model::RecorderNode>("recorder"));
  handles.Keep(recorder->StartCallbacks.Add(&handles, [](std::string, std::string) {}));
  handles.Keep(recorder->StartParameterCallbacks.Add(&handles, [](std::uint32_t, std::uint32_t, double) {}));
  handles.Keep(recorder->StopCallbacks.Add(&handles, [] {}));
  auto* sampler = AddToTree(MakeAs<audio::model::SamplerNode>("sampler"));
  handles.Keep(sampler->EngineStateRequestCallbacks.Add(&handles, [] {}));
  handles.Keep(sampler->EngineStateCallbacks.Add(&handles, [](std::shared_ptr<const audio::SamplerNodeState>) {}));
  ASSERT_EQ(handles.Count(), 5u);
  ASSERT_TRUE(graph->RemoveChild(recorder, nullptr));
  EXPECT_EQ(handles.Count(), 2u);
  ASSERT_TRUE(graph->RemoveChild(sampler, nullptr));
  EXPECT_EQ(handles.Count(), 0u);
}

struct SpeedCase {
  bool sync;
  double playbackSpeed;
  double currentBpm;
  double originalBpm;
  double outputFactor;
  double expected;
};

TEST_F(AudioNodeOperationsTest, SourceDeckPlaybackSpeedFollowsSyncOrTheTempos) {
  const std::vector<SpeedCase> cases = {
      {true, 0.5, 140, 70, 1, 0.5},                                 // synced: the control's speed
      {false, 0.5, 140, 70, 1, 2.0},                                // unsynced: current / original / factor
      {false, 0.5, 140, 70, 2, 1.0}, {false, 0.5, 140, 0, 1, 1.0},  // a divisor not above 0
      {false, 0.5, 140, 70, 0, 1.0},
  };
  for (const SpeedCase& test : cases) {
    SourceDeck* deck = AddSourceDeck(1);
    auto* control = GetSourceDeckPlaybackControlNode(*deck);
    GetSampler(*deck)->Sync().Set(test.sync, &kTest);
    control->PlaybackSpeed().Set(test.playbackSpeed, &kTest);
    control->CurrentBPM().Set(test.currentBpm, &kTest);
    control->OriginalBPM().Set(test.originalBpm, &kTest);
    control->OutputBPMFactor().Set(test.outputFactor, &kTest);
    EXPECT_DOUBLE_EQ(deck->GetPlaybackSpeed(), test.expected);
  }
  SourceDeck* bare = AddToTree(MakeAs<SourceDeck>("sourceDeck"));
  bare->AddChild(Make("sampler"));
  EXPECT_DOUBLE_EQ(bare->GetPlaybackSpeed(), 1.0);
}

TEST_F(AudioNodeOperationsTest, SamplesFindTheirSlotAndPlaybackControl) {
  SourceDeck* deck = AddSourceDeck(3);
  audio::model::SamplerNode* sampler = GetSampler(*deck);
  EXPECT_EQ(sampler->FindSampleSlotIndex(102), 2u);
  EXPECT_EQ(sampler->FindSampleSlotIndex(7), audio::model::SamplerNode::kNoSlot);
  EXPECT_EQ(GetSample(*GetSampleSlot(*sampler, 1))->GetPlaybackControlNode(), GetSamplePlaybackControlNode(*deck, 1));
  EXPECT_EQ(MakeAs<audio::model::Sample>("sample")->GetPlaybackControlNode(), nullptr);

  auto* source = GetSourceDeckPlaybackControlNode(*deck);
  source->PitchSemitoneOffset().Set(2.0, &kTest);
  source->PitchCentOffset().Set(0.25, &kTest);
  source->PlaybackSpeed().Set(1.5, &kTest);
  registry.EnableUndo();
  for (int slot = 0; slot < 3; ++slot) GetSamplePlaybackControlNode(*deck, slot)->UpdateFromSourceDeck(*source);
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), 0u);  // the controls follow the source, not the user
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_DOUBLE_EQ(GetSamplePlaybackControlNode(*deck, slot)->SamplerPitchOffset().Get(), 2.25);
    EXPECT_DOUBLE_EQ(GetSamplePlaybackControlNode(*deck, slot)->SamplerPlaybackSpeed().Get(), 1.5);
  }
  EXPECT_EQ(FindValueNode(*sampler->GetValue("Sync")), sampler);
  EXPECT_EQ(FindValueNode(*GetSample(*GetSampleSlot(*sampler, 0))->GetValue("Gain")), sampler);
  EXPECT_EQ(FindValueNode(*deck->GetValue("TempoMap")), nullptr);
}

TEST_F(AudioNodeOperationsTest, DeckSoundSourceIsTheDecksSamplerElseItsPlugin) {
  auto drums = MakeAs<DeckChannel>("deckChannel");
  auto* sampler = drums->AddChild(Make("drumsDeck"))->AddChild(Make("sampler"));
  EXPECT_EQ(GetDeckSoundSource(*drums), sampler);
  auto plugin = MakeAs<DeckChannel>("deckChannel");
  auto* node = plugin->AddChild(Make("pluginDeck"))->AddChild(Make("plugin"));
  EXPECT_EQ(GetDeckSoundSource(*plugin), node);
  auto empty = MakeAs<DeckChannel>("deckChannel");
  EXPECT_EQ(GetDeckSoundSource(*empty), nullptr);
  empty->AddChild(Make("sourceDeck"));
  EXPECT_EQ(GetDeckSoundSource(*empty), nullptr);
}

TEST_F(AudioNodeOperationsTest, SourceDeckListsItsChannelStripsInOrder) {
  auto deck = MakeAs<SourceDeck>("sourceDeck");
  auto* first = deck->AddChild(Make("channelStrip"));
  auto* second = deck->AddChild(Make("channelStrip"));
  EXPECT_EQ(deck->GetChannelStrips(),
            (std::vector<ChannelStrip*>{static_cast<ChannelStrip*>(first), static_cast<ChannelStrip*>(second)}));
}

TEST_F(AudioNodeOperationsTest, AudioGraphAppendsConnectionsAndTrackChannels) {
  auto* from = AddToTree(Make("node"));
  auto* to = AddToTree(Make("node"));
  audio::model::Connection* connection = graph->AddConnection(*from, *to, 0, 3, audio::model::ConnectionType::Event);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->GetParent(), graph);
  EXPECT_EQ(connection->From().Get(), data::Id(from->GetId()));
  EXPECT_EQ(connection->To().Get(), data::Id(to->GetId()));
  EXPECT_EQ(connection->ToPort().Get(), 3);
  EXPECT_EQ(connection->Type().Get(), audio::model::ConnectionType::Event);
  graph->InsertTrackChannel(MakeAs<AudioTrackChannel>("audioTrackChannel"));
  TrackChannel* second = graph->InsertTrackChannel(MakeAs<AudioTrackChannel>("audioTrackChannel"));
  EXPECT_EQ(GetAudioTrackChannels(*graph).back(), second);
  EXPECT_EQ(graph->GetDeckChannelCount(), 0u);
}

TEST_F(AudioNodeOperationsTest, DecksAreFoundThroughTheirChannels) {
  std::vector<data::DataGroup*> decks;
  for (const char* key : {"drumsDeck", "sourceDeck", "instrumentDeck", "sourceDeck"}) {
    decks.push_back(graph->AddChild(Make("deckChannel"))->AddChild(Make(key)));
  }
  graph->AddChild(Make("deckChannel"));
  EXPECT_EQ(graph->GetDeckChannels().size(), 5u);
  EXPECT_EQ(GetDeckChannelDrumsDecks(*graph), (std::vector<DrumsDeck*>{static_cast<DrumsDeck*>(decks[0])}));
  EXPECT_EQ(GetDeckChannelSourceDecks(*graph),
            (std::vector<SourceDeck*>{static_cast<SourceDeck*>(decks[1]), static_cast<SourceDeck*>(decks[3])}));
  EXPECT_EQ(GetDeckChannelInstrumentDecks(*graph).size(), 1u);
  data::DataGroup* level = decks[1]->AddChild(Make("channelStrip"))->AddChild(Make("level"));
  EXPECT_EQ(FindDeckChannelAncestor(*level), GetDeckChannel(*graph, 1));
  EXPECT_EQ(FindAudioGraphAncestor(*level->GetValue("Gain")), graph);
  EXPECT_EQ(GetLevel(*GetChannelStrip(*decks[1], 0)), level);
  EXPECT_EQ(GetTrim(*GetChannelStrip(*decks[1], 0)), nullptr);
}

TEST_F(AudioNodeOperationsTest, RemovingASequenceFromASceneForgetsEveryReference) {
  auto* scene = static_cast<Scene*>(AddToTree(Make("scene")));
  for (int i = 0; i < 2; ++i) {
    auto* pattern = static_cast<Pattern*>(scene->AddChild(Make("pattern")));
    pattern->ActiveNoteSequenceId().Set(data::Id(7), &kTest);
    pattern->PrimaryNoteSequenceId().Set(data::Id(i == 0 ? 7 : 8), &kTest);
    pattern->SecondaryNoteSequenceId().Set(data::Id(7), &kTest);
    for (int sequence : {7, 8, 7}) {
      auto* binding = static_cast<SequenceBinding*>(pattern->AddChild(Make("sequenceBinding")));
      binding->SequenceId().Set(data::Id(sequence), &kTest);
    }
  }
  RemoveSequenceFromScene(*scene, data::Id(7));
  for (Pattern* pattern : scene->GetPatterns()) {
    EXPECT_EQ(pattern->ActiveNoteSequenceId().Get(), data::Id());
    EXPECT_EQ(pattern->SecondaryNoteSequenceId().Get(), data::Id());
    const auto bindings = GetSequenceBindings(*pattern);
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0]->SequenceId().Get(), data::Id(8));
  }
  EXPECT_EQ(scene->GetPatterns()[0]->PrimaryNoteSequenceId().Get(), data::Id());
  EXPECT_EQ(scene->GetPatterns()[1]->PrimaryNoteSequenceId().Get(), data::Id(8));
}

}  // namespace
}  // namespace velmor::tidewheel::model
