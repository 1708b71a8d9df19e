#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "velmor/URI.h"
#include "velmor/metadata/Attribute.h"
#include "velmor/metadata/BeatGrid.h"
#include "velmor/metadata/FileType.h"
#include "velmor/metadata/MetadataValues.h"
#include "velmor/metadata/Overview.h"

namespace velmor::metadata {

class MetadataSerializer;

// The tags of one media or project file: the changes not yet written (`pending`) and the
// values last read from the file (`from_file`). Where one value is needed, the pending one
// wins when it is set.
class Metadata {
 public:
  class Attributes {
   public:
    // Lays every attribute present in `source` over this set; map entries replace the entries
    // of the same index, absent ones included.
    void Overlay(const Attributes& source);
    // ORs the bit into the flags, or makes it the only flag when none are set.
    void SetAnalysisFlag(std::uint64_t bit);

    Attribute<std::string> album;
    Attribute<std::uint64_t> analysis_flags;
    Attribute<std::string> artist;
    Attribute<std::string> video_association;
    Attribute<double> auto_gain;
    Attribute<double> auto_gain_adjustment;
    Attribute<BeatGrid> beat_grid;
    Attribute<std::uint32_t> bit_rate;  // never written to tags
    Attribute<double> bpm;
    Attribute<bool> bpm_lock;
    Attribute<Colour> label_colour;
    Attribute<std::string> comments;
    Attribute<std::string> composer;
    // An index without an entry asks for that cue to be deleted.
    std::map<std::uint16_t, std::optional<MarkerEntry>> cues;
    Attribute<std::string> album_art_file;
    std::map<std::uint16_t, std::optional<Flip>> flips;  // absent entry: delete that flip
    Attribute<std::string> genre;
    Attribute<std::string> grouping;
    Attribute<bool> is_corrupt;  // reading the file failed; never written to tags
    Attribute<std::string> key;
    Attribute<std::string> label;
    Attribute<std::int64_t> length_ms;
    std::map<std::uint16_t, std::optional<Marker>> loops;  // absent entry: delete that loop
    Attribute<std::string> name;
    Attribute<Overview> overview;
    Attribute<std::string> part_of_set;
    Attribute<Picture> picture;
    Attribute<std::uint32_t> play_count;
    Attribute<std::string> remixer;
    Attribute<double> sample_rate;  // never written to tags
    Attribute<double> gain_db;
    Attribute<std::string> track_number;
    Attribute<std::string> year;
  };

  // Takes the serializer (may be empty); both sets start empty.
  Metadata(std::unique_ptr<MetadataSerializer> serializer, URI uri, FileType fileType);
  // The copy gets its own clone of the serializer.
  Metadata(const Metadata& other);
  // The source keeps no serializer and is no longer loaded.
  Metadata(Metadata&& other) noexcept;
  Metadata& operator=(const Metadata&) = delete;
  Metadata& operator=(Metadata&&) = delete;
  ~Metadata();

  // The effective tempo when it lies in [1, 999]; an invalid value gives none (and a log
  // line unless it is 0, which stands for a removed tempo).
  std::optional<double> GetBpm() const;
  // Stores the tempo rounded to two decimals in `pending`; none stores 0 (tempo removed).
  // False, with `pending` unchanged, when the rounded value is outside [1, 999].
  bool SetBpm(std::optional<double> bpm);
  // The file's cue points with the pending ones laid over them.
  std::map<std::uint16_t, MarkerEntry> GetCues() const;

  bool loaded = false;  // a read of the file was attempted; decides whether `from_file` counts
  std::unique_ptr<MetadataSerializer> serializer;
  URI uri;
  FileType file_type;
  Attributes pending;
  Attributes from_file;
};

}  // namespace velmor::metadata
