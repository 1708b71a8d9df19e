#include "app/SystemInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

namespace velmor::analytics {
namespace {

constexpr std::size_t kMaximumLocalePart = 8;

// The locale that decides the language of messages, by the usual order of the variables.
std::string_view MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

std::string DesktopResolution() {
  // The frame buffer's virtual size is the whole desktop as the kernel shows it.
  std::ifstream file("/sys/class/graphics/fb0/virtual_size");
  unsigned width = 0;
  unsigned height = 0;
  char comma = 0;
  if (!(file >> width >> comma >> height) || comma != ',' || width == 0 || height == 0) return {};
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string LocaleName() {
  std::string_view locale = MessagesLocale();
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return {};
  const std::size_t separator = locale.find('_');
  const std::string_view language = locale.substr(0, std::min(separator, kMaximumLocalePart));
  if (language.empty()) return {};
  if (separator == std::string_view::npos) return std::string(language);
  const std::string_view country = locale.substr(separator + 1, kMaximumLocalePart);
  return country.empty() ? std::string(language) : std::string(language) + "-" + std::string(country);
}

std::string SystemDescription() {
  utsname system{};
  if (uname(&system) != 0) return {};
  return std::string(system.sysname) + " " + system.release + " " + system.machine;
}

std::string NewUuid() {
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

}  // namespace velmor::analytics
