#include "velmor/device/SmfEvent.h"

namespace velmor::midi {
namespace {

constexpr int kMaxQuantityBytes = 4;
constexpr std::uint64_t kQuantityLimit = std::uint64_t{1} << (7 * kMaxQuantityBytes);

constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kSequencerSpecific = 0x7F;

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeVariableLength(std::uint64_t value) {
  if (value >= kQuantityLimit) return std::nullopt;
  int groups = 1;
  while (groups < kMaxQuantityBytes && (value >> (7 * groups)) != 0) ++groups;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(groups);
  for (int group = groups - 1; group >= 0; --group) {
    const auto bits = static_cast<std::uint8_t>((value >> (7 * group)) & 0x7F);
    bytes.push_back(group == 0 ? bits : static_cast<std::uint8_t>(bits | 0x80));
  }
  return bytes;
}

SmfEvent::SmfEvent(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
  // Each run alone at the limit already fails, so the sum cannot wrap.
  if (first.size() >= kQuantityLimit || second.size() >= kQuantityLimit) return;
  const auto length = EncodeVariableLength(first.size() + second.size());
  if (!length) return;
  bytes.reserve(2 + length->size() + first.size() + second.size());
  bytes.push_back(kMetaEvent);
  bytes.push_back(kSequencerSpecific);
  bytes.insert(bytes.end(), length->begin(), length->end());
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
}

}  // namespace velmor::midi
