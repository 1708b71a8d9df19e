#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "velmor/device/MidiApi.h"

namespace velmor::device::midi {

// Who an ALSA sequencer port is, from sysfs: never from client or card numbers, which change
// when a device is plugged again.

// What sysfs says of a sound card.
struct CardIdentity {
  std::string devicePath;                     // the card's device, relative to the sysfs root
  std::optional<std::pair<int, int>> usbIds;  // idVendor, idProduct of the USB device above it
  std::string productName;                    // that USB device's "product", or ""
};

// Reads card `card` under `sysfsRoot` (normally "/sys"); nothing when it has no device.
// Any thread.
std::optional<CardIdentity> ReadCardIdentity(const std::filesystem::path& sysfsRoot, int card);

// The port as the port layer reports it. With a card the group hashes the card's device path
// with the port index, so a device's input and output share it; without one it hashes
// "client name/port name" and there are no USB ids. The only port of a USB card is named by
// the product name. Pure.
SystemPort DescribeAlsaPort(const std::string& clientName, const std::string& portName, int portIndex,
                            const std::optional<CardIdentity>& card, bool onlyPortOfClient);

}  // namespace velmor::device::midi
