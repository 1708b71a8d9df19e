#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "velmor/device/MidiAddress.h"
#include "velmor/device/MidiScripted.h"

namespace velmor::device::midi::testing {

// A fresh set of scripted ports for every test: they are process-wide.
class ScriptedMidiTest : public ::testing::Test {
 protected:
  void SetUp() override { ports_.Reset(); }
  void TearDown() override { ports_.Reset(); }

  ScriptedMidiPorts::PortId AddPort(MidiDirection direction, const SystemPort& port) {
    return ports_.Add(direction, port);
  }

  ScriptedMidiPorts& ports_ = ScriptedMidiPorts::Get();
};

// A port with USB ids, or without when `usb` is empty.
inline SystemPort MakePort(const std::string& name, const std::string& identifier, const std::string& group,
                           std::optional<std::pair<int, int>> usb = std::pair(0x0a1b, 0x0003)) {
  return {name, group, identifier, usb};
}

// The address the listing gives `port`, with the ids it had (0 when none).
inline std::string AddressOf(const SystemPort& port) {
  const auto usb = port.usbIds.value_or(std::pair(0, 0));
  return BuildEndpointAddress("alsa", port.name, port.identifier, port.group, usb.first, usb.second);
}

}  // namespace velmor::device::midi::testing
