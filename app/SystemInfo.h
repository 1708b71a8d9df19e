#pragma once

#include <string>

namespace velmor::analytics {

// The desktop's size as "<width>x<height>"; empty when the system does not tell.
std::string DesktopResolution();

// The user's language and country as "<language>-<country>" (each at most eight letters),
// the language alone when no country is set; empty for the "C" and "POSIX" locales.
std::string LocaleName();

// A new random (version 4) UUID in its 36-character lower-case form.
std::string NewUuid();

}  // namespace velmor::analytics
