#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmor::tidewheel::model {

// Fixed texts and tables shared by the model, the engine, the view and the library. They are
// complete before the entry point runs and never change, so any thread may read them.

// Endpoint paths: child names joined by the separator, with the index of a repeating child
// type in brackets.
inline constexpr std::string_view ENDPOINT_SEPARATOR = ".";
inline constexpr std::string_view ENDPOINT_INDEX_OPEN = "[";
inline constexpr std::string_view ENDPOINT_INDEX_CLOSE = "]";

// The three-state preference texts of the settings that may defer to the DJ program.
inline constexpr std::string_view TRI_STATE_PULL_FROM_DJ = "pull_from_dj";
inline constexpr std::string_view TRI_STATE_ENABLED = "enabled";
inline constexpr std::string_view TRI_STATE_DISABLED = "disabled";

// Asset-list URIs: the container's identifier or the percent-encoded space name completes
// the prefixes; the other two are whole URIs.
inline constexpr std::string_view ASSET_LIST_CONTAINER_URI_PREFIX = "assetlist://container/";
inline constexpr std::string_view ASSET_LIST_SPACE_URI_PREFIX = "assetlist://space/";
inline constexpr std::string_view ASSET_LIST_COMPOUND_URI = "assetlist://compound";
inline constexpr std::string_view ASSET_LIST_LIBRARY_URI = "assetlist://library";

// Stands for "no tempo map" in serialised tempo-map texts.
inline constexpr std::string_view UNDEFINED_TEMPO_MAP = "undefined";

// Division index to length in beats: entry i is 2 to the power (i - 4), for i from 0 to 10.
extern const std::map<std::int32_t, double> BEAT_DIVISIONS;

// The genre keys of the drums deck's sequence generator, in the order they are stepped through.
extern const std::vector<std::string> DRUMS_DECK_GENRES;

// The effect categories in the order the effects list shows and numbers them; "None" first.
extern const std::vector<std::string> EFFECT_CATEGORIES;

// One built-in effect preset: its resource path and the effect mode loading it sets.
using EffectPreset = std::pair<std::string, std::int32_t>;
// Category name to its presets, in list order. Leaf index 0 is "None"; presets are counted
// from 1 across the categories in EFFECT_CATEGORIES order.
extern const std::unordered_map<std::string, std::vector<EffectPreset>> EFFECTS_CATEGORY_MAP;

// Entry type names of the markers tag of an audio file.
inline constexpr std::string_view MARKER_TAG_COLOR = "COLOR";
inline constexpr std::string_view MARKER_TAG_CUE = "CUE";
inline constexpr std::string_view MARKER_TAG_LOOP = "LOOP";
inline constexpr std::string_view MARKER_TAG_BPMLOCK = "BPMLOCK";
inline constexpr std::string_view MARKER_TAG_FLIP = "FLIP";

// Separates the project's name from the date and identifier in a backup file name.
inline constexpr std::string_view PROJECT_BACKUP_SUFFIX = " - Backup";

// Groove name to its points (source tick, target tick) within one period; the last point's
// source gives the period's length.
extern const std::map<std::string, std::vector<std::pair<double, double>>> GROOVE_TEMPLATES;

}  // namespace velmor::tidewheel::model
