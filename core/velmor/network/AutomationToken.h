#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::network {

// The automation server's greeting text: a random per-user secret, so that only programs of
// the user who runs Velmor Duvire can drive it. It lives in the data directory in a file that
// only its owner may read; automation clients read it from there and send it as their greeting.
inline constexpr std::string_view kAutomationTokenFileName = "automation_token";
// 32 random bytes written as 64 lower-case hexadecimal digits, nothing else.
inline constexpr std::size_t kAutomationTokenLength = 64;

// "<data directory>/automation_token"; empty when there is no data directory.
std::string AutomationTokenPath();

// The token held by the file, when the file is a regular file of this user that nobody else
// may read or write (mode 0600 or stricter) and holds a well-formed token; symbolic links are
// not followed.
std::optional<std::string> ReadAutomationToken(const std::string& path);

// The token of the data directory's token file; a new token (from the system's cryptographic
// random source) when the file is missing or fails ReadAutomationToken, written atomically with
// mode 0600. None, logged at ERROR, when no token could be stored.
std::optional<std::string> LoadOrCreateAutomationToken();

// Compares a received greeting with the token in time that does not depend on where they differ.
bool AutomationTokensMatch(std::string_view received, std::string_view token);

}  // namespace velmor::network
