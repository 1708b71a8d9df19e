#include <gtest/gtest.h>

#include <numeric>

#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiConnection.h"
#include "velmor/device/MidiError.h"
#include "velmor/device/MidiPortIdentity.h"
#include "velmor/device/MidiSipHash.h"

namespace velmor::device::midi {
namespace {

// The reference vectors of SipHash-2-4: key 00..0f, message 00..(n-1).
TEST(MidiSipHash, MatchesThePublishedVectors) {
  SipHashKey key;
  std::iota(key.begin(), key.end(), std::uint8_t{0});
  std::vector<std::uint8_t> message(64);
  std::iota(message.begin(), message.end(), std::uint8_t{0});
  const struct {
    std::size_t length;
    std::uint64_t hash;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
      {3, 0x85676696d7fb7e2dULL},  {4, 0xcf2794e0277187b7ULL},  {5, 0x18765564cd99a68dULL},
      {6, 0xcbc9466e58fee3ceULL},  {7, 0xab0200f58b01d137ULL},  {8, 0x93f5f5799a932462ULL},
      {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SipHash24(key, {message.data(), c.length}), c.hash) << "length " << c.length;
  }
}

TEST(MidiPortIdentity, IdentifierIsTheGroupPlusOneAndStableAcrossRuns) {
  const struct {
    std::uint64_t value;
    const char* text;
  } texts[] = {{0, "0"}, {0xff, "ff"}, {0x100, "100"}, {~std::uint64_t{0}, "ffffffffffffffff"}};
  for (const auto& t : texts) {
    EXPECT_EQ(ToHexText(t.value), t.text);
  }
  // Settings store identifiers made from these texts: the fixed key must never change.
  const PortIdentity identity = MakePortIdentity("/devices/pci0000:00/usb1/1-2/1-2:1.0#0");
  EXPECT_EQ(identity.group, "805172c4c016efd8");
  EXPECT_EQ(identity.identifier, "805172c4c016efd9");
  EXPECT_NE(identity.group, MakePortIdentity("/devices/pci0000:00/usb1/1-2/1-2:1.0#1").group);
}

TEST(MidiAddress, BuildsTheFixedForm) {
  EXPECT_EQ(BuildEndpointAddress("alsa", "Pad Unit", "1a2b", "1a2a", 0x0A1B, 0x0003),
            "/linux/midi/alsa/Pad Unit/1a2b?pid=0003&unique_group=1a2a&vid=0a1b");
  EXPECT_EQ(BuildEndpointAddress("alsa", "A/B?C=D&E", "1&2", "g=1", 0x12345, 0),
            "/linux/midi/alsa/ABCDE/12?pid=0000&unique_group=g1&vid=12345");
  EXPECT_EQ(EncodeQuery({}), "");
  EXPECT_EQ(EncodeQuery({{"", "x"}, {"b", "2"}, {"a", "1/"}}), "?a=1&b=2");
}

TEST(MidiAddress, ParsesTheQuery) {
  const struct {
    const char* address;
    QueryMap query;
  } cases[] = {
      {"/linux/midi/alsa/P/1", {}},
      {"/linux/midi/alsa/P/1?", {}},
      {"/x?a=1&b&c=2=3&a=4&=5", {{"a", "4"}, {"c", "2=3"}, {"", "5"}}},
      {"/x?a=1?b=2", {{"a", "1?b=2"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAddressQuery(c.address), c.query) << c.address;
  }
  EXPECT_EQ(GetAddressGroup("/linux/midi/alsa/P/1?pid=0003&unique_group=1a2a&vid=0a1b"), "1a2a");
  EXPECT_EQ(GetAddressGroup("/linux/midi/alsa/P/1?"), "");
}

class FakeIn : public InConnection {
 public:
  using InConnection::InConnection;
  void Open() override {}
  void Close() override {}
  bool IsOpen() const override { return false; }
};

class FakeOut : public OutConnection {
 public:
  using OutConnection::OutConnection;
  void Open() override {}
  void Close() override {}
  bool IsOpen() const override { return false; }
  void Send(const std::vector<std::uint8_t>&, bool) override {}
};

TEST(MidiConnection, ReadsUsbIdsFromTheAddress) {
  const struct {
    const char* address;
    std::int32_t vendor;
    std::int32_t product;
  } cases[] = {
      {"/linux/midi/alsa/P/1?pid=3C4d&unique_group=1&vid=1A2b", 0x1a2b, 0x3c4d},
      {"/linux/midi/alsa/P/1?unique_group=1", 0, 0},
      {"/linux/midi/alsa/P/1?pid=zz&vid=", 0, 0},
      {"/linux/midi/alsa/P/1?", 0, 0},
      {"/linux/midi/alsa/P/1", 0, 0},
  };
  for (const auto& c : cases) {
    const FakeIn in("P", c.address);
    EXPECT_EQ(in.GetVendorId(), c.vendor) << c.address;
    EXPECT_EQ(in.GetProductId(), c.product) << c.address;
    EXPECT_EQ(in.GetPortName(), "P");
    EXPECT_EQ(in.GetAddress(), c.address);
  }
}

TEST(MidiConnection, IdentifierNamesTheDirection) {
  auto in = std::make_shared<FakeIn>("P", "/linux/midi/alsa/P/2?pid=0003&unique_group=1&vid=0a1b");
  auto out = std::make_shared<FakeOut>("P", "/linux/midi/alsa/P/3?pid=0003&unique_group=1&vid=0a1b");
  EXPECT_EQ(Connection(in, out).GetIdentifier(),
            "/linux/midi/alsa/P/2?pid=0003&unique_group=1&vid=0a1b&direction=duplex");
  EXPECT_EQ(Connection(in, nullptr).GetIdentifier(),
            "/linux/midi/alsa/P/2?pid=0003&unique_group=1&vid=0a1b&direction=in");
  EXPECT_EQ(Connection(nullptr, out).GetIdentifier(),
            "/linux/midi/alsa/P/3?pid=0003&unique_group=1&vid=0a1b&direction=out");
  try {
    Connection(nullptr, nullptr);
    FAIL() << "a connection without sides was built";
  } catch (const MidiError& error) {
    EXPECT_STREQ(error.what(), "Both in and out cannot be NULL");
    EXPECT_EQ(error.GetType(), MidiError::Type::InvalidParameter);
  }
}

}  // namespace
}  // namespace velmor::device::midi
