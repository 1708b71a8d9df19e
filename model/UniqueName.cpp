#include "model/UniqueName.h"

#include <cstdint>

namespace velmor::tidewheel {

namespace {

constexpr std::size_t kMaxNumberDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string MakeUniqueName(const std::string& name, const std::unordered_set<std::string>& taken) {
  if (!taken.contains(name)) return name;
  std::size_t digits = 0;
  while (digits < name.size() && IsDigit(name[name.size() - 1 - digits])) ++digits;
  std::string base = name;
  std::int64_t counter = 2;
  // A blank and one to nine digits end the name: they are its number.
  if (digits >= 1 && digits <= kMaxNumberDigits && name.size() > digits && name[name.size() - 1 - digits] == ' ') {
    base = name.substr(0, name.size() - 1 - digits);
    counter = std::stoll(name.substr(name.size() - digits));
  }
  for (;; ++counter) {
    std::string candidate = base + " " + std::to_string(counter);
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace velmor::tidewheel
