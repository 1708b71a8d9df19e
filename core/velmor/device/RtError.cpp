#include "velmor/device/RtError.h"

#include <iostream>

namespace velmor::device::midi {

void RtError::printMessage() const { PrintPortReport(message_); }

void PrintPortReport(const std::string& text) { std::cerr << '\n' << text << "\n\n" << std::flush; }

}  // namespace velmor::device::midi
