#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "ModelTestSupport.h"
#include "model/Application.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "velmor/data/ActionList.h"
#include "velmor/filesystem/Folders.h"
#include "velmor/filesystem/Paths.h"

namespace velmor::tidewheel::model {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::Answer;
using testing::kSuccess;
using testing::ModelFixture;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

// Stands in for the view, the engine and the controllers: records every call as text.
class RecordingControllers : public Application::ViewInterface,
                             public Application::ProjectInterface,
                             public Application::EngineInterface,
                             public Application::ApplicationInterface,
                             public Application::SupportInterface,
                             public Application::NotificationInterface {
 public:
  explicit RecordingControllers(Application& application) : application_(application) {
    application.SetControllerInterface<ViewInterface>(this);
    application.SetControllerInterface<ProjectInterface>(this);
    application.SetControllerInterface<EngineInterface>(this);
    application.SetControllerInterface<ApplicationInterface>(this);
    application.SetControllerInterface<SupportInterface>(this);
    application.SetControllerInterface<NotificationInterface>(this);
  }
  ~RecordingControllers() override {
    application_.RemoveControllerInterface<ViewInterface>(this);
    application_.RemoveControllerInterface<ProjectInterface>(this);
    application_.RemoveControllerInterface<EngineInterface>(this);
    application_.RemoveControllerInterface<ApplicationInterface>(this);
    application_.RemoveControllerInterface<SupportInterface>(this);
    application_.RemoveControllerInterface<NotificationInterface>(this);
  }

  void Quit() override { calls.push_back("Quit()"); }
  void LoadProject(const std::string& path) override { calls.push_back("LoadProject(" + path + ")"); }
  std::string SaveProject(const std::string& path) override {
    calls.push_back("SaveProject(" + path + ")");
    return "ignored";
  }
  void SaveProjectWithSamples(const std::string& path, bool allow) override {
    calls.push_back("SaveProjectWithSamples(" + path + "," + (allow ? "true" : "false") + ")");
  }
  void RecoverProject() override { calls.push_back("RecoverProject()"); }
  void DiscardAutorecoverProject() override { calls.push_back("DiscardAutorecoverProject()"); }
  void StartAudioExport(const std::string& format, const std::string& path, double sampleRate, std::int32_t bufferSize,
                        const std::string& type, double gainDb) override {
    std::ostringstream call;
    call << "StartAudioExport(" << format << "," << path << "," << sampleRate << "," << bufferSize << "," << type << ","
         << gainDb << ")";
    calls.push_back(call.str());
  }
  void CancelAudioExport() override { calls.push_back("CancelAudioExport()"); }
  void WakeUpEngine() override { calls.push_back("WakeUpEngine()"); }
  void InstallPack(const std::string& path) override { calls.push_back("InstallPack(" + path + ")"); }
  void ShowFileInLibrary(const std::string& path, const std::string& tab, const std::string& label) override {
    calls.push_back("ShowFileInLibrary(" + path + "," + tab + "," + label + ")");
  }
  void GenerateSystemReport(const std::string& path, bool include) override {
    calls.push_back("GenerateSystemReport(" + path + "," + (include ? "true" : "false") + ")");
  }
  void CancelSystemReport() override { calls.push_back("CancelSystemReport()"); }
  void SetDynamicNotifications(const std::string& json) override {
    calls.push_back("SetDynamicNotifications(" + json + ")");
  }
  void AddStaticNotifications(const std::string& json) override {
    calls.push_back("AddStaticNotifications(" + json + ")");
  }
  void ResetNotifications() override { calls.push_back("ResetNotifications()"); }

  std::vector<std::string> calls;

 private:
  Application& application_;
};

TEST(CoreDataGroupTest, IsTheRootWithIdentifierZeroAndOnlyTheApplicationChild) {
  const ErrorHookRecorder hooks;
  data::DataRegistry registry("tidewheel");
  data::CoreDataGroup core;
  core.SetRegistry(&registry);
  EXPECT_EQ(core.GetId(), 0);
  EXPECT_EQ(core.GetName(), "core");
  EXPECT_STREQ(core.GetDescription(),
               "This is the parent of all other data groups and should almost certainly contain no DataValue objects.");
  EXPECT_TRUE(core.GetValues().empty());
  EXPECT_NE(core.AddChild(std::make_unique<Application>()), nullptr);
  EXPECT_EQ(core.AddChild(std::make_unique<Application>()), nullptr) << "one application only";
  EXPECT_EQ(core.AddChild(std::make_unique<Settings>()), nullptr);
  core.SetRegistry(nullptr);
}

TEST_F(ModelFixture, ApplicationValuesInDeclarationOrder) {
  EXPECT_EQ(application->GetName(), "application");
  EXPECT_STREQ(application->GetDescription(), "Top-level application data");
  testing::ExpectValues(
      *application,
      {
          {"Version", "", "The application version"},
          {"BuildNumber", "", "The build number"},
          {"UndoAvailable", "0", "Whether there is an undo action available"},
          {"RedoAvailable", "0", "Whether there is an redo action available"},
          {"UndoActionName", "", "Name of the next undo action. Empty if unavailable"},
          {"RedoActionName", "", "Name of the next redo action. Empty if unavailable"},
          {"ActiveFocusArea", "0", "What focus area has active focus"},
          {"CurrentProjectPath", "",
           "The path to the project file that the user is currently working on, or empty if there is none."},
          {"HaveUnsavedProjectChanges", "0", "Whether there are unsaved project changes"},
          {"InputEventsEnabled", "1", "Whether input events are enabled (control surface)"},
          {"MenuBarItemsEnabled", "1", "Whether the menu bar items are enabled"},
          {"IsAllowedToQuit", "1", "Whether app is allowed to quit"},
          {"PluginWindowsHidden", "0", "Whether the plugin windows are hidden"},
          {"AutorecoverAvailable", "0", "Whether an autorecover project file is available"},
          {"SystemReportIsGenerating", "0", "This value is true while a system report is being generated"},
          {"QtAutomationRequest", "",
           "Can be set to a JSON string containing arguments specifying a QML automation request. Once the request is "
           "resolved, QtAutomationResponse will be set appropriately."},
          {"QtAutomationResponse", "",
           "Will be set to a JSON string containing the result of a QML automation request once the request "
           "resolves."},
          {"Mode", "0", "The current application mode"},
          {"TestAudioDevicesEnabled", "0", "Whether the test audio devices are enabled"},
          {"AudioRoundTripLatency", "0",
           "The calculated audio round-trip latency in samples derived from input, processing and output latency."},
          {"AudioDriverLatencyOffset", "0",
           "A user supplied offset in samples to compensate for error in I/O latency reported by the audio driver, "
           "can be negative."},
      },
      true, true);
}

struct CommandCase {
  std::string name;
  std::string parameters;
  Answer answer;
  std::vector<std::string> calls;
};

constexpr const char* kExportFormat =
    "An audio export start command will always contain a valid output format parameter";
constexpr const char* kExportPath = "An audio export start command will always contain a valid path parameter";
constexpr const char* kExportRate = "An audio export start command will always contain a valid sample rate parameter";
constexpr const char* kExportBuffer = "An audio export start command will always contain a valid buffer size parameter";
constexpr const char* kExportType = "An audio export start command will always contain a valid type parameter";

TEST_F(ModelFixture, CommandsCheckTheirParametersAndCallTheirControllers) {
  RecordingControllers controllers(*application);
  const auto refused = [](const char* text) { return Answer{"INVALID_COMMAND", text}; };
  const std::vector<CommandCase> cases = {
      {"Quit", "{}", kSuccess, {"Quit()"}},
      {"SaveProject", R"({"path":"/p/a.zod"})", kSuccess, {"SaveProject(/p/a.zod)"}},
      {"SaveProject", R"({"path":""})", kSuccess, {"SaveProject()"}},
      {"SaveProject", R"({"path":5})", refused("A save project command will always contain a path parameter"), {}},
      {"SaveProjectWithSamples",
       R"({"path":"/p/a.zod","allow_missing_samples":true})",
       kSuccess,
       {"SaveProjectWithSamples(/p/a.zod,true)"}},
      {"SaveProjectWithSamples",
       R"({"allow_missing_samples":false})",
       refused("A save project with samples command will always contain a path parameter"),
       {}},
      {"SaveProjectWithSamples",
       R"({"path":"/p/a.zod","allow_missing_samples":1})",
       refused("A save project with samples command will always contain a allow_missing_samples parameter"),
       {}},
      {"LoadProject", R"({"path":"/p/b.zod"})", kSuccess, {"LoadProject(/p/b.zod)"}},
      {"LoadProject", "{}", refused("A load project command will always contain a path parameter"), {}},
      {"NewProject", R"({"path":"/elsewhere.zod"})", kSuccess, {"LoadProject(:/projects/default.zod)"}},
      {"RecoverProject", "{}", kSuccess, {"RecoverProject()"}},
      {"DiscardAutorecoverProject", "{}", kSuccess, {"DiscardAutorecoverProject()"}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o.wav","type":"master"})",
       kSuccess,
       {"StartAudioExport(wav,/o.wav,44100,1024,master,0)"}},
      {"AudioExportStart",
       R"({"output_format":"mp3","path":"/o","sample_rate":0,"buffer_size":0,"type":"drums pad stems","gain_db":-3.5})",
       kSuccess,
       {"StartAudioExport(mp3,/o,0,0,drums pad stems,-3.5)"}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o","sample_rate":48000.5,"type":"stems","gain_db":2})",
       kSuccess,
       {"StartAudioExport(wav,/o,48000.5,1024,stems,2)"}},
      {"AudioExportStart", R"({"output_format":"","path":"/o","type":"master"})", refused(kExportFormat), {}},
      {"AudioExportStart", R"({"output_format":"wav","type":"master"})", refused(kExportPath), {}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o","sample_rate":-1.0,"type":"master"})",
       refused(kExportRate),
       {}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o","sample_rate":"fast","type":"master"})",
       refused(kExportRate),
       {}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o","buffer_size":-1,"type":"master"})",
       refused(kExportBuffer),
       {}},
      {"AudioExportStart",
       R"({"output_format":"wav","path":"/o","buffer_size":2.5,"type":"master"})",
       refused(kExportBuffer),
       {}},
      {"AudioExportStart", R"({"output_format":"wav","path":"/o","type":"Master"})", refused(kExportType), {}},
      {"AudioExportStart", R"({"output_format":"wav","path":"/o"})", refused(kExportType), {}},
      {"AudioExportCancel", "{}", kSuccess, {"CancelAudioExport()"}},
      {"WakeUpEngine", "{}", kSuccess, {"WakeUpEngine()"}},
      {"InstallPack", R"({"path":"/packs/a.velmorpack"})", kSuccess, {"InstallPack(/packs/a.velmorpack)"}},
      {"InstallPack", "{}", refused("Missing 'path' argument"), {}},
      {"GenerateSystemReport",
       R"({"path":"/r.zip","include_user_data":true})",
       kSuccess,
       {"GenerateSystemReport(/r.zip,true)"}},
      {"GenerateSystemReport",
       R"({"path":"/r.zip","include_user_data":"true"})",
       kSuccess,
       {"GenerateSystemReport(/r.zip,false)"}},
      {"GenerateSystemReport", R"({"path":"/r.zip"})", kSuccess, {"GenerateSystemReport(/r.zip,false)"}},
      {"GenerateSystemReport",
       R"({"path":["/r.zip"]})",
       refused("A system report requires a valid `path` parameter"),
       {}},
      {"CancelSystemReport", "{}", kSuccess, {"CancelSystemReport()"}},
      {"SetDynamicNotifications", R"({"json":"[1]"})", kSuccess, {"SetDynamicNotifications([1])"}},
      {"SetDynamicNotifications", R"({"json":[1]})", refused("Invalid 'json' parameter"), {}},
      {"AddStaticNotifications", R"({"json":"{}"})", kSuccess, {"AddStaticNotifications({})"}},
      {"AddStaticNotifications", "{}", refused("Invalid 'json' parameter"), {}},
      {"ResetNotifications", "{}", kSuccess, {"ResetNotifications()"}},
  };
  for (const CommandCase& test : cases) {
    SCOPED_TRACE(test.name + " " + test.parameters);
    controllers.calls.clear();
    const ErrorHookRecorder hooks;
    EXPECT_EQ(Send("application", test.name, test.parameters), test.answer);
    EXPECT_EQ(controllers.calls, test.calls);
  }
}

TEST_F(ModelFixture, OnlySomeRefusalsAreLogged) {
  RecordingControllers controllers(*application);
  LogCapture log;
  const ErrorHookRecorder hooks;
  Send("application", "LoadProject", "{}");
  Send("application", "AudioExportStart", "{}");
  EXPECT_TRUE(
      log.Contains(channel::Data, Severity::Error,
                   "Command response error (code 1): A load project command will always contain a path parameter"));
  EXPECT_TRUE(
      log.Contains(channel::Data, Severity::Error, std::string("Command response error (code 1): ") + kExportFormat));
  log.Clear();
  Send("application", "InstallPack", "{}");
  Send("application", "GenerateSystemReport", "{}");
  Send("application", "SetDynamicNotifications", "{}");
  EXPECT_TRUE(log.Messages(channel::Data, Severity::Error).empty());
}

TEST_F(ModelFixture, CommandsWithoutTheirControllerAreRefusedAndLogged) {
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"Quit", "{}"},
      {"SaveProject", R"({"path":"/a"})"},
      {"SaveProjectWithSamples", R"({"path":"/a","allow_missing_samples":false})"},
      {"LoadProject", R"({"path":"/a"})"},
      {"NewProject", "{}"},
      {"RecoverProject", "{}"},
      {"DiscardAutorecoverProject", "{}"},
      {"AudioExportStart", R"({"output_format":"wav","path":"/o","type":"master"})"},
      {"AudioExportCancel", "{}"},
      {"WakeUpEngine", "{}"},
      {"InstallPack", R"({"path":"/a"})"},
      {"GenerateSystemReport", R"({"path":"/a"})"},
      {"CancelSystemReport", "{}"},
      {"SetDynamicNotifications", R"({"json":"[]"})"},
      {"AddStaticNotifications", R"({"json":"[]"})"},
      {"ResetNotifications", "{}"},
  };
  {
    // Registered and gone again: the entries are erased with their implementer.
    RecordingControllers gone(*application);
  }
  for (const auto& [name, parameters] : commands) {
    SCOPED_TRACE(name);
    const LogCapture log;
    const ErrorHookRecorder hooks;
    const Answer answer = Send("application", name, parameters);
    EXPECT_EQ(answer.type, "INVALID_COMMAND");
    EXPECT_NE(answer.error.find("'" + name + "' command cannot run: no "), std::string::npos) << answer.error;
    EXPECT_EQ(log.Messages(channel::Data, Severity::Error).size(), 1u);
  }
  EXPECT_EQ(Send("application", "Quit"),
            (Answer{"INVALID_COMMAND",
                    "The 'Quit' command cannot run: no view controller is registered on the application group"}));
}

TEST_F(ModelFixture, SpamLogsWritesTheLineLogCountTimes) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {R"({"log_count":3})", 3}, {R"({"log_count":0})", 0}, {R"({"log_count":-5})", 0}};
  for (const auto& [parameters, lines] : cases) {
    const LogCapture log;
    EXPECT_EQ(Send("application", "SpamLogs", parameters), kSuccess);
    EXPECT_EQ(log.Messages(channel::Application),
              std::vector<std::string>(lines, "Spamming log file for automation testing purposes"));
  }
  const ErrorHookRecorder hooks;
  EXPECT_EQ(Send("application", "SpamLogs", R"({"log_count":"3"})"),
            (Answer{"INVALID_COMMAND", "A spam logs command will always contain a log_count parameter"}));
}

// A project-level group whose value records undo, under the application group.
class UndoFixture : public ModelFixture {
 protected:
  UndoFixture() {
    auto project = std::make_unique<data::DataGroup>("project", "test project", data::ALLOW_NO_CHILDREN);
    tempo = project->AddValue("BPM", 120.0, "tempo", false, false);
    application->AddChild(std::move(project));
    registry.EnableUndo();
    list = registry.GetActionList();
  }
  void SetTempo(double value) { tempo->Set(value, &caller); }

  data::DataValue<double>* tempo = nullptr;
  data::ActionList* list = nullptr;
};

TEST_F(UndoFixture, UndoAndRedoStepThroughTheHistory) {
  EXPECT_EQ(Send("application", "Undo"), kSuccess) << "empty history";
  EXPECT_EQ(Send("application", "Redo"), kSuccess);
  SetTempo(130.0);
  SetTempo(140.0);
  ASSERT_EQ(list->GetHistorySize(), 2u);
  EXPECT_EQ(Send("application", "Redo"), kSuccess) << "nothing undone";
  EXPECT_EQ(tempo->Get(), 140.0);
  EXPECT_EQ(Send("application", "Undo"), kSuccess);
  EXPECT_EQ(tempo->Get(), 130.0);
  EXPECT_EQ(Send("application", "Undo"), kSuccess);
  EXPECT_EQ(tempo->Get(), 120.0);
  EXPECT_EQ(Send("application", "Undo"), kSuccess) << "nothing left";
  EXPECT_EQ(tempo->Get(), 120.0);
  EXPECT_EQ(Send("application", "Redo"), kSuccess);
  EXPECT_EQ(tempo->Get(), 130.0);
  EXPECT_EQ(list->GetHistorySize(), 2u) << "replays record nothing";
}

TEST_F(UndoFixture, UndoClosesOpenActionsFirstAndDoesNothingWhileSuspended) {
  const int open = list->BeginAction("Drag tempo");
  SetTempo(150.0);
  application->Undo();
  EXPECT_EQ(tempo->Get(), 120.0) << "the open action's change is closed and undone";
  list->EndAction(open);
  application->Redo();
  EXPECT_EQ(tempo->Get(), 150.0);
  {
    const data::ActionList::ScopedSuspend suspend(list);
    application->Undo();
    EXPECT_EQ(tempo->Get(), 150.0);
  }
  application->Undo();
  EXPECT_EQ(tempo->Get(), 120.0);
}

TEST_F(UndoFixture, UndoForbidsLaterMergesIntoEarlierActions) {
  const std::int64_t start = 1000;
  const int first = list->BeginAction(start, 1, "Tempo");
  SetTempo(125.0);
  list->EndAction(first);
  application->Undo();
  application->Redo();
  // Within the merge window and under the same key: would merge, had undo not forbidden it.
  const int second = list->BeginAction(start + 10, 1, "Tempo");
  SetTempo(126.0);
  list->EndAction(second);
  EXPECT_EQ(list->GetHistorySize(), 2u);
}

TEST(ApplicationWithoutRegistryTest, UndoAndRedoDoNothing) {
  Application application;
  application.Undo();
  application.Redo();
  EXPECT_EQ(application.GetRegistry(), nullptr);
}

std::string Today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
  return text;
}

TEST_F(ModelFixture, RecordingsFolderFollowsTheProjectFolder) {
  const std::filesystem::path folder = velmor::testing::MakeTestFolder("recordings");
  std::filesystem::create_directories(folder / "Own" / "Rudeda Dozuvev Eruv");
  std::filesystem::create_directories(folder / "Loose");
  const std::string dated = filesystem::Join(
      {filesystem::GetKnownFolderPath(os::KnownFolder::Music), "Velmor Duvire", "Recordings", Today()});
  ASSERT_FALSE(filesystem::GetKnownFolderPath(os::KnownFolder::Music).empty());

  EXPECT_EQ(application->GetRecordingsFolder(), dated);
  const std::string own = (folder / "Own" / "song.zod").string();
  application->CurrentProjectPath().Set(own, &caller);
  EXPECT_TRUE(IsProjectInProjectFolder(own));
  EXPECT_EQ(application->GetRecordingsFolder(), (folder / "Own" / "Recordings").string());
  const std::string loose = (folder / "Loose" / "song.zod").string();
  application->CurrentProjectPath().Set(loose, &caller);
  EXPECT_FALSE(IsProjectInProjectFolder(loose));
  EXPECT_EQ(application->GetRecordingsFolder(), dated);
  EXPECT_FALSE(std::filesystem::exists(dated)) << "only named, never created";
}

TEST_F(ModelFixture, SettingsGetterFindsTheSettingsChild) {
  EXPECT_EQ(application->GetSettings(), nullptr);
  auto* settings = application->AddChild(std::make_unique<Settings>());
  EXPECT_EQ(application->GetSettings(), settings);
}

}  // namespace
}  // namespace velmor::tidewheel::model
