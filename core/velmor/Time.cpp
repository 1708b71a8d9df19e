#include "velmor/Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>

#include "velmor/logging/Log.h"

namespace velmor::time {
namespace {

// Calendar fields out of range, or a time before 1970, give -1. Days past the month's end
// (within 01-31) roll over into the next month, as the calendar conversion normalises them.
std::int64_t UtcSeconds(const std::string& dateTime) {
  std::tm fields{};
  const char* end = strptime(dateTime.c_str(), "%Y-%m-%dT%T", &fields);
  if (end == nullptr || *end != '\0') return -1;
  const std::time_t seconds = timegm(&fields);
  return seconds < 0 ? -1 : static_cast<std::int64_t>(seconds);
}

}  // namespace

std::int64_t ParseIso8601(std::string_view text) {
  static const std::regex pattern(
      R"(([[:d:]]{4}-[[:d:]]{2}-[[:d:]]{2}T[[:d:]]{2}:[[:d:]]{2}:[[:d:]]{2})(?:\.[[:d:]]{3})?(Z|([\+-][[:d:]]{2}):([[:d:]]{2})).*)",
      std::regex::ECMAScript);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(text.begin(), text.end(), match, pattern)) {
    VELMOR_LOG_ERROR(Data) << "Timestamp does not match required format.  Bad timestamp: " << text;
    return -1;
  }
  const std::int64_t time = UtcSeconds(match[1].str());
  if (match[2].str() == "Z" || time == -1) return time;
  // The sign is taken from the text, so that "-00:30" counts its minutes west of UTC too.
  const std::string hours = match[3].str();
  const int sign = hours[0] == '-' ? -1 : 1;
  const std::int64_t offset = sign * (std::stoll(hours.substr(1)) * 3600 + std::stoll(match[4].str()) * 60);
  if (offset > time) return -1;
  return time - offset;
}

std::string FormatIso8601(std::int64_t secondsSince1970) {
  const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char dateTime[64];
  if (std::strftime(dateTime, sizeof dateTime, "%Y-%m-%dT%T", &local) == 0) return {};
  // tm_gmtoff is the zone's offset east of UTC with daylight saving time already counted.
  const long offset = local.tm_gmtoff;
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
  return std::string(dateTime) + zone;
}

std::int64_t MonotonicMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace velmor::time
