#include "app/InstallationId.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/SmallFile.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel {
namespace {

constexpr std::size_t kIdentifierDigits = 32;
constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsIdentifier(std::string_view text) {
  return text.size() == kIdentifierDigits && text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::string NewIdentifier() {
  std::random_device source;
  std::string text;
  while (text.size() < kIdentifierDigits) {
    const std::uint32_t word = source();
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHexDigits[(word >> shift) & 0x0F]);
  }
  return text;
}

}  // namespace

std::string LoadOrCreateInstallationId(const std::string& dataDirectory) {
  if (dataDirectory.empty()) return NewIdentifier();
  const std::string path = dataDirectory + "/installation_id";
  const std::optional<std::string> stored = filesystem::ReadSmallFile(path, kIdentifierDigits);
  if (stored && IsIdentifier(*stored)) return *stored;
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    VELMOR_LOG_WARNING(Application) << "The installation identifier file '" << path
                                    << "' holds no identifier or cannot be read; it is replaced.";
  }
  const std::string identifier = NewIdentifier();
  filesystem::CreateDirectories(dataDirectory);
  filesystem::WriteFile(path, identifier);
  return identifier;
}

}  // namespace velmor::tidewheel
