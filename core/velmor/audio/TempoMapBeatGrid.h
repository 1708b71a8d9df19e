#pragma once

#include <memory>

#include "velmor/metadata/BeatGrid.h"

namespace velmor::musical_theory {

class TempoMap;

// The exchange between tempo maps and the beat grids of audio files. Pure functions; any thread.

// At most 128 tempo markers, every meter 4/4, and each span between tempo markers a whole
// number of bars (at least one) of quarter-note beats, within single-precision tolerance.
bool IsBeatGridCompatible(const TempoMap& tempoMap);
// The grid of a compatible map; the empty grid, logged, for any other.
metadata::BeatGrid TempoMapToBeatGrid(const TempoMap& tempoMap);
// The map of a valid grid: a tempo marker at each grid marker and at the terminal position,
// quarter-note beats, 4/4 from the first marker; none for the empty grid or one without a
// finite BPM and terminal position.
std::unique_ptr<TempoMap> TempoMapFromBeatGrid(const metadata::BeatGrid& beatGrid);

}  // namespace velmor::musical_theory

namespace velmor::analysis {

// The map rebuilt from its beat grid, as the beat-grid editor works on it; none when the map
// cannot be expressed as a beat grid.
std::unique_ptr<musical_theory::TempoMap> MakeEditableTempoMap(const musical_theory::TempoMap& tempoMap);

}  // namespace velmor::analysis
