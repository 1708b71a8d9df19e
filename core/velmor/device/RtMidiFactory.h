#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "velmor/device/MidiApi.h"
#include "velmor/device/MidiConnectionFactory.h"

namespace velmor::device::midi {

class PollingAgent;

// One listed port.
struct PortInfo {
  std::string name;
  std::string identifier;
  std::string group;
  bool idsKnown = false;
  std::int32_t vendorId = 0;
  std::int32_t productId = 0;
};

// The connection factory over the port layer of one API: lists the ports of a direction as fresh
// port connections with their addresses, and dispatches the queued events once a second on its
// polling agent. The listing holds the process-wide device lock exclusively for each pass.
class RtMidiFactory : public ConnectionFactory {
 public:
  // `api`: the port API of every front this factory and its connections make (Any: the ALSA
  // sequencer); it also picks the hot-plug agent.
  explicit RtMidiFactory(MidiApiId api = MidiApiId::Any);
  ~RtMidiFactory() override;

  int EnumerateInputs(bool includeAll, InConnections& connections) override;
  int EnumerateOutputs(bool includeAll, OutConnections& connections) override;
  // Starts the factory (see ConnectionFactory::Start), then the polling agent whatever the
  // hot-plug result, and dispatches once on the calling thread; the hot-plug result or error
  // still reaches the caller.
  bool Start() override;
  // Stops the polling agent, then the factory.
  void Stop() override;
  void SetKnownDevices(const KnownDevices& devices) override;

  // The listing of one direction (up to three passes, 50 ms apart; no port at all is a complete
  // listing at once). kIncomplete leaves the vector empty. Raises MidiError when the port layer
  // fails. Any thread; holds the device lock exclusively during each pass only.
  static int EnumerateInputPorts(MidiApiId api, bool includeAll, InConnections& connections);
  static int EnumerateOutputPorts(MidiApiId api, bool includeAll, OutConnections& connections);
  // The port number whose address equals `address` in a complete listing of every port, or -1.
  // Raises MidiError as the listing does.
  static std::int64_t FindInputPortNumber(MidiApiId api, const std::string& address);
  static std::int64_t FindOutputPortNumber(MidiApiId api, const std::string& address);
  // The ids of the first known device named like the port; false (ids untouched) when none is or
  // the name is empty.
  static bool LookupKnownDevice(const PortInfo& port, std::int32_t& vendorId, std::int32_t& productId);

 private:
  const MidiApiId api_;
  std::unique_ptr<PollingAgent> pollingAgent_;
};

}  // namespace velmor::device::midi
