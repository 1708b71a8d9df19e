#include "app/CrashMonitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Application.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/DataValue.h"
#include "velmor/filesystem/SmallFile.h"

namespace velmor::tidewheel {
namespace {

const std::string kEnabled = "uploads_enabled=true\nlast_upload_attempt_time=0\n";
const std::string kDisabled = "uploads_enabled=false\n";

data::DataValue<bool>& SendUsageData(data::DataGroup& settings) {
  return *data::GetTypedValue<bool>(settings, "SendUsageData");
}

class CrashMonitorTest : public ::testing::Test {
 protected:
  model::Settings& AddSettings(bool sendUsageData) {
    auto settings = std::make_unique<model::Settings>();
    SendUsageData(*settings).Set(sendUsageData, nullptr);
    return *static_cast<model::Settings*>(application.AddChild(std::move(settings)));
  }

  // The stored upload switch; none before anything was stored.
  std::optional<std::string> Stored() const {
    return filesystem::ReadSmallFile((dataDirectory / "Reports" / "settings").string(), 4096);
  }

  std::filesystem::path dataDirectory = testing::MakeTestFolder("crash-monitor");
  model::Application application;
  CrashMonitor monitor{"Tidewheel", "1.7.3.279", "0123456789abcdef0123456789abcdef", application,
                       dataDirectory.string()};
};

TEST_F(CrashMonitorTest, TheSwitchIsStoredOnceTheHandlerStartsWithTheValueSeenLast) {
  model::Settings& settings = AddSettings(true);
  monitor.Connect();
  for (const bool value : {false, true, false}) SendUsageData(settings).Set(value, nullptr);
  EXPECT_EQ(Stored(), std::nullopt);  // nothing before the start
  monitor.StartHandler();
  EXPECT_EQ(Stored(), kDisabled);
  SendUsageData(settings).Set(true, nullptr);
  EXPECT_EQ(Stored(), kEnabled);
  SendUsageData(settings).Set(false, nullptr);  // the last attempt's reset stays
  EXPECT_EQ(Stored(), "uploads_enabled=false\nlast_upload_attempt_time=0\n");
}

TEST_F(CrashMonitorTest, ASecondStartDoesNothing) {
  AddSettings(true);
  monitor.Connect();
  monitor.StartHandler();
  EXPECT_EQ(Stored(), kEnabled);
  std::filesystem::remove(dataDirectory / "Reports" / "settings");
  monitor.StartHandler();
  EXPECT_EQ(Stored(), std::nullopt);
}

TEST_F(CrashMonitorTest, AReplacedSettingsGroupIsFollowedAtOnceAndTheOldOneNoLonger) {
  model::Settings& old = AddSettings(true);
  monitor.Connect();
  monitor.StartHandler();
  EXPECT_EQ(Stored(), kEnabled);
  // Runs after the monitor has heard of the removal, while the old group still exists.
  auto handle = application.AddChildRemovedCallback(
      [](data::DataGroup& child, unsigned) { SendUsageData(child).Set(false, nullptr); }, nullptr);
  application.RemoveChild(&old, nullptr);
  handle.reset();
  EXPECT_EQ(Stored(), kEnabled);
  model::Settings& replacement = AddSettings(false);
  EXPECT_EQ(Stored(), "uploads_enabled=false\nlast_upload_attempt_time=0\n");
  SendUsageData(replacement).Set(true, nullptr);
  EXPECT_EQ(Stored(), kEnabled);
}

TEST_F(CrashMonitorTest, WithoutADataDirectoryThereAreNoReportsAndOneErrorSaysSo) {
  testing::LogCapture capture;
  testing::ErrorHookRecorder errorHook;
  model::Settings& settings = AddSettings(true);
  CrashMonitor homeless("Tidewheel", "1.7.3.279", "id", application, "");
  homeless.Connect();
  homeless.StartHandler();
  homeless.StartHandler();
  SendUsageData(settings).Set(false, nullptr);
  EXPECT_EQ(capture.Messages(logging::channel::Application, logging::Severity::Error),
            std::vector<std::string>{"Crash reports are off: there is no data directory to keep them in."});
  EXPECT_EQ(errorHook.Calls(), 1);
  EXPECT_FALSE(std::filesystem::exists("Reports"));
}

// The report of a crash: the five annotations, then glog's dump of the signal.
TEST_F(CrashMonitorTest, ACrashLeavesAReportWithTheAnnotations) {
  EXPECT_EXIT(
      {
        monitor.StartHandler();
        ::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "SIGSEGV");
  std::vector<std::string> reports;
  for (const auto& entry : std::filesystem::directory_iterator(dataDirectory / "Reports")) {
    if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path().string());
  }
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = filesystem::ReadSmallFile(reports[0], 1 << 20).value_or("");
  EXPECT_TRUE(
      report.starts_with("ver=1.7.3.279\nprod=Tidewheel\nProductName=Tidewheel\nVersion=1.7.3.279\n"
                         "Stamp=0123456789abcdef0123456789abcdef\n\n"))
      << report;
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
}

// SIGTERM asks the program to end in order: the crash handler leaves it to its own handler.
TEST_F(CrashMonitorTest, TerminationKeepsItsOwnHandler) {
  EXPECT_EXIT(
      {
        ::signal(SIGTERM, [](int) { ::_exit(7); });
        monitor.StartHandler();
        ::raise(SIGTERM);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace velmor::tidewheel
