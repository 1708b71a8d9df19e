#include <gtest/gtest.h>

#include <cmath>
#include <typeindex>

#include "AudioNodeTestSupport.h"
#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/MacroNodes.h"
#include "model/Metronome.h"
#include "model/MixerNodes.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Recording.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/TrackChannel.h"
#include "velmor/data/Connection.h"

namespace velmor::tidewheel::model {
namespace {

namespace audio_model = audio::model;
using Cardinality = data::DataGroup::Cardinality;
using ChildTypes = std::vector<data::DataGroup::ChildType>;

// Every key of the audio-node model with the class the factory makes for it.
const std::vector<std::pair<std::string, std::type_index>>& KeyTypes() {
  static const std::vector<std::pair<std::string, std::type_index>> types = {
      {"node", typeid(audio_model::Node)},
      {"nodeGroup", typeid(audio_model::NodeGroup)},
      {"graphIn", typeid(audio_model::GraphInNode)},
      {"out", typeid(audio_model::GraphOutNode)},
      {"passThrough", typeid(audio_model::PassThroughNode)},
      {"cacheNode", typeid(audio_model::CacheNode)},
      {"connection", typeid(audio_model::Connection)},
      {"macro", typeid(audio_model::MacroNode)},
      {"booleanMacro", typeid(audio_model::BooleanMacroNode)},
      {"effectMacro", typeid(audio_model::EffectMacroNode)},
      {"rule", typeid(audio_model::Rule)},
      {"range", typeid(audio_model::Range)},
      {"sampler", typeid(audio_model::SamplerNode)},
      {"sampleSlot", typeid(audio_model::SampleSlot)},
      {"sample", typeid(audio_model::Sample)},
      {"voice", typeid(audio_model::Voice)},
      {"samplePlaybackControlNode", typeid(audio_model::SamplePlaybackControlNode)},
      {"sourceDeckPlaybackControlNode", typeid(audio_model::SourceDeckPlaybackControlNode)},
      {"channelStrip", typeid(ChannelStrip)},
      {"trim", typeid(audio_model::TrimNode)},
      {"gain", typeid(audio_model::GainNode)},
      {"pan", typeid(audio_model::PanNode)},
      {"level", typeid(audio_model::LevelNode)},
      {"levelMeter", typeid(audio_model::LevelMeterNode)},
      {"autoFader", typeid(audio_model::AutoFaderNode)},
      {"basicLimiter", typeid(audio_model::BasicLimiterNode)},
      {"threeBandEQ", typeid(audio_model::ThreeBandEQNode)},
      {"isolatorEQ", typeid(audio_model::IsolatorEQNode)},
      {"biquadFilter", typeid(audio_model::BiquadFilterNode)},
      {"comboFilter", typeid(audio_model::ComboFilterNode)},
      {"preEffect", typeid(audio_model::PreEffectNode)},
      {"postEffect", typeid(audio_model::PostEffectNode)},
      {"recorder", typeid(audio_model::RecorderNode)},
      {"audioRecorder", typeid(audio_model::AudioRecorder)},
      {"audioInput", typeid(audio_model::AudioInput)},
      {"metronome", typeid(audio_model::Metronome)},
      {"sampleMetronome", typeid(audio_model::SampleMetronomeNode)},
      {"oscillator", typeid(audio_model::OscillatorNode)},
      {"audioTrackChannel", typeid(AudioTrackChannel)},
      {"masterChannel", typeid(MasterChannel)},
      {"sceneTrackChannel", typeid(SceneTrackChannel)},
      {"audioGraph", typeid(AudioGraph)},
      {"deckChannel", typeid(DeckChannel)},
      {"sourceDeck", typeid(SourceDeck)},
      {"drumsDeck", typeid(DrumsDeck)},
      {"instrumentDeck", typeid(InstrumentDeck)},
      {"pluginDeck", typeid(PluginDeck)},
      {"plugin", typeid(PluginNode)},
      {"pluginInstance", typeid(PluginInstance)},
      {"pluginParameter", typeid(PluginParameter)},
      {"pluginParameters", typeid(PluginParameters)},
      {"previewGain", typeid(PreviewGainNode)},
      {"audioDeckOutputConnections", typeid(AudioDeckOutputConnections)},
      {"preview", typeid(Preview)},
      {"muteSolo", typeid(MuteSoloNode)},
      {"effectSwitch", typeid(EffectSwitchNode)},
      {"audioDeckColorCollection", typeid(AudioDeckColorCollection)},
  };
  return types;
}

class AudioNodeStructureTest : public testing::AudioNodeFixture {
 protected:
  // The value at the endpoint below the audio graph.
  data::DataValueBase* ValueAt(const std::string& endpoint) {
    return dynamic_cast<data::DataValueBase*>(graph->FindByEndpoint(endpoint));
  }
  // Sends a number above and one below the value's range: each is held at the range's bound,
  // which the "MAX" and "MIN" presets give.
  template <typename T>
  void ExpectClamped(data::DataValue<T>& value, const std::string& above, const std::string& below) {
    EXPECT_EQ(SetData(value, above), testing::kSuccess);
    EXPECT_EQ(value.Get(), value.GetRange()->max);
    EXPECT_EQ(value.Get(), value.GetPresets().at("MAX"));
    EXPECT_EQ(SetData(value, below), testing::kSuccess);
    EXPECT_EQ(value.Get(), value.GetRange()->min);
    EXPECT_EQ(value.Get(), value.GetPresets().at("MIN"));
  }
};

TEST_F(AudioNodeStructureTest, FactoryMakesEveryGroupUnderItsKey) {
  for (const auto& [key, type] : KeyTypes()) {
    const auto group = Make(key);
    ASSERT_NE(group, nullptr) << key;
    EXPECT_EQ(group->GetName(), key);
    EXPECT_EQ(std::type_index(typeid(*group)), type) << key;
  }
  // Declared by audio track channels, but no class stands behind the key.
  EXPECT_EQ(factory.GetPrototype("clipChannelStrip"), nullptr);
  EXPECT_EQ(dynamic_cast<ChannelStrip*>(Make("clipChannelStrip").get()), nullptr);
}

TEST_F(AudioNodeStructureTest, ChannelsDeclareTheirChildrenInOrder) {
  const ChildTypes strip = {{"trim", Cardinality::One},        {"threeBandEQ", Cardinality::One},
                            {"comboFilter", Cardinality::One}, {"pan", Cardinality::One},
                            {"level", Cardinality::One},       {"effectsUnit", Cardinality::Many},
                            {"levelMeter", Cardinality::One},  {"muteSolo", Cardinality::One},
                            {"recorder", Cardinality::One},    {"connection", Cardinality::Many}};
  const ChildTypes channelTail = {
      {"channelStrip", Cardinality::One}, {"cacheNode", Cardinality::One}, {"connection", Cardinality::Many}};
  auto withTail = [&](ChildTypes own) {
    own.insert(own.end(), channelTail.begin(), channelTail.end());
    return own;
  };
  EXPECT_EQ(AppendChannelStripChildTypes({{"x", Cardinality::Many}}), withTail({{"x", Cardinality::Many}}));
  const std::vector<std::pair<std::string, ChildTypes>> expected = {
      {"channelStrip", strip},
      {"audioTrackChannel", withTail({{"sampler", Cardinality::One},
                                      {"clipChannelStrip", Cardinality::One},
                                      {"gain", Cardinality::One},
                                      {"samplePlaybackControlNode", Cardinality::Many}})},
      {"masterChannel", withTail({{"basicLimiter", Cardinality::One},
                                  {"recorder", Cardinality::One},
                                  {"metronome", Cardinality::One},
                                  {"preview", Cardinality::One},
                                  {"isolatorEQ", Cardinality::One}})},
      {"sceneTrackChannel", channelTail},
  };
  for (const auto& [key, types] : expected) EXPECT_EQ(Make(key)->GetChildTypes(), types) << key;
}

// Whether the parent admits a first and a second child of the key.
struct ChildCase {
  std::string parent;
  std::string child;
  bool first;
  bool second;
};

TEST_F(AudioNodeStructureTest, GroupsAdmitTheirDeclaredChildren) {
  const std::vector<ChildCase> cases = {
      {"nodeGroup", "trim", true, true},
      {"nodeGroup", "sample", true, true},
      {"audioGraph", "audioInput", true, true},
      {"connection", "node", false, false},
      {"range", "range", false, false},
      {"node", "node", false, false},
      {"graphIn", "node", false, false},
      {"out", "node", false, false},
      {"passThrough", "node", false, false},
      {"trim", "node", false, false},
      {"macro", "rule", true, true},
      {"macro", "range", false, false},
      {"booleanMacro", "rule", true, true},
      {"rule", "range", true, true},
      {"sampleSlot", "sample", true, false},
      {"sampler", "sampleSlot", true, true},
      {"sampler", "voice", true, true},
      {"sampler", "chokeGroup", true, true},
      {"sampler", "macro", true, true},
      {"sampler", "sample", false, false},
      {"channelStrip", "trim", true, false},
      {"channelStrip", "connection", true, true},
      {"audioRecorder", "recorder", true, false},
      {"audioRecorder", "cacheNode", true, false},
      {"audioInput", "levelMeter", true, false},
      {"metronome", "sampler", true, false},
      {"metronome", "sampleMetronome", true, false},
      {"metronome", "connection", true, true},
      {"masterChannel", "metronome", true, false},
      {"masterChannel", "channelStrip", true, false},
      {"masterChannel", "connection", true, true},
      {"audioTrackChannel", "samplePlaybackControlNode", true, true},
      {"deckChannel", "sourceDeck", true, false},
      {"deckChannel", "effectsUnit", true, false},
      {"sourceDeck", "channelStrip", true, true},
      {"plugin", "pluginInstance", true, false},
  };
  for (const ChildCase& test : cases) {
    SCOPED_TRACE(test.parent + " < " + test.child);
    const auto parent = Make(test.parent);
    EXPECT_EQ(parent->AddChild(Make(test.child)) != nullptr, test.first);
    EXPECT_EQ(parent->AddChild(Make(test.child)) != nullptr, test.second);
  }
}

// A value set through the registry to the sent JSON reads back as the expected text.
TEST_F(AudioNodeStructureTest, SetDataThroughTheRegistryClampsIntoTheRange) {
  const std::vector<ClampCase> cases = {
      {"trim", "Gain", "10", testing::Num(std::pow(10.0, 0.6))},
      {"trim", "Gain", "0.1", testing::Num(std::pow(10.0, -0.6))},
      {"level", "Gain", "1.2", testing::Num(1)},
      {"pan", "Position", "-3", testing::Num(-1)},
      {"threeBandEQ", "MidFrequency", "10", testing::Num(20)},
      {"threeBandEQ", "MidFrequency", "30000", testing::Num(20000)},
      {"autoFader", "Beats", "12", "11"},
      {"autoFader", "Beats", "1", "2"},
      {"effectMacro", "Value", "1.5", testing::Num(1)},
      {"effectMacro", "Value", "-0.2", testing::Num(0)},
      {"sample", "Attack", "12", testing::Num(10)},
      {"sample", "Release", "-1", testing::Num(0)},
      {"sourceDeckPlaybackControlNode", "CurrentBPM", "0.5", testing::Num(1)},
      {"sourceDeckPlaybackControlNode", "CurrentBPM", "2000", testing::Num(999)},
      {"sourceDeckPlaybackControlNode", "PitchCentOffset", "0.7", testing::Num(0.5)},
      {"sourceDeckPlaybackControlNode", "PitchSemitoneOffset", "30", testing::Num(24)},
      {"samplePlaybackControlNode", "TimeStretchMultiplier", "0.1", testing::Num(0.25)},
      {"sampler", "CurrentPolyphony", "0", "1"},
      {"sampler", "GlideDuration", "6", testing::Num(5)},
      {"biquadFilter", "Q", "0", testing::Num(0.0001)},
  };
  ExpectSetDataReadsBack(cases);
}

// Sends the two texts to the value and expects it held at its range's bounds.
TEST_F(AudioNodeStructureTest, EveryRangeHoldsValuesSentThroughTheRegistry) {
  for (const auto& [key, type] : KeyTypes()) {
    data::DataGroup* group = AddToTree(Make(key));
    for (const auto& value : group->GetValues()) {
      SCOPED_TRACE(key + "." + value->GetName());
      if (auto* number = dynamic_cast<data::DataValue<double>*>(value.get()); number && number->GetRange()) {
        ExpectClamped(*number, "1e12", "-1e12");
      } else if (auto* whole = dynamic_cast<data::DataValue<int>*>(value.get()); whole && whole->GetRange()) {
        ExpectClamped(*whole, "2147483647", "-2147483648");
      } else if (auto* count = dynamic_cast<data::DataValue<unsigned>*>(value.get()); count && count->GetRange()) {
        ExpectClamped(*count, "4294967295", "0");
      } else if (auto* flag = dynamic_cast<data::DataValue<bool>*>(value.get()); flag && flag->GetRange()) {
        EXPECT_EQ(flag->GetPresets().at("MIN"), false);
        EXPECT_EQ(flag->GetPresets().at("MAX"), true);
        EXPECT_EQ(flag->GetPresets().at("ORIGIN"), false);
      }
    }
  }
}

struct PresetCase {
  std::string key;
  std::string value;
  std::string preset;
  std::string expected;
};

TEST_F(AudioNodeStructureTest, PresetsAnswerByName) {
  const std::vector<PresetCase> cases = {
      {"effectMacro", "Value", "DEFAULT", testing::Num(0)},
      {"effectMacro", "Value", "MIN", testing::Num(0)},
      {"effectMacro", "Value", "MAX", testing::Num(1)},
      {"effectMacro", "Value", "ORIGIN", testing::Num(0)},
      {"biquadFilter", "Frequency", "DEFAULT", testing::Num(300)},
      {"biquadFilter", "Frequency", "ORIGIN", testing::Num(500)},
      {"autoFader", "Beats", "ORIGIN", "7"},
      {"isolatorEQ", "LowKill", "MIN", "0"},
      {"isolatorEQ", "LowKill", "MAX", "1"},
      {"isolatorEQ", "LowKill", "ORIGIN", "0"},
      {"sampler", "MostRecentPlayingSampleId", "NOT_PLAYING_SAMPLE_ID", "-1"},
      {"sampler", "CurrentPolyphony", "MAX", "4294967295"},
      {"sourceDeckPlaybackControlNode", "PitchSemitoneOffset", "STEP_VALUE", testing::Num(1)},
      {"sourceDeckPlaybackControlNode", "PitchCentOffset", "STEP_VALUE", testing::Num(0.01)},
      {"masterChannel", "WaveformViewDetail", "USER_MINIMUM", testing::Num(14.25)},
      {"audioTrackChannel", "WaveformViewDetail", "USER_MAXIMUM", testing::Num(1824)},
      {"trim", "Gain", "ORIGIN", testing::Num(1)},
  };
  for (const PresetCase& test : cases) {
    SCOPED_TRACE(test.key + "." + test.value + " " + test.preset);
    const auto group = Make(test.key);
    const data::DataValueBase* value = group->GetValue(test.value);
    ASSERT_NE(value, nullptr);
    const data::ValueVariant preset = value->GetPreset(test.preset);
    auto copy = value->Clone();
    ASSERT_TRUE(copy->AssignVariant(preset));
    EXPECT_EQ(copy->ToString(), test.expected);
  }
}

// The value at a control position on the value's curve.
struct CurveCase {
  std::string key;
  std::string value;
  double position;
  double expected;
};

TEST_F(AudioNodeStructureTest, ControlsMapOntoTheValuesCurve) {
  const double top = std::pow(10.0, 0.6);
  const std::vector<CurveCase> cases = {
      {"trim", "Gain", 0.5, 1.0},
      {"trim", "Gain", 1.0, top},
      {"level", "Gain", 0.5, 0.125},
      {"isolatorEQ", "MidGain", 0.5, 1.0},
      {"isolatorEQ", "HighGain", 1.0, top},
      {"threeBandEQ", "MidQ", 0.5, 1.0},
      {"sample", "Attack", 0.5, 1.25},
      {"sampler", "GlideDuration", 0.5, 0.625},
      {"biquadFilter", "Frequency", 0.0, 20.0},
  };
  for (const CurveCase& test : cases) {
    SCOPED_TRACE(test.key + "." + test.value);
    const auto group = Make(test.key);
    const auto* value = data::GetTypedValue<double>(*group, test.value);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->GetRange(), nullptr);
    EXPECT_NEAR(value->GetRange()->Map(test.position), test.expected, 1e-9);
  }
  const auto isolator = Make("isolatorEQ");
  EXPECT_NEAR(data::GetTypedValue<double>(*isolator, "LowGain")->GetRange()->exponent, 1.993157, 1e-6);
}

}  // namespace
}  // namespace velmor::tidewheel::model
