#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "velmor/format/AutomationParameterNames.h"

namespace velmor::tidewheel {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

const std::string kPluginParameter = "pluginInstance.pluginParameters.pluginParameter[{p}].Value";

Rows StripEffectRows(const std::string& namePrefix, const std::string& strip) {
  return {{namePrefix + "pre_gain_effect_{e}_on", strip + ".effectsUnit[0].effectSlot[{e}].booleanMacro.Value"},
          {namePrefix + "pre_gain_effect_{e}_value", strip + ".effectsUnit[0].effectSlot[{e}].effect.effectMacro[0].Value"},
          {namePrefix + "pre_gain_effect_{e}_plugin_{p}",
           strip + ".effectsUnit[0].effectSlot[{e}].effect.plugin[0]." + kPluginParameter},
          {namePrefix + "post_fader_effect_{e}_on", strip + ".effectsUnit[1].effectSlot[{e}].booleanMacro.Value"},
          {namePrefix + "post_fader_effect_{e}_value",
           strip + ".effectsUnit[1].effectSlot[{e}].effect.effectMacro[0].Value"},
          {namePrefix + "post_fader_effect_{e}_plugin_{p}",
           strip + ".effectsUnit[1].effectSlot[{e}].effect.plugin[0]." + kPluginParameter}};
}

Rows Concatenated(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// The whole table as files name it, written out row by row.
Rows ExpectedCommon() {
  return Concatenated({{"gain", "channelStrip.trim.Gain"},
                       {"high_eq", "channelStrip.threeBandEQ.HighGain"},
                       {"mid_eq", "channelStrip.threeBandEQ.MidGain"},
                       {"low_eq", "channelStrip.threeBandEQ.LowGain"},
                       {"filter", "channelStrip.comboFilter.Value"},
                       {"pan", "channelStrip.pan.Position"},
                       {"volume", "channelStrip.level.Gain"},
                       {"mute", "channelStrip.muteSolo.Muted"}},
                      StripEffectRows("", "channelStrip"));
}

Rows ExpectedDrums() {
  const std::string strip = "drumsDeck.channelStrip[{i}]";
  const std::string cue = "drumsDeck.drumsPlaybackControlNode.drumsPlaybackControlNodeCue[{i}]";
  return Concatenated({{"drum_{i}_gain", strip + ".trim.Gain"},
                       {"drum_{i}_high_eq", strip + ".threeBandEQ.HighGain"},
                       {"drum_{i}_mid_eq", strip + ".threeBandEQ.MidGain"},
                       {"drum_{i}_low_eq", strip + ".threeBandEQ.LowGain"},
                       {"drum_{i}_filter", strip + ".comboFilter.Value"},
                       {"drum_{i}_mute", strip + ".muteSolo.Muted"},
                       {"drum_{i}_pan", strip + ".pan.Position"},
                       {"drum_{i}_volume", strip + ".level.Gain"},
                       {"drum_{i}_key_shift", cue + ".PitchSemitoneOffset"},
                       {"drum_{i}_time_stretch", cue + ".PlaybackSpeed"}},
                      StripEffectRows("drum_{i}_", strip));
}

Rows ExpectedSample() {
  const std::string strip = "sourceDeck.channelStrip[{i}]";
  const std::string node = "sourceDeck.samplePlaybackControlNode[{i}]";
  return Concatenated({{"key_shift", "sourceDeck.sourceDeckPlaybackControlNode.PitchSemitoneOffset"},
                       {"pitch_shift", "sourceDeck.sourceDeckPlaybackControlNode.PitchCentOffset"},
                       {"bpm", "sourceDeck.sourceDeckPlaybackControlNode.CurrentBPM"},
                       {"cue_{i}_gain", strip + ".trim.Gain"},
                       {"cue_{i}_high_eq", strip + ".threeBandEQ.HighGain"},
                       {"cue_{i}_mid_eq", strip + ".threeBandEQ.MidGain"},
                       {"cue_{i}_low_eq", strip + ".threeBandEQ.LowGain"},
                       {"cue_{i}_filter", strip + ".comboFilter.Value"},
                       {"cue_{i}_mute", strip + ".muteSolo.Muted"},
                       {"cue_{i}_pan", strip + ".pan.Position"},
                       {"cue_{i}_volume", strip + ".level.Gain"},
                       {"cue_{i}_key_shift", node + ".PitchSemitoneOffset"},
                       {"cue_{i}_time_stretch", node + ".TimeStretchMultiplier"}},
                      StripEffectRows("cue_{i}_", strip));
}

std::string BraceText(const ParameterNamePattern& pattern) {
  std::string text;
  for (const PatternSegment& segment : pattern) {
    text += segment.kind == PatternSegment::Kind::Literal ? segment.text : "{" + segment.text + "}";
  }
  return text;
}

// A brace text with its variables replaced by sample digits, a leading zero among them.
std::string WithDigits(std::string text) {
  const std::pair<const char*, const char*> digits[] = {{"{i}", "07"}, {"{e}", "2"}, {"{p}", "130"}};
  for (const auto& [variable, value] : digits) {
    for (std::size_t at = text.find(variable); at != std::string::npos; at = text.find(variable)) {
      text.replace(at, 3, value);
    }
  }
  return text;
}

TEST(AutomationParameterNamesTest, EveryListHoldsItsRowsInOrderAndEachRowTranslatesBothWays) {
  const std::pair<std::string, Rows> lists[] = {{"", ExpectedCommon()},
                                                {"Drums", ExpectedDrums()},
                                                {"Instrument", {}},
                                                {"Plugin", {{"plugin_{p}", "pluginDeck.plugin." + kPluginParameter}}},
                                                {"Sample", ExpectedSample()}};
  EXPECT_EQ(DeckTypeParameterMappings.size(), 4u);
  for (const auto& [deckType, expected] : lists) {
    SCOPED_TRACE(deckType);
    const auto& mappings = deckType.empty() ? CommonParameterMappings : DeckTypeParameterMappings.at(deckType);
    ASSERT_EQ(mappings.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
      SCOPED_TRACE(expected[row].first);
      EXPECT_EQ(BraceText(mappings[row].user), expected[row].first);
      EXPECT_EQ(BraceText(mappings[row].endpoint), expected[row].second);
      const std::string name = WithDigits(expected[row].first);
      const std::string endpoint = WithDigits(expected[row].second);
      EXPECT_EQ(UserRepresentationToEndpoint(deckType, name), endpoint);
      EXPECT_EQ(EndpointToUserRepresentation(deckType, endpoint), name);
    }
  }
}

TEST(AutomationParameterNamesTest, NamesToEndpoints) {
  struct Case {
    const char* deckType;
    const char* name;
    const char* endpoint;
  };
  const Case cases[] = {
      {"Sample", "gain", "channelStrip.trim.Gain"},
      {"Drums", "drum_3_pre_gain_effect_1_plugin_12",
       "drumsDeck.channelStrip[3].effectsUnit[0].effectSlot[1].effect.plugin[0].pluginInstance.pluginParameters."
       "pluginParameter[12].Value"},
      {"Sample", "cue_2_post_fader_effect_0_plugin_17",
       "sourceDeck.channelStrip[2].effectsUnit[1].effectSlot[0].effect.plugin[0].pluginInstance.pluginParameters."
       "pluginParameter[17].Value"},
      {"", "pan", "channelStrip.pan.Position"},
      {"Instrument", "pan", "channelStrip.pan.Position"},
      {"Sample", "key_shift", "sourceDeck.sourceDeckPlaybackControlNode.PitchSemitoneOffset"},
      {"Sample", "cue_2_key_shift", "sourceDeck.samplePlaybackControlNode[2].PitchSemitoneOffset"},
      {"Plugin", "plugin_7", "pluginDeck.plugin.pluginInstance.pluginParameters.pluginParameter[7].Value"},
      {"Sample", "cue_03_gain", "sourceDeck.channelStrip[03].trim.Gain"},
      // A name only another deck type knows, or none does.
      {"Sample", "drum_0_gain", ""},
      {"", "drum_3_pan", ""},
      {"", "key_shift", ""},
      {"Drums", "key_shift", ""},
      {"Instrument", "key_shift", ""},
      {"Instrument", "plugin_5", ""},
      // Digits missing, text left over, other case, a trailing blank.
      {"Sample", "cue__gain", ""},
      {"Drums", "drum__gain", ""},
      {"Sample", "cue_1_gain_x", ""},
      {"", "gain2", ""},
      {"", "gain_", ""},
      {"", "Gain", ""},
      {"", "gain ", ""},
      {"", "", ""},
      // A deck type no deck has searches the common list only.
      {"Synth", "volume", "channelStrip.level.Gain"},
      {"Synth", "cue_1_gain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.deckType) + " / " + c.name);
    EXPECT_EQ(UserRepresentationToEndpoint(c.deckType, c.name), c.endpoint);
  }
}

TEST(AutomationParameterNamesTest, EndpointsToNames) {
  struct Case {
    const char* deckType;
    const char* endpoint;
    const char* name;
  };
  const Case cases[] = {
      {"", "channelStrip.trim.Gain", "gain"},
      {"Drums", "drumsDeck.drumsPlaybackControlNode.drumsPlaybackControlNodeCue[15].PlaybackSpeed",
       "drum_15_time_stretch"},
      {"Sample", "sourceDeck.channelStrip[2].muteSolo.Muted", "cue_2_mute"},
      {"", "sourceDeck.channelStrip[2].muteSolo.Muted", ""},
      {"Sample", "sourceDeck.channelStrip[].trim.Gain", ""},
      {"Sample", "sourceDeck.channelStrip[x].trim.Gain", ""},
      {"", "channelStrip.trim.gain", ""},
      {"Synth", "channelStrip.pan.Position", "pan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.deckType) + " / " + c.endpoint);
    EXPECT_EQ(EndpointToUserRepresentation(c.deckType, c.endpoint), c.name);
  }
}

TEST(AutomationParameterNamesTest, TranslationKeepsTheFirstCaptureAndRefusesAnUnboundTarget) {
  using Kind = PatternSegment::Kind;
  const ParameterNamePattern twice{{Kind::Variable, "i"}, {Kind::Literal, "-"}, {Kind::Variable, "i"}};
  const ParameterNamePattern once{{Kind::Literal, "x"}, {Kind::Variable, "i"}};
  EXPECT_EQ(TranslateParameterName("12-34", twice, once), "x12");
  EXPECT_EQ(TranslateParameterName("0012-3", twice, twice), "0012-0012");
  const ParameterNamePattern other{{Kind::Variable, "p"}};
  EXPECT_THROW(TranslateParameterName("x5", once, other), std::out_of_range);
  EXPECT_EQ(TranslateParameterName("y5", once, other), "");
}

}  // namespace
}  // namespace velmor::tidewheel
