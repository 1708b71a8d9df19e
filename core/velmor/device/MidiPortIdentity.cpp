#include "velmor/device/MidiPortIdentity.h"

#include <charconv>

#include "velmor/device/MidiSipHash.h"

namespace velmor::device::midi {
namespace {

// Never change: device identifiers stored in settings are derived from it.
constexpr SipHashKey kPortKey = {0x56, 0x65, 0x6c, 0x6d, 0x6f, 0x72, 0x4d, 0x69,
                                 0x64, 0x69, 0x50, 0x6f, 0x72, 0x74, 0x73, 0x21};

}  // namespace

std::uint64_t HashPortKey(std::string_view key) {
  return SipHash24(kPortKey, {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
}

PortIdentity MakePortIdentity(std::string_view key) {
  const std::uint64_t hash = HashPortKey(key);
  return {ToHexText(hash), ToHexText(hash + 1)};
}

std::string ToHexText(std::uint64_t value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof(text), value, 16);
  return std::string(text, result.ptr);
}

}  // namespace velmor::device::midi
