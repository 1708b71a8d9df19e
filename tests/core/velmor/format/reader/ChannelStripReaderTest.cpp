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

class ChannelStripReaderTest : public ReaderFixture {
 protected:
  ChannelStripReaderTest() : strip_(AddChannelStrip(*audioGraph_->AddChild(std::make_unique<model::DeckChannel>()))) {}

  void ReadStrip(const ProjectReader& reader, const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.HasParseError()) << text;
    reader.ReadChannelStrip(strip_, document, {});
  }
  void ReadStrip(const std::string& text) { ReadStrip(reader_, text); }
  int ReadFailure(const std::string& text) {
    return FailureCode([&] { ReadStrip(text); });
  }
  model::EffectsUnit& Unit(int index) { return *strip_.GetTypedChild<model::EffectsUnit>("effectsUnit", index); }
  int SlotCount(int unit) { return static_cast<int>(Unit(unit).GetChildCount("effectSlot")); }
  model::EffectSlot& Slot(int unit, int index) { return *model::GetEffectSlot(Unit(unit), index); }
  bool MuteSolo(const char* name) { return ValueOf<bool>(*model::GetMuteSolo(strip_), name); }
  static double NodeValue(const data::DataGroup& strip, const char* node, const char* name) {
    return ValueOf<double>(*strip.GetChild(node, 0), name);
  }

  ::velmor::testing::LogCapture log_;
  model::ChannelStrip& strip_;
};

TEST_F(ChannelStripReaderTest, AnEmptyRecordTakesEveryDefault) {
  Unit(0).SetEffectSlotCount(2);
  data::GetTypedValue<double>(*strip_.GetChild("level", 0), "Gain")->Set(0.5, nullptr);
  data::GetTypedValue<bool>(*model::GetMuteSolo(strip_), "Muted")->Set(true, nullptr);
  ReadStrip("{}");
  EXPECT_EQ(NodeValue(strip_, "trim", "Gain"), 1.0);
  EXPECT_EQ(NodeValue(strip_, "threeBandEQ", "HighGain"), 0.0);
  EXPECT_EQ(NodeValue(strip_, "comboFilter", "Value"), 0.0);
  EXPECT_EQ(NodeValue(strip_, "pan", "Position"), 0.0);
  EXPECT_EQ(NodeValue(strip_, "level", "Gain"), 1.0);
  EXPECT_EQ(Unit(0).BeatsMultiplier().Get(), 7);
  EXPECT_EQ(Unit(1).BeatsMultiplier().Get(), 7);
  EXPECT_EQ(SlotCount(0), 0);
  EXPECT_EQ(SlotCount(1), 3);
  EXPECT_FALSE(MuteSolo("Muted"));
  EXPECT_FALSE(MuteSolo("Soloed"));
  EXPECT_EQ(ValueOf<std::int32_t>(strip_, "SelectedFilterPanDropdownIndex"), 0);
  EXPECT_TRUE(loader_.loads.empty());
}

TEST_F(ChannelStripReaderTest, EffectListsSetTheSlotCountsBeforeAnySlotIsRead) {
  ReadStrip(
      R"({"pre_gain_effects": [{"effect": "delay", "value": 0.25}, null], "post_fader_effects": [null, {"effect": "/plugins/verb.vst", "state": "s"}],
                "gain": 2.0, "pan": -0.5, "mute": true, "solo": true, "pre_gain_effects_beats": 3})");
  EXPECT_EQ(SlotCount(0), 2);
  EXPECT_EQ(SlotCount(1), 2);
  // A plug-in path loads in the slot itself; only presets go through the loader.
  EXPECT_EQ(loader_.loads, (Texts{"delay"}));
  EXPECT_EQ(Slot(0, 0).MacroValue().Get(), 0.25);
  EXPECT_EQ(model::GetEffect(Slot(0, 1)), nullptr);
  EXPECT_EQ(model::GetEffect(Slot(1, 0)), nullptr);
  const data::DataGroup& plugin = *model::GetPlugin(*model::GetEffect(Slot(1, 1)));
  EXPECT_EQ(ValueOf<std::string>(*model::GetPluginInstance(plugin), "State"), "s");
  EXPECT_EQ(NodeValue(strip_, "trim", "Gain"), 2.0);
  EXPECT_EQ(NodeValue(strip_, "pan", "Position"), -0.5);
  EXPECT_EQ(Unit(0).BeatsMultiplier().Get(), 3);
  EXPECT_TRUE(MuteSolo("Muted"));
  EXPECT_TRUE(MuteSolo("Soloed"));
}

TEST_F(ChannelStripReaderTest, ADeckPresetKeepsMuteAndSolo) {
  const ProjectReader preset{schema_, serialization_, resources_, projectFolder_, contentFolder_, true, {}};
  ReadStrip(preset, R"({"mute": 1, "solo": true})");
  EXPECT_FALSE(MuteSolo("Muted"));
  EXPECT_FALSE(MuteSolo("Soloed"));
}

TEST_F(ChannelStripReaderTest, RecordsThatDoNotFitFail) {
  struct Case {
    const char* text;
    int code;
    Texts lines;
  };
  for (const Case& c : {Case{R"({"mute": 1})", 0, {"Mute value must be bool"}},
                        Case{R"({"solo": "yes"})", 0, {"Solo value must be bool"}},
                        Case{R"({"post_fader_effects": [{}]})", 0, {"Member \"effect\" not found"}},
                        Case{R"({"pre_gain_effects": [null,null,null,null,null,null,null,null,null,null,null,null,
                                                      null,null,null,null,null]})",
                             0,
                             {"Too many effect slots: 17, at most 16"}}}) {
    SCOPED_TRACE(c.text);
    log_.Clear();
    EXPECT_EQ(ReadFailure(c.text), c.code);
    EXPECT_EQ(log_.Messages(Engine, Severity::Error), c.lines);
  }

  strip_.RemoveChild(model::GetMuteSolo(strip_), nullptr);
  log_.Clear();
  EXPECT_EQ(ReadFailure("{}"), 1);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Failed to get child group"});
  strip_.RemoveChild(&Unit(1), nullptr);
  log_.Clear();
  EXPECT_EQ(ReadFailure(R"({"mute": false})"), 1);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Failed to get child group at index 1"});
}

TEST_F(ChannelStripReaderTest, AnUnknownCallbackKeyIsAFaultOfTheTable) {
  EXPECT_EQ(FailureCode([&] { reader_.ReadChannelStripValue("gain", rapidjson::Value(1.0), {}, strip_); }), 2);
  EXPECT_EQ(log_.Messages(Engine, Severity::Error), Texts{"Unrecognized argument \"gain\""});
}

}  // namespace
}  // namespace velmor::format::testing
