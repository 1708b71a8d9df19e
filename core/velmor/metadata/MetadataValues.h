#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmor::metadata {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Components in [0, 1].
struct Colour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 1.0;

  static Colour FromRgb(std::uint32_t rgb);  // 0xRRGGBB, alpha 1
  std::uint32_t ToRgb() const;               // each component truncated toward zero
};

// A cue point or a saved loop; positions -1 mean none.
struct Marker {
  std::int32_t start = -1;
  std::int32_t end = -1;
  bool enabled = false;
  std::int32_t loop_word = -1;  // carried unchanged, never interpreted
  bool locked = false;
  Colour colour;
  std::string label;     // bytes as stored
  SharedBytes trailing;  // unknown bytes after the label, written back verbatim
};

struct MarkerEntry {
  Marker marker;
  bool type_two = false;  // stored as entry type 2 in the older markers tag
};

struct FlipAction {
  std::int32_t kind = 0;
  double start = 0.0;
  double end = 0.0;
  double value = 0.0;
};

struct Flip {
  std::string label;  // bytes as stored
  bool loop = false;
  std::vector<FlipAction> actions;
  SharedBytes trailing;  // unknown bytes after the last action, written back verbatim
  bool enabled = false;
};

struct Picture {
  std::string description;
  std::string mime_type;
  SharedBytes data;
};

}  // namespace velmor::metadata
