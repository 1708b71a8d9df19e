#include "velmor/device/MidiAddress.h"

#include <charconv>
#include <cstdio>

namespace velmor::device::midi {
namespace {

std::string FourDigitHex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%04x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string BuildEndpointAddress(std::string_view interfaceName, std::string_view portName,
                                 std::string_view portIdentifier, std::string_view group, std::int32_t vendorId,
                                 std::int32_t productId) {
  std::string address = "/linux/midi/";
  address += StripAddressDelimiters(interfaceName);
  address += '/';
  address += StripAddressDelimiters(portName);
  address += '/';
  address += StripAddressDelimiters(portIdentifier);
  address += EncodeQuery({{"pid", FourDigitHex(productId)},
                          {"unique_group", std::string(group)},
                          {"vid", FourDigitHex(vendorId)}});
  return address;
}

std::string EncodeQuery(const QueryMap& query) {
  std::string encoded;
  for (const auto& [key, value] : query) {
    if (key.empty()) {
      continue;
    }
    encoded += encoded.empty() ? '?' : '&';
    encoded += StripAddressDelimiters(key);
    encoded += '=';
    encoded += StripAddressDelimiters(value);
  }
  return encoded;
}

std::string StripAddressDelimiters(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  for (const char c : text) {
    if (c != '?' && c != '=' && c != '/' && c != '&') {
      stripped += c;
    }
  }
  return stripped;
}

std::vector<std::string_view> SplitQuery(std::string_view query) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t cut = query.find('&');
    pieces.push_back(query.substr(0, cut));
    if (cut == std::string_view::npos) {
      return pieces;
    }
    query.remove_prefix(cut + 1);
  }
}

QueryMap ParseAddressQuery(std::string_view address) {
  QueryMap query;
  const std::size_t mark = address.find('?');
  if (mark == std::string_view::npos || mark + 1 == address.size()) {
    return query;
  }
  for (const std::string_view piece : SplitQuery(address.substr(mark + 1))) {
    const std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos) {
      query[std::string(piece.substr(0, equals))] = std::string(piece.substr(equals + 1));
    }
  }
  return query;
}

std::string GetAddressGroup(std::string_view address) {
  const QueryMap query = ParseAddressQuery(address);
  const auto found = query.find("unique_group");
  return found == query.end() ? std::string() : found->second;
}

std::int32_t GetAddressHexValue(std::string_view address, const std::string& key) {
  const QueryMap query = ParseAddressQuery(address);
  const auto found = query.find(key);
  if (found == query.end()) {
    return 0;
  }
  std::uint32_t value = 0;
  const std::string& text = found->second;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return result.ec == std::errc() ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace velmor::device::midi
