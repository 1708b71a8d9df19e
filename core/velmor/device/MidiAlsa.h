#pragma once

#include <memory>
#include <type_traits>

#include "velmor/device/MidiAlsaSequencer.h"
#include "velmor/device/MidiApi.h"

namespace velmor::device::midi {

// One direction of the ALSA sequencer API. The constructor raises RtError DriverError when the
// sequencer cannot be opened. Owner's thread, except the input callback, which runs on the
// sequencer's reader thread.
template <class Api>
class AlsaEndpoint : public Api {
 public:
  ~AlsaEndpoint() override { this->Shutdown(); }
  MidiApiId getCurrentApi() const override { return MidiApiId::AlsaSequencer; }

 protected:
  // The objects of this API and direction.
  static MidiPortRegistry& Registry() {
    static MidiPortRegistry registry;
    return registry;
  }

  template <class... Args>
  explicit AlsaEndpoint(Args&&... args) : Api(std::forward<Args>(args)...) {
    sequencer_ = RequireSequencer();
  }

  std::shared_ptr<AlsaSequencer> sequencer_;
  int localPort_ = -1;

 private:
  static constexpr MidiDirection kDirection =
      std::is_base_of_v<MidiInApi, Api> ? MidiDirection::In : MidiDirection::Out;

  std::shared_ptr<AlsaSequencer> RequireSequencer();
  unsigned CountSystemPorts() override;
  std::optional<SystemPort> DescribeSystemPort(unsigned portNumber) override;
  bool OpenSystemPort(unsigned portNumber) override;
  void CloseSystemPort() override;
};

class MidiInAlsa : public AlsaEndpoint<MidiInApi> {
 public:
  explicit MidiInAlsa(unsigned queueSizeLimit);

 private:
  friend class AlsaSequencer;
};

class MidiOutAlsa : public AlsaEndpoint<MidiOutApi> {
 public:
  MidiOutAlsa();

 private:
  bool SendSystemMessage(std::span<const std::uint8_t> message, bool asLong) override;
};

}  // namespace velmor::device::midi
