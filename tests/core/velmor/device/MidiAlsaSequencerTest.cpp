#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "MidiPeerClient.h"
#include "support/WaitUntil.h"
#include "velmor/device/MidiAlsa.h"
#include "velmor/device/MidiPortIdentity.h"
#include "velmor/device/MidiScripted.h"
#include "velmor/device/RtError.h"
#include "velmor/device/RtMidi.h"

namespace velmor::device::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using velmor::device::testing::PeerClient;
using velmor::testing::WaitUntil;

TEST(MidiFronts, ChooseTheImplementationByApiId) {
  const SystemPort keys{"Keys", "9", "a", std::nullopt};
  const auto id = ScriptedMidiPorts::Get().Add(MidiDirection::Out, keys);
  {
    RtMidiOut out(MidiApiId::Scripted, "RtMidi Output Client");
    EXPECT_EQ(out.GetApi().getCurrentApi(), MidiApiId::Scripted);
    EXPECT_EQ(out.getPortCount(), 1u);
    EXPECT_EQ(out.getUniqueIdentifier(0), "a");
    out.openPort(0, "");
    out.GetApi().sendMessage({0xC0, 5});
    EXPECT_EQ(ScriptedMidiPorts::Get().Sent(id), (std::vector<ScriptedMidiPorts::SentMessage>{{{0xC0, 5}, false}}));
  }
  ScriptedMidiPorts::Get().Reset();

  ::testing::internal::CaptureStderr();
  const bool sequencer = AlsaSequencer::Get() != nullptr;
  try {
    RtMidiIn in(static_cast<MidiApiId>(99), "RtMidi Input Client", 100);
    EXPECT_TRUE(sequencer);
    EXPECT_EQ(in.GetApi().getCurrentApi(), MidiApiId::AlsaSequencer);
  } catch (const RtError& error) {
    EXPECT_FALSE(sequencer);
    EXPECT_EQ(error.getType(), RtError::DriverError);
    EXPECT_EQ(error.getMessage(), "MidiInAlsa::initialize: error creating ALSA sequencer client object.");
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\nRtMidiIn: no compiled support for specified API argument!\n\n"),
            std::string::npos);
}

template <class Api>
int FindPort(Api& api, const std::string& name) {
  const unsigned count = api.getPortCount();
  for (unsigned n = 0; n < count; ++n) {
    if (api.getPortName(n) == name) {
      return static_cast<int>(n);
    }
  }
  return -1;
}

struct Inbox {
  std::mutex mutex;
  std::vector<Bytes> messages;
};

void Collect(double, const Bytes& message, void* userData) {
  auto* inbox = static_cast<Inbox*>(userData);
  std::lock_guard lock(inbox->mutex);
  inbox->messages.push_back(message);
}

TEST(MidiAlsaSequencer, ListsOpensReadsAndWritesAnotherClientsPort) {
  if (!AlsaSequencer::Get()) {
    GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) cannot be opened here";
  }
  PeerClient peer;
  ASSERT_TRUE(peer.Ready());
  MidiInAlsa in(100);
  MidiOutAlsa out;
  const int inPort = FindPort(in, "Peer Keys");
  const int outPort = FindPort(out, "Peer Keys");
  ASSERT_GE(inPort, 0);
  ASSERT_GE(outPort, 0);
  const PortIdentity identity = MakePortIdentity("Velmor Test Peer/Peer Keys");
  EXPECT_EQ(in.getUniqueGroup(inPort), identity.group);
  EXPECT_EQ(out.getUniqueIdentifier(outPort), identity.identifier);
  int vendor = -1;
  int product = -1;
  EXPECT_FALSE(in.getUsbIds(inPort, vendor, product));

  Inbox inbox;
  in.openPort(inPort, "");
  in.setCallback(&Collect, &inbox);
  peer.SendNoteOn(60);
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard lock(inbox.mutex);
    return inbox.messages == std::vector<Bytes>{{0x90, 60, 100}};
  }));

  out.openPort(outPort, "");
  out.sendMessage({0x90, 61, 100});
  EXPECT_TRUE(WaitUntil([&] { return peer.ReceivedNote() == 61; }));

  // The peer's port goes and comes back: the next count reopens the input by its key, and
  // input reaches the same callback.
  ::testing::internal::CaptureStderr();
  peer.RemovePort();
  peer.CreatePort();
  EXPECT_TRUE(WaitUntil([&] {
    in.getPortCount();
    peer.SendNoteOn(62);
    std::lock_guard lock(inbox.mutex);
    return inbox.messages.back() == Bytes{0x90, 62, 100};
  }));
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("\nMidiInAlsa:: Unexpected input connection closed\n\n"), std::string::npos);
  EXPECT_NE(warnings.find("\nMidiInAlsa:: Reopening closed input connection\n\n"), std::string::npos);
  in.cancelCallback();
  in.closePort();
}

}  // namespace
}  // namespace velmor::device::midi
