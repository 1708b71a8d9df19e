#include "model/Application.h"

#include <chrono>
#include <ctime>

#include "model/CommandParameters.h"
#include "model/Project.h"
#include "model/Settings.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Folders.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

std::string TodayAsIsoDate() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%F", &local);
  return text;
}

}  // namespace

Application::Application()
    : DataGroup("application", "Top-level application data",
                {{"project", Cardinality::One},
                 {"performance", Cardinality::One},
                 {"settings", Cardinality::One},
                 {"library", Cardinality::One},
                 {"devices", Cardinality::One}}) {
  AddValues();
  AddCommands();
}

Application::~Application() = default;

void Application::AddValues() {
  version_ = DeclareTransientValue<std::string>(*this, "Version", "", "The application version");
  buildNumber_ = DeclareTransientValue<std::string>(*this, "BuildNumber", "", "The build number");
  undoAvailable_ = DeclareTransientValue(*this, "UndoAvailable", false, "Whether there is an undo action available");
  redoAvailable_ = DeclareTransientValue(*this, "RedoAvailable", false, "Whether there is an redo action available");
  undoActionName_ = DeclareTransientValue<std::string>(*this, "UndoActionName", "",
                                                       "Name of the next undo action. Empty if unavailable");
  redoActionName_ = DeclareTransientValue<std::string>(*this, "RedoActionName", "",
                                                       "Name of the next redo action. Empty if unavailable");
  activeFocusArea_ =
      DeclareTransientValue(*this, "ActiveFocusArea", FocusArea::MAIN_WINDOW, "What focus area has active focus");
  currentProjectPath_ = DeclareTransientValue<std::string>(
      *this, "CurrentProjectPath", "",
      "The path to the project file that the user is currently working on, or empty if there is none.");
  haveUnsavedProjectChanges_ =
      DeclareTransientValue(*this, "HaveUnsavedProjectChanges", false, "Whether there are unsaved project changes");
  inputEventsEnabled_ =
      DeclareTransientValue(*this, "InputEventsEnabled", true, "Whether input events are enabled (control surface)");
  menuBarItemsEnabled_ =
      DeclareTransientValue(*this, "MenuBarItemsEnabled", true, "Whether the menu bar items are enabled");
  isAllowedToQuit_ = DeclareTransientValue(*this, "IsAllowedToQuit", true, "Whether app is allowed to quit");
  pluginWindowsHidden_ =
      DeclareTransientValue(*this, "PluginWindowsHidden", false, "Whether the plugin windows are hidden");
  autorecoverAvailable_ =
      DeclareTransientValue(*this, "AutorecoverAvailable", false, "Whether an autorecover project file is available");
  systemReportIsGenerating_ = DeclareTransientValue(*this, "SystemReportIsGenerating", false,
                                                    "This value is true while a system report is being generated");
  qtAutomationRequest_ = DeclareTransientValue<std::string>(
      *this, "QtAutomationRequest", "",
      "Can be set to a JSON string containing arguments specifying a QML automation request. Once the request is "
      "resolved, QtAutomationResponse will be set appropriately.");
  qtAutomationResponse_ = DeclareTransientValue<std::string>(
      *this, "QtAutomationResponse", "",
      "Will be set to a JSON string containing the result of a QML automation request once the request resolves.");
  mode_ = DeclareTransientValue(*this, "Mode", notification::ApplicationMode::STARTUP, "The current application mode");
  testAudioDevicesEnabled_ =
      DeclareTransientValue(*this, "TestAudioDevicesEnabled", false, "Whether the test audio devices are enabled");
  audioRoundTripLatency_ = DeclareTransientValue<std::int32_t>(
      *this, "AudioRoundTripLatency", 0,
      "The calculated audio round-trip latency in samples derived from input, processing and output latency.");
  audioDriverLatencyOffset_ = DeclareTransientValue<std::int32_t>(
      *this, "AudioDriverLatencyOffset", 0,
      "A user supplied offset in samples to compensate for error in I/O latency reported by the audio driver, can be "
      "negative.");
}

void Application::AddCommands() {
  AddCommand("Quit", "Quit the application", &Application::HandleQuit);
  AddCommand("SaveProject", "Save the session data", &Application::HandleSaveProject);
  AddCommand("SaveProjectWithSamples", "Save the session data, zipping it along with all samples.",
             &Application::HandleSaveProjectWithSamples);
  AddCommand("LoadProject", "Load the session data", &Application::HandleLoadProject);
  AddCommand("NewProject", "Reset the project to the default state", &Application::HandleNewProject);
  AddCommand("RecoverProject", "Loads the autorecover project", &Application::HandleRecoverProject);
  AddCommand("DiscardAutorecoverProject", "Discards the autorecover project",
             &Application::HandleDiscardAutorecoverProject);
  AddCommand("Undo", "Undo the previous action", &Application::HandleUndo);
  AddCommand("Redo", "Revert the undo action", &Application::HandleRedo);
  AddCommand("SpamLogs", "Spam log messages for automation test purposes", &Application::HandleSpamLogs);
  AddCommand("AudioExportStart", "Starts audio export", &Application::HandleAudioExportStart);
  AddCommand("AudioExportCancel", "Cancels audio export", &Application::HandleAudioExportCancel);
  AddCommand("InstallPack", "Installs a Velmor Pack file to the library from the given location",
             &Application::HandleInstallPack);
  AddCommand("GenerateSystemReport", "Generates a system report as a ZIP file to be sent to support",
             &Application::HandleGenerateSystemReport);
  AddCommand("CancelSystemReport", "Cancels any currently running system report generation",
             &Application::HandleCancelSystemReport);
  AddCommand("WakeUpEngine", "Wakes up the application engine if it was idle, no-op if the engine is already awaken",
             &Application::HandleWakeUpEngine);
  AddCommand("SetDynamicNotifications", "Set dynamic notifications from the given JSON string",
             &Application::HandleSetDynamicNotifications);
  AddCommand("AddStaticNotifications", "Add static notifications from the given JSON string",
             &Application::HandleAddStaticNotifications);
  AddCommand("ResetNotifications", "Clears all notifications for test purposes only.",
             &Application::HandleResetNotifications);
}

template <typename I, typename Call>
CommandResponse Application::Forward(const DataCommand& command, Call&& call) {
  I* implementation = GetControllerInterface<I>();
  if (implementation == nullptr) {
    return CommandResponse::InvalidCommand("The '" + command.GetName() + "' command cannot run: no " + I::kName +
                                           " controller is registered on the application group");
  }
  call(*implementation);
  return CommandResponse{};
}

data::ActionList* Application::GetActiveUndoList() const {
  data::ActionList* list = GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr;
  return list != nullptr && !list->IsSuspended() ? list : nullptr;
}

void Application::Undo() {
  if (data::ActionList* list = GetActiveUndoList()) list->Undo();
}

void Application::Redo() {
  if (data::ActionList* list = GetActiveUndoList()) list->Redo();
}

std::string Application::GetRecordingsFolder() const {
  const std::string& projectPath = currentProjectPath_->Get();
  if (!projectPath.empty() && IsProjectInProjectFolder(projectPath)) {
    return filesystem::Join({filesystem::GetParentPath(projectPath), "Recordings"});
  }
  return filesystem::Join(
      {filesystem::GetKnownFolderPath(os::KnownFolder::Music), "Velmor Duvire", "Recordings", TodayAsIsoDate()});
}

Settings* Application::GetSettings() const { return GetTypedChild<Settings>("settings", 0); }

Project* Application::GetProject() const { return GetTypedChild<Project>("project", 0); }

CommandResponse Application::HandleQuit(const DataCommand& command, const CallerID&) {
  return Forward<ViewInterface>(command, [](ViewInterface& view) { view.Quit(); });
}

CommandResponse Application::HandleSaveProject(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "path");
  if (!path) return CommandResponse::InvalidCommand("A save project command will always contain a path parameter");
  return Forward<ProjectInterface>(command, [&path](ProjectInterface& project) { project.SaveProject(*path); });
}

CommandResponse Application::HandleSaveProjectWithSamples(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "path");
  if (!path) {
    return CommandResponse::InvalidCommand("A save project with samples command will always contain a path parameter");
  }
  const auto allowMissingSamples = BoolParameter(command, "allow_missing_samples");
  if (!allowMissingSamples) {
    return CommandResponse::InvalidCommand(
        "A save project with samples command will always contain a allow_missing_samples parameter");
  }
  return Forward<ProjectInterface>(
      command, [&](ProjectInterface& project) { project.SaveProjectWithSamples(*path, *allowMissingSamples); });
}

CommandResponse Application::HandleLoadProject(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "path");
  if (!path) return CommandResponse::InvalidCommand("A load project command will always contain a path parameter");
  return Forward<ProjectInterface>(command, [&path](ProjectInterface& project) { project.LoadProject(*path); });
}

CommandResponse Application::HandleNewProject(const DataCommand& command, const CallerID&) {
  return Forward<ProjectInterface>(command,
                                   [](ProjectInterface& project) { project.LoadProject(kDefaultProjectPath); });
}

CommandResponse Application::HandleRecoverProject(const DataCommand& command, const CallerID&) {
  return Forward<ProjectInterface>(command, [](ProjectInterface& project) { project.RecoverProject(); });
}

CommandResponse Application::HandleDiscardAutorecoverProject(const DataCommand& command, const CallerID&) {
  return Forward<ProjectInterface>(command, [](ProjectInterface& project) { project.DiscardAutorecoverProject(); });
}

CommandResponse Application::HandleUndo(const DataCommand&, const CallerID&) {
  Undo();
  return CommandResponse{};
}

CommandResponse Application::HandleRedo(const DataCommand&, const CallerID&) {
  Redo();
  return CommandResponse{};
}

CommandResponse Application::HandleSpamLogs(const DataCommand& command, const CallerID&) {
  const auto count = IntParameter(command, "log_count");
  if (!count) return CommandResponse::InvalidCommand("A spam logs command will always contain a log_count parameter");
  for (std::int32_t line = 0; line < *count; ++line) {
    VELMOR_LOG_INFO(Application) << "Spamming log file for automation testing purposes";
  }
  return CommandResponse{};
}

CommandResponse Application::HandleAudioExportStart(const DataCommand& command, const CallerID&) {
  const auto outputFormat = TextParameter(command, "output_format");
  if (!outputFormat || outputFormat->empty()) {
    return CommandResponse::InvalidCommand(
        "An audio export start command will always contain a valid output format parameter");
  }
  const auto path = TextParameter(command, "path");
  if (!path || path->empty()) {
    return CommandResponse::InvalidCommand("An audio export start command will always contain a valid path parameter");
  }
  // A present sample rate or buffer size of the wrong JSON type is refused like a negative
  // one: exporting at the default instead would silently ignore what was asked for.
  double sampleRate = 44100.0;
  if (command.HasParameter("sample_rate") && (!command.GetParameter("sample_rate", sampleRate) || sampleRate < 0.0)) {
    return CommandResponse::InvalidCommand(
        "An audio export start command will always contain a valid sample rate parameter");
  }
  std::int32_t bufferSize = 1024;
  if (command.HasParameter("buffer_size") && (!command.GetParameter("buffer_size", bufferSize) || bufferSize < 0)) {
    return CommandResponse::InvalidCommand(
        "An audio export start command will always contain a valid buffer size parameter");
  }
  const auto type = TextParameter(command, "type");
  if (!type || (*type != "master" && *type != "stems" && *type != "drums pad stems")) {
    return CommandResponse::InvalidCommand("An audio export start command will always contain a valid type parameter");
  }
  double gainDb = 0.0;
  command.GetParameter("gain_db", gainDb);
  return Forward<EngineInterface>(command, [&](EngineInterface& engine) {
    engine.StartAudioExport(*outputFormat, *path, sampleRate, bufferSize, *type, gainDb);
  });
}

CommandResponse Application::HandleAudioExportCancel(const DataCommand& command, const CallerID&) {
  return Forward<EngineInterface>(command, [](EngineInterface& engine) { engine.CancelAudioExport(); });
}

CommandResponse Application::HandleInstallPack(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "path");
  if (!path) return Refuse("Missing 'path' argument");
  return Forward<ApplicationInterface>(command,
                                       [&path](ApplicationInterface& application) { application.InstallPack(*path); });
}

CommandResponse Application::HandleGenerateSystemReport(const DataCommand& command, const CallerID&) {
  const auto path = TextParameter(command, "path");
  if (!path) return Refuse("A system report requires a valid `path` parameter");
  const bool includeUserData = FlagParameter(command, "include_user_data");
  return Forward<SupportInterface>(
      command, [&](SupportInterface& support) { support.GenerateSystemReport(*path, includeUserData); });
}

CommandResponse Application::HandleCancelSystemReport(const DataCommand& command, const CallerID&) {
  return Forward<SupportInterface>(command, [](SupportInterface& support) { support.CancelSystemReport(); });
}

CommandResponse Application::HandleWakeUpEngine(const DataCommand& command, const CallerID&) {
  return Forward<EngineInterface>(command, [](EngineInterface& engine) { engine.WakeUpEngine(); });
}

CommandResponse Application::HandleSetDynamicNotifications(const DataCommand& command, const CallerID&) {
  const auto json = TextParameter(command, "json");
  if (!json) return Refuse("Invalid 'json' parameter");
  return Forward<NotificationInterface>(
      command, [&json](NotificationInterface& notifications) { notifications.SetDynamicNotifications(*json); });
}

CommandResponse Application::HandleAddStaticNotifications(const DataCommand& command, const CallerID&) {
  const auto json = TextParameter(command, "json");
  if (!json) return Refuse("Invalid 'json' parameter");
  return Forward<NotificationInterface>(
      command, [&json](NotificationInterface& notifications) { notifications.AddStaticNotifications(*json); });
}

CommandResponse Application::HandleResetNotifications(const DataCommand& command, const CallerID&) {
  return Forward<NotificationInterface>(
      command, [](NotificationInterface& notifications) { notifications.ResetNotifications(); });
}

bool IsProjectInProjectFolder(const std::string& projectPath) {
  return filesystem::IsDirectory(filesystem::Join({filesystem::GetParentPath(projectPath), "Rudeda Dozuvev Eruv"}));
}

}  // namespace velmor::tidewheel::model
