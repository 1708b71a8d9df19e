#pragma once

#include <functional>
#include <string>

namespace velmor::testing {

// Runs `accepts` (whether a reader took the text) over every file of the JSON conformance suite
// in tests/data/jsonsuite: files that must be accepted or refused fail the test otherwise; the
// implementation-defined ones need only not crash. Skips the test when the folder is missing.
void CheckJsonSuite(const std::function<bool(const std::string& text)>& accepts);

}  // namespace velmor::testing
