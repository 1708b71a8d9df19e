#include "velmor/audio/TempoMapBeatGrid.h"

#include <cmath>
#include <utility>
#include <vector>

#include "velmor/audio/TempoMap.h"
#include "velmor/logging/Log.h"

namespace velmor::musical_theory {

namespace {

constexpr std::size_t kMaxGridMarkers = 128;
constexpr double kQuarterNote = 0.25;
constexpr double kBeatsPerBar = 4.0;
constexpr double kWholeBarFloor = 3.9999998807907104;
constexpr double kBarTolerance = 1.1920928955078125e-7;

// The beats from the marker to the next one at the marker's tempo.
double BeatsToNext(const TempoMarker& marker, const TempoMarker& next) {
  return marker.tempo <= 0.0 ? 0.0 : marker.tempo / 60.0 * (next.seconds - marker.seconds);
}

struct GridPoint {
  double seconds;
  double tempo;
};

// The markers of the points with their ticks: tick 0 lies at second 0, counted from the last
// marker at or before it (or the first marker).
std::vector<TempoMarker> MarkersWithTicks(const std::vector<GridPoint>& points) {
  std::vector<TempoMarker> markers;
  for (const GridPoint& point : points) markers.push_back({point.seconds, 0, point.tempo, kQuarterNote, 0});
  std::size_t anchor = 0;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (markers[i].seconds <= 0.0) anchor = i;
  }
  TempoMarker& first = markers[anchor];
  first.ticks = SecondsToTicks(first.seconds, first.tempo, first.beatNoteValue);
  for (std::size_t i = anchor + 1; i < markers.size(); ++i) {
    const TempoMarker& previous = markers[i - 1];
    markers[i].ticks = previous.ticks + SecondsToTicks(markers[i].seconds - previous.seconds, previous.tempo,
                                                       previous.beatNoteValue);
  }
  for (std::size_t i = anchor; i > 0; --i) {
    TempoMarker& earlier = markers[i - 1];
    earlier.ticks =
        markers[i].ticks - SecondsToTicks(markers[i].seconds - earlier.seconds, earlier.tempo, earlier.beatNoteValue);
  }
  return markers;
}

}  // namespace

bool IsBeatGridCompatible(const TempoMap& tempoMap) {
  const std::vector<TempoMarker>& markers = tempoMap.TempoMarkers();
  if (markers.size() > kMaxGridMarkers) return false;
  for (const TimeSignatureMarker& meter : tempoMap.TimeSignatureMarkers()) {
    if (!(meter.timeSignature == TimeSignature(4, 4))) return false;
  }
  for (std::size_t i = 0; i + 1 < markers.size(); ++i) {
    const double beats = BeatsToNext(markers[i], markers[i + 1]);
    if (markers[i].beatNoteValue != kQuarterNote || !(beats > kWholeBarFloor) ||
        !(std::abs(std::fmod(beats + 1.0, kBeatsPerBar) - 1.0) < kBarTolerance)) {
      return false;
    }
  }
  return true;
}

metadata::BeatGrid TempoMapToBeatGrid(const TempoMap& tempoMap) {
  const std::vector<TempoMarker>& markers = tempoMap.TempoMarkers();
  if (markers.empty() || !IsBeatGridCompatible(tempoMap)) {
    VELMOR_LOG_ERROR(Metadata) << "Tempo Map is not compatible with Velmor Beatgrid format. Cannot serialise.";
    return {};
  }
  metadata::BeatGrid grid;
  for (std::size_t i = 0; i + 1 < markers.size(); ++i) {
    grid.markers.push_back({static_cast<float>(markers[i].seconds),
                            static_cast<std::int32_t>(std::round(BeatsToNext(markers[i], markers[i + 1])))});
  }
  grid.bpm = static_cast<float>(markers.back().tempo);
  grid.terminal_position = static_cast<float>(markers.back().seconds);
  return grid;
}

std::unique_ptr<TempoMap> TempoMapFromBeatGrid(const metadata::BeatGrid& beatGrid) {
  if (!std::isfinite(beatGrid.bpm) || !std::isfinite(beatGrid.terminal_position) || beatGrid.bpm <= 0.0f) {
    return nullptr;
  }
  std::vector<GridPoint> points;
  for (std::size_t i = 0; i < beatGrid.markers.size(); ++i) {
    const double next = i + 1 < beatGrid.markers.size() ? beatGrid.markers[i + 1].position : beatGrid.terminal_position;
    const double span = next - beatGrid.markers[i].position;
    if (!(span > 0.0)) return nullptr;  // markers out of order or on one time
    points.push_back({beatGrid.markers[i].position, beatGrid.markers[i].beats_till_next_marker / span * 60.0});
  }
  points.push_back({beatGrid.terminal_position, beatGrid.bpm});
  std::vector<TempoMarker> markers = MarkersWithTicks(points);
  const TimeSignatureMarker meter{markers.front().seconds, markers.front().ticks, TimeSignature()};
  return std::make_unique<TempoMap>(std::move(markers), std::vector<TimeSignatureMarker>{meter});
}

}  // namespace velmor::musical_theory

namespace velmor::analysis {

std::unique_ptr<musical_theory::TempoMap> MakeEditableTempoMap(const musical_theory::TempoMap& tempoMap) {
  if (tempoMap.TempoMarkers().empty() || !musical_theory::IsBeatGridCompatible(tempoMap)) return nullptr;
  return musical_theory::TempoMapFromBeatGrid(musical_theory::TempoMapToBeatGrid(tempoMap));
}

}  // namespace velmor::analysis
