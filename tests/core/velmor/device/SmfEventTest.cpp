#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "velmor/device/SequencerSpecificEvent.h"
#include "velmor/device/SmfEvent.h"

namespace velmor::device::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SmfEvent, VariableLengthQuantityUsesOneToFourBytes) {
  const struct {
    std::uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmor::midi::EncodeVariableLength(c.value), c.bytes) << "value " << c.value;
  }
  EXPECT_FALSE(velmor::midi::EncodeVariableLength(std::uint64_t{1} << 28));
  EXPECT_FALSE(velmor::midi::EncodeVariableLength(~std::uint64_t{0}));
}

TEST(SmfEvent, WritesBothRunsAfterTheirCombinedLength) {
  const Bytes first = {0x01, 0x02};
  const Bytes second = {0x03};
  const velmor::midi::SmfEvent event(first, second);
  EXPECT_EQ(event.bytes, (Bytes{0xFF, 0x7F, 0x03, 0x01, 0x02, 0x03}));
  EXPECT_EQ(event.tick, 0);
}

TEST(SequencerSpecificEvent, EmptyPayloadIsTheHeaderAndTheKind) {
  EXPECT_EQ(MakeSequencerSpecificEvent(2, {}).bytes, (Bytes{0xFF, 0x7F, 0x04, 0x00, 0x20, 0x7F, 0x02}));
}

// The length counts manufacturer, kind and payload: 4 + 123 is the last one-byte length.
TEST(SequencerSpecificEvent, LengthGrowsAtTheQuantityBoundaries) {
  const struct {
    std::size_t payloadSize;
    Bytes length;
  } cases[] = {
      {123, {0x7F}},
      {124, {0x81, 0x00}},
      {0x3FFF - 4, {0xFF, 0x7F}},
      {0x4000 - 4, {0x81, 0x80, 0x00}},
      {0x200000 - 4, {0x81, 0x80, 0x80, 0x00}},
  };
  for (const auto& c : cases) {
    Bytes payload(c.payloadSize);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
    const auto event = MakeSequencerSpecificEvent(1, payload);
    Bytes expected = {0xFF, 0x7F};
    expected.insert(expected.end(), c.length.begin(), c.length.end());
    expected.insert(expected.end(), {0x00, 0x20, 0x7F, 0x01});
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(event.bytes, expected) << "payload " << c.payloadSize;
  }
}

}  // namespace
}  // namespace velmor::device::midi
