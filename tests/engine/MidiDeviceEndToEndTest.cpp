#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "MidiDeviceRecorders.h"
#include "core/velmor/device/MidiPeerClient.h"
#include "engine/MidiDeviceManager.h"
#include "support/WaitUntil.h"
#include "velmor/control/MidiMessageSender.h"
#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiAlsaIdentity.h"
#include "velmor/device/MidiConnectionFactory.h"
#include "velmor/device/MidiScripted.h"

namespace velmor::tidewheel {
namespace {

using device::midi::MidiApiId;
using device::midi::MidiDirection;
using device::midi::ScriptedMidiPorts;
using Bytes = std::vector<std::uint8_t>;
using testing::MessageRecorder;
using testing::RecordingListener;

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kVelocity = 100;

// A device the test plugs in, seen from its own side of the port API.
class TestDevice {
 public:
  virtual ~TestDevice() = default;
  // Its input and output, sharing a group; and a port that only takes output.
  virtual void Plug() = 0;
  virtual void Unplug() = 0;
  // The identifier the manager must report, byte for byte.
  virtual std::string Identifier() const = 0;
  virtual void PlayNote(std::uint8_t note) = 0;
  // The note of a note-on the device received, or -1.
  virtual int ReceivedNote() = 0;
};

class ScriptedDevice : public TestDevice {
 public:
  void Plug() override {
    auto& ports = ScriptedMidiPorts::Get();
    in_ = ports.Add(MidiDirection::In, {"Pad Unit", "1a2a", "1a2b", std::pair(0x0A1B, 0x0003)});
    out_ = ports.Add(MidiDirection::Out, {"Pad Unit", "1a2a", "1a2c", std::pair(0x0A1B, 0x0003)});
    lamp_ = ports.Add(MidiDirection::Out, {"Lamp", "3c30", "3c31", std::pair(0x0789, 0x0ABC)});
  }
  void Unplug() override {
    for (const auto port : {in_, out_, lamp_}) ScriptedMidiPorts::Get().Remove(port);
  }
  std::string Identifier() const override {
    return "/linux/midi/alsa/Pad Unit/1a2b?pid=0003&unique_group=1a2a&vid=0a1b&direction=duplex";
  }
  void PlayNote(std::uint8_t note) override { ScriptedMidiPorts::Get().Inject(in_, 0.0, {kNoteOn, note, kVelocity}); }
  int ReceivedNote() override {
    const auto sent = ScriptedMidiPorts::Get().Sent(out_);
    if (sent.size() != 1 || sent[0].bytes.size() != 3 || sent[0].bytes[0] != kNoteOn) return -1;
    return sent[0].bytes[1];
  }

 private:
  ScriptedMidiPorts::PortId in_ = 0;
  ScriptedMidiPorts::PortId out_ = 0;
  ScriptedMidiPorts::PortId lamp_ = 0;
};

// A sequencer client of the test's own with a port that only takes output.
class OutputOnlyClient {
 public:
  OutputOnlyClient() {
    if (snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
      sequencer_ = nullptr;
      return;
    }
    snd_seq_set_client_name(sequencer_, "Velmor Test Lamp");
    snd_seq_create_simple_port(sequencer_, "Lamp", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  }
  ~OutputOnlyClient() {
    if (sequencer_ != nullptr) snd_seq_close(sequencer_);
  }
  OutputOnlyClient(const OutputOnlyClient&) = delete;
  OutputOnlyClient& operator=(const OutputOnlyClient&) = delete;

 private:
  snd_seq_t* sequencer_ = nullptr;
};

class SequencerDevice : public TestDevice {
 public:
  void Plug() override {
    peer_ = std::make_unique<device::testing::PeerClient>();
    lamp_ = std::make_unique<OutputOnlyClient>();
  }
  void Unplug() override {
    lamp_.reset();
    peer_.reset();
  }
  std::string Identifier() const override {
    // A client without a card is known by its client and port names.
    const auto port = device::midi::DescribeAlsaPort("Velmor Test Peer", "Peer Keys", 0, std::nullopt, true);
    return device::midi::BuildEndpointAddress("alsa", port.name, port.identifier, port.group, 0, 0) +
           "&direction=duplex";
  }
  void PlayNote(std::uint8_t note) override { peer_->SendNoteOn(note); }
  int ReceivedNote() override { return peer_->ReceivedNote(); }

 private:
  std::unique_ptr<device::testing::PeerClient> peer_;
  std::unique_ptr<OutputOnlyClient> lamp_;
};

// Plug, report, activate, play and send, deactivate, unplug, report, all through the manager
// over the port API and its hot-plug agent, as the engine runs it.
void RunDeviceThroughTheManager(MidiApiId api, TestDevice& device) {
  MidiDeviceManager manager(api);
  RecordingListener listener;
  manager.SetDeviceListener(&listener);
  manager.GetConnectionFactory()->Start();
  const std::string id = device.Identifier();
  const auto tickUntil = [&](const std::vector<std::string>& events) {
    return velmor::testing::WaitUntil([&] {
      manager.ProcessConnectionEvents();
      return listener.Of(id) == events;
    });
  };

  device.Plug();
  ASSERT_TRUE(tickUntil({"added " + id})) << ::testing::PrintToString(listener.events);
  const auto messages = std::make_shared<MessageRecorder>();
  ASSERT_TRUE(manager.ActivateDevice(id, messages));
  const auto sender = manager.CreateMessageSender(id);
  ASSERT_NE(sender, nullptr);

  device.PlayNote(0x40);
  EXPECT_TRUE(velmor::testing::WaitUntil([&] {
    return messages->Messages() == std::vector<Bytes>{{kNoteOn, 0x40, kVelocity}};
  }));
  sender->Send({kNoteOn, 0x3C, kVelocity});
  EXPECT_TRUE(velmor::testing::WaitUntil([&] { return device.ReceivedNote() == 0x3C; }));

  manager.DeactivateDevice(id);
  device.Unplug();
  ASSERT_TRUE(tickUntil({"added " + id, "removed " + id}));
  for (const auto& event : listener.events) EXPECT_FALSE(event.ends_with("&direction=out")) << event;
}

class MidiDeviceEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptedMidiPorts::Get().Reset(); }
  void TearDown() override { ScriptedMidiPorts::Get().Reset(); }
};

TEST_F(MidiDeviceEndToEndTest, AScriptedDeviceGoesThroughTheManager) {
  ScriptedDevice device;
  RunDeviceThroughTheManager(MidiApiId::Scripted, device);
}

TEST_F(MidiDeviceEndToEndTest, ASequencerClientGoesThroughTheManager) {
  {
    const device::testing::PeerClient probe;
    if (!probe.Ready()) GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) cannot be opened here";
  }
  SequencerDevice device;
  RunDeviceThroughTheManager(MidiApiId::AlsaSequencer, device);
}

}  // namespace
}  // namespace velmor::tidewheel
