#include <gtest/gtest.h>

#include "velmor/device/MidiScripted.h"
#include "velmor/device/RtError.h"

namespace velmor::device::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Received {
  double timeStamp;
  Bytes bytes;
  bool operator==(const Received&) const = default;
};

void Record(double timeStamp, const Bytes& message, void* userData) {
  static_cast<std::vector<Received>*>(userData)->push_back({timeStamp, message});
}

SystemPort Port(const std::string& name, const std::string& group, std::optional<std::pair<int, int>> usb = {}) {
  return {name, group, group + "1", usb};
}

// Runs `action` and returns what the port layer wrote to the standard error stream.
template <class Action>
std::string Stderr(Action action) {
  ::testing::internal::CaptureStderr();
  action();
  return ::testing::internal::GetCapturedStderr();
}

template <class Action>
RtError Raised(Action action) {
  try {
    action();
  } catch (const RtError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing raised";
  return RtError("", -1);
}

// Opens port 0 with a callback that keeps every message.
void OpenRecording(MidiInScripted& in, std::vector<Received>& received) {
  in.openPort(0, "");
  in.setCallback(&Record, &received);
}

class MidiScriptedPorts : public ::testing::Test {
 protected:
  void TearDown() override { ScriptedMidiPorts::Get().Reset(); }
  ScriptedMidiPorts& ports_ = ScriptedMidiPorts::Get();
};

TEST_F(MidiScriptedPorts, ListsPortsExactlyAndWarnsOnInvalidNumbers) {
  ports_.Add(MidiDirection::In, Port("Pad Unit", "1a2a", std::pair(0x1a2b, 0x3c4d)));
  ports_.Add(MidiDirection::Out, Port("Pad Unit", "1a2a", std::pair(0x1a2b, 0x3c4d)));
  ports_.Add(MidiDirection::In, Port("Virtual Keys", "77"));
  MidiInScripted in(100);
  MidiOutScripted out;
  EXPECT_EQ(in.getPortCount(), 2u);
  EXPECT_EQ(out.getPortCount(), 1u);
  EXPECT_EQ(in.getPortName(1), "Virtual Keys");
  EXPECT_EQ(in.getUniqueGroup(1), "77");
  EXPECT_EQ(in.getUniqueIdentifier(1), "771");
  int vendor = -1;
  int product = -1;
  EXPECT_FALSE(in.getUsbIds(1, vendor, product));
  EXPECT_EQ(vendor, -1);
  EXPECT_TRUE(out.getUsbIds(0, vendor, product));
  EXPECT_EQ(vendor, 0x1a2b);
  EXPECT_EQ(product, 0x3c4d);

  const struct {
    std::string (MidiApi::*query)(unsigned);
    MidiApi* api;
    unsigned portNumber;
    const char* warning;
  } cases[] = {
      {&MidiApi::getPortName, &in, 2, "MidiInScripted::getPortName: the 'portNumber' argument (2) is invalid."},
      {&MidiApi::getUniqueGroup, &in, 5, "MidiInScripted::getUniqueGroup: the 'portNumber' argument (5) is invalid."},
      {&MidiApi::getUniqueIdentifier, &out, 1,
       "MidiOutScripted::getUniqueIdentifier: the 'portNumber' argument (1) is invalid."},
  };
  for (const auto& c : cases) {
    std::string result = "unchanged";
    EXPECT_EQ(Stderr([&] { result = (c.api->*c.query)(c.portNumber); }), "\n" + std::string(c.warning) + "\n\n");
    EXPECT_EQ(result, "");
    EXPECT_EQ(c.api->GetLastErrorText(), c.warning);
  }
}

TEST_F(MidiScriptedPorts, OpenRefusesMissingPortsAndKeepsAnOpenOne) {
  MidiInScripted in(100);
  MidiOutScripted out;
  const struct {
    MidiApi* api;
    unsigned portNumber;
    int type;
    const char* text;
  } refused[] = {
      {&in, 0, RtError::NoDevicesFound, "MidiInScripted::openPort: no MIDI input sources found!"},
      {&out, 0, RtError::NoDevicesFound, "MidiOutScripted::openPort: no MIDI output destinations found!"},
  };
  for (const auto& r : refused) {
    const RtError error = Raised([&] { r.api->openPort(r.portNumber, "x"); });
    EXPECT_EQ(error.getType(), r.type);
    EXPECT_EQ(error.getMessage(), r.text);
    EXPECT_FALSE(r.api->isPortOpen());
  }
  ports_.Add(MidiDirection::In, Port("A", "1"));
  const auto b = ports_.Add(MidiDirection::In, Port("B", "2"));
  const RtError error = Raised([&] { in.openPort(2, ""); });
  EXPECT_EQ(error.getType(), RtError::InvalidParameter);
  EXPECT_EQ(error.getMessage(), "MidiInScripted::openPort: the 'portNumber' argument (2) is invalid.");

  in.openPort(1, "");
  EXPECT_TRUE(in.isPortOpen());
  EXPECT_EQ(Stderr([&] { in.openPort(0, ""); }), "\nMidiInScripted::openPort: a valid connection already exists!\n\n");
  std::vector<Received> received;
  in.setCallback(&Record, &received);
  in.ignoreTypes(false, false, false);
  ports_.Add(MidiDirection::In, Port("C", "3"));
  ASSERT_TRUE(ports_.Inject(b, 0.0, {0x90, 60, 100}));  // still the open port
  EXPECT_EQ(received.size(), 1u);
  in.closePort();
  EXPECT_FALSE(in.isPortOpen());
  ASSERT_TRUE(ports_.Inject(b, 1.0, {0x80, 60, 0}));
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(Stderr([&] { in.openVirtualPort("v"); }),
            "\nMidiInScripted::openVirtualPort: cannot be implemented in scripted MIDI API!\n\n");
}

TEST_F(MidiScriptedPorts, InputTimesEveryEventAndFiltersByType) {
  const auto id = ports_.Add(MidiDirection::In, Port("Keys", "9"));
  MidiInScripted in(100);
  std::vector<Received> received;
  OpenRecording(in, received);
  const Bytes sysex = {0xF0, 0x7E, 0xF7};
  ports_.Inject(id, 10.0, {0x90, 60, 100});
  ports_.Inject(id, 10.5, {0xF8});        // clock: ignored, but the next note counts from it
  ports_.Inject(id, 10.75, {0x80, 60, 0});
  ports_.Inject(id, 11.0, {0xFE});        // active sensing: ignored
  ports_.Inject(id, 11.5, sysex);         // ignored by default
  ports_.Inject(id, 12.0, {0x40, 1});     // no status: dropped
  in.ignoreTypes(false, false, true);
  ports_.Inject(id, 12.5, {0xF8});
  ports_.Inject(id, 13.0, sysex);
  EXPECT_EQ(received, (std::vector<Received>{{0.0, {0x90, 60, 100}},
                                             {0.25, {0x80, 60, 0}},
                                             {0.5, {0xF8}},
                                             {0.5, sysex}}));
}

TEST_F(MidiScriptedPorts, LongSystemExclusiveArrivesInPiecesOfAtMost1024Bytes) {
  const auto id = ports_.Add(MidiDirection::In, Port("Keys", "9"));
  MidiInScripted in(100);
  std::vector<Received> received;
  OpenRecording(in, received);
  in.ignoreTypes(false, true, true);
  Bytes sysex(2500, 0x11);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  // Split across events as a sequencer delivers it.
  ports_.Inject(id, 1.0, Bytes(sysex.begin(), sysex.begin() + 1500));
  ports_.Inject(id, 2.0, Bytes(sysex.begin() + 1500, sysex.end()));
  ports_.Inject(id, 3.0, {0xC0, 5});
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].bytes, Bytes(sysex.begin(), sysex.begin() + 1024));
  EXPECT_EQ(received[1].bytes, Bytes(sysex.begin() + 1024, sysex.begin() + 2048));
  EXPECT_EQ(received[2].bytes, Bytes(sysex.begin() + 2048, sysex.end()));
  // Pieces completed by one event share its time: the first counts from the previous event.
  EXPECT_EQ(received[0].timeStamp, 0.0);
  EXPECT_EQ(received[1].timeStamp, 1.0);
  EXPECT_EQ(received[2].timeStamp, 0.0);
  EXPECT_EQ(received[3], (Received{1.0, {0xC0, 5}}));
}

TEST_F(MidiScriptedPorts, SystemExclusiveCutShortByAStatusByteDoesNotSwallowLaterMessages) {
  const auto id = ports_.Add(MidiDirection::In, Port("Keys", "9"));
  MidiInScripted in(100);
  std::vector<Received> received;
  OpenRecording(in, received);
  // Ignored by default, and with it taken: either way the note after the cut arrives alone.
  for (const bool takeSysex : {false, true}) {
    received.clear();
    in.ignoreTypes(!takeSysex, true, true);
    ports_.Inject(id, 1.0, {0xF0, 0x7E, 0x01});  // no 0xF7: the cable was pulled
    ports_.Inject(id, 1.0, {0x90, 60, 100});
    ports_.Inject(id, 1.0, {0x80, 60, 0});
    EXPECT_EQ(received, (std::vector<Received>{{0.0, {0x90, 60, 100}}, {0.0, {0x80, 60, 0}}}));
  }
}

TEST_F(MidiScriptedPorts, CallbackAndQueueWarnings) {
  const auto id = ports_.Add(MidiDirection::In, Port("Keys", "9"));
  MidiInScripted in(1);
  in.openPort(0, "");
  EXPECT_EQ(Stderr([&] { in.cancelCallback(); }), "\nRtMidiIn::cancelCallback: no callback function was set!\n\n");
  EXPECT_EQ(Stderr([&] { in.setCallback(nullptr, nullptr); }),
            "\nRtMidiIn::setCallback: callback function value is invalid!\n\n");
  EXPECT_EQ(Stderr([&] { ports_.Inject(id, 0.0, {0x90, 1, 1}); }), "");
  EXPECT_EQ(Stderr([&] { ports_.Inject(id, 0.0, {0x90, 1, 1}); }), "\nRtMidiIn: message queue limit reached!!\n\n");
  // Nothing empties the queue: a steady stream says so once, not once per message.
  EXPECT_EQ(Stderr([&] { ports_.Inject(id, 0.0, {0x90, 1, 1}); }), "");
  std::vector<Received> received;
  in.setCallback(&Record, &received);
  EXPECT_EQ(Stderr([&] { in.setCallback(&Record, &received); }),
            "\nMidiInApi::setCallback: a callback function is already set!\n\n");
}

TEST_F(MidiScriptedPorts, OutputRecordsShortAndLongMessages) {
  const auto id = ports_.Add(MidiDirection::Out, Port("Synth", "5"));
  MidiOutScripted out;
  out.openPort(0, "");
  out.sendMessage({0xF8});
  out.sendMessage({0xC0, 0x05});
  out.sendMessage({0x90, 1, 2, 3});
  out.sendMessage({0xF0, 0xF7});
  EXPECT_EQ(Stderr([&] { out.sendMessage({}); }), "\nMidiOutScripted::sendMessage: message argument is empty!\n\n");
  EXPECT_EQ(ports_.Sent(id), (std::vector<ScriptedMidiPorts::SentMessage>{
                                 {{0xF8}, false}, {{0xC0, 0x05}, false}, {{0x90, 1, 2, 3}, true}, {{0xF0, 0xF7}, true}}));

  ports_.Remove(id);
  const RtError error = Raised([&] { out.sendMessage({0x90, 1, 2}); });
  EXPECT_EQ(error.getType(), RtError::DriverError);
  EXPECT_EQ(error.getMessage(), "MidiOutScripted::sendMessage: error sending MIDI message.");
}

TEST_F(MidiScriptedPorts, PortClosedBySystemIsReopenedByKeyOnTheNextCount) {
  const SystemPort keys = Port("Keys", "9", std::pair(1, 2));
  auto id = ports_.Add(MidiDirection::In, keys);
  MidiInScripted in(100);
  std::vector<Received> received;
  OpenRecording(in, received);
  EXPECT_EQ(Stderr([&] { ports_.Remove(id); }), "\nMidiInScripted:: Unexpected input connection closed\n\n");
  EXPECT_TRUE(in.isPortOpen());

  ports_.Add(MidiDirection::In, Port("Other", "4"));
  id = ports_.Add(MidiDirection::In, keys);
  MidiInScripted lister(100);
  unsigned count = 0;
  EXPECT_EQ(Stderr([&] { count = lister.getPortCount(); }), "\nMidiInScripted:: Reopening closed input connection\n\n");
  EXPECT_EQ(count, 2u);
  ports_.Inject(id, 0.0, {0x90, 60, 1});
  EXPECT_EQ(received, (std::vector<Received>{{0.0, {0x90, 60, 1}}}));

  // Closed again, and counted while the port is away: the object is forgotten for good.
  ports_.Remove(id);
  EXPECT_EQ(Stderr([&] { lister.getPortCount(); }), "");
  id = ports_.Add(MidiDirection::In, keys);
  EXPECT_EQ(Stderr([&] { lister.getPortCount(); }), "");
  ports_.Inject(id, 1.0, {0x90, 61, 1});
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(MidiScriptedPorts, APortThatCannotBeReopenedIsForgottenWithoutFailingTheCount) {
  const SystemPort keys = Port("Keys", "9", std::pair(1, 2));
  auto id = ports_.Add(MidiDirection::In, keys);
  MidiInScripted in(100);
  std::vector<Received> received;
  OpenRecording(in, received);
  Stderr([&] { ports_.Remove(id); });

  id = ports_.Add(MidiDirection::In, keys);
  ports_.SetRefusesOpens(id, true);
  MidiInScripted lister(100);
  unsigned count = 0;
  const std::string warnings = Stderr([&] { count = lister.getPortCount(); });
  EXPECT_EQ(count, 1u);
  EXPECT_NE(warnings.find("\nMidiInScripted:: Could not reopen closed input connection: "), std::string::npos);
  EXPECT_FALSE(in.isPortOpen());

  // Forgotten: a later count that could open it leaves it alone.
  ports_.SetRefusesOpens(id, false);
  EXPECT_EQ(Stderr([&] { lister.getPortCount(); }), "");
  EXPECT_FALSE(in.isPortOpen());
}

}  // namespace
}  // namespace velmor::device::midi
