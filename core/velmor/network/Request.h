#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "velmor/URI.h"

namespace velmor::network {

using HeaderMap = std::map<std::string, std::string>;
using Bytes = std::vector<std::uint8_t>;

// One HTTP request as every web client of the program builds it.
struct Request {
  enum class Method : std::int32_t {
    Options = 0,
    Get = 1,
    Head = 2,
    Post = 3,
    Put = 4,
    Delete = 5,
    Trace = 6,
    Connect = 7
  };

  static constexpr std::uint32_t kDefaultTimeoutMilliseconds = 30000;
  static constexpr std::uint32_t kDefaultConnectTimeoutMilliseconds = 10000;

  Request(Method method, URI uri, HeaderMap headers, Bytes body);

  Method method;
  URI uri;
  HeaderMap headers;  // sent in key order
  Bytes body;
  std::uint32_t timeout = kDefaultTimeoutMilliseconds;                // whole transfer
  std::uint32_t connectTimeout = kDefaultConnectTimeoutMilliseconds;  // connection phase only
};

// The text sent for a method; an unknown value is an error and is sent as "GET".
std::string MethodName(Request::Method method);

// What came back of one exchange; every run of a stream writes into the same record.
struct Response {
  enum class ErrorKind : std::int32_t { None = 0, Failed = 1, HttpError = 2, TimedOut = 3 };

  std::uint32_t status = 0;  // 0 when nothing was received or the transfer failed
  ErrorKind error = ErrorKind::None;
  HeaderMap headers;  // by name as received; the first of a repeated name wins
  Bytes body;         // filled by HttpClient::OpenStream only
};

}  // namespace velmor::network
