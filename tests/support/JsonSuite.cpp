#include "support/JsonSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::testing {

void CheckJsonSuite(const std::function<bool(const std::string& text)>& accepts) {
  const std::filesystem::path folder = VELMOR_JSON_SUITE_DIR;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no JSON conformance suite at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << folder;
  LogCapture log;  // the refusals are logged; the lines are not wanted here
  for (const std::filesystem::path& file : files) {
    std::ifstream stream(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const std::string name = file.filename().string();
    const bool accepted = accepts(text);
    if (name.starts_with("y_")) {
      EXPECT_TRUE(accepted) << name << " was refused";
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(accepted) << name << " was accepted";
    }
    log.Clear();
  }
}

}  // namespace velmor::testing
