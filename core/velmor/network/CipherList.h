#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace velmor::network {

// The TLS algorithms the system provider supports, by their algorithm identifiers. There is no
// such provider query on Linux: the set is empty, so libcurl's own cipher defaults apply.
std::set<std::uint32_t> QuerySupportedAlgorithms();

// The names of the supported algorithms joined by ":", in the fixed table order; empty when
// none is supported.
std::string MakeCipherList(const std::set<std::uint32_t>& supported);

// MakeCipherList of QuerySupportedAlgorithms, computed once per process on first use.
const std::string& GetCipherList();

}  // namespace velmor::network
