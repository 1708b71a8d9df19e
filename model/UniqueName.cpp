#include "model/UniqueName.h"

#include <cstdint>
#include <regex>

namespace velmor::tidewheel {

std::string MakeUniqueName(const std::string& name, const std::unordered_set<std::string>& taken) {
  if (!taken.contains(name)) return name;
  static const std::regex kNumberedTail(" ([[:digit:]]{1,9})$");
  std::string base = name;
  std::int64_t counter = 2;
  std::smatch match;
  if (std::regex_search(name, match, kNumberedTail)) {
    base = match.prefix().str();
    counter = std::stoll(match[1].str());
  }
  for (;; ++counter) {
    std::string candidate = base + " " + std::to_string(counter);
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace velmor::tidewheel
