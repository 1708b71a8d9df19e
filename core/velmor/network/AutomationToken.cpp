#include "velmor/network/AutomationToken.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "velmor/filesystem/Files.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::network {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsWellFormed(std::string_view token) {
  return token.size() == kAutomationTokenLength && token.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::optional<std::string> GenerateToken() {
  std::array<unsigned char, kAutomationTokenLength / 2> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return std::nullopt;
  std::string token;
  for (const unsigned char byte : random) {
    token.push_back(kHexDigits[byte >> 4]);
    token.push_back(kHexDigits[byte & 0x0f]);
  }
  return token;
}

bool IsPrivateRegularFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::string AutomationTokenPath() {
  const std::string folder = tidewheel::GetApplicationDataDirectory();
  return folder.empty() ? std::string() : folder + "/" + std::string(kAutomationTokenFileName);
}

std::optional<std::string> ReadAutomationToken(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  std::string token(kAutomationTokenLength + 1, '\0');
  ssize_t count = -1;
  if (::fstat(descriptor, &status) == 0 && IsPrivateRegularFile(status)) {
    // One byte more than a token: a longer file is not a token.
    count = ::read(descriptor, token.data(), token.size());
  }
  ::close(descriptor);
  if (count < 0) return std::nullopt;
  token.resize(static_cast<std::size_t>(count));
  return IsWellFormed(token) ? std::optional<std::string>(token) : std::nullopt;
}

std::optional<std::string> LoadOrCreateAutomationToken() {
  const std::string folder = tidewheel::GetApplicationDataDirectory();
  const std::string path = AutomationTokenPath();
  if (path.empty()) {
    VELMOR_LOG_ERROR(Network) << "Failed to create the automation token: there is no data directory.";
    return std::nullopt;
  }
  if (auto token = ReadAutomationToken(path)) return token;
  struct stat status {};
  const bool present = ::lstat(path.c_str(), &status) == 0;
  if (present) {
    VELMOR_LOG_WARNING(Network) << "The automation token file '" << path
                                << "' is not private to this user or holds no valid token; it is replaced.";
  }
  // A symbolic link there is replaced, never written through.
  const bool linkGone = !present || !S_ISLNK(status.st_mode) || filesystem::Remove(path);
  std::optional<std::string> token = GenerateToken();
  if (!token || !linkGone || !filesystem::CreateDirectories(folder) ||
      !filesystem::WriteFile(path, *token, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)) {
    VELMOR_LOG_ERROR(Network) << "Failed to create the automation token file '" << path << "'.";
    return std::nullopt;
  }
  VELMOR_LOG_INFO(Network) << "Created a new automation token in '" << path << "'.";
  return token;
}

bool AutomationTokensMatch(std::string_view received, std::string_view token) {
  return received.size() == token.size() && CRYPTO_memcmp(received.data(), token.data(), token.size()) == 0;
}

}  // namespace velmor::network
