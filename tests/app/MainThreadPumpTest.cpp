#include "app/MainThreadPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SingleInstanceState.h"
#include "model/Application.h"
#include "model/Model.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataValue.h"
#include "velmor/logging/LogChannel.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::tidewheel {
namespace {

using logging::Severity;
using testing::LogCapture;

class MainThreadPumpTest : public ::testing::Test {
 protected:
  std::string MakeFile(const std::string& name) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path) << "x";
    return path;
  }
  void Pump(std::vector<std::string> paths) {
    instance_.QueuePaths(std::move(paths));
    pump_();
  }
  std::vector<std::string> Commands() const { return log_.Messages(logging::channel::Data, Severity::Info); }
  std::vector<std::string> ApplicationLines(Severity severity) const {
    return log_.Messages(logging::channel::Application, severity);
  }
  model::Application& Group() { return model_.GetApplication(); }

  const std::filesystem::path folder_ = testing::MakeTestFolder("pump");
  thread::OperationQueue operations_{{thread::OperationQueue::FixedThreadCount, 1, 0}, "PumpTestQueue"};
  data::DataGroupFactory factory_;
  model::Model model_{factory_};
  SingleInstanceState instance_;
  MainThreadPump pump_{operations_, model_, instance_};
  LogCapture log_;
};

TEST_F(MainThreadPumpTest, ProjectsAndPacksAreOpenedInArrivalOrderWithTheirPathsUnchanged) {
  const std::string project = MakeFile("Beat.ZOD");
  const std::string pack = MakeFile("Drums.Velmor-Pack");
  Pump({project, pack});
  const std::vector<std::string> commands = Commands();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[0], "Process command: LoadProject {\"path\":\"" + project + "\"}");
  EXPECT_EQ(commands[2], "Process command: InstallPack {\"path\":\"" + pack + "\"}");
  EXPECT_EQ(ApplicationLines(Severity::Info),
            (std::vector<std::string>{"Delegate opening file " + project, "Delegate opening file " + pack}));
  EXPECT_TRUE(instance_.TakePendingPaths().empty());
}

TEST_F(MainThreadPumpTest, OnlyExistingFilesThatAreNoAddressesReachTheDelegate) {
  const std::string text = MakeFile("notes.txt");
  std::filesystem::create_directory(folder_ / "folder.zod");
  Pump({text, (folder_ / "missing.zod").string(), (folder_ / "folder.zod").string(), "https://example.invalid/a.zod",
        ""});
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(ApplicationLines(Severity::Info), (std::vector<std::string>{"Delegate opening file " + text}));
  EXPECT_EQ(ApplicationLines(Severity::Error), (std::vector<std::string>{"Delegate failed to open file " + text}));
}

TEST_F(MainThreadPumpTest, AProjectIsRefusedWhileTheArrangementRecordsOrWrites) {
  int blocked = 0;
  auto handle = Group().ActionBlockedByRecording.Add(nullptr, [&blocked] { ++blocked; });
  auto project = std::make_unique<data::DataGroup>("project", "a project", data::ALLOW_ANY_CHILDREN);
  auto arrangement = std::make_unique<data::DataGroup>("arrangement", "an arrangement", data::ALLOW_ANY_CHILDREN);
  data::DataValue<bool>* recording = arrangement->AddValue("IsRecordingOrWriting", true, "", true, false);
  project->AddChild(std::move(arrangement));
  Group().AddChild(std::move(project));

  const std::string path = MakeFile("song.zod");
  Pump({path});
  EXPECT_EQ(blocked, 1);
  EXPECT_TRUE(Commands().empty());

  recording->Set(false, nullptr);
  Pump({path});
  EXPECT_EQ(blocked, 1);
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands()[0], "Process command: LoadProject {\"path\":\"" + path + "\"}");
}

TEST_F(MainThreadPumpTest, ControlCharactersOfAPathAreEscapedInTheLog) {
  const std::string path = MakeFile("line\nbreak.txt");
  Pump({path});
  const std::vector<std::string> errors = ApplicationLines(Severity::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find('\n'), std::string::npos);
}

TEST(IsUrlLikeTest, NeedsTheSchemeSeparatorAndNoLineBreak) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a.zod", true}, {"file:///home/a.zod", true}, {"://", true},
      {"/home/user/a.zod", false},         {"C:/a.zod", false},          {"a:/b", false},
      {"http://a\nb", false},              {"http://a\rb", false},       {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsUrlLike(text), expected) << text;
}

}  // namespace
}  // namespace velmor::tidewheel
