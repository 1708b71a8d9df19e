#include "support/TestFolders.h"

#include <stdlib.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace velmor::testing {
namespace {

std::filesystem::path CreateTestHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary test home");
  return pattern;
}

}  // namespace

const std::filesystem::path& TestHome() {
  static const std::filesystem::path home = CreateTestHome();
  return home;
}

std::filesystem::path MakeTestFolder(const std::string& name) {
  static std::atomic<int> counter{0};
  std::filesystem::path folder = TestHome() / "work" / (name + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace velmor::testing
