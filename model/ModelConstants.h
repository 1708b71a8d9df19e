#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "velmor/Constants.h"

namespace velmor::tidewheel::model {

// Fixed texts and tables shared by the model, the engine, the view and the library. They are
// complete before the entry point runs and never change, so any thread may read them.

// The texts and tables the model shares with the rest of the program (endpoint punctuation,
// asset-list URIs, three-state preferences, beat divisions, marker tag names) are the
// application-wide ones of velmor/Constants.h.

// Stands for "no tempo map" in serialised tempo-map texts.
inline constexpr std::string_view UNDEFINED_TEMPO_MAP = "undefined";

// The genre keys of the drums deck's sequence generator, in the order they are stepped through.
extern const std::vector<std::string> DRUMS_DECK_GENRES;

// The effect categories in the order the effects list shows and numbers them; "None" first.
extern const std::vector<std::string> EFFECT_CATEGORIES;

// One built-in effect preset: its resource path and the effect mode loading it sets.
using EffectPreset = std::pair<std::string, std::int32_t>;
// Category name to its presets, in list order. Leaf index 0 is "None"; presets are counted
// from 1 across the categories in EFFECT_CATEGORIES order.
extern const std::unordered_map<std::string, std::vector<EffectPreset>> EFFECTS_CATEGORY_MAP;

// Separates the project's name from the date and identifier in a backup file name.
inline constexpr std::string_view PROJECT_BACKUP_SUFFIX = " - Backup";

// Groove name to its points (source tick, target tick) within one period; the last point's
// source gives the period's length.
extern const std::map<std::string, std::vector<std::pair<double, double>>> GROOVE_TEMPLATES;

}  // namespace velmor::tidewheel::model
