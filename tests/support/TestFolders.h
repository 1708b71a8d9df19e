#pragma once

#include <filesystem>

namespace velmor::testing {

// The temporary folder that HOME and the XDG folders of this test process point into.
const std::filesystem::path& TestHome();

// A fresh, empty folder below the test home for one test.
std::filesystem::path MakeTestFolder(const std::string& name);

}  // namespace velmor::testing
