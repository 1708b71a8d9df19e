#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::tidewheel::model {

// The built-in effect presets in the application's resources, numbered 1 to 42 through their
// categories in fixed order (a preset listed under two categories has two numbers); 0 stands
// for "None". Read-only; any thread.

// 0 for exactly "None"; the first number of the path; -1 for any other text.
std::int32_t EffectCatalogueIndexOf(std::string_view path);
// "None" for 0, the path for 1 to 42, empty otherwise.
std::string EffectCatalogueAt(std::int32_t number);
// The processing mode an effect slot takes from the preset: 2 for the reverbs and echoes, 1 for
// Stereo Pan, 0 for the others and for texts outside the catalogue.
std::int32_t EffectCatalogueModeOf(std::string_view path);

}  // namespace velmor::tidewheel::model
