#pragma once

#include <string>

namespace velmor::analytics {

// The desktop's size as "<width>x<height>"; empty when the system does not tell.
std::string DesktopResolution();

// The user's language and country as "<language>-<country>" (each at most eight letters),
// the language alone when no country is set; empty for the "C" and "POSIX" locales.
std::string LocaleName();

// The running system as "<name> <release> <machine>" from uname, e.g. "Linux 6.1.0-18-amd64
// x86_64"; empty when the system does not tell.
std::string SystemDescription();

// A new random (version 4) UUID in its 36-character lower-case form.
std::string NewUuid();

}  // namespace velmor::analytics
