#include "velmor/metadata/Metadata.h"

#include <cmath>

#include "velmor/logging/Log.h"
#include "velmor/metadata/MetadataSerializer.h"

namespace velmor::metadata {
namespace {

constexpr double kMinimumBpm = 1.0;
constexpr double kMaximumBpm = 999.0;

// NaN is not refused: only ordered comparisons reject a value.
bool IsOutOfBpmRange(double bpm) { return bpm < kMinimumBpm || bpm > kMaximumBpm; }

template <typename T>
void OverlayValue(Attribute<T>& destination, const Attribute<T>& source) {
  if (source.is_set) destination.Set(source.value);
}

template <typename T>
void OverlayEntries(std::map<std::uint16_t, std::optional<T>>& destination,
                    const std::map<std::uint16_t, std::optional<T>>& source) {
  for (const auto& [index, entry] : source) destination[index] = entry;
}

}  // namespace

void Metadata::Attributes::Overlay(const Attributes& source) {
  if (&source == this) return;
  OverlayValue(album, source.album);
  if (source.analysis_flags.is_set) {
    if (analysis_flags.is_set) {
      analysis_flags.value |= source.analysis_flags.value;
    } else {
      analysis_flags = source.analysis_flags;
    }
  }
  OverlayValue(artist, source.artist);
  OverlayValue(video_association, source.video_association);
  OverlayValue(auto_gain, source.auto_gain);
  OverlayValue(auto_gain_adjustment, source.auto_gain_adjustment);
  OverlayValue(beat_grid, source.beat_grid);
  OverlayValue(bit_rate, source.bit_rate);
  OverlayValue(bpm, source.bpm);
  OverlayValue(bpm_lock, source.bpm_lock);
  OverlayValue(label_colour, source.label_colour);
  OverlayValue(comments, source.comments);
  OverlayValue(composer, source.composer);
  OverlayEntries(cues, source.cues);
  OverlayValue(album_art_file, source.album_art_file);
  OverlayEntries(flips, source.flips);
  OverlayValue(genre, source.genre);
  OverlayValue(grouping, source.grouping);
  OverlayValue(is_corrupt, source.is_corrupt);
  OverlayValue(key, source.key);
  OverlayValue(label, source.label);
  OverlayValue(length_ms, source.length_ms);
  OverlayEntries(loops, source.loops);
  OverlayValue(name, source.name);
  OverlayValue(overview, source.overview);
  OverlayValue(part_of_set, source.part_of_set);
  OverlayValue(picture, source.picture);
  OverlayValue(play_count, source.play_count);
  OverlayValue(remixer, source.remixer);
  OverlayValue(sample_rate, source.sample_rate);
  OverlayValue(gain_db, source.gain_db);
  OverlayValue(track_number, source.track_number);
  OverlayValue(year, source.year);
}

void Metadata::Attributes::SetAnalysisFlag(std::uint64_t bit) {
  analysis_flags.Set(analysis_flags.is_set ? analysis_flags.value | bit : bit);
}

Metadata::Metadata(std::unique_ptr<MetadataSerializer> serializer, URI uri, FileType fileType)
    : serializer(std::move(serializer)), uri(std::move(uri)), file_type(fileType) {}

Metadata::Metadata(const Metadata& other)
    : loaded(other.loaded),
      serializer(other.serializer ? other.serializer->Clone() : nullptr),
      uri(other.uri),
      file_type(other.file_type),
      pending(other.pending),
      from_file(other.from_file) {}

Metadata::Metadata(Metadata&& other) noexcept
    : loaded(std::exchange(other.loaded, false)),
      serializer(std::move(other.serializer)),
      uri(std::move(other.uri)),
      file_type(other.file_type),
      pending(std::move(other.pending)),
      from_file(std::move(other.from_file)) {}

Metadata::~Metadata() = default;

std::optional<double> Metadata::GetBpm() const {
  const Attribute<double>& chosen = pending.bpm.is_set ? pending.bpm : from_file.bpm;
  if (!chosen.is_set) return std::nullopt;
  if (!IsOutOfBpmRange(chosen.value)) return chosen.value;
  if (chosen.value != 0.0) VELMOR_LOG_INFO(Metadata) << "Invalid BPM value: " << chosen.value;
  return std::nullopt;
}

bool Metadata::SetBpm(std::optional<double> bpm) {
  if (!bpm) {
    pending.bpm.Set(0.0);
    return true;
  }
  const double rounded = std::round(*bpm * 100.0) / 100.0;
  if (IsOutOfBpmRange(rounded)) {
    VELMOR_LOG_INFO(Metadata) << "Invalid BPM value: " << rounded;
    return false;
  }
  pending.bpm.Set(rounded);
  return true;
}

std::map<std::uint16_t, MarkerEntry> Metadata::GetCues() const {
  std::map<std::uint16_t, MarkerEntry> result;
  for (const auto& [index, entry] : from_file.cues) {
    if (entry) result.emplace(index, *entry);
  }
  for (const auto& [index, entry] : pending.cues) {
    if (entry) {
      result.insert_or_assign(index, *entry);
    } else {
      result.erase(index);
    }
  }
  return result;
}

}  // namespace velmor::metadata
