#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::device::midi {

// Endpoint addresses: "/linux/midi/" interface "/" port name "/" port identifier, then the query
// "?pid=...&unique_group=...&vid=...". Device identifiers built from them are stored in the
// settings, so the form is fixed byte for byte. All functions are pure; any thread.

using QueryMap = std::map<std::string, std::string>;

// The address of one port; the ids in lower-case hexadecimal of at least four digits.
std::string BuildEndpointAddress(std::string_view interfaceName, std::string_view portName,
                                 std::string_view portIdentifier, std::string_view group, std::int32_t vendorId,
                                 std::int32_t productId);

// "?" and the pairs in key order joined by "&", keys and values stripped of the delimiters;
// pairs with an empty key are skipped; "" when none remains.
std::string EncodeQuery(const QueryMap& query);

// `text` without '?', '=', '/' and '&'.
std::string StripAddressDelimiters(std::string_view text);

// `query` cut at every "&".
std::vector<std::string_view> SplitQuery(std::string_view query);

// The pairs after the first '?'; a later equal key wins; pieces without '=' are ignored.
QueryMap ParseAddressQuery(std::string_view address);

// The "unique_group" of the address, or "".
std::string GetAddressGroup(std::string_view address);

// The value of `key` in the address's query read as hexadecimal; 0 when absent or not a number.
std::int32_t GetAddressHexValue(std::string_view address, const std::string& key);

}  // namespace velmor::device::midi
