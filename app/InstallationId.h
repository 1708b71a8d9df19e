#pragma once

#include <string>

namespace velmor::tidewheel {

// The identifier of this installation, which labels its crash reports: 128 random bits as 32
// lower-case hexadecimal digits, kept in "<data directory>/installation_id". Made and stored
// atomically on first use, and again (after a WARNING) when the file cannot be read or holds
// anything else; the same text on every later call. Without a data directory, or when the file
// cannot be written (WARNING from the writer), a fresh identifier serves this run only.
// Main thread.
std::string LoadOrCreateInstallationId(const std::string& dataDirectory);

}  // namespace velmor::tidewheel
