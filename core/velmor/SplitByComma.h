#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// The pieces between commas, in order and untrimmed. The piece after the last comma always
// counts: "a," gives "a" and "", and the empty text gives one empty piece.
std::vector<std::string> SplitByComma(std::string_view text);

}  // namespace velmor
