#include "velmor/audio/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "velmor/logging/Log.h"

namespace velmor::musical_theory {

namespace {

constexpr double kSnapTolerance = 0.000001;

bool IsPositive(double number) { return number > 0.0; }

// False, after logging the message that fits, when the tempo or the beat is not above 0.
bool CheckTempo(double tempo, double beatNoteValue, const char* tempoMessage, const char* beatMessage) {
  const char* problem = !IsPositive(tempo) ? tempoMessage : !IsPositive(beatNoteValue) ? beatMessage : nullptr;
  if (problem == nullptr) return true;
  VELMOR_LOG_ERROR(MusicalTheory) << problem;
  return false;
}

// A tick count that a double holds; out-of-range and undefined quotients saturate instead of
// overflowing.
std::int64_t ToTicks(double ticks) {
  constexpr double kLimit = 9.0e18;
  if (std::isnan(ticks)) return 0;
  return static_cast<std::int64_t>(std::clamp(ticks, -kLimit, kLimit));
}

// The entry in force at a position: the last one whose key is at or before it, else the first.
// The list must not be empty.
template <typename Marker, typename Key, typename KeyOf>
const Marker& InForce(const std::vector<Marker>& markers, Key position, KeyOf keyOf) {
  const auto after = std::upper_bound(markers.begin(), markers.end(), position,
                                      [&keyOf](Key value, const Marker& marker) { return value < keyOf(marker); });
  return after == markers.begin() ? markers.front() : *std::prev(after);
}

}  // namespace

TimeSignature::TimeSignature(std::uint8_t numerator, std::uint8_t denominator)
    : numerator(numerator), denominator(denominator) {
  if (!IsValid()) {
    VELMOR_LOG_ERROR(MusicalTheory) << "Invalid time signature was created: " << static_cast<int>(numerator) << " "
                                    << static_cast<int>(denominator);
  }
}

bool TimeSignature::IsValid() const {
  return numerator != 0 && denominator != 0 && TICKS_PER_WHOLE_NOTE % denominator == 0 &&
         (denominator & (denominator - 1)) == 0;
}

double TickLengthInSeconds(double tempo, double beatNoteValue) {
  if (!CheckTempo(tempo, beatNoteValue, "TickLengthInSeconds: Tempo must be positive.",
                  "TickLengthInSeconds: Beat note value must be positive.")) {
    return 0.0;
  }
  const double ticksPerBeat = beatNoteValue * static_cast<double>(TICKS_PER_WHOLE_NOTE);
  if (ticksPerBeat != std::floor(ticksPerBeat)) {
    char value[64];
    std::snprintf(value, sizeof value, "%f", beatNoteValue);
    VELMOR_LOG_ERROR(MusicalTheory) << "TickLengthInSeconds: Tick rate cannot represent beat value of " << value
                                    << " note.";
  }
  return 60.0 / tempo / ticksPerBeat;
}

std::int64_t SecondsToTicks(double seconds, double tempo, double beatNoteValue) {
  if (!CheckTempo(tempo, beatNoteValue, "SecondsToTicks: Tempo must be positive.",
                  "SecondsToTicks: Beat note value must be positive.")) {
    return 0;
  }
  const double ticks = seconds / TickLengthInSeconds(tempo, beatNoteValue);
  const double nearest = std::round(ticks);
  return ToTicks(nearest - ticks <= kSnapTolerance ? nearest : std::floor(ticks));
}

double TicksToSeconds(std::int64_t ticks, double tempo, double beatNoteValue) {
  if (!CheckTempo(tempo, beatNoteValue, "TicksToSeconds: Tempo will be positive.",
                  "TicksToSeconds: Beat note value will be positive.")) {
    return 0.0;
  }
  return static_cast<double>(ticks) * TickLengthInSeconds(tempo, beatNoteValue);
}

TempoMap::TempoMap(double tempo, double beatNoteValue, TimeSignature timeSignature)
    : tempoMarkers_{TempoMarker{0.0, 0, tempo, beatNoteValue, 0}},
      timeSignatureMarkers_{TimeSignatureMarker{0.0, 0, timeSignature}} {
  if (!IsPositive(tempo)) VELMOR_LOG_ERROR(MusicalTheory) << "Tempo must be greater than 0.0.";
  if (!IsPositive(beatNoteValue)) VELMOR_LOG_ERROR(MusicalTheory) << "Beat note value must be greater than 0.0.";
  if (!timeSignature.IsValid()) VELMOR_LOG_ERROR(MusicalTheory) << "Time signature must be valid.";
}

TempoMap::TempoMap(std::vector<TempoMarker> tempoMarkers, std::vector<TimeSignatureMarker> timeSignatureMarkers)
    : tempoMarkers_(std::move(tempoMarkers)), timeSignatureMarkers_(std::move(timeSignatureMarkers)) {
  if (tempoMarkers_.empty()) VELMOR_LOG_ERROR(MusicalTheory) << "Must have at least one tempo marker.";
  if (timeSignatureMarkers_.empty()) {
    VELMOR_LOG_ERROR(MusicalTheory) << "Must have at least one time signature marker.";
  }
}

bool TempoMap::HasTempoData() const {
  if (!tempoMarkers_.empty()) return true;
  VELMOR_LOG_ERROR(MusicalTheory) << "Ticks cannot be defined without any tempo data.";
  return false;
}

const TempoMarker& TempoMap::MarkerAtSeconds(double seconds) const {
  return InForce(tempoMarkers_, seconds, [](const TempoMarker& marker) { return marker.seconds; });
}

const TempoMarker& TempoMap::MarkerAtTicks(std::int64_t ticks) const {
  return InForce(tempoMarkers_, ticks, [](const TempoMarker& marker) { return marker.ticks; });
}

std::int64_t TempoMap::SecondsToTicks(double seconds) const {
  if (!HasTempoData()) return 0;
  if (seconds == 0.0) return 0;
  const TempoMarker& marker = MarkerAtSeconds(seconds);
  if (marker.kind != 0) return 0;
  const double offset = seconds - marker.seconds;
  if (offset == 0.0) return marker.ticks;
  return marker.ticks + musical_theory::SecondsToTicks(offset, marker.tempo, marker.beatNoteValue);
}

double TempoMap::TicksToSeconds(std::int64_t ticks) const {
  if (!HasTempoData()) return 0.0;
  if (ticks == 0) return 0.0;
  const TempoMarker& marker = MarkerAtTicks(ticks);
  if (ticks == marker.ticks) return marker.seconds;
  return marker.seconds + musical_theory::TicksToSeconds(ticks - marker.ticks, marker.tempo, marker.beatNoteValue);
}

double TempoMap::FractionalTicks(double seconds) const {
  const TempoMarker& marker = MarkerAtSeconds(seconds);
  if (marker.kind != 0) return 0.0;
  const double offset = seconds - marker.seconds;
  const double tickLength = offset == 0.0 ? 0.0 : TickLengthInSeconds(marker.tempo, marker.beatNoteValue);
  // A marker without a usable tempo (read from damaged data) adds nothing after it.
  if (tickLength == 0.0) return static_cast<double>(marker.ticks);
  return static_cast<double>(marker.ticks) + offset / tickLength;
}

std::int64_t TempoMap::TicksBetween(double secondsA, double secondsB) const {
  if (!HasTempoData()) return 0;
  return ToTicks(std::floor(std::abs(FractionalTicks(secondsB) - FractionalTicks(secondsA)) + kSnapTolerance));
}

std::optional<std::int64_t> SnapTicksToGrid(std::int64_t ticks, std::int64_t step, const TempoMap& tempoMap,
                                            std::int64_t maxTicks) {
  const std::vector<TempoMarker>& markers = tempoMap.TempoMarkers();
  if (step <= 0 || markers.empty()) return std::nullopt;
  const std::int64_t position = std::min(std::max(ticks, std::int64_t{0}), maxTicks);
  // The nearer of the last marker at or before the position and the first one after it; the
  // later one on a tie.
  const auto after = std::upper_bound(markers.begin(), markers.end(), position,
                                      [](std::int64_t value, const TempoMarker& marker) { return value < marker.ticks; });
  const TempoMarker* nearest = after == markers.end() ? &markers.back() : &*after;
  if (after != markers.begin() && after != markers.end() &&
      position - std::prev(after)->ticks < after->ticks - position) {
    nearest = &*std::prev(after);
  }
  const std::int64_t offset = nearest->ticks % step;
  const std::int64_t x = position - offset;
  const std::int64_t half = x < 0 ? -(step / 2) : step / 2;
  std::int64_t result = (x + half) - ((x + half) % step) + offset;
  if (result < 0) result += step;
  if (result > maxTicks) result -= step;
  if (result < 0) return std::nullopt;
  return result;
}

}  // namespace velmor::musical_theory
