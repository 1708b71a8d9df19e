#include "velmor/device/MidiAlsaIdentity.h"

#include <charconv>
#include <fstream>

#include "velmor/device/MidiPortIdentity.h"

namespace velmor::device::midi {
namespace {

// The first line of a small sysfs attribute; "" when it cannot be read.
std::string ReadAttribute(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::string line;
  std::getline(stream, line);
  return line;
}

std::optional<int> ReadHexAttribute(const std::filesystem::path& file) {
  const std::string text = ReadAttribute(file);
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || result.ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<CardIdentity> ReadCardIdentity(const std::filesystem::path& sysfsRoot, int card) {
  std::error_code error;
  const auto root = std::filesystem::canonical(sysfsRoot, error);
  if (error) {
    return std::nullopt;
  }
  const auto device =
      std::filesystem::canonical(sysfsRoot / "class" / "sound" / ("card" + std::to_string(card)) / "device", error);
  if (error) {
    return std::nullopt;
  }
  CardIdentity identity{device.lexically_relative(root).generic_string(), std::nullopt, {}};
  for (auto folder = device; folder != root && folder.has_relative_path(); folder = folder.parent_path()) {
    const auto vendor = ReadHexAttribute(folder / "idVendor");
    const auto product = ReadHexAttribute(folder / "idProduct");
    if (vendor && product) {
      identity.usbIds = std::pair(*vendor, *product);
      identity.productName = ReadAttribute(folder / "product");
      break;
    }
  }
  return identity;
}

SystemPort DescribeAlsaPort(const std::string& clientName, const std::string& portName, int portIndex,
                            const std::optional<CardIdentity>& card, bool onlyPortOfClient) {
  if (!card) {
    const PortIdentity identity = MakePortIdentity(clientName + "/" + portName);
    return {portName, identity.group, identity.identifier, std::nullopt};
  }
  const PortIdentity identity = MakePortIdentity(card->devicePath + "/" + std::to_string(portIndex));
  const bool byProduct = onlyPortOfClient && card->usbIds && !card->productName.empty();
  return {byProduct ? card->productName : portName, identity.group, identity.identifier, card->usbIds};
}

}  // namespace velmor::device::midi
