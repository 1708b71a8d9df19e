// MIDI input must reach the controller code as fast as the sequencer delivers it, and a send
// must not wait long behind the port listings that run on every hot-plug: the listing holds
// the device lock exclusively, every send holds it shared. Each case is measured beside the
// bare path it adds to, in the same run.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "velmor/device/MidiAlsaSequencer.h"
#include "velmor/device/MidiScripted.h"
#include "velmor/device/RtMidi.h"
#include "velmor/device/RtMidiConnection.h"
#include "velmor/device/RtMidiFactory.h"

namespace {

using namespace velmor::device::midi;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double Microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

// Median and 99th percentile of the samples, in microseconds.
void ReportPercentiles(benchmark::State& state, const char* prefix, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters[std::string(prefix) + "_p50_us"] = samples[samples.size() / 2];
  state.counters[std::string(prefix) + "_p99_us"] = samples[samples.size() * 99 / 100];
  state.counters[std::string(prefix) + "_max_us"] = samples.back();
}

// Lists both directions without pause, as a stream of hot-plug rescans would; notes the
// longest listing, which bounds how long it held the device lock exclusively.
class RescanLoad {
 public:
  explicit RescanLoad(MidiApiId api) : thread_([this, api] { Run(api); }) {}
  ~RescanLoad() {
    stop_ = true;
    thread_.join();
  }
  double LongestListingUs() const { return longestUs_.load(); }

 private:
  void Run(MidiApiId api) {
    InConnections inputs;
    OutConnections outputs;
    while (!stop_) {
      const auto start = Clock::now();
      RtMidiFactory::EnumerateInputPorts(api, true, inputs);
      RtMidiFactory::EnumerateOutputPorts(api, true, outputs);
      const double us = Microseconds(Clock::now() - start) / 2;
      longestUs_.store(std::max(longestUs_.load(), us));
    }
  }

  std::atomic<bool> stop_ = false;
  std::atomic<double> longestUs_ = 0;
  std::thread thread_;
};

std::shared_ptr<RtMidiOutConnection> FirstOutput(MidiApiId api, const std::string& name) {
  OutConnections outputs;
  RtMidiFactory::EnumerateOutputPorts(api, true, outputs);
  for (auto& output : outputs) {
    if (output->GetPortName() == name) return std::static_pointer_cast<RtMidiOutConnection>(output);
  }
  return nullptr;
}

// Sends through a port connection while listings run, beside the port layer's own send of the
// same message on the same kind of port with no listing and no lock.
void SendDuringRescans(benchmark::State& state, MidiApiId api, const std::string& portName) {
  auto connection = FirstOutput(api, portName);
  if (!connection) {
    state.SkipWithError("no output port to send to");
    return;
  }
  connection->Open();
  RtMidiOut bare(api, "RtMidi Output Client");
  bare.openPort(static_cast<unsigned>(RtMidiFactory::FindOutputPortNumber(api, connection->GetAddress())), "");
  const Bytes message{0x90, 60, 100};
  std::vector<double> sends;
  std::vector<double> bareSends;
  double longestListingUs = 0;
  {
    RescanLoad load(api);
    for (auto _ : state) {
      auto start = Clock::now();
      connection->Send(message, false);
      sends.push_back(Microseconds(Clock::now() - start));
      start = Clock::now();
      bare.GetApi().sendMessage(message);
      bareSends.push_back(Microseconds(Clock::now() - start));
    }
    longestListingUs = load.LongestListingUs();
  }
  connection->Close();
  ReportPercentiles(state, "send", sends);
  ReportPercentiles(state, "bare_send", bareSends);
  state.counters["longest_listing_us"] = longestListingUs;
}

void SendDuringRescansScripted(benchmark::State& state) {
  auto& ports = ScriptedMidiPorts::Get();
  ports.Reset();
  // A full studio's worth of ports, so that a listing costs what it costs on a real desk.
  for (int n = 0; n < 16; ++n) {
    const std::string text = std::to_string(n);
    ports.Add(MidiDirection::In, {"Keys " + text, "g" + text, "i" + text, std::pair{0x1234, n}});
    ports.Add(MidiDirection::Out, {"Keys " + text, "g" + text, "o" + text, std::pair{0x1234, n}});
  }
  SendDuringRescans(state, MidiApiId::Scripted, "Keys 0");
  ports.Reset();
}
BENCHMARK(SendDuringRescansScripted)->Iterations(20000)->UseRealTime();

// A client of the benchmark's own with one port that other clients read from and write to.
class PeerClient {
 public:
  explicit PeerClient(const char* name) {
    if (snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
      sequencer_ = nullptr;
      return;
    }
    snd_seq_set_client_name(sequencer_, name);
    port_ = snd_seq_create_simple_port(
        sequencer_, name,
        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_new(256, &encoder_);
  }
  ~PeerClient() {
    if (encoder_ != nullptr) snd_midi_event_free(encoder_);
    if (sequencer_ != nullptr) snd_seq_close(sequencer_);
  }
  bool Ready() const { return sequencer_ != nullptr && port_ >= 0 && encoder_ != nullptr; }
  snd_seq_t* Sequencer() const { return sequencer_; }
  int Port() const { return port_; }

  // One message to every subscriber, at once; system exclusive in events of at most 256 bytes,
  // as the sequencer's own clients send it.
  void Send(const Bytes& message) {
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_midi_event_reset_encode(encoder_);
    for (const std::uint8_t byte : message) {
      if (snd_midi_event_encode_byte(encoder_, byte, &event) == 1) {
        snd_seq_ev_set_source(&event, port_);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(sequencer_, &event);
        snd_seq_ev_clear(&event);
      }
    }
  }

 private:
  snd_seq_t* sequencer_ = nullptr;
  snd_midi_event_t* encoder_ = nullptr;
  int port_ = -1;
};

// Arrival times of whole messages, made beforehand so that noting one allocates nothing.
class Arrivals {
 public:
  explicit Arrivals(std::size_t capacity) : times_(capacity) {}
  void Note() {
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n < times_.size()) times_[n] = Clock::now();
    count_.store(n + 1, std::memory_order_release);
  }
  std::size_t Count() const { return count_.load(std::memory_order_acquire); }
  Clock::time_point At(std::size_t n) const { return times_[n]; }

 private:
  std::vector<Clock::time_point> times_;
  std::atomic<std::size_t> count_ = 0;
};

class ArrivalReader : public MidiInReader {
 public:
  ArrivalReader(Arrivals& arrivals, std::size_t messageSize) : arrivals_(arrivals), messageSize_(messageSize) {}
  // System exclusive comes in pieces: a message has arrived with its last piece.
  void OnMessage(double, const Bytes& message) override {
    received_ += message.size();
    if (received_ >= messageSize_) {
      received_ = 0;
      arrivals_.Note();
    }
  }

 private:
  Arrivals& arrivals_;
  const std::size_t messageSize_;
  std::size_t received_ = 0;
};

// The bare reader: a plain libasound client subscribed to the same port, reading on its own
// thread and counting whole messages the same way.
class BareReader {
 public:
  BareReader(const PeerClient& peer, Arrivals& arrivals, std::size_t messageSize)
      : peer_("Velmor Bare Reader"), arrivals_(arrivals), messageSize_(messageSize) {
    if (!peer_.Ready()) return;
    snd_seq_connect_from(peer_.Sequencer(), peer_.Port(), snd_seq_client_id(peer.Sequencer()), peer.Port());
    thread_ = std::thread([this] { Run(); });
  }
  ~BareReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    snd_seq_nonblock(peer_.Sequencer(), 1);
    pollfd descriptor{};
    snd_seq_poll_descriptors(peer_.Sequencer(), &descriptor, 1, POLLIN);
    std::size_t received = 0;
    while (!stop_) {
      snd_seq_event_t* event = nullptr;
      if (snd_seq_event_input(peer_.Sequencer(), &event) < 0 || event == nullptr) {
        poll(&descriptor, 1, 10);
        continue;
      }
      received += event->type == SND_SEQ_EVENT_SYSEX ? event->data.ext.len : 3;
      if (received >= messageSize_) {
        received = 0;
        arrivals_.Note();
      }
    }
  }

  PeerClient peer_;
  Arrivals& arrivals_;
  const std::size_t messageSize_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

std::shared_ptr<RtMidiInConnection> InputNamed(const std::string& name) {
  InConnections inputs;
  RtMidiFactory::EnumerateInputPorts(MidiApiId::AlsaSequencer, true, inputs);
  for (auto& input : inputs) {
    if (input->GetPortName() == name) return std::static_pointer_cast<RtMidiInConnection>(input);
  }
  return nullptr;
}

// Another client sends at a steady rate; the counters give the latency from its send to our
// reader and to a bare libasound reader of the same stream, and what either dropped.
void SequencerInputLatency(benchmark::State& state) {
  const auto messageSize = static_cast<std::size_t>(state.range(0));
  const auto interval = std::chrono::microseconds(state.range(1));
  if (!AlsaSequencer::Get()) {
    state.SkipWithError("the ALSA sequencer (/dev/snd/seq) cannot be opened here");
    return;
  }
  PeerClient peer("Velmor Bench Peer");
  auto input = peer.Ready() ? InputNamed("Velmor Bench Peer") : nullptr;
  if (!input) {
    state.SkipWithError("the benchmark's own sequencer client is not listed");
    return;
  }
  Bytes message(messageSize, 0x10);
  message.front() = messageSize > 3 ? 0xF0 : 0x90;
  message.back() = messageSize > 3 ? 0xF7 : 100;
  const auto capacity = static_cast<std::size_t>(state.max_iterations) + 1;
  Arrivals ours(capacity);
  Arrivals bare(capacity);
  std::vector<Clock::time_point> sent;
  sent.reserve(capacity);
  input->Open();
  input->SetReader(std::make_shared<ArrivalReader>(ours, messageSize));
  {
    BareReader bareReader(peer, bare, messageSize);
    auto next = Clock::now();
    for (auto _ : state) {
      std::this_thread::sleep_until(next);
      next += interval;
      sent.push_back(Clock::now());
      peer.Send(message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  input->Close();
  input->SetReader(nullptr);
  std::vector<double> ourLatency;
  std::vector<double> bareLatency;
  for (std::size_t n = 0; n < sent.size(); ++n) {
    if (n < ours.Count()) ourLatency.push_back(Microseconds(ours.At(n) - sent[n]));
    if (n < bare.Count()) bareLatency.push_back(Microseconds(bare.At(n) - sent[n]));
  }
  ReportPercentiles(state, "ours", ourLatency);
  ReportPercentiles(state, "bare", bareLatency);
  state.counters["ours_dropped"] = static_cast<double>(sent.size() - std::min(sent.size(), ours.Count()));
  state.counters["bare_dropped"] = static_cast<double>(sent.size() - std::min(sent.size(), bare.Count()));
}
// 1,000 notes a second; 64 KB system-exclusive messages ten times a second.
BENCHMARK(SequencerInputLatency)->Args({3, 1000})->Iterations(5000)->UseRealTime();
BENCHMARK(SequencerInputLatency)->Args({65536, 100000})->Iterations(50)->UseRealTime();

void SendDuringRescansSequencer(benchmark::State& state) {
  if (!AlsaSequencer::Get()) {
    state.SkipWithError("the ALSA sequencer (/dev/snd/seq) cannot be opened here");
    return;
  }
  PeerClient peer("Velmor Bench Sink");
  SendDuringRescans(state, MidiApiId::AlsaSequencer, "Velmor Bench Sink");
}
BENCHMARK(SendDuringRescansSequencer)->Iterations(20000)->UseRealTime();

}  // namespace
