#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "velmor/device/MidiApi.h"
#include "velmor/device/MidiCallbackList.h"

namespace velmor::device::midi {

class MidiInScripted;
template <class Api>
class ScriptedEndpoint;

// The ports of the scripted MIDI API: a port layer without hardware that runs wherever the
// sequencer does not (CI). Ports with exact names, groups, identifiers and USB ids are added
// and removed at will, input is injected and output recorded. One set for the process; any
// thread.
class ScriptedMidiPorts {
 public:
  using PortId = std::uint64_t;

  struct SentMessage {
    std::vector<std::uint8_t> bytes;
    bool asLong = false;

    bool operator==(const SentMessage&) const = default;
  };

  static ScriptedMidiPorts& Get();

  // Appends a port to the listing of its direction, then calls every subscriber.
  PortId Add(MidiDirection direction, SystemPort port);
  // Takes the port out of the listing; the objects that had it open are told that the system
  // closed it, then every subscriber is called. Unknown ids are ignored.
  void Remove(PortId id);
  // Removes every port and forgets what was sent.
  void Reset();
  // Whether the system refuses to open the port, as it does a port another program holds.
  // Unknown ids are ignored.
  void SetRefusesOpens(PortId id, bool refuses);
  // One input event at `eventTime` seconds, delivered on the calling thread to every object that
  // has the port open. False for an unknown port.
  bool Inject(PortId id, double eventTime, const std::vector<std::uint8_t>& bytes);
  // What the objects sent to the output port, in order.
  std::vector<SentMessage> Sent(PortId id) const;
  // Calls `callback` on the thread that adds or removes a port, outside the ports' lock, after
  // each Add and each Remove of a listed port. Returns the subscription's id, never 0.
  int Subscribe(CallbackList::Callback callback);
  // After it returns the subscription's callback is never called again; waits for a call of it
  // that runs. Unknown ids and 0 are ignored.
  void Unsubscribe(int subscription);

 private:
  template <class Api>
  friend class ScriptedEndpoint;
  friend class MidiOutScripted;

  struct Handle {
    std::mutex mutex;  // held while the owner is told anything; the close waits for it
    MidiApi* owner = nullptr;
  };
  struct Port {
    PortId id = 0;
    MidiDirection direction = MidiDirection::In;
    SystemPort description;
    std::vector<std::shared_ptr<Handle>> handles;
    std::vector<SentMessage> sent;
    bool refusesOpens = false;
  };

  unsigned Count(MidiDirection direction) const;
  std::optional<SystemPort> Describe(MidiDirection direction, unsigned portNumber) const;
  std::shared_ptr<Handle> Open(MidiDirection direction, unsigned portNumber, MidiApi* owner);
  void Close(const std::shared_ptr<Handle>& handle);
  bool Send(const std::shared_ptr<Handle>& handle, std::span<const std::uint8_t> bytes, bool asLong);
  Port* Listed(MidiDirection direction, unsigned portNumber);
  // The port's handles, or nothing for an unknown port.
  std::optional<std::vector<std::shared_ptr<Handle>>> TakeHandles(PortId id, bool remove);

  mutable std::mutex mutex_;
  std::vector<Port> ports_;
  PortId nextId_ = 1;
  CallbackList subscribers_;
};

// One direction of the scripted API: the system calls over ScriptedMidiPorts. Owner's thread,
// except the input callback, which runs on the thread that injects.
template <class Api>
class ScriptedEndpoint : public Api {
 public:
  ~ScriptedEndpoint() override { this->Shutdown(); }
  MidiApiId getCurrentApi() const override { return MidiApiId::Scripted; }

 protected:
  // The objects of this API and direction.
  static MidiPortRegistry& Registry() {
    static MidiPortRegistry registry;
    return registry;
  }

  template <class... Args>
  explicit ScriptedEndpoint(Args&&... args) : Api(std::forward<Args>(args)...) {}

 private:
  static constexpr MidiDirection kDirection =
      std::is_base_of_v<MidiInApi, Api> ? MidiDirection::In : MidiDirection::Out;

  unsigned CountSystemPorts() override;
  std::optional<SystemPort> DescribeSystemPort(unsigned portNumber) override;
  bool OpenSystemPort(unsigned portNumber) override;
  void CloseSystemPort() override;

 protected:
  std::shared_ptr<ScriptedMidiPorts::Handle> handle_;
};

class MidiInScripted : public ScriptedEndpoint<MidiInApi> {
 public:
  explicit MidiInScripted(unsigned queueSizeLimit);

 private:
  friend class ScriptedMidiPorts;
};

class MidiOutScripted : public ScriptedEndpoint<MidiOutApi> {
 public:
  MidiOutScripted();

 private:
  bool SendSystemMessage(std::span<const std::uint8_t> message, bool asLong) override;
};

}  // namespace velmor::device::midi
