#include "velmor/SplitByComma.h"

namespace velmor {

std::vector<std::string> SplitByComma(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace velmor
