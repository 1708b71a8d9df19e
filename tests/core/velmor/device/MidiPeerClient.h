#pragma once

#include <alsa/asoundlib.h>

namespace velmor::device::testing {

// A sequencer client of the test's own with one port, named "Velmor Test Peer" and "Peer Keys",
// standing in for a device. Not Ready where the sequencer cannot be opened.
class PeerClient {
 public:
  PeerClient();
  ~PeerClient();
  PeerClient(const PeerClient&) = delete;
  PeerClient& operator=(const PeerClient&) = delete;

  bool Ready() const { return sequencer_ != nullptr && port_ >= 0; }
  void CreatePort();
  void RemovePort();
  void SendNoteOn(int note);
  // The note of a note-on that arrived, or -1.
  int ReceivedNote();

 private:
  snd_seq_t* sequencer_ = nullptr;
  int port_ = -1;
};

}  // namespace velmor::device::testing
