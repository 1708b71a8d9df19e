#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/CompressorNode.h"
#include "model/MixerNodes.h"
#include "model/Decks.h"
#include "model/Effect.h"
#include "model/EffectCatalogue.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MacroNodes.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupSerializationJSON.h"

namespace velmor::tidewheel::model {
namespace {

// (from, to, from port, to port, type) of one connection.
using Link = std::tuple<std::int32_t, std::int32_t, int, int, audio::model::ConnectionType>;

std::vector<Link> Links(const data::DataGroup& group) {
  std::vector<Link> links;
  for (data::DataGroup* child : group.GetChildren("connection")) {
    auto& connection = static_cast<audio::model::Connection&>(*child);
    links.emplace_back(connection.From().Get(), connection.To().Get(), connection.FromPort().Get(),
                       connection.ToPort().Get(), connection.Type().Get());
  }
  std::sort(links.begin(), links.end());
  return links;
}

// The first catalogue number whose preset runs in the processing mode.
std::int32_t FirstIndexInMode(std::int32_t mode) {
  for (std::int32_t index = 1; index <= 42; ++index) {
    if (EffectCatalogueModeOf(EffectCatalogueAt(index)) == mode) return index;
  }
  return -1;
}

class EffectSlotTest : public testing::AudioNodeFixture {
 protected:
  // One slot in a channel strip's effects unit, with a load listener that records each call
  // and builds a delay effect, as the slot's controller does from the effect file.
  // Copies and undo records need the factory and the serialiser in the tree.
  EffectSlotTest() : serialization(true, true, factory, nullptr) {
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    data::DataGroup* strip = AddToTree(Make("channelStrip"));
    auto* unit = static_cast<EffectsUnit*>(strip->AddChild(Make("effectsUnit")));
    unit->SetEffectSlotCount(1);
    slot = static_cast<EffectSlot*>(unit->GetChild("effectSlot", 0));
    loadHandle = slot->EffectLoadCallbacks.Add(
        [this](EffectSlot& target, const std::string& path, std::int32_t index, bool& replaced) {
          loads.emplace_back(path, index);
          selectionOnLoad = target.SelectedEffectIndex().Get();
          // As the engine does once the preset has been read.
          target.EffectPath().Set(path, nullptr);
          target.SelectedEffectIndex().Set(index, nullptr);
          if (replaceInPlace) {
            replaced = true;
            return;
          }
          auto effect = Make("effect");
          static_cast<Effect&>(*effect).Type().Set("delayEffects", nullptr);
          static_cast<Effect&>(*effect).Name().Set("Delay", nullptr);
          effect->AddChild(Make("delayEffects"));
          target.AddChild(std::move(effect));
        },
        nullptr);
    unloadHandle = slot->EffectUnloadCallbacks.Add([this] { ++unloads; }, nullptr);
  }

  testing::Answer SlotCommand(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*slot), name, parameters);
  }

  // The five links of a slot whose effect is wired, and the slot's own two to its post-effect
  // node and back.
  std::vector<Link> WiredLinks() const {
    using Type = audio::model::ConnectionType;
    const std::int32_t s = slot->GetId();
    const std::int32_t pre = slot->GetChild("preEffect", 0)->GetId();
    const std::int32_t post = slot->GetChild("postEffect", 0)->GetId();
    const std::int32_t macro = slot->GetChild("booleanMacro", 0)->GetId();
    const std::int32_t effect = slot->GetChild("effect", 0)->GetId();
    std::vector<Link> links = {
        {s, post, 0, 0, Type::Audio},      {s, post, 1, 1, Type::Audio},      {post, s, 0, 0, Type::Audio},
        {post, s, 1, 1, Type::Audio},      {s, pre, 0, 0, Type::Audio},       {s, pre, 1, 1, Type::Audio},
        {macro, pre, 0, 0, Type::Event},   {pre, effect, 0, 0, Type::Audio},  {pre, effect, 1, 1, Type::Audio},
        {pre, effect, 0, 0, Type::Event},  {effect, post, 0, 2, Type::Audio}, {effect, post, 1, 3, Type::Audio},
        {macro, post, 1, 0, Type::Event},
    };
    std::sort(links.begin(), links.end());
    return links;
  }

  // The tree goes before the factory and serialiser it refers to.
  ~EffectSlotTest() override {
    loadHandle.reset();
    unloadHandle.reset();
    core.reset();
  }

  data::DataGroupSerializationJSON serialization;
  EffectSlot* slot = nullptr;
  std::vector<std::pair<std::string, std::int32_t>> loads;
  int unloads = 0;
  std::int32_t selectionOnLoad = 0;
  bool replaceInPlace = false;
  std::unique_ptr<data::CallbackHandleBase> loadHandle;
  std::unique_ptr<data::CallbackHandleBase> unloadHandle;
};

TEST_F(EffectSlotTest, LoadEffectByIndexOrPathBuildsAndWiresTheEffect) {
  const std::int32_t index = FirstIndexInMode(2);
  ASSERT_GT(index, 0);
  const std::string path = EffectCatalogueAt(index);
  for (const std::string& parameters :
       {R"({"effect_index":)" + std::to_string(index) + "}", R"({"effect_path":")" + path + "\"}",
        R"({"effect_path":")" + path + R"(","effect_index":)" + std::to_string(index) + "}"}) {
    SCOPED_TRACE(parameters);
    loads.clear();
    ASSERT_EQ(SlotCommand("UnloadEffect"), testing::kSuccess);
    ASSERT_EQ(SlotCommand("LoadEffect", parameters), testing::kSuccess);
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, std::int32_t>>{{path, index}}));
    EXPECT_EQ(selectionOnLoad, -1);  // the listener saw the selection fall back to the empty slot's path
    EXPECT_EQ(slot->SelectedEffectIndex().Get(), index);
    EXPECT_EQ(slot->EffectMode().Get(), 2);

    data::DataGroup* pre = slot->GetChild("preEffect", 0);
    data::DataGroup* post = slot->GetChild("postEffect", 0);
    ASSERT_TRUE(pre != nullptr && post != nullptr && GetEffect(*slot) != nullptr);
    EXPECT_EQ(data::GetTypedValue<std::int32_t>(*pre, "EffectMode")->Get(), 2);
    EXPECT_EQ(data::GetTypedValue<std::int32_t>(*post, "EffectMode")->Get(), 2);
    EXPECT_TRUE(data::GetTypedValue<bool>(*post, "EffectLoaded")->Get());
    // An effect without a side-chain is switched on.
    EXPECT_TRUE(GetBooleanMacro(*slot)->Value().Get());
    EXPECT_EQ(Links(*slot), WiredLinks());
  }
}

TEST_F(EffectSlotTest, AnEffectMergedInPlaceKeepsItsWiring) {
  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_index":1})"), testing::kSuccess);
  const std::vector<Link> wired = WiredLinks();
  replaceInPlace = true;
  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_index":2})"), testing::kSuccess);
  EXPECT_EQ(Links(*slot), wired);
}

TEST_F(EffectSlotTest, APluginPathBuildsAPluginEffectWithoutAskingTheListeners) {
  for (const std::string path : {"/usr/lib/vst/Reverb.DLL", "/usr/lib/lxvst/Reverb.so", "AudioUnit:aufx,rvb2"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_path":")" + path + "\"}"), testing::kSuccess);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(slot->SelectedEffectIndex().Get(), -1);
    EXPECT_EQ(slot->EffectPath().Get(), path);
    const Effect* effect = GetEffect(*slot);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Type().Get(), "plugin");
    const PluginNode* plugin = GetPlugin(*effect);
    ASSERT_NE(plugin, nullptr);
    const data::DataGroup* instance = plugin->GetChild("pluginInstance", 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(data::GetTypedValue<std::string>(*instance, "Path")->Get(), path);
    EXPECT_EQ(Links(*effect).size(), 4u);  // effect to plug-in and back, stereo
    EXPECT_EQ(Links(*slot), WiredLinks());
  }
  // Only a leading "AudioUnit:" makes a plug-in.
  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_path":"/presets/AudioUnit:x.velmor-effect"})"), testing::kSuccess);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(EffectSlotTest, ASideChainEffectListensToTheFirstShownOtherDeck) {
  // Deck channels: one holding the slot, a sample deck shown first, a drums deck without a first
  // pad and two drums decks with one, of which the later shows first on a tie.
  const auto addChannel = [&](std::int32_t viewOrder, const char* deckKey, bool firstPad) {
    auto* channel = static_cast<DeckChannel*>(graph->AddChild(Make("deckChannel")));
    data::GetTypedValue<std::int32_t>(*channel, "ViewOrder")->Set(viewOrder, nullptr);
    channel->AddChild(Make("channelStrip"))->AddChild(Make("trim"));
    data::DataGroup* deck = channel->AddChild(Make(deckKey));
    data::DataGroup* sampler = deck->AddChild(Make("sampler"));
    data::DataGroup* pad = sampler->AddChild(Make("sampleSlot"));
    if (firstPad) pad->AddChild(Make("sample"));
    deck->AddChild(Make("channelStrip"))->AddChild(Make("trim"));
    return channel;
  };
  DeckChannel* own = addChannel(0, "sourceDeck", false);
  auto* unit = static_cast<EffectsUnit*>(GetChannelStrip(*own, 0)->AddChild(Make("effectsUnit")));
  auto* sideSlot = unit->AppendEffectSlot();
  EXPECT_EQ(sideSlot->FindDefaultSidechainSource(), data::Id());

  DeckChannel* sample = addChannel(1, "sourceDeck", true);
  EXPECT_EQ(sideSlot->FindDefaultSidechainSource(), data::Id(GetTrim(*GetChannelStrip(*sample, 0))->GetId()));
  addChannel(2, "drumsDeck", false);
  addChannel(3, "drumsDeck", true);
  DeckChannel* drums = addChannel(3, "drumsDeck", true);
  const data::Id padTrim(GetTrim(*GetChannelStrip(*drums->GetChild("drumsDeck", 0), 0))->GetId());
  EXPECT_EQ(sideSlot->FindDefaultSidechainSource(), padTrim);

  const auto handle = sideSlot->EffectLoadCallbacks.Add(
      [this](EffectSlot& target, const std::string&, std::int32_t, bool&) {
        auto effect = Make("effect");
        static_cast<Effect&>(*effect).Type().Set("compressor", nullptr);
        static_cast<Effect&>(*effect).HasSidechain().Set(true, nullptr);
        effect->AddChild(Make("compressor"));
        target.AddChild(std::move(effect));
      },
      nullptr);
  sideSlot->Load(EffectCatalogueAt(1), -1, nullptr, false);
  EXPECT_EQ(GetCompressor(*GetEffect(*sideSlot))->SidechainEndpoint().Get(), padTrim);
  EXPECT_TRUE(GetBooleanMacro(*sideSlot)->Value().Get());
}

TEST_F(EffectSlotTest, ALoadInsideAnOpenActionIsUndoneWithIt) {
  registry.EnableUndo();
  data::ActionList& undo = *registry.GetActionList();
  const int action = undo.BeginAction("load");
  undo.SetAllowedDataIds(action, {slot->GetId()});
  slot->Load(EffectCatalogueAt(1), -1, nullptr, false);
  undo.EndAction(action);
  ASSERT_NE(GetEffect(*slot), nullptr);
  ASSERT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(GetEffect(*slot), nullptr);
  EXPECT_EQ(slot->GetChild("preEffect", 0), nullptr);
}

TEST_F(EffectSlotTest, LoadEffectRefusesWhatItCannotResolve) {
  const std::string first = EffectCatalogueAt(1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"effect_path":")" + first + R"(","effect_index":2})",
       "Effect path and effect index do not correspond to the same effect."},
      {"{}", "Neither 'effect_path' nor 'effect_index' parameters supplied"},
      {R"({"effect_index":43})", "Invalid effect index provided."},
  };
  for (const auto& [parameters, error] : cases) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(SlotCommand("LoadEffect", parameters), (testing::Answer{"INVALID_COMMAND", error}));
  }
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(slot->GetChild("preEffect", 0), nullptr);
  EXPECT_EQ(slot->SelectedEffectIndex().Get(), 0);
}

TEST_F(EffectSlotTest, UnloadEffectEmptiesTheSlotAndTellsItsListenersLast) {
  ASSERT_EQ(SlotCommand("UnloadEffect"), testing::kSuccess);
  EXPECT_EQ(unloads, 0);

  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_index":)" + std::to_string(FirstIndexInMode(2)) + "}"),
            testing::kSuccess);
  slot->MacroValue().Set(0.7, nullptr);
  slot->SetMacroValueOnLoad().Set(true, nullptr);
  slot->EffectPath().Set("a path", nullptr);
  data::DataGroup* macro = slot->GetChild("booleanMacro", 0);
  data::GetTypedValue<bool>(*macro, "Value")->Set(true, nullptr);
  bool emptiedFirst = false;
  const auto check = slot->EffectUnloadCallbacks.Add(
      [&] { emptiedFirst = GetEffect(*slot) == nullptr && slot->EffectPath().Get().empty(); },
      nullptr);

  ASSERT_EQ(SlotCommand("UnloadEffect"), testing::kSuccess);
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(emptiedFirst);
  EXPECT_EQ(slot->GetChild("preEffect", 0), nullptr);
  EXPECT_EQ(slot->EffectMode().Get(), 0);
  EXPECT_EQ(slot->SelectedEffectIndex().Get(), 0);
  EXPECT_EQ(slot->MacroValue().Get(), 0.0);
  EXPECT_FALSE(slot->SetMacroValueOnLoad().Get());
  EXPECT_FALSE(data::GetTypedValue<bool>(*macro, "Value")->Get());
  EXPECT_FALSE(data::GetTypedValue<bool>(*slot->GetChild("postEffect", 0), "EffectLoaded")->Get());
}

TEST_F(EffectSlotTest, SelectionCommandsMoveTheIndexAndRaiseIsSelecting) {
  struct Case {
    std::int32_t start;
    const char* command;
    std::string parameters;
    std::int32_t expected;
    bool echoedToSender;  // the index set without the sender's caller
  };
  const std::vector<Case> cases = {
      {5, "SelectNextEffect", "{}", 6, true},
      {42, "SelectNextEffect", "{}", 42, true},
      {42, "SelectNextEffect", R"({"cycle":true})", 0, true},
      {3, "SelectPreviousEffect", "{}", 2, true},
      {0, "SelectPreviousEffect", "{}", 0, true},
      {0, "SelectPreviousEffect", R"({"cycle":true})", 42, true},
      {0, "SelectEffect", R"({"index":17})", 17, false},
      {0, "SelectEffect", R"({"index":42})", 42, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.command) + test.parameters + " from " + std::to_string(test.start));
    slot->SelectedEffectIndex().Set(test.start, nullptr);
    slot->IsSelecting().Set(false, nullptr);
    int echoes = 0;
    int changes = 0;
    const auto echo = slot->SelectedEffectIndex().AddChangedCallback([&echoes] { ++echoes; }, &caller);
    const auto change = slot->SelectedEffectIndex().AddChangedCallback([&changes] { ++changes; }, nullptr);
    ASSERT_EQ(SlotCommand(test.command, test.parameters), testing::kSuccess);
    EXPECT_EQ(slot->SelectedEffectIndex().Get(), test.expected);
    EXPECT_TRUE(slot->IsSelecting().Get());
    // A subscriber made with the sender's caller misses the change set with that caller.
    EXPECT_EQ(echoes == changes, test.echoedToSender);
    EXPECT_GT(changes, 0);
  }
  EXPECT_TRUE(loads.empty());
}

TEST_F(EffectSlotTest, SelectEffectRefusesAnIndexOutsideTheCatalogue) {
  for (const std::string parameters : {R"({"index":43})", R"({"index":-1})", "{}"}) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(SlotCommand("SelectEffect", parameters),
              (testing::Answer{"INVALID_COMMAND", "'index' parameter not supplied or incorrect value"}));
    EXPECT_FALSE(slot->IsSelecting().Get());
    EXPECT_EQ(slot->SelectedEffectIndex().Get(), 0);
  }
}

TEST_F(EffectSlotTest, SaveEffectPresetHandsItsListenersOneCleanFileName) {
  std::vector<std::string> names;
  const auto handle = slot->SaveEffectPresetCallbacks.Add(
      [&names](const std::string& name, const data::CallerID*) { names.push_back(name); }, nullptr);
  EXPECT_EQ(SlotCommand("SaveEffectPreset").type, "INVALID_COMMAND");  // nothing loaded to name it after
  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_index":1})"), testing::kSuccess);
  ASSERT_EQ(SlotCommand("SaveEffectPreset"), testing::kSuccess);
  ASSERT_EQ(SlotCommand("SaveEffectPreset", R"({"name":"My Delay"})"), testing::kSuccess);
  ASSERT_EQ(SlotCommand("SaveEffectPreset", R"({"name":"../up"})"), testing::kSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"Delay", "My Delay", "..\xEF\xBF\xBDup"}));

  for (const std::string name : {"", ".", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SlotCommand("SaveEffectPreset", R"({"name":")" + name + "\"}").type, "INVALID_COMMAND");
  }
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
