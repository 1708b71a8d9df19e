#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "AudioNodeTestSupport.h"
#include "model/Effect.h"
#include "model/EffectCatalogue.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"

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
  EffectSlotTest() {
    data::DataGroup* strip = AddToTree(Make("channelStrip"));
    auto* unit = static_cast<EffectsUnit*>(strip->AddChild(Make("effectsUnit")));
    unit->SetNumEffectSlots(1);
    slot = static_cast<EffectSlot*>(unit->GetChild("effectSlot", 0));
    loadHandle = slot->LoadEffectCallbacks.Add(
        [this](EffectSlot& target, const std::string& path, std::int32_t index, bool& wired) {
          loads.emplace_back(path, index);
          auto effect = Make("effect");
          static_cast<Effect&>(*effect).Type().Set("delayEffects", nullptr);
          effect->AddChild(Make("delayEffects"));
          target.AddChild(std::move(effect));
          wired = listenerWires;
        },
        nullptr);
    unloadHandle = slot->UnloadEffectCallbacks.Add([this](const data::CallerID*) { ++unloads; }, nullptr);
  }

  testing::Answer SlotCommand(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*slot), name, parameters);
  }

  EffectSlot* slot = nullptr;
  std::vector<std::pair<std::string, std::int32_t>> loads;
  int unloads = 0;
  bool listenerWires = false;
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
    EXPECT_EQ(slot->SelectedEffectIndex().Get(), index);
    EXPECT_EQ(slot->EffectMode().Get(), 2);

    data::DataGroup* pre = slot->GetChild("preEffect", 0);
    data::DataGroup* post = slot->GetChild("postEffect", 0);
    data::DataGroup* macro = slot->GetChild("booleanMacro", 0);
    Effect* effect = GetEffect(*slot);
    ASSERT_TRUE(pre != nullptr && post != nullptr && macro != nullptr && effect != nullptr);
    EXPECT_EQ(data::GetTypedValue<std::int32_t>(*pre, "EffectMode")->Get(), 2);
    EXPECT_EQ(data::GetTypedValue<std::int32_t>(*post, "EffectMode")->Get(), 2);
    EXPECT_TRUE(data::GetTypedValue<bool>(*post, "EffectLoaded")->Get());
    using Type = audio::model::ConnectionType;
    std::vector<Link> expected = {
        {slot->GetId(), post->GetId(), 0, 0, Type::Audio},   {slot->GetId(), post->GetId(), 1, 1, Type::Audio},
        {post->GetId(), slot->GetId(), 0, 0, Type::Audio},   {post->GetId(), slot->GetId(), 1, 1, Type::Audio},
        {macro->GetId(), pre->GetId(), 0, 0, Type::Event},   {pre->GetId(), effect->GetId(), 0, 0, Type::Audio},
        {pre->GetId(), effect->GetId(), 1, 1, Type::Audio},  {effect->GetId(), post->GetId(), 0, 0, Type::Audio},
        {effect->GetId(), post->GetId(), 1, 1, Type::Audio},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Links(*slot), expected);
  }
}

TEST_F(EffectSlotTest, AListenerThatWiresTheEffectItselfIsLeftToIt) {
  listenerWires = true;
  ASSERT_EQ(SlotCommand("LoadEffect", R"({"effect_index":1})"), testing::kSuccess);
  const data::DataGroup* effect = GetEffect(*slot);
  ASSERT_NE(effect, nullptr);
  for (const Link& link : Links(*slot)) {
    EXPECT_NE(std::get<0>(link), effect->GetId());
    EXPECT_NE(std::get<1>(link), effect->GetId());
  }
  EXPECT_NE(slot->GetChild("preEffect", 0), nullptr);
}

TEST_F(EffectSlotTest, LoadEffectRefusesWhatItCannotResolve) {
  const std::string first = EffectCatalogueAt(1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"effect_path":")" + first + R"(","effect_index":2})",
       "Effect path and effect index do not correspond to the same effect."},
      {"{}", "Neither 'effect_path' nor 'effect_index' parameters supplied"},
      {R"({"effect_index":43})", "Invalid effect index provided."},
      {R"({"effect_path":"/usr/lib/vst/Reverb.so"})",
       "Plug-in effects cannot be loaded: no scanned plug-in matches '/usr/lib/vst/Reverb.so'"},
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
  const auto check = slot->UnloadEffectCallbacks.Add(
      [&](const data::CallerID*) { emptiedFirst = GetEffect(*slot) == nullptr && slot->EffectPath().Get().empty(); },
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

TEST_F(EffectSlotTest, SaveEffectPresetNamesThePresetAndRefusesUnsafeNames) {
  std::vector<std::string> names;
  const auto handle = slot->SaveEffectPresetCallbacks.Add(
      [&names](const std::string& name, const data::CallerID*) { names.push_back(name); }, nullptr);
  slot->SelectedEffectIndex().Set(1, nullptr);
  const std::string selected = std::filesystem::path(EffectCatalogueAt(1)).stem().string();
  ASSERT_EQ(SlotCommand("SaveEffectPreset"), testing::kSuccess);
  ASSERT_EQ(SlotCommand("SaveEffectPreset", R"({"name":"My Delay"})"), testing::kSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{selected, "My Delay"}));
  EXPECT_EQ(selected.find('/'), std::string::npos);

  for (const std::string name : {"", ".", "..", "a/b", "../up", "tab\\tthere"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SlotCommand("SaveEffectPreset", R"({"name":")" + name + "\"}").type, "INVALID_COMMAND");
  }
  slot->SelectedEffectIndex().Set(0, nullptr);
  EXPECT_EQ(SlotCommand("SaveEffectPreset").type, "INVALID_COMMAND");
  EXPECT_EQ(names.size(), 2u);
}

}  // namespace
}  // namespace velmor::tidewheel::model
