#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace velmor::device::midi {

using SipHashKey = std::array<std::uint8_t, 16>;

// SipHash-2-4 of `data` under `key`: the 64-bit result read as the algorithm's little-endian
// output. Pure; any thread.
std::uint64_t SipHash24(const SipHashKey& key, std::span<const std::uint8_t> data);

}  // namespace velmor::device::midi
