#include "velmor/device/MidiAlsaSequencer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "velmor/device/MidiAlsa.h"
#include "velmor/device/MidiAlsaIdentity.h"
#include "velmor/device/RtError.h"

namespace velmor::device::midi {
namespace {

// Output system exclusive goes out in events of at most this many bytes.
constexpr long kEncoderBuffer = 256;

constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

double SecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Just below the audio threads, which run at the highest real-time priority. False when the
// system refuses, and the thread runs at normal priority.
bool RaiseReaderPriority(pthread_t reader) {
  sched_param parameters{};
  parameters.sched_priority = sched_get_priority_max(SCHED_FIFO) - 1;
  if (pthread_setschedparam(reader, SCHED_FIFO, &parameters) != 0) {
    PrintPortReport("MidiInAlsa: no real-time priority for the input thread; it runs at normal priority.");
    return false;
  }
  return true;
}

struct ClientPort {
  int port;
  unsigned capabilities;
  std::string name;
};

}  // namespace

std::shared_ptr<AlsaSequencer> AlsaSequencer::Get() {
  static std::mutex mutex;
  static std::shared_ptr<AlsaSequencer> instance;
  std::lock_guard lock(mutex);
  if (instance) {
    return instance;
  }
  snd_seq_t* sequencer = nullptr;
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
    return nullptr;
  }
  snd_seq_set_client_name(sequencer, "Velmor Duvire");
  const int announcePort = snd_seq_create_simple_port(sequencer, "Announcements",
                                                      SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                      SND_SEQ_PORT_TYPE_APPLICATION);
  const int stopEvent = eventfd(0, EFD_CLOEXEC);
  if (announcePort < 0 || stopEvent < 0 ||
      snd_seq_connect_from(sequencer, announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
    if (stopEvent >= 0) {
      close(stopEvent);
    }
    snd_seq_close(sequencer);
    return nullptr;
  }
  instance.reset(new AlsaSequencer(sequencer, announcePort, stopEvent));
  return instance;
}

AlsaSequencer::AlsaSequencer(snd_seq_t* sequencer, int announcePort, int stopEvent)
    : sequencer_(sequencer), announcePort_(announcePort), stopEvent_(stopEvent) {
  snd_midi_event_new(kEncoderBuffer, &encoder_);
  reader_ = std::thread([this] { Read(); });
  realTimeInput_ = RaiseReaderPriority(reader_.native_handle());
}

AlsaSequencer::~AlsaSequencer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = write(stopEvent_, &one, sizeof(one));
  reader_.join();
  close(stopEvent_);
  snd_midi_event_free(encoder_);
  snd_seq_close(sequencer_);
}

std::vector<AlsaSequencer::ListedPort> AlsaSequencer::List(MidiDirection direction) {
  const unsigned wanted = direction == MidiDirection::In ? kReadable : kWritable;
  const int own = snd_seq_client_id(sequencer_);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  std::vector<ListedPort> listed;
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(sequencer_, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == SND_SEQ_CLIENT_SYSTEM || id == own) {
      continue;
    }
    std::vector<ClientPort> ports;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(sequencer_, port) >= 0) {
      const unsigned capabilities = snd_seq_port_info_get_capability(port);
      if ((capabilities & SND_SEQ_PORT_CAP_NO_EXPORT) == 0 &&
          (capabilities & (SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_SUBS_WRITE)) != 0) {
        ports.push_back({snd_seq_port_info_get_port(port), capabilities, snd_seq_port_info_get_name(port)});
      }
    }
    const int card = snd_seq_client_info_get_card(client);
    const auto identity = card >= 0 ? ReadCardIdentity("/sys", card) : std::nullopt;
    for (const ClientPort& p : ports) {
      if ((p.capabilities & wanted) == wanted) {
        const snd_seq_addr_t address{static_cast<unsigned char>(id), static_cast<unsigned char>(p.port)};
        listed.push_back({address, DescribeAlsaPort(snd_seq_client_info_get_name(client), p.name, p.port, identity,
                                                    ports.size() == 1)});
      }
    }
  }
  return listed;
}

std::optional<int> AlsaSequencer::Connect(MidiDirection direction, const snd_seq_addr_t& peer, MidiApi* owner) {
  const bool in = direction == MidiDirection::In;
  const int local = snd_seq_create_simple_port(sequencer_, in ? "Velmor Input" : "Velmor Output",
                                               (in ? kWritable : kReadable) | SND_SEQ_PORT_CAP_NO_EXPORT,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (local < 0) {
    return std::nullopt;
  }
  {
    std::lock_guard lock(endpointsMutex_);
    endpoints_[local] = {owner, peer, direction};
  }
  const int connected = in ? snd_seq_connect_from(sequencer_, local, peer.client, peer.port)
                           : snd_seq_connect_to(sequencer_, local, peer.client, peer.port);
  if (connected < 0) {
    Disconnect(local);
    return std::nullopt;
  }
  return local;
}

void AlsaSequencer::Disconnect(int localPort) {
  {
    std::lock_guard lock(endpointsMutex_);
    endpoints_.erase(localPort);
  }
  snd_seq_delete_simple_port(sequencer_, localPort);
}

bool AlsaSequencer::Send(int localPort, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(sendMutex_);
  snd_midi_event_reset_encode(encoder_);
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  for (const std::uint8_t byte : bytes) {
    const long complete = snd_midi_event_encode_byte(encoder_, byte, &event);
    if (complete < 0) {
      return false;
    }
    if (complete == 1) {
      snd_seq_ev_set_source(&event, localPort);
      snd_seq_ev_set_subs(&event);
      snd_seq_ev_set_direct(&event);
      if (snd_seq_event_output_direct(sequencer_, &event) < 0) {
        return false;
      }
      snd_seq_ev_clear(&event);
    }
  }
  return true;
}

int AlsaSequencer::Subscribe(CallbackList::Callback callback) {
  return subscribers_.Add(std::move(callback));
}

void AlsaSequencer::Unsubscribe(int subscription) {
  subscribers_.Remove(subscription);
}

void AlsaSequencer::Read() {
  snd_midi_event_t* decoder = nullptr;
  if (snd_midi_event_new(0, &decoder) < 0) {
    return;
  }
  snd_midi_event_no_status(decoder, 1);
  const int count = snd_seq_poll_descriptors_count(sequencer_, POLLIN);
  std::vector<pollfd> descriptors(static_cast<std::size_t>(count) + 1);
  snd_seq_poll_descriptors(sequencer_, descriptors.data(), static_cast<unsigned>(count), POLLIN);
  descriptors.back() = {stopEvent_, POLLIN, 0};
  while (true) {
    if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (descriptors.back().revents != 0) {
      break;
    }
    unsigned short events = 0;
    snd_seq_poll_descriptors_revents(sequencer_, descriptors.data(), static_cast<unsigned>(count), &events);
    if ((events & POLLIN) == 0) {
      continue;
    }
    // One read fetches what the kernel holds; the rest of the batch is buffered, so nothing
    // here blocks and the stop event is seen at the next poll.
    do {
      snd_seq_event_t* event = nullptr;
      if (snd_seq_event_input(sequencer_, &event) >= 0 && event != nullptr) {
        Dispatch(*event, decoder);
      }
    } while (snd_seq_event_input_pending(sequencer_, 0) > 0);
  }
  snd_midi_event_free(decoder);
}

void AlsaSequencer::Dispatch(const snd_seq_event_t& event, snd_midi_event_t* decoder) {
  if (event.dest.port == announcePort_) {
    Announce(event);
    return;
  }
  const double now = SecondsNow();
  std::lock_guard lock(endpointsMutex_);
  const auto found = endpoints_.find(event.dest.port);
  if (found == endpoints_.end() || found->second.direction != MidiDirection::In) {
    return;
  }
  auto* in = static_cast<MidiInAlsa*>(found->second.owner);
  if (event.type == SND_SEQ_EVENT_SYSEX) {
    in->Receive(now, {static_cast<const std::uint8_t*>(event.data.ext.ptr), event.data.ext.len});
    return;
  }
  std::uint8_t bytes[16];
  const long length = snd_midi_event_decode(decoder, bytes, sizeof(bytes), &event);
  if (length > 0) {
    in->Receive(now, {bytes, static_cast<std::size_t>(length)});
  }
}

void AlsaSequencer::Announce(const snd_seq_event_t& event) {
  switch (event.type) {
    case SND_SEQ_EVENT_PORT_EXIT:
      PeerGone(event.data.addr.client, event.data.addr.port);
      break;
    case SND_SEQ_EVENT_CLIENT_EXIT:
      PeerGone(event.data.addr.client, -1);
      break;
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_CHANGE:
      break;
    default:
      return;
  }
  // Listings leave out our own ports, so opening and closing them is no hot-plug.
  if (event.data.addr.client != snd_seq_client_id(sequencer_)) {
    subscribers_.Notify();
  }
}

void AlsaSequencer::PeerGone(int client, int port) {
  std::lock_guard lock(endpointsMutex_);
  for (const auto& [local, endpoint] : endpoints_) {
    if (endpoint.peer.client == client && (port < 0 || endpoint.peer.port == port)) {
      endpoint.owner->OnClosedBySystem();
    }
  }
}

}  // namespace velmor::device::midi
