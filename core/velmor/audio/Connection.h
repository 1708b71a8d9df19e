#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace velmor::audio {

enum class ConnectionType : std::int32_t { Audio = 0, Event = 1 };

// One edge of the audio graph: an audio connection joins one mono output channel to one mono
// input channel, an event connection an event output port to an event input port. Ordered
// field by field in declaration order.
struct Connection {
  std::int32_t sourceNode = 0;
  std::uint32_t sourcePort = 0;
  std::int32_t destinationNode = 0;
  std::uint32_t destinationPort = 0;
  ConnectionType type = ConnectionType::Audio;

  auto operator<=>(const Connection&) const = default;
  bool operator==(const Connection&) const = default;
};

struct ConnectionHash {
  std::size_t operator()(const Connection& c) const {
    std::uint64_t h = static_cast<std::uint32_t>(c.sourceNode);
    h = h * 0x9E3779B97F4A7C15ull ^ c.sourcePort;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.destinationNode);
    h = h * 0x9E3779B97F4A7C15ull ^ c.destinationPort;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.type);
    return std::hash<std::uint64_t>{}(h);
  }
};

}  // namespace velmor::audio
