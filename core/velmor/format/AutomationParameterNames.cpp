#include "velmor/format/AutomationParameterNames.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string_view>

namespace velmor::tidewheel {
namespace {

// One family of parameters below a common name prefix and path prefix; text in braces is a
// variable ("cue_{i}_gain").
struct Row {
  std::string_view name;
  std::string_view path;
};

// A channel strip's own parameters, relative to the strip.
constexpr Row kStripLevels[] = {{"gain", "trim.Gain"},
                                {"high_eq", "threeBandEQ.HighGain"},
                                {"mid_eq", "threeBandEQ.MidGain"},
                                {"low_eq", "threeBandEQ.LowGain"},
                                {"filter", "comboFilter.Value"}};
constexpr Row kStripPanAndVolume[] = {{"pan", "pan.Position"}, {"volume", "level.Gain"}};
constexpr Row kStripMute[] = {{"mute", "muteSolo.Muted"}};

// Effects unit 0 of a channel strip is the pre-gain unit, effects unit 1 the post-fader unit.
constexpr Row kEffectsUnits[] = {{"pre_gain_effect_{e}_", "effectsUnit[0].effectSlot[{e}]."},
                                 {"post_fader_effect_{e}_", "effectsUnit[1].effectSlot[{e}]."}};
constexpr Row kEffectSlot[] = {
    {"on", "booleanMacro.Value"},
    {"value", "effect.effectMacro[0].Value"},
    {"plugin_{p}", "effect.plugin[0].pluginInstance.pluginParameters.pluginParameter[{p}].Value"}};

constexpr Row kSourceDeck[] = {{"key_shift", "PitchSemitoneOffset"},
                               {"pitch_shift", "PitchCentOffset"},
                               {"bpm", "CurrentBPM"}};
constexpr Row kDrumPlayback[] = {{"key_shift", "PitchSemitoneOffset"}, {"time_stretch", "PlaybackSpeed"}};
constexpr Row kCuePlayback[] = {{"key_shift", "PitchSemitoneOffset"}, {"time_stretch", "TimeStretchMultiplier"}};
constexpr Row kPluginDeck[] = {{"plugin_{p}", "pluginDeck.plugin.pluginInstance.pluginParameters.pluginParameter[{p}].Value"}};

ParameterNamePattern ParsePattern(std::string_view text) {
  ParameterNamePattern pattern;
  while (!text.empty()) {
    if (text.front() == '{') {
      const std::size_t close = text.find('}');
      pattern.push_back({PatternSegment::Kind::Variable, std::string(text.substr(1, close - 1))});
      text.remove_prefix(close + 1);
    } else {
      const std::size_t open = std::min(text.find('{'), text.size());
      pattern.push_back({PatternSegment::Kind::Literal, std::string(text.substr(0, open))});
      text.remove_prefix(open);
    }
  }
  return pattern;
}

void Append(std::vector<ParameterNameMapping>& list, std::string_view namePrefix, std::string_view pathPrefix,
            std::span<const Row> rows) {
  for (const Row& row : rows) {
    list.push_back({ParsePattern(std::string(namePrefix) + std::string(row.name)),
                    ParsePattern(std::string(pathPrefix) + std::string(row.path))});
  }
}

void AppendEffects(std::vector<ParameterNameMapping>& list, std::string_view namePrefix,
                   std::string_view stripPrefix) {
  for (const Row& unit : kEffectsUnits) {
    Append(list, std::string(namePrefix) + std::string(unit.name), std::string(stripPrefix) + std::string(unit.path),
           kEffectSlot);
  }
}

std::vector<ParameterNameMapping> MakeCommonMappings() {
  std::vector<ParameterNameMapping> list;
  Append(list, "", "channelStrip.", kStripLevels);
  Append(list, "", "channelStrip.", kStripPanAndVolume);
  Append(list, "", "channelStrip.", kStripMute);
  AppendEffects(list, "", "channelStrip.");
  return list;
}

// The parameters of each pad of a drums deck or cue of a sample deck: the pad's own channel
// strip and playback control.
void AppendPadMappings(std::vector<ParameterNameMapping>& list, std::string_view namePrefix,
                       std::string_view stripPrefix, std::string_view playbackPrefix, std::span<const Row> playback) {
  Append(list, namePrefix, stripPrefix, kStripLevels);
  Append(list, namePrefix, stripPrefix, kStripMute);
  Append(list, namePrefix, stripPrefix, kStripPanAndVolume);
  Append(list, namePrefix, playbackPrefix, playback);
  AppendEffects(list, namePrefix, stripPrefix);
}

std::unordered_map<std::string, std::vector<ParameterNameMapping>> MakeDeckTypeMappings() {
  std::vector<ParameterNameMapping> drums;
  AppendPadMappings(drums, "drum_{i}_", "drumsDeck.channelStrip[{i}].",
                    "drumsDeck.drumsPlaybackControlNode.drumsPlaybackControlNodeCue[{i}].", kDrumPlayback);
  std::vector<ParameterNameMapping> plugin;
  Append(plugin, "", "", kPluginDeck);
  std::vector<ParameterNameMapping> sample;
  Append(sample, "", "sourceDeck.sourceDeckPlaybackControlNode.", kSourceDeck);
  AppendPadMappings(sample, "cue_{i}_", "sourceDeck.channelStrip[{i}].", "sourceDeck.samplePlaybackControlNode[{i}].",
                    kCuePlayback);
  std::unordered_map<std::string, std::vector<ParameterNameMapping>> map;
  map.emplace("Drums", std::move(drums));
  map.emplace("Instrument", std::vector<ParameterNameMapping>());
  map.emplace("Plugin", std::move(plugin));
  map.emplace("Sample", std::move(sample));
  return map;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lookup(const std::string& deckType, const std::string& text, ParameterNamePattern ParameterNameMapping::*from,
                   ParameterNamePattern ParameterNameMapping::*to) {
  std::vector<const std::vector<ParameterNameMapping>*> lists{&CommonParameterMappings};
  if (const auto found = DeckTypeParameterMappings.find(deckType); found != DeckTypeParameterMappings.end()) {
    lists.push_back(&found->second);
  }
  for (const auto* list : lists) {
    for (const ParameterNameMapping& mapping : *list) {
      std::string translated = TranslateParameterName(text, mapping.*from, mapping.*to);
      if (!translated.empty()) return translated;
    }
  }
  return {};
}

}  // namespace

const std::vector<ParameterNameMapping> CommonParameterMappings = MakeCommonMappings();
const std::unordered_map<std::string, std::vector<ParameterNameMapping>> DeckTypeParameterMappings =
    MakeDeckTypeMappings();

std::string TranslateParameterName(const std::string& input, const ParameterNamePattern& source,
                                   const ParameterNamePattern& target) {
  std::map<std::string, std::string, std::less<>> captures;
  std::size_t position = 0;
  for (const PatternSegment& segment : source) {
    if (segment.kind == PatternSegment::Kind::Literal) {
      if (input.compare(position, segment.text.size(), segment.text) != 0) return {};
      position += segment.text.size();
      continue;
    }
    std::size_t end = position;
    while (end < input.size() && IsDecimalDigit(input[end])) ++end;
    if (end == position) return {};
    captures.emplace(segment.text, input.substr(position, end - position));  // the first capture stands
    position = end;
  }
  if (position != input.size()) return {};
  std::string result;
  for (const PatternSegment& segment : target) {
    result += segment.kind == PatternSegment::Kind::Literal ? segment.text : captures.at(segment.text);
  }
  return result;
}

std::string UserRepresentationToEndpoint(const std::string& deckType, const std::string& name) {
  return Lookup(deckType, name, &ParameterNameMapping::user, &ParameterNameMapping::endpoint);
}

std::string EndpointToUserRepresentation(const std::string& deckType, const std::string& endpoint) {
  return Lookup(deckType, endpoint, &ParameterNameMapping::endpoint, &ParameterNameMapping::user);
}

}  // namespace velmor::tidewheel
