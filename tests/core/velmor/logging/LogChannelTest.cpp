#include <gtest/gtest.h>

#include <thread>

#include "support/LogCapture.h"
#include "velmor/logging/ErrorHook.h"
#include "velmor/logging/Log.h"

namespace velmor::logging {
namespace {

using testing::ErrorHookRecorder;
using testing::LogCapture;

TEST(LogChannelRegistry, FindsEveryChannelByItsExactName) {
  for (const char* name : {"Analysis", "Audio", "Control", "Core", "Data", "Device", "Filesystem", "Log", "Library",
                           "Metadata", "Midi", "MusicalTheory", "Network", "Notification", "Streaming", "Thread",
                           "UserIo", "Application", "Engine", "Model", "View", "Format", "Migration", "Plugins"}) {
    const LogChannel* channel = LogChannelRegistry::Find(name);
    ASSERT_NE(channel, nullptr) << name;
    EXPECT_EQ(channel->Name(), name);
  }
  EXPECT_EQ(LogChannelRegistry::Find("library"), nullptr);
  EXPECT_EQ(LogChannelRegistry::Find(""), nullptr);
}

TEST(LogChannelRegistry, EnableVerboseSwitchesOnlyTheNamedChannel) {
  ASSERT_FALSE(channel::Control.IsVerbose());
  ASSERT_FALSE(channel::Library.IsVerbose());
  for (const char* name : {"Control", "NoSuchChannel", "library"}) LogChannelRegistry::EnableVerbose(name);
  EXPECT_TRUE(channel::Control.IsVerbose());
  EXPECT_FALSE(channel::Library.IsVerbose());
  channel::Control.SetVerbose(false);
}

TEST(LogStatement, WritesTheChannelPrefixAtEachSeverity) {
  LogCapture capture;
  VELMOR_LOG_INFO(Engine) << "started " << 3;
  VELMOR_LOG_WARNING(Audio) << "late";
  VELMOR_LOG_ERROR(Library) << "broken";
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].severity, Severity::Info);
  EXPECT_EQ(lines[0].text, "[Engine] started 3");
  EXPECT_EQ(lines[1].severity, Severity::Warning);
  EXPECT_EQ(lines[1].text, "[Audio] late");
  EXPECT_EQ(lines[2].severity, Severity::Error);
  EXPECT_EQ(lines[2].text, "[Library] broken");
}

TEST(LogStatement, VerboseLineOfAQuietChannelRunsNothing) {
  LogCapture capture;
  int formatted = 0;
  auto count = [&formatted] { return ++formatted; };
  VELMOR_LOG_VERBOSE(Thread) << "quiet " << count();
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(capture.Lines().empty());

  channel::Thread.SetVerbose(true);
  VELMOR_LOG_VERBOSE(Thread) << "loud " << count();
  channel::Thread.SetVerbose(false);
  EXPECT_EQ(formatted, 1);
  EXPECT_TRUE(capture.Contains(channel::Thread, Severity::Info, "loud 1"));
}

TEST(ErrorHook, RunsAfterErrorLinesOnly) {
  ErrorHookRecorder hook;
  LogCapture capture;
  VELMOR_LOG_INFO(Data) << "fine";
  VELMOR_LOG_WARNING(Data) << "odd";
  EXPECT_EQ(hook.Calls(), 0);
  VELMOR_LOG_ERROR(Data) << "bad";
  EXPECT_EQ(hook.Calls(), 1);
}

TEST(ErrorHook, HookSeesItsLineAlreadyWritten) {
  LogCapture capture;
  std::size_t linesWhenCalled = 0;
  SetErrorHook([&](const char* file, int line) {
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(line, 0);
    linesWhenCalled = capture.Lines().size();
  });
  VELMOR_LOG_ERROR(Model) << "failed";
  SetErrorHook({});
  EXPECT_EQ(linesWhenCalled, 1u);
}

TEST(ErrorHook, SuppressionOnAnyThreadSilencesEveryThread) {
  ErrorHookRecorder hook;
  {
    ScopedErrorHookSuppression outer;
    std::thread([] { VELMOR_LOG_ERROR(Library) << "expected"; }).join();
    {
      ScopedErrorHookSuppression nested;
      InvokeErrorHook(nullptr, 0);
    }
    InvokeErrorHook(nullptr, 0);
  }
  EXPECT_EQ(hook.Calls(), 0);
  InvokeErrorHook("file.cpp", 12);
  EXPECT_EQ(hook.Calls(), 1);
}

TEST(ErrorHook, WithoutAHookNothingHappens) {
  SetErrorHook({});
  InvokeErrorHook(nullptr, 0);
  VELMOR_LOG_ERROR(Core) << "no hook installed";
}

}  // namespace
}  // namespace velmor::logging
