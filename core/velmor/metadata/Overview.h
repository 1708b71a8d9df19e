#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmor::metadata {

// A waveform overview: 240 columns of 16 opaque bytes. Copies of a finalised overview share
// its bytes, so a finalised overview's bytes are never changed in place.
class Overview {
 public:
  static constexpr std::size_t kColumnCount = 240;
  static constexpr std::size_t kColumnSize = 16;
  static constexpr std::size_t kDataSize = kColumnCount * kColumnSize;

  Overview();
  // A finalised overview of the first `count` bytes (at most 240 columns); a short last
  // column keeps zeros after its bytes.
  Overview(const std::uint8_t* bytes, std::size_t count);
  Overview(const Overview& other);
  Overview& operator=(const Overview& other);
  // The source is left empty.
  Overview(Overview&& other) noexcept;
  Overview& operator=(Overview&& other) noexcept;
  virtual ~Overview();

  // Empty until the first column is filled, then all 240 columns.
  std::shared_ptr<std::vector<std::uint8_t>> columns;
  bool finalised = false;
  std::int32_t last_column = -1;  // -1 when no column is filled

 private:
  void CopyFrom(const Overview& other);
  void TakeFrom(Overview& other) noexcept;
};

}  // namespace velmor::metadata
