#include "velmor/network/Request.h"

#include <array>
#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::network {

Request::Request(Method method, URI uri, HeaderMap headers, Bytes body)
    : method(method), uri(std::move(uri)), headers(std::move(headers)), body(std::move(body)) {}

std::string MethodName(Request::Method method) {
  static constexpr std::array<const char*, 8> kNames = {"OPTIONS", "GET",    "HEAD",  "POST",
                                                        "PUT",     "DELETE", "TRACE", "CONNECT"};
  const auto index = static_cast<std::int32_t>(method);
  if (index < 0 || index >= static_cast<std::int32_t>(kNames.size())) {
    VELMOR_LOG_ERROR(Network) << "A request has an unknown method";
    return "GET";
  }
  return kNames[index];
}

}  // namespace velmor::network
