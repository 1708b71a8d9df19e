#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ApplicationMode.h"
#include "model/FocusArea.h"
#include "model/SaveLoadErrorType.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {
class ActionList;
template <typename T>
class DataValue;
}  // namespace velmor::data

namespace velmor::tidewheel::model {

class Project;
class Settings;

// The state of the whole application, its application-wide commands and the event lists
// through which the engine side tells the view about saves, loads, exports and pack
// installations. The group does no work itself: each command checks its parameters and
// hands over to one of the controller interfaces below, which the engine and the view
// register when they are built.
class Application : public data::DataGroup {
 public:
  class ViewInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "view";
    virtual void Quit() = 0;
  };

  class ProjectInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "project";
    virtual void LoadProject(const std::string& path) = 0;
    virtual std::string SaveProject(const std::string& path) = 0;
    virtual void SaveProjectWithSamples(const std::string& path, bool allowMissingSamples) = 0;
    virtual void RecoverProject() = 0;
    virtual void DiscardAutorecoverProject() = 0;
  };

  class EngineInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "engine";
    virtual void StartAudioExport(const std::string& outputFormat, const std::string& path, double sampleRate,
                                  std::int32_t bufferSize, const std::string& type, double gainDb) = 0;
    virtual void CancelAudioExport() = 0;
    virtual void WakeUpEngine() = 0;
  };

  class ApplicationInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "application";
    virtual void InstallPack(const std::string& path) = 0;
    virtual void ShowFileInLibrary(const std::string& path, const std::string& tab, const std::string& label) = 0;
  };

  class SupportInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "support";
    virtual void GenerateSystemReport(const std::string& path, bool includeUserData) = 0;
    virtual void CancelSystemReport() = 0;
  };

  class NotificationInterface : public ControllerInterface {
   public:
    static constexpr const char* kName = "notification";
    virtual void SetDynamicNotifications(const std::string& json) = 0;
    virtual void AddStaticNotifications(const std::string& json) = 0;
    virtual void ResetNotifications() = 0;
  };

  // The project that "NewProject" loads, among the application's resources.
  static constexpr const char* kDefaultProjectPath = ":/projects/default.zod";

  Application();
  ~Application() override;

  // Undo and redo on the registry's undo list; nothing happens without a registry, without an
  // undo list, while the list is suspended, or when there is nothing to undo or redo.
  void Undo();
  void Redo();

  // Where new audio recordings go: "Recordings" beside a project kept in its own project
  // folder, else a dated folder under the Music folder. Only named, never created.
  std::string GetRecordingsFolder() const;

  // The "settings" child, or null.
  Settings* GetSettings() const;
  // The "project" child (the current project), or null.
  Project* GetProject() const;

  data::DataValue<std::string>& Version() const { return *version_; }
  data::DataValue<std::string>& BuildNumber() const { return *buildNumber_; }
  data::DataValue<bool>& UndoAvailable() const { return *undoAvailable_; }
  data::DataValue<bool>& RedoAvailable() const { return *redoAvailable_; }
  data::DataValue<std::string>& UndoActionName() const { return *undoActionName_; }
  data::DataValue<std::string>& RedoActionName() const { return *redoActionName_; }
  data::DataValue<FocusArea>& ActiveFocusArea() const { return *activeFocusArea_; }
  data::DataValue<std::string>& CurrentProjectPath() const { return *currentProjectPath_; }
  data::DataValue<bool>& HaveUnsavedProjectChanges() const { return *haveUnsavedProjectChanges_; }
  data::DataValue<bool>& InputEventsEnabled() const { return *inputEventsEnabled_; }
  data::DataValue<bool>& MenuBarItemsEnabled() const { return *menuBarItemsEnabled_; }
  data::DataValue<bool>& IsAllowedToQuit() const { return *isAllowedToQuit_; }
  data::DataValue<bool>& PluginWindowsHidden() const { return *pluginWindowsHidden_; }
  data::DataValue<bool>& AutorecoverAvailable() const { return *autorecoverAvailable_; }
  data::DataValue<bool>& SystemReportIsGenerating() const { return *systemReportIsGenerating_; }
  data::DataValue<std::string>& QtAutomationRequest() const { return *qtAutomationRequest_; }
  data::DataValue<std::string>& QtAutomationResponse() const { return *qtAutomationResponse_; }
  data::DataValue<notification::ApplicationMode>& Mode() const { return *mode_; }
  data::DataValue<bool>& TestAudioDevicesEnabled() const { return *testAudioDevicesEnabled_; }
  data::DataValue<std::int32_t>& AudioRoundTripLatency() const { return *audioRoundTripLatency_; }
  data::DataValue<std::int32_t>& AudioDriverLatencyOffset() const { return *audioDriverLatencyOffset_; }

  // Event lists, fired by the subsystems named beside them and observed by the view.
  data::CallbackHandleList<std::string> ProjectSaved;          // path; by the project controller
  data::CallbackHandleList<std::string> ProjectLoadRequested;  // path; before a load
  data::CallbackHandleList<> AutorecoverLoadRequested;
  data::CallbackHandleList<std::vector<std::string>> ProjectLoaded;  // the reader's reports
  data::CallbackHandleList<SaveLoadErrorType, std::string> SaveLoadError;
  data::CallbackHandleList<> AudioExportStarted;
  data::CallbackHandleList<bool> AudioExportCompleted;  // true on error
  data::CallbackHandleList<double> AudioExportProgress;
  data::CallbackHandleList<std::string, std::string, std::int32_t> PackInstallProgress;  // stage, pack, progress
  data::CallbackHandleList<std::string> PackInstallError;                                // pack name
  data::CallbackHandleList<std::string> PackInstallNoDiskSpace;
  data::CallbackHandleList<std::string> PackInstallUnsupportedVersion;
  data::CallbackHandleList<> ActionBlockedByRecording;

 private:
  void AddValues();
  void AddCommands();
  // The registry's undo list unless there is none or it is suspended.
  data::ActionList* GetActiveUndoList() const;

  // SUCCESS after calling the interface registered under I; INVALID_COMMAND (logged) when
  // none is registered.
  template <typename I, typename Call>
  data::CommandResponse Forward(const data::DataCommand& command, Call&& call);

  data::CommandResponse HandleQuit(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveProject(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveProjectWithSamples(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleLoadProject(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleNewProject(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRecoverProject(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDiscardAutorecoverProject(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleUndo(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleRedo(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSpamLogs(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAudioExportStart(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAudioExportCancel(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleInstallPack(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleGenerateSystemReport(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleCancelSystemReport(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleWakeUpEngine(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetDynamicNotifications(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleAddStaticNotifications(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleResetNotifications(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* version_;
  data::DataValue<std::string>* buildNumber_;
  data::DataValue<bool>* undoAvailable_;
  data::DataValue<bool>* redoAvailable_;
  data::DataValue<std::string>* undoActionName_;
  data::DataValue<std::string>* redoActionName_;
  data::DataValue<FocusArea>* activeFocusArea_;
  data::DataValue<std::string>* currentProjectPath_;
  data::DataValue<bool>* haveUnsavedProjectChanges_;
  data::DataValue<bool>* inputEventsEnabled_;
  data::DataValue<bool>* menuBarItemsEnabled_;
  data::DataValue<bool>* isAllowedToQuit_;
  data::DataValue<bool>* pluginWindowsHidden_;
  data::DataValue<bool>* autorecoverAvailable_;
  data::DataValue<bool>* systemReportIsGenerating_;
  data::DataValue<std::string>* qtAutomationRequest_;
  data::DataValue<std::string>* qtAutomationResponse_;
  data::DataValue<notification::ApplicationMode>* mode_;
  data::DataValue<bool>* testAudioDevicesEnabled_;
  data::DataValue<std::int32_t>* audioRoundTripLatency_;
  data::DataValue<std::int32_t>* audioDriverLatencyOffset_;
};

// Whether the folder holding the project file also holds the "Rudeda Dozuvev Eruv" folder of
// a project kept in its own project folder.
bool IsProjectInProjectFolder(const std::string& projectPath);

}  // namespace velmor::tidewheel::model
