#include "velmor/network/CipherList.h"

#include <array>
#include <utility>

namespace velmor::network {
namespace {

constexpr std::array<std::pair<const char*, std::uint32_t>, 8> kCiphers = {{
    {"CALG_AES_128", 0x660E},
    {"CALG_AES_192", 0x660F},
    {"CALG_AES_256", 0x6610},
    {"CALG_SHA_256", 0x800C},
    {"CALG_SHA_384", 0x800D},
    {"CALG_SHA_512", 0x800E},
    {"CALG_ECDH_EPHEM", 0xAE06},
    {"CALG_DH_EPHEM", 0xAA02},
}};

}  // namespace

std::set<std::uint32_t> QuerySupportedAlgorithms() { return {}; }

std::string MakeCipherList(const std::set<std::uint32_t>& supported) {
  std::string list;
  for (const auto& [name, identifier] : kCiphers) {
    if (!supported.contains(identifier)) continue;
    if (!list.empty()) list += ':';
    list += name;
  }
  return list;
}

const std::string& GetCipherList() {
  static const std::string list = MakeCipherList(QuerySupportedAlgorithms());
  return list;
}

}  // namespace velmor::network
