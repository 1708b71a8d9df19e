#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "model/Decks.h"
#include "model/Navigation.h"
#include "model/ProjectNavigation.h"
#include "support/LogCapture.h"

namespace velmor::format::testing {
namespace {

using logging::Severity;
using logging::channel::Engine;
using Texts = std::vector<std::string>;

class EffectSlotReaderTest : public ReaderFixture {
 protected:
  EffectSlotReaderTest() {
    model::EffectsUnit& unit = *AddChannelStrip(*audioGraph_->AddChild(std::make_unique<model::DeckChannel>()))
                                    .GetTypedChild<model::EffectsUnit>("effectsUnit", 1);
    unit.SetEffectSlotCount(1);
    slot_ = model::GetEffectSlot(unit, 0);
  }

  void ReadSlot(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.HasParseError()) << text;
    reader_.ReadEffectSlot(document, *slot_);
  }
  int ReadFailure(const std::string& text) {
    return FailureCode([&] { ReadSlot(text); });
  }
  bool On() const { return ValueOf<bool>(*model::GetBooleanMacro(*slot_), "Value"); }
  data::DataGroup& Instance() const { return *model::GetPluginInstance(*model::GetPlugin(*model::GetEffect(*slot_))); }

  ::velmor::testing::LogCapture log_;
  model::EffectSlot* slot_ = nullptr;
};

TEST_F(EffectSlotReaderTest, ABuiltInEffectTakesItsMacroValueSwitchAndMode) {
  ReadSlot(R"({"effect": "echo", "value": 0.75, "on": false, "mode": 2, "parameters": [{"index": 1}]})");
  EXPECT_EQ(loader_.loads, Texts{"echo"});
  EXPECT_EQ(loader_.indices, std::vector<std::int32_t>{-1});
  // The preset loader served that one load only.
  EXPECT_EQ(slot_->EffectLoadCallbacks.Size(), 0u);
  EXPECT_EQ(ValueOf<double>(*model::GetEffectMacro(*model::GetEffect(*slot_)), "Value"), 0.75);
  EXPECT_EQ(slot_->MacroValue().Get(), 0.75);
  EXPECT_FALSE(On());
  EXPECT_EQ(slot_->EffectMode().Get(), 2);
  slot_->Load("echo", -1, nullptr, false);
  EXPECT_EQ(loader_.loads, Texts{"echo"});

  ReadSlot(R"({"effect": "echo", "value": 0.5})");
  EXPECT_TRUE(On());
  EXPECT_EQ(slot_->EffectMode().Get(), 0);

  ReadSlot("null");
  EXPECT_EQ(model::GetEffect(*slot_), nullptr);
}

TEST_F(EffectSlotReaderTest, APluginEffectTakesItsStateAndANonEmptyParameterList) {
  ReadSlot(R"({"effect": "/plugins/verb.vst", "parameters": []})");
  EXPECT_EQ(ValueOf<std::string>(Instance(), "State"), "");
  EXPECT_EQ(Instance().GetChild("pluginParameters", 0), nullptr);

  ReadSlot(R"({"effect": "/plugins/verb.vst", "state": "abc", "parameters": [
              {"index": 4, "name": "Mix", "value": 0.5}, {"index": 1, "name": "Size", "value": 1}]})");
  EXPECT_EQ(ValueOf<std::string>(Instance(), "State"), "abc");
  const data::DataGroup* parameters = Instance().GetChild("pluginParameters", 0);
  ASSERT_NE(parameters, nullptr);
  ASSERT_EQ(model::GetPluginParameterCount(*parameters), 2);
  const data::DataGroup& first = *parameters->GetChild("pluginParameter", 0);
  EXPECT_EQ(ValueOf<std::int32_t>(first, "Index"), 4);
  EXPECT_EQ(ValueOf<std::string>(first, "Name"), "Mix");
  EXPECT_EQ(ValueOf<double>(first, "Value"), 0.5);
}

TEST_F(EffectSlotReaderTest, TheSwitchOfAnEffectThatFailedToLoadIsLeftAlone) {
  data::GetTypedValue<bool>(*model::GetBooleanMacro(*slot_), "Value")->Set(false, nullptr);
  ReadSlot(R"({"effect": "broken", "value": 0.5, "on": true})");
  EXPECT_TRUE(slot_->FailedToLoad().Get());
  EXPECT_FALSE(On());
}

TEST_F(EffectSlotReaderTest, SidechainDescriptionsNameTheTrimOfADeckOrPad) {
  struct Case {
    const char* description;
    const char* endpoint;
  };
  for (const Case& c :
       {Case{"sample_2", "deckChannel[2].channelStrip.trim"}, Case{"drums_3", "deckChannel[3].channelStrip.trim"},
        Case{"drums_1.pad_12", "deckChannel[1].drumsDeck.channelStrip[12].trim"},
        Case{"drums_1pad_12", "deckChannel[1].drumsDeck.channelStrip[12].trim"},
        Case{"sample_10.pad_2", "deckChannel[10].drumsDeck.channelStrip[2].trim"},
        Case{"before instrument_07 after", "deckChannel[07].channelStrip.trim"}}) {
    SCOPED_TRACE(c.description);
    ReadSlot(std::string(R"({"effect": "compressor", "value": 0, "sidechain": ")") + c.description + "\"}");
    const data::DataGroup& compressor = *model::GetCompressor(*model::GetEffect(*slot_));
    EXPECT_EQ(ValueOf<std::string>(compressor, "PendingSidechainEndpoint"), c.endpoint);
  }
}

TEST_F(EffectSlotReaderTest, RecordsThatDoNotFitFail) {
  struct Case {
    const char* text;
    int code;
    Texts lines;
  };
  const Case cases[] = {
      {"{}", 0, {"Member \"effect\" not found"}},
      {"[]", 0, {"Object expected - looking for member \"effect\""}},
      {R"({"effect": "missing"})", 1, {"Effect was not created"}},
      {R"({"effect": "echo"})", 0, {"Member \"value\" not found"}},
      {R"({"effect": "echo", "value": 0, "on": 1})", 0, {"Bool expected for effect on value"}},
      {R"({"effect": "compressor", "value": 0, "sidechain": 5})", 0, {"String expected for sidechain value"}},
      {R"({"effect": "compressor", "value": 0, "sidechain": "pad_2"})",
       0,
       {"Sidechain description is invalid: \"pad_2\""}},
      {R"({"effect": "echo", "value": 0, "sidechain": "sample_1"})",
       1,
       {"Effect has sidechain but has no compressor child"}},
      {R"({"effect": "/plugins/verb.vst", "parameters": [{"index": 1, "name": "Mix"}]})",
       0,
       {"Member \"value\" not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log_.Clear();
    EXPECT_EQ(ReadFailure(c.text), c.code);
    EXPECT_EQ(log_.Messages(Engine, Severity::Error), c.lines);
    EXPECT_EQ(slot_->EffectLoadCallbacks.Size(), 0u);
  }
}

}  // namespace
}  // namespace velmor::format::testing
