#pragma once

#include <alsa/asoundlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "velmor/device/MidiApi.h"
#include "velmor/device/MidiCallbackList.h"

namespace velmor::device::midi {

// The one ALSA sequencer client of the process. An open port is a local port subscribed to its
// peer; listings hold the subscribable ports of other clients except the System client's. One
// reader thread, at a raised priority below the audio threads, delivers the input of every open
// input, tells the owners of ports whose peer went away and calls the hot-plug subscribers.
class AlsaSequencer {
 public:
  struct ListedPort {
    snd_seq_addr_t address;
    SystemPort port;
  };

  // The client, opened on first use; null when the sequencer cannot be opened (no
  // /dev/snd/seq). Any thread.
  static std::shared_ptr<AlsaSequencer> Get();

  // Whether the system gave the reader thread its raised priority. Any thread.
  bool HasRealTimeInput() const { return realTimeInput_; }

  ~AlsaSequencer();
  AlsaSequencer(const AlsaSequencer&) = delete;
  AlsaSequencer& operator=(const AlsaSequencer&) = delete;

  // The ports of other clients that can be read from (In) or written to (Out), in client and
  // port order. Any thread.
  std::vector<ListedPort> List(MidiDirection direction);
  // A local port subscribed to `peer` for `owner`, or nothing when the sequencer refuses. An
  // input owner is a MidiInAlsa. Any thread.
  std::optional<int> Connect(MidiDirection direction, const snd_seq_addr_t& peer, MidiApi* owner);
  // Unsubscribes and deletes the local port; waits for a delivery to its owner that runs.
  void Disconnect(int localPort);
  // Sends the bytes from the local port to its peer at once; false when refused.
  bool Send(int localPort, std::span<const std::uint8_t> bytes);
  // Calls `callback` on the reader thread whenever another client, or a port of one, starts,
  // exits or changes. Returns the subscription's id, never 0. Any thread.
  int Subscribe(CallbackList::Callback callback);
  // After it returns the subscription's callback is never called again; waits for a call of it
  // that runs. Unknown ids and 0 are ignored. Any thread.
  void Unsubscribe(int subscription);

 private:
  struct Endpoint {
    MidiApi* owner;
    snd_seq_addr_t peer;
    MidiDirection direction;
  };

  AlsaSequencer(snd_seq_t* sequencer, int announcePort, int stopEvent);
  void Read();
  void Dispatch(const snd_seq_event_t& event, snd_midi_event_t* decoder);
  void Announce(const snd_seq_event_t& event);
  void PeerGone(int client, int port);

  snd_seq_t* const sequencer_;
  const int announcePort_;
  const int stopEvent_;
  std::mutex endpointsMutex_;  // held while an owner is told anything
  std::map<int, Endpoint> endpoints_;
  std::mutex sendMutex_;
  snd_midi_event_t* encoder_ = nullptr;
  CallbackList subscribers_;
  std::thread reader_;
  bool realTimeInput_ = false;
};

}  // namespace velmor::device::midi
