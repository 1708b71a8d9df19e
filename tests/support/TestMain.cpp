// Every test program starts here: before any test runs, HOME and the XDG folders point into a
// temporary folder, so no test can touch a user's files. The folder is removed at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/TestFolders.h"

namespace {

void PointAt(const char* variable, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  setenv(variable, folder.c_str(), 1);
}

void IsolateUserFolders() {
  const std::filesystem::path& home = velmor::testing::TestHome();
  PointAt("HOME", home / "home");
  PointAt("XDG_RUNTIME_DIR", home / "runtime");
  PointAt("XDG_CONFIG_HOME", home / "config");
  PointAt("XDG_DATA_HOME", home / "data");
  PointAt("XDG_CACHE_HOME", home / "cache");
}

// glibc reads an unset TZ afresh on every mktime, which glog calls for each line, freeing and
// copying the zone's name under a lock ThreadSanitizer cannot see: two threads logging at once
// are then reported as a race. The same default zone, named, is read once.
void NameTheDefaultTimeZone() { setenv("TZ", ":/etc/localtime", 0); }

}  // namespace

int main(int argc, char** argv) {
  IsolateUserFolders();
  NameTheDefaultTimeZone();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(velmor::testing::TestHome(), ignored);
  return result;
}
