#include <glog/logging.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "velmor/logging/LogSetup.h"

namespace velmor::tidewheel {
namespace {

namespace fs = std::filesystem;
using logging::Severity;
using logging::channel::Log;

using testing::ScopedEnvironment;

void MakeFile(const fs::path& path, int ageSeconds) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "log";
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

std::string LogName(int index) { return "velmorstudio.host.user.log.INFO.20261217-0748" + std::to_string(10 + index % 50) + "." + std::to_string(1000 + index) + ".log"; }

int CountFiles(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

TEST(ApplicationDataDirectory, FollowsXdgDataHomeThenHome) {
  {
    ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(GetApplicationDataDirectory(), "/data/home/Velmor/Velmor Duvire");
  }
  {
    ScopedEnvironment data("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnvironment home("HOME", "/users/maker");
    EXPECT_EQ(GetApplicationDataDirectory(), "/users/maker/.local/share/Velmor/Velmor Duvire");
  }
}

TEST(PruneLogFiles, KeepsTheHundredNewestAcrossSubfolders) {
  const fs::path folder = testing::MakeTestFolder("prune");
  for (int i = 0; i < 120; ++i) MakeFile(folder / LogName(i), 1000 - i);  // newer as i grows
  for (int i = 120; i < 150; ++i) MakeFile(folder / "Sender" / LogName(i), 1000 - i);
  MakeFile(folder / "notes.txt", 5000);
  MakeFile(folder / (LogName(0) + ".bak"), 5000);
  MakeFile(folder / "velmorstudio.host.user.log.INFO.20261217-074810.77", 4000);  // no ".log": still a log

  PruneLogFiles(folder.string());

  EXPECT_EQ(CountFiles(folder), 102);  // 100 logs and the two that never match
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_TRUE(fs::exists(folder / (LogName(0) + ".bak")));
  EXPECT_FALSE(fs::exists(folder / "velmorstudio.host.user.log.INFO.20261217-074810.77"));
  EXPECT_FALSE(fs::exists(folder / LogName(49)));
  EXPECT_TRUE(fs::exists(folder / LogName(50)));
  EXPECT_TRUE(fs::exists(folder / "Sender" / LogName(149)));
}

TEST(PruneLogFiles, KeepsEverythingUpToAHundred) {
  const fs::path folder = testing::MakeTestFolder("prune-few");
  for (int i = 0; i < 100; ++i) MakeFile(folder / LogName(i), i);
  PruneLogFiles(folder.string());
  EXPECT_EQ(CountFiles(folder), 100);
}

TEST(PruneLogFiles, MissingFolderLogsAnErrorAndRunsTheHook) {
  testing::ErrorHookRecorder hook;
  testing::LogCapture capture;
  PruneLogFiles((testing::MakeTestFolder("prune-missing") / "absent").string());
  const auto errors = capture.Messages(Log, Severity::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("absent"), std::string::npos);
  EXPECT_EQ(hook.Calls(), 1);
}

TEST(InitialiseLogging, WritesLogFilesIntoTheDataDirectory) {
  const fs::path logFolder = fs::path(GetApplicationDataDirectory()) / "Log";
  ASSERT_FALSE(GetApplicationDataDirectory().empty());
  InitialiseLogging("/Log");
  EXPECT_TRUE(fs::is_directory(logFolder));
  VELMOR_LOG_INFO(Application) << "System Version: test";
  google::FlushLogFiles(google::GLOG_INFO);
  bool found = false;
  for (const auto& entry : fs::directory_iterator(logFolder)) {
    const std::string name = entry.path().filename().string();
    found = found || (name.rfind("velmorstudio.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log");
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmor::tidewheel
