#include "velmor/metadata/Overview.h"

#include <algorithm>

namespace velmor::metadata {

Overview::Overview() : columns(std::make_shared<std::vector<std::uint8_t>>()) {}

Overview::Overview(const std::uint8_t* bytes, std::size_t count) : Overview() {
  for (std::size_t offset = 0; offset < count && offset < kDataSize; offset += kColumnSize) {
    if (columns->empty()) columns->resize(kDataSize, 0);
    ++last_column;
    std::copy_n(bytes + offset, std::min(kColumnSize, count - offset), columns->begin() + offset);
  }
  finalised = true;
}

Overview::Overview(const Overview& other) { CopyFrom(other); }

Overview& Overview::operator=(const Overview& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

Overview::Overview(Overview&& other) noexcept { TakeFrom(other); }

Overview& Overview::operator=(Overview&& other) noexcept {
  if (this != &other) TakeFrom(other);
  return *this;
}

Overview::~Overview() = default;

void Overview::CopyFrom(const Overview& other) {
  columns = other.finalised ? other.columns : std::make_shared<std::vector<std::uint8_t>>(*other.columns);
  finalised = other.finalised;
  last_column = other.last_column;
}

void Overview::TakeFrom(Overview& other) noexcept {
  columns = std::move(other.columns);
  finalised = other.finalised;
  last_column = other.last_column;
  other.columns = std::make_shared<std::vector<std::uint8_t>>();
  other.finalised = false;
  other.last_column = -1;
}

}  // namespace velmor::metadata
