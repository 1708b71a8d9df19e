#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::time {

// Seconds since 1970-01-01T00:00:00 UTC of an ISO-8601 timestamp with a zone ("Z" or
// "+hh:mm"), or -1. A text of the wrong form also logs an ERROR line.
std::int64_t ParseIso8601(std::string_view text);

// The local time of the system's zone as "YYYY-MM-DDThh:mm:ss+hh:mm".
std::string FormatIso8601(std::int64_t secondsSince1970);

// Milliseconds from an arbitrary origin; never goes backwards, unrelated to the wall clock.
std::int64_t MonotonicMilliseconds();

}  // namespace velmor::time
