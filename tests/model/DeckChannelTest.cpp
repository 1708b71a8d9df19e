#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/DeckChannel.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

class DeckChannelTest : public testing::AudioNodeFixture {
 protected:
  DeckChannelTest() { channel = AddToTree(MakeAs<DeckChannel>("deckChannel")); }

  DeckChannel* channel = nullptr;
};

TEST_F(DeckChannelTest, GrooveAmountStaysWithinZeroToOne) {
  ExpectSetDataReadsBack({{"deckChannel", "GrooveAmount", "1.5", testing::Num(1.0)},
                          {"deckChannel", "GrooveAmount", "-0.2", testing::Num(0.0)},
                          {"deckChannel", "GrooveAmount", "0.25", testing::Num(0.25)}});
}

TEST_F(DeckChannelTest, OnlyContentValuesRecordUndo) {
  registry.EnableUndo();
  data::ActionList& undo = *registry.GetActionList();
  struct Case {
    const char* value;
    const char* sent;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"Name", R"("Bass")", true},       {"Type", R"("Drums")", true},
      {"GrooveAmount", "0.5", true},     {"SelectedGrooveTemplate", R"("8")", true},
      {"Renamed", "true", true},         {"ViewOrder", "3", false},
      {"Height", "120.0", false},        {"StepsPerQuarterNote", "8", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    data::DataValueBase& value = *channel->GetValue(test.value);
    const std::string before = value.ToString();
    const std::size_t history = undo.GetHistorySize();
    ASSERT_EQ(SetData(value, test.sent), testing::kSuccess);
    ASSERT_NE(value.ToString(), before);
    EXPECT_EQ(undo.GetHistorySize(), history + (test.recorded ? 1 : 0));
    if (!test.recorded) continue;
    application->Undo();
    EXPECT_EQ(value.ToString(), before) << "one undo step";
    application->Redo();
  }
}

TEST_F(DeckChannelTest, HoldsOneDeckOneStripAndOneEffectsUnit) {
  for (const char* key : {"drumsDeck", "instrumentDeck", "pluginDeck", "sourceDeck", "effectsUnit", "channelStrip",
                          "cacheNode"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(channel->AddChild(Make(key)), nullptr);
    EXPECT_EQ(channel->AddChild(Make(key)), nullptr);
  }
  EXPECT_NE(channel->AddChild(Make("connection")), nullptr);
  EXPECT_NE(channel->AddChild(Make("connection")), nullptr);
}

// A client's own subscription is skipped where a handler passes that client as the caller;
// everyone else's is called in registration order.
TEST_F(DeckChannelTest, AudioGraphListsSkipTheCallerTheyAreGiven) {
  testing::HandleOwner handles;
  const data::CallerID client;
  std::vector<std::string> calls;
  handles.Keep(graph->GenerateGraphDiagramCallbacks.Add(&handles, [&] { calls.push_back("client"); }, &client));
  handles.Keep(graph->GenerateGraphDiagramCallbacks.Add(&handles, [&] { calls.push_back("engine"); }));
  graph->GenerateGraphDiagramCallbacks.Invoke(&client);
  EXPECT_EQ(calls, std::vector<std::string>{"engine"});
  calls.clear();
  graph->GenerateGraphDiagramCallbacks.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"client", "engine"}));

  std::uint32_t eventNode = 0;
  handles.Keep(graph->SendNodeEventCallbacks.Add(
      &handles, [&](audio::Event, std::uint32_t node) { eventNode = node; }, &client));
  graph->SendNodeEventCallbacks.Invoke(audio::Event(audio::NoteOnEvent{}), 7, &caller);
  EXPECT_EQ(eventNode, 7u);
  std::string filled;
  handles.Keep(graph->LoadComponentCallbacks.Add(
      &handles, [&](data::DataGroup& group, const std::string& path) { filled = group.GetName() + " " + path; }));
  graph->LoadComponentCallbacks.Invoke(*channel, "components/deckChannel.velmor-component");
  EXPECT_EQ(filled, "deckChannel components/deckChannel.velmor-component");
}

}  // namespace
}  // namespace velmor::tidewheel::model
