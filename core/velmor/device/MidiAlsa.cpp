#include "velmor/device/MidiAlsa.h"

#include "velmor/device/RtError.h"

namespace velmor::device::midi {
template <class Api>
std::shared_ptr<AlsaSequencer> AlsaEndpoint<Api>::RequireSequencer() {
  auto sequencer = AlsaSequencer::Get();
  if (!sequencer) {
    this->Raise(this->ClassName() + "::initialize: error creating ALSA sequencer client object.", RtError::DriverError);
  }
  return sequencer;
}

template <class Api>
unsigned AlsaEndpoint<Api>::CountSystemPorts() {
  return static_cast<unsigned>(sequencer_->List(kDirection).size());
}

template <class Api>
std::optional<SystemPort> AlsaEndpoint<Api>::DescribeSystemPort(unsigned portNumber) {
  auto ports = sequencer_->List(kDirection);
  return portNumber < ports.size() ? std::optional(std::move(ports[portNumber].port)) : std::nullopt;
}

template <class Api>
bool AlsaEndpoint<Api>::OpenSystemPort(unsigned portNumber) {
  const auto ports = sequencer_->List(kDirection);
  if (portNumber >= ports.size()) {
    return false;
  }
  const auto local = sequencer_->Connect(kDirection, ports[portNumber].address, this);
  localPort_ = local.value_or(-1);
  return local.has_value();
}

template <class Api>
void AlsaEndpoint<Api>::CloseSystemPort() {
  sequencer_->Disconnect(localPort_);
  localPort_ = -1;
}

template class AlsaEndpoint<MidiInApi>;
template class AlsaEndpoint<MidiOutApi>;

MidiInAlsa::MidiInAlsa(unsigned queueSizeLimit) : AlsaEndpoint("MidiInAlsa", "ALSA", Registry(), queueSizeLimit) {}

MidiOutAlsa::MidiOutAlsa() : AlsaEndpoint(MidiDirection::Out, "MidiOutAlsa", "ALSA", Registry()) {}

bool MidiOutAlsa::SendSystemMessage(std::span<const std::uint8_t> message, bool) {
  return sequencer_->Send(localPort_, message);
}

}  // namespace velmor::device::midi
