#include "velmor/Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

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

struct Iso8601Text {
  std::string_view dateTime;  // "YYYY-MM-DDTHH:MM:SS"
  std::string_view zone;      // "Z" or "+HH:MM" / "-HH:MM"
};

// Whether `text` has `shape` at `position`, where "d" stands for a digit.
bool HasShape(std::string_view text, std::size_t position, std::string_view shape) {
  if (text.size() < position + shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[position + i];
    if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return false;
  }
  return true;
}

// The parts of "YYYY-MM-DDTHH:MM:SS[.mmm](Z|+HH:MM|-HH:MM)" followed by anything but a line
// break. Read by hand: the standard library's regular expressions recurse once per character
// and overflow the stack on a long text.
std::optional<Iso8601Text> Iso8601Fields(std::string_view text) {
  if (!HasShape(text, 0, "dddd-dd-ddTdd:dd:dd")) return std::nullopt;
  std::size_t position = 19;
  if (HasShape(text, position, ".ddd")) position += 4;
  std::size_t zoneLength = 0;
  if (HasShape(text, position, "Z")) {
    zoneLength = 1;
  } else if (HasShape(text, position, "+dd:dd") || HasShape(text, position, "-dd:dd")) {
    zoneLength = 6;
  } else {
    return std::nullopt;
  }
  if (text.find_first_of("\r\n", position + zoneLength) != std::string_view::npos) return std::nullopt;
  return Iso8601Text{text.substr(0, 19), text.substr(position, zoneLength)};
}

}  // namespace

std::int64_t ParseIso8601(std::string_view text) {
  const auto fields = Iso8601Fields(text);
  if (!fields) {
    VELMOR_LOG_ERROR(Data) << "Timestamp does not match required format.  Bad timestamp: " << text;
    return -1;
  }
  const std::int64_t time = UtcSeconds(std::string(fields->dateTime));
  if (fields->zone == "Z" || time == -1) return time;
  // The sign is taken from the text, so that "-00:30" counts its minutes west of UTC too.
  const int sign = fields->zone[0] == '-' ? -1 : 1;
  const std::int64_t hours = (fields->zone[1] - '0') * 10 + (fields->zone[2] - '0');
  const std::int64_t minutes = (fields->zone[4] - '0') * 10 + (fields->zone[5] - '0');
  const std::int64_t offset = sign * (hours * 3600 + minutes * 60);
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
