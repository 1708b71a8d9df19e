// The stored binary form of a tempo map.
#include <bit>
#include <cstddef>
#include <utility>

#include "velmor/audio/TempoMap.h"
#include "velmor/logging/Log.h"

namespace velmor::musical_theory {

namespace {

constexpr std::uint8_t kVersion = 1;
// Follows the numeric fields of every tempo marker of kind 0.
constexpr std::uint8_t kKindZeroTag = 1;
constexpr std::uint64_t kTempoMarkerBytes = 33;
constexpr std::uint64_t kTimeSignatureMarkerBytes = 18;

class Writer {
 public:
  void Byte(std::uint8_t byte) { bytes_.push_back(byte); }
  void Count(std::size_t count) { BigEndian(static_cast<std::uint32_t>(count), 4); }
  void Integer(std::int64_t value) { BigEndian(static_cast<std::uint64_t>(value), 8); }
  void Real(double value) { BigEndian(std::bit_cast<std::uint64_t>(value), 8); }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void BigEndian(std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  std::vector<std::uint8_t> bytes_;
};

// Reads forward; a field that does not fit in what remains reads as 0 and consumes nothing.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - position_; }
  std::uint8_t Byte() { return bytes_[position_++]; }
  void SkipByte() {
    if (Remaining() > 0) ++position_;
  }
  std::uint32_t Count() { return static_cast<std::uint32_t>(BigEndian(4)); }
  std::int64_t Integer() { return static_cast<std::int64_t>(Field()); }
  double Real() { return std::bit_cast<double>(Field()); }

 private:
  std::uint64_t Field() { return Remaining() >= 8 ? BigEndian(8) : 0; }
  std::uint64_t BigEndian(int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | Byte();
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Whether what remains holds every marker of the count but the last whole, and some of the
// last: the writer never produces less, and a larger count would only read zeros.
bool CountFits(std::uint32_t count, std::size_t remaining, std::uint64_t markerBytes) {
  if (count == 0 || (count - 1) * markerBytes < remaining) return true;
  VELMOR_LOG_ERROR(Metadata) << "Tempo map data is shorter than its marker count " << count << ".";
  return false;
}

TempoMarker ReadTempoMarker(Reader& reader) {
  TempoMarker marker;
  marker.seconds = reader.Real();
  marker.ticks = reader.Integer();
  marker.tempo = reader.Real();
  marker.beatNoteValue = reader.Real();
  reader.SkipByte();
  return marker;
}

TimeSignatureMarker ReadTimeSignatureMarker(Reader& reader) {
  TimeSignatureMarker marker;
  marker.seconds = reader.Real();
  marker.ticks = reader.Integer();
  if (reader.Remaining() >= 2) {
    const std::uint8_t numerator = reader.Byte();
    marker.timeSignature = TimeSignature(numerator, reader.Byte());
  }
  return marker;
}

}  // namespace

std::vector<std::uint8_t> TempoMap::ToBytes(const TempoMap& tempoMap) {
  Writer writer;
  writer.Byte(kVersion);
  writer.Count(tempoMap.tempoMarkers_.size());
  for (const TempoMarker& marker : tempoMap.tempoMarkers_) {
    writer.Real(marker.seconds);
    writer.Integer(marker.ticks);
    writer.Real(marker.tempo);
    writer.Real(marker.beatNoteValue);
    if (marker.kind == 0) writer.Byte(kKindZeroTag);
  }
  writer.Count(tempoMap.timeSignatureMarkers_.size());
  for (const TimeSignatureMarker& marker : tempoMap.timeSignatureMarkers_) {
    writer.Real(marker.seconds);
    writer.Integer(marker.ticks);
    writer.Byte(marker.timeSignature.numerator);
    writer.Byte(marker.timeSignature.denominator);
  }
  return writer.Take();
}

std::unique_ptr<TempoMap> TempoMap::FromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.front() != kVersion) {
    VELMOR_LOG_ERROR(Metadata) << "Unknown tempo map version.";
    return nullptr;
  }
  Reader reader(bytes);
  reader.SkipByte();
  std::vector<TempoMarker> tempoMarkers;
  std::vector<TimeSignatureMarker> timeSignatureMarkers;
  if (reader.Remaining() >= 4) {
    const std::uint32_t tempoCount = reader.Count();
    if (!CountFits(tempoCount, reader.Remaining(), kTempoMarkerBytes)) return nullptr;
    for (std::uint32_t i = 0; i < tempoCount; ++i) tempoMarkers.push_back(ReadTempoMarker(reader));
    if (reader.Remaining() >= 4) {
      const std::uint32_t meterCount = reader.Count();
      if (!CountFits(meterCount, reader.Remaining(), kTimeSignatureMarkerBytes)) return nullptr;
      for (std::uint32_t i = 0; i < meterCount; ++i) timeSignatureMarkers.push_back(ReadTimeSignatureMarker(reader));
    }
  }
  return std::make_unique<TempoMap>(std::move(tempoMarkers), std::move(timeSignatureMarkers));
}

}  // namespace velmor::musical_theory
