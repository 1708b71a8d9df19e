#pragma once

#include <string_view>

namespace velmor::tidewheel {

// The program's version texts: the application group's "Version" and "BuildNumber" values, the
// version log line, the crash monitor's labels and the analytics client.
inline constexpr std::string_view kApplicationVersion = "1.7.3";
inline constexpr std::string_view kBuildNumber = "279";
inline constexpr std::string_view kFullVersion = "1.7.3.279";
inline constexpr std::string_view kProductCodeName = "Tidewheel";
// A build with this build number sets up no crash reporting.
inline constexpr std::string_view kAdhocBuildNumber = "adhoc";

}  // namespace velmor::tidewheel
