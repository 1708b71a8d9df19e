#pragma once

#include <cstdint>

namespace velmor::library {

// The number of an asset attribute (0 to 41; 42 for none), as asset-list columns store it.
// The named attributes belong to the library.
enum class AssetAttribute : std::uint16_t {};

}  // namespace velmor::library
