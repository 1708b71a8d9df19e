#pragma once

#include <string>
#include <unordered_set>

namespace velmor::tidewheel {

// The name itself when it is not taken; otherwise the first free numbered form of it, the way a
// user numbers copies: "Kick" gives "Kick 2", "Kick 2" gives "Kick 3". A trailing blank and one
// to nine digits are taken as the number to count on from. Any thread.
std::string MakeUniqueName(const std::string& name, const std::unordered_set<std::string>& taken);

}  // namespace velmor::tidewheel
