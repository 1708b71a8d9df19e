#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/DeckChannel.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

// A graph of two deck channels, with the engine's side of the callback lists recorded.
class AudioGraphCommandsTest : public testing::AudioNodeFixture {
 protected:
  AudioGraphCommandsTest() {
    for (const char* name : {"Deck 1", "Deck 2"}) {
      AddToTree(MakeAs<DeckChannel>("deckChannel"))->Name().Set(name, &caller);
    }
    handles.Keep(graph->SendNodeEventCallbacks.Add(
        &handles, [this](audio::Event event, std::uint32_t node) { Record(event, node); }, &engine));
  }

  testing::Answer ToGraph(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*graph), name, parameters);
  }
  void Record(const audio::Event& event, std::uint32_t node) {
    std::string text = std::to_string(node) + ":";
    if (const auto* on = event.GetIf<audio::NoteOnEvent>()) {
      text += "on " + std::to_string(on->channel) + "/" + std::to_string(on->note) + "/" +
              std::to_string(on->velocity) + "/" + std::to_string(on->noteId);
    } else if (const auto* off = event.GetIf<audio::NoteOffEvent>()) {
      text += "off " + std::to_string(off->channel) + "/" + std::to_string(off->note) + "/" +
              std::to_string(off->velocity);
    } else if (event.GetIf<audio::StopAllEvent>() != nullptr) {
      text += "stop";
    }
    events.push_back(text);
  }

  const data::CallerID engine{};
  testing::HandleOwner handles;
  std::vector<std::string> events;
};

TEST_F(AudioGraphCommandsTest, NoteEventsReachTheNodeWithDefaultAndClampedVelocities) {
  EXPECT_EQ(ToGraph("NoteOnEvent", R"({"channel":2,"note":60,"node_id":9})"), testing::kSuccess);
  EXPECT_EQ(ToGraph("NoteOffEvent", R"({"channel":2,"note":60,"node_id":9})"), testing::kSuccess);
  EXPECT_EQ(ToGraph("NoteOnEvent", R"({"channel":2,"note":61,"node_id":9,"velocity":300})"), testing::kSuccess);
  EXPECT_EQ(ToGraph("StopAllEvent", R"({"node_id":4})"), testing::kSuccess);
  EXPECT_EQ(events, (std::vector<std::string>{"9:on 2/60/100/-1", "9:off 2/60/64", "9:on 2/61/255/-1", "4:stop"}));
  EXPECT_EQ(ToGraph("NoteOnEvent", R"({"channel":2,"note":60,"node_id":-1})"),
            (testing::Answer{"INVALID_COMMAND",
                             "NoteOnEvent command will always specify the channel, note and node id of the event "
                             "to dispatch"}));
  EXPECT_EQ(ToGraph("NoteOffEvent", R"({"note":60,"node_id":1})"),
            (testing::Answer{"INVALID_COMMAND",
                             "NoteOffEvent command will always specify the channel, note and node id of the event "
                             "to dispatch"}));
  EXPECT_EQ(ToGraph("StopAllEvent"),
            (testing::Answer{"INVALID_COMMAND",
                             "StopAllEvent command will always specify the node id of the event to dispatch"}));
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(AudioGraphCommandsTest, RenameNamesAnExistingChannelByIndexOrId) {
  const std::vector<DeckChannel*> channels = graph->GetDeckChannels();
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"index":1,"name":"Bass"})"), testing::kSuccess);
  EXPECT_EQ(channels[1]->Name().Get(), "Bass");
  EXPECT_TRUE(channels[1]->Renamed().Get());
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"id":)" + std::to_string(channels[0]->GetId()) + R"(,"name":"Kit"})"),
            testing::kSuccess);
  EXPECT_EQ(channels[0]->Name().Get(), "Kit");
  const testing::Answer noChannel{"INVALID_COMMAND", "Rename deck channel command names no existing deck channel."};
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"index":7,"name":"X"})"), noChannel);
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"id":)" + std::to_string(graph->GetId()) + R"(,"name":"X"})"),
            noChannel);
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"name":"X"})"),
            (testing::Answer{"INVALID_COMMAND",
                             "Rename deck channel command will always specify the index or id of channel to rename."}));
  EXPECT_EQ(ToGraph("RenameDeckChannel", R"({"index":0})"),
            (testing::Answer{"INVALID_COMMAND",
                             "Rename deck channel command will always specify a name for the deck channel"}));
  EXPECT_EQ(channels[0]->Name().Get(), "Kit");
}

TEST_F(AudioGraphCommandsTest, SaveRequestsGoToTheEngineButNotBackToTheirSender) {
  std::vector<std::string> saves;
  handles.Keep(graph->SaveDeckChannelCallbacks.Add(
      &handles, [&](const std::string& path, bool library) { saves.push_back(path + (library ? "+" : "-")); },
      &engine));
  handles.Keep(graph->SaveDeckChannelWithSamplesCallbacks.Add(&handles, [&] { saves.push_back("zip"); }, &engine));
  handles.Keep(graph->SaveDeckChannelCallbacks.Add(
      &handles, [&](const std::string&, bool) { saves.push_back("own"); }, &caller));
  EXPECT_EQ(ToGraph("SaveDeckChannel", R"({"path":"/a.deck","perform_library_actions":false})"), testing::kSuccess);
  EXPECT_EQ(ToGraph("SaveDeckChannel", R"({"path":"/b.deck","perform_library_actions":"no"})"), testing::kSuccess);
  EXPECT_EQ(ToGraph("SaveDeckChannelWithSamples"), testing::kSuccess);
  EXPECT_EQ(saves, (std::vector<std::string>{"/a.deck-", "/b.deck+", "zip"}));
}

TEST_F(AudioGraphCommandsTest, OneUndoRevertsARename) {
  registry.EnableUndo();
  ASSERT_EQ(ToGraph("RenameDeckChannel", R"({"index":0,"name":"Kit"})"), testing::kSuccess);
  EXPECT_EQ(registry.GetActionList()->GetActionTitle(1), "id-command-deck-channel-rename");
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(graph->GetDeckChannels()[0]->Name().Get(), "Deck 1");
  EXPECT_FALSE(graph->GetDeckChannels()[0]->Renamed().Get());
}

}  // namespace
}  // namespace velmor::tidewheel::model
