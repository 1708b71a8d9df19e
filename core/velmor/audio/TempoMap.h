#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmor::musical_theory {

// Musical time is counted in ticks: 960 to a quarter note, 3840 to a whole note.
inline constexpr std::int64_t TICKS_PER_WHOLE_NOTE = 3840;

// A meter: beats per bar over the note value of the beat. Valid when both are above 0 and the
// denominator is a power of two that divides a whole note's ticks.
struct TimeSignature {
  std::uint8_t numerator = 4;
  std::uint8_t denominator = 4;

  TimeSignature() = default;
  // Keeps an invalid pair as given, after logging it.
  TimeSignature(std::uint8_t numerator, std::uint8_t denominator);
  bool IsValid() const;
  friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

// A tempo change. The ticks are derived from the seconds by the map that holds the marker.
struct TempoMarker {
  double seconds = 0.0;
  std::int64_t ticks = 0;
  double tempo = 0.0;          // beats per minute
  double beatNoteValue = 0.0;  // the counted beat as a fraction of a whole note: 0.25 a quarter
  // Always 0 here; tempo queries that land on a marker of another kind answer 0.
  std::int32_t kind = 0;
  friend bool operator==(const TempoMarker&, const TempoMarker&) = default;
};

struct TimeSignatureMarker {
  double seconds = 0.0;
  std::int64_t ticks = 0;
  TimeSignature timeSignature;
  friend bool operator==(const TimeSignatureMarker&, const TimeSignatureMarker&) = default;
};

// Conversions at one constant tempo. Any thread. A tempo or beat note value not above 0 logs an
// error and gives 0.
double TickLengthInSeconds(double tempo, double beatNoteValue);
// Rounded down, except that a quotient less than a millionth below a whole tick snaps up to it.
std::int64_t SecondsToTicks(double seconds, double tempo, double beatNoteValue);
double TicksToSeconds(std::int64_t ticks, double tempo, double beatNoteValue);

// Tempo and time-signature markers, each list ordered by seconds, converting between seconds
// and ticks across tempo changes; tick 0 lies at second 0. A plain value: no locking, callers
// that share one across threads hand over copies. Queries allocate nothing and never throw.
class TempoMap {
 public:
  // One tempo marker and one time-signature marker at second 0; invalid arguments are logged
  // and kept.
  TempoMap(double tempo, double beatNoteValue, TimeSignature timeSignature);
  // Takes the lists as they are (ordered, with their ticks); an empty list is logged and kept.
  TempoMap(std::vector<TempoMarker> tempoMarkers, std::vector<TimeSignatureMarker> timeSignatureMarkers);

  const std::vector<TempoMarker>& TempoMarkers() const { return tempoMarkers_; }
  const std::vector<TimeSignatureMarker>& TimeSignatureMarkers() const { return timeSignatureMarkers_; }

  // The tick position at a time and the time at a tick position. Without tempo markers: logged, 0.
  std::int64_t SecondsToTicks(double seconds) const;
  double TicksToSeconds(std::int64_t ticks) const;
  // The whole ticks between two times, in either order. Without tempo markers: logged, 0.
  std::int64_t TicksBetween(double secondsA, double secondsB) const;

  // The stored binary form: version 1, then the tempo markers and the time-signature markers,
  // each list after its big-endian 32-bit count, every field big-endian.
  static std::vector<std::uint8_t> ToBytes(const TempoMap& tempoMap);
  // Reads the stored form tolerantly: a truncated field reads as 0, a truncated meter as 4/4.
  // Null (logged) for empty input, another version, or a marker count the remaining bytes
  // cannot hold.
  static std::unique_ptr<TempoMap> FromBytes(std::span<const std::uint8_t> bytes);

  friend bool operator==(const TempoMap&, const TempoMap&) = default;

 private:
  // False, logged, for a map without tempo markers.
  bool HasTempoData() const;
  // The marker in force at a time or tick position: the last one at or before it, else the first.
  const TempoMarker& MarkerAtSeconds(double seconds) const;
  const TempoMarker& MarkerAtTicks(std::int64_t ticks) const;
  // The fractional tick position of a time.
  double FractionalTicks(double seconds) const;

  std::vector<TempoMarker> tempoMarkers_;
  std::vector<TimeSignatureMarker> timeSignatureMarkers_;
};

// The grid line nearest to the position (clamped to 0 and maxTicks first), on a grid of `step`
// ticks anchored at the tempo marker nearest to it by ticks; halves round away from zero. A
// line past maxTicks falls back one step, one before 0 moves up one. None when the result is
// still negative, the step is not above 0 or the map has no tempo marker.
std::optional<std::int64_t> SnapTicksToGrid(std::int64_t ticks, std::int64_t step, const TempoMap& tempoMap,
                                            std::int64_t maxTicks);

}  // namespace velmor::musical_theory
