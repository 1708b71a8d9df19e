#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::device::midi {

// The group and identifier texts of one port: the group is a fixed-key SipHash-2-4 of the port's
// identity key in lower-case hexadecimal without leading zeros, the identifier the same hash
// plus one (modulo 2^64). Both end up in device identifiers that settings store, so they must
// be the same in every run and on every machine.
struct PortIdentity {
  std::string group;
  std::string identifier;
};

// The hash of an identity key under the one key used for every port. Pure; any thread.
std::uint64_t HashPortKey(std::string_view key);

// The texts for an identity key. Pure; any thread.
PortIdentity MakePortIdentity(std::string_view key);

// `value` in lower-case hexadecimal, no prefix, no leading zeros ("0" for zero).
std::string ToHexText(std::uint64_t value);

}  // namespace velmor::device::midi
