#include "velmor/device/RtMidiConnection.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "ScriptedMidiFixture.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/device/RtError.h"

namespace velmor::device::midi {
namespace {

using logging::Severity;
using testing::AddressOf;
using testing::MakePort;
using velmor::testing::LogCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kScripted = MidiApiId::Scripted;
const SystemPort kPad = MakePort("Pad Unit", "1a2b", "1a2a");
const std::string kPadText = "name=Pad Unit, address=" + AddressOf(kPad);

template <class Action>
MidiError Raised(Action action) {
  try {
    action();
  } catch (const MidiError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing raised";
  return MidiError("", MidiError::Type::Unspecified);
}

struct RecordingReader : MidiInReader {
  void OnMessage(double, const Bytes& message) override {
    std::lock_guard lock(mutex);
    messages.push_back(message);
  }
  std::vector<Bytes> Messages() {
    std::lock_guard lock(mutex);
    return messages;
  }
  std::mutex mutex;
  std::vector<Bytes> messages;
};

// Runs `action` each time an opening logs "opening port": between the two lookups of an attempt.
class OnOpeningPort : public google::LogSink {
 public:
  explicit OnOpeningPort(std::function<void()> action) : action_(std::move(action)) { google::AddLogSink(this); }
  ~OnOpeningPort() override { google::RemoveLogSink(this); }

  void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&, const char* message,
            size_t length) override {
    if (std::string_view(message, length).ends_with(" : Open : opening port")) {
      action_();
    }
  }

 private:
  std::function<void()> action_;
};

// Ports of one direction whose first is moved to the end of the list on each Rotate, so that the
// numbers of the others change.
class RotatingPorts {
 public:
  RotatingPorts(ScriptedMidiPorts& ports, MidiDirection direction, const std::vector<SystemPort>& listed)
      : ports_(ports), direction_(direction) {
    for (const SystemPort& port : listed) {
      listed_.emplace_back(ports_.Add(direction_, port), port);
    }
  }

  void Rotate() {
    const auto [id, port] = listed_.front();
    listed_.pop_front();
    ports_.Remove(id);
    listed_.emplace_back(ports_.Add(direction_, port), port);
  }

  ScriptedMidiPorts::PortId IdOf(const std::string& name) const {
    for (const auto& [id, port] : listed_) {
      if (port.name == name) return id;
    }
    return 0;
  }

 private:
  ScriptedMidiPorts& ports_;
  MidiDirection direction_;
  std::deque<std::pair<ScriptedMidiPorts::PortId, SystemPort>> listed_;
};

class RtMidiConnections : public testing::ScriptedMidiTest {};

TEST_F(RtMidiConnections, OpeningAnUnlistedAddressRaisesInvalidDeviceAndStaysClosed) {
  const std::string address = AddressOf(kPad);
  RtMidiInConnection in(kScripted, "Pad Unit", address);
  RtMidiOutConnection out(kScripted, "Pad Unit", address);
  const struct {
    EndpointConnection* connection;
    const char* className;
    Severity severity;
  } cases[] = {{&in, "RtMidiInConnection", Severity::Warning}, {&out, "RtMidiOutConnection", Severity::Info}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    LogCapture log;
    const MidiError error = Raised([&] { c.connection->Open(); });
    EXPECT_EQ(error.GetType(), MidiError::Type::InvalidDevice);
    EXPECT_STREQ(error.what(), ("The connection you are trying to open does not exist anymore: " + address).c_str());
    EXPECT_FALSE(c.connection->IsOpen());
    EXPECT_EQ(log.Messages(logging::channel::Device),
              (std::vector<std::string>{
                  std::string(c.className) + " : Open : " + kPadText,
                  std::string(c.className) + " : Open : The connection you are trying to open does not exist anymore " +
                      address}));
    EXPECT_TRUE(log.Contains(logging::channel::Device, c.severity,
                             std::string(c.className) +
                                 " : Open : The connection you are trying to open does not exist anymore " + address));
  }
}

TEST_F(RtMidiConnections, OpenInputDeliversEveryKindOfMessageToTheReaderUntilClosed) {
  const auto id = AddPort(MidiDirection::In, kPad);
  RtMidiInConnection in(kScripted, kPad.name, AddressOf(kPad));
  in.Open();
  ASSERT_TRUE(in.IsOpen());
  auto reader = std::make_shared<RecordingReader>();
  in.SetReader(reader);
  const std::vector<Bytes> sent = {{0x90, 0x40, 0x7f}, {0xf0, 0x7e, 0x00, 0xf7}, {0xf8}, {0xfe}};
  for (const Bytes& message : sent) {
    ports_.Inject(id, 0.0, message);
  }
  EXPECT_EQ(reader->Messages(), sent);

  {
    LogCapture log;
    in.Open();  // already open: the port stays as it is, so each message still arrives once
    EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Info,
                             "RtMidiInConnection : Open : already open " + kPadText));
  }
  ports_.Inject(id, 0.0, {0x80, 0x40, 0x00});
  EXPECT_EQ(reader->Messages().size(), sent.size() + 1);

  in.Close();
  EXPECT_FALSE(in.IsOpen());
  ports_.Inject(id, 0.0, {0x80, 0x40, 0x00});
  EXPECT_EQ(reader->Messages().size(), sent.size() + 1);
}

TEST_F(RtMidiConnections, OpenOutputSendsToItsPort) {
  AddPort(MidiDirection::Out, MakePort("Other", "77", "76"));
  const auto id = AddPort(MidiDirection::Out, kPad);
  RtMidiOutConnection out(kScripted, kPad.name, AddressOf(kPad));
  out.Open();
  ASSERT_TRUE(out.IsOpen());
  out.Send({0x90, 0x40, 0x7f}, false);
  out.Send({0xf0, 0x01, 0xf7}, false);
  EXPECT_NO_THROW(out.Send({}, false));  // the port layer only warns
  EXPECT_EQ(ports_.Sent(id), (std::vector<ScriptedMidiPorts::SentMessage>{{{0x90, 0x40, 0x7f}, false},
                                                                          {{0xf0, 0x01, 0xf7}, true}}));
}

TEST_F(RtMidiConnections, SendingOnAClosedOutputRaisesInvalidUseWithoutALogLine) {
  AddPort(MidiDirection::Out, kPad);
  RtMidiOutConnection out(kScripted, kPad.name, AddressOf(kPad));
  out.Open();
  out.Close();
  LogCapture log;
  const MidiError error = Raised([&] { out.Send({0x90, 0x40, 0x7f}, false); });
  EXPECT_EQ(error.GetType(), MidiError::Type::InvalidUse);
  EXPECT_STREQ(error.what(), "Attempt to send a message to a closed endpoint.");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RtMidiConnections, ClosingAndDestroyingWriteTheirLines) {
  AddPort(MidiDirection::In, kPad);
  AddPort(MidiDirection::Out, kPad);
  const std::string address = AddressOf(kPad);
  const std::vector<std::string> inputClose = {"RtMidiInConnection : Close : " + kPadText,
                                               "RtMidiInConnection : Close : closing port " + kPadText};
  const std::vector<std::string> outputClose = {"RtMidiOutConnection : Close : " + kPadText,
                                                "RtMidiOutConnection : Close : reset connection " + kPadText};
  {
    RtMidiInConnection in(kScripted, kPad.name, address);
    RtMidiOutConnection out(kScripted, kPad.name, address);
    LogCapture log;
    in.Close();
    out.Close();
    EXPECT_EQ(log.Messages(logging::channel::Device, Severity::Info),
              (std::vector<std::string>{inputClose[0], outputClose[0], outputClose[1]}));
  }
  auto in = std::make_unique<RtMidiInConnection>(kScripted, kPad.name, address);
  auto out = std::make_unique<RtMidiOutConnection>(kScripted, kPad.name, address);
  in->Open();
  out->Open();
  LogCapture log;
  in.reset();
  EXPECT_EQ(log.Messages(logging::channel::Device), inputClose);
  log.Clear();
  out.reset();
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RtMidiConnections, SendsRacingCloseSendOrRaiseInvalidUse) {
  const auto id = AddPort(MidiDirection::Out, kPad);
  RtMidiOutConnection out(kScripted, kPad.name, AddressOf(kPad));
  std::atomic<bool> stop = false;
  std::atomic<int> sent = 0;
  std::atomic<int> refused = 0;
  std::thread sender([&] {
    while (!stop) {
      try {
        out.Send({0xb0, 0x07, 0x40}, false);
        ++sent;
      } catch (const MidiError& error) {
        EXPECT_EQ(error.GetType(), MidiError::Type::InvalidUse);
        ++refused;
      }
    }
  });
  int rounds = 0;
  EXPECT_TRUE(velmor::testing::WaitUntil([&] {
    out.Open();
    std::this_thread::yield();
    out.Close();
    return ++rounds >= 50 && sent > 0 && refused > 0;
  }));
  stop = true;
  sender.join();
  EXPECT_EQ(ports_.Sent(id).size(), static_cast<std::size_t>(sent));
}

TEST_F(RtMidiConnections, OpeningRetriesWhileThePortNumberMoves) {
  const SystemPort other = MakePort("Other", "77", "76");
  const struct {
    int rotations;
    bool opens;
  } cases[] = {{9, true}, {10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotations);
    ports_.Reset();
    RotatingPorts rotate(ports_, MidiDirection::Out, {other, kPad});
    int rotations = c.rotations;
    const OnOpeningPort hook([&] {
      if (rotations > 0) {
        --rotations;
        rotate.Rotate();
      }
    });
    RtMidiOutConnection out(kScripted, kPad.name, AddressOf(kPad));
    LogCapture log;
    if (c.opens) {
      out.Open();
      out.Send({0xc0, 0x05}, false);
      EXPECT_EQ(ports_.Sent(rotate.IdOf(kPad.name)).size(), 1u);
      EXPECT_TRUE(ports_.Sent(rotate.IdOf(other.name)).empty());
    } else {
      const MidiError error = Raised([&] { out.Open(); });
      EXPECT_EQ(error.GetType(), MidiError::Type::SystemError);
      EXPECT_STREQ(error.what(), "The connection could not be open safely after several attempts");
      EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Warning,
                               "RtMidiOutConnection : Open : The connection could not be open safely after several "
                               "attempts " +
                                   AddressOf(kPad)));
    }
    EXPECT_EQ(out.IsOpen(), c.opens);
    const auto lines = log.Messages(logging::channel::Device);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RtMidiOutConnection : Open : opening port"), 10);
  }
}

// A port-layer failure inside an opening: every port goes just before the port is opened, so the
// port layer finds no port of the direction (its kind 3).
TEST_F(RtMidiConnections, PortLayerErrorWhileOpeningIsConvertedAndLeavesTheConnectionClosed) {
  AddPort(MidiDirection::In, kPad);
  const OnOpeningPort hook([this] { ports_.Reset(); });
  RtMidiInConnection in(kScripted, kPad.name, AddressOf(kPad));
  LogCapture log;
  const MidiError error = Raised([&] { in.Open(); });
  EXPECT_EQ(error.GetType(), MidiError::Type::Unspecified);
  EXPECT_STREQ(error.what(), "MidiInScripted::openPort: no MIDI input sources found!");
  EXPECT_TRUE(log.Contains(logging::channel::Device, Severity::Warning,
                           "RtMidiInConnection : Open : problem while opening port " + std::string(error.what())));
  EXPECT_FALSE(in.IsOpen());
}

TEST(RtMidiErrorConversion, KeepsTheTextAndMapsTheKind) {
  const std::pair<int, MidiError::Type> cases[] = {
      {3, MidiError::Type::Unspecified},      {4, MidiError::Type::InvalidDevice},
      {5, MidiError::Type::MemoryError},      {6, MidiError::Type::InvalidParameter},
      {7, MidiError::Type::Unspecified},      {8, MidiError::Type::DriverError},
      {9, MidiError::Type::SystemError},      {10, MidiError::Type::ThreadError},
      {11, MidiError::Type::Unspecified}};
  for (const auto& [kind, type] : cases) {
    const MidiError error = ConvertRtError(RtError("port text " + std::to_string(kind), kind));
    EXPECT_EQ(error.GetType(), type) << kind;
    EXPECT_EQ(std::string(error.what()), "port text " + std::to_string(kind));
  }
}

}  // namespace
}  // namespace velmor::device::midi
