#include "MidiPeerClient.h"

namespace velmor::device::testing {

PeerClient::PeerClient() {
  if (snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    sequencer_ = nullptr;
    return;
  }
  snd_seq_set_client_name(sequencer_, "Velmor Test Peer");
  CreatePort();
}

PeerClient::~PeerClient() {
  if (sequencer_ != nullptr) {
    snd_seq_close(sequencer_);
  }
}

void PeerClient::CreatePort() {
  port_ = snd_seq_create_simple_port(
      sequencer_, "Peer Keys",
      SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

void PeerClient::RemovePort() { snd_seq_delete_simple_port(sequencer_, port_); }

void PeerClient::SendNoteOn(int note) {
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_noteon(&event, 0, note, 100);
  snd_seq_ev_set_source(&event, port_);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_event_output_direct(sequencer_, &event);
}

int PeerClient::ReceivedNote() {
  snd_seq_event_t* event = nullptr;
  while (snd_seq_event_input(sequencer_, &event) >= 0 && event != nullptr) {
    if (event->type == SND_SEQ_EVENT_NOTEON) {
      return event->data.note.note;
    }
  }
  return -1;
}

}  // namespace velmor::device::testing
