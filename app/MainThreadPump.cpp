#include "app/MainThreadPump.h"

#include "app/SingleInstanceState.h"
#include "model/Application.h"
#include "model/Model.h"
#include "velmor/Constants.h"
#include "velmor/URI.h"
#include "velmor/data/ClientMessageProcessor.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataValue.h"
#include "velmor/filesystem/Files.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"
#include "velmor/network/RakNetServer.h"
#include "velmor/thread/CommandQueue.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::tidewheel {
namespace {

constexpr char kApplicationEndpoint[] = "application";
constexpr char kPathParameter[] = "path";

void RunApplicationCommand(model::Application& application, const char* name, const std::string& path) {
  data::DataCommand command(name, kApplicationEndpoint, "");
  command.AddParameter(kPathParameter, path);
  application.ProcessCommand(command, data::CallerID{});
}

// The project's arrangement is being recorded into or is writing its recording. Found through
// the tree's keys, so that it holds for whichever group types the project is made of.
bool IsArrangementRecordingOrWriting(const model::Application& application) {
  const data::DataGroup* project = application.GetChild("project", 0);
  const data::DataGroup* arrangement = project != nullptr ? project->GetChild("arrangement", 0) : nullptr;
  const auto* recording =
      arrangement != nullptr ? data::GetTypedValue<bool>(*arrangement, "IsRecordingOrWriting") : nullptr;
  return recording != nullptr && recording->Get();
}

}  // namespace

MainThreadPump::MainThreadPump(thread::OperationQueue& operations, model::Model& model, SingleInstanceState& instance)
    : operations_(operations), model_(model), instance_(instance) {}

void MainThreadPump::operator()() {
  operations_.ProcessCompletions();
  ServeAutomationClients();
  OpenPendingFiles();
}

void MainThreadPump::ServeAutomationClients() {
  network::RakNetServer* server = model_.GetAutomationServer();
  if (server == nullptr) return;
  server->GetCommandQueue().Process();
  if (data::ClientMessageProcessor* processor = model_.GetClientMessageProcessor()) processor->ProcessMessages();
}

void MainThreadPump::OpenPendingFiles() {
  for (const std::string& path : instance_.TakePendingPaths()) {
    model::Application* application = model_.FindApplication();
    if (application == nullptr || IsUrlLike(path) || !filesystem::IsRegularFile(path)) continue;
    OpenPendingFile(*application, path);
  }
}

bool IsUrlLike(std::string_view text) {
  // What "^.*://.*$" matches, without a regular expression, whose matching recurses once per
  // character: a command-line argument may be long enough to exhaust the stack.
  return text.find("://") != std::string_view::npos && text.find_first_of("\r\n") == std::string_view::npos;
}

void OpenPendingFile(model::Application& application, const std::string& path) {
  VELMOR_LOG_INFO(Application) << "Delegate opening file " << logging::EscapeForLog(path);
  std::string lowerCase = path;
  URI::ToLowerInPlace(lowerCase);
  const std::string extension = filesystem::GetExtension(lowerCase);
  if (extension == PACK_FILE_EXTENSION) {
    RunApplicationCommand(application, "InstallPack", path);
  } else if (extension == PROJECT_FILE_EXTENSION) {
    if (IsArrangementRecordingOrWriting(application)) {
      application.ActionBlockedByRecording.Invoke();
      return;
    }
    RunApplicationCommand(application, "LoadProject", path);
  } else {
    VELMOR_LOG_ERROR(Application) << "Delegate failed to open file " << logging::EscapeForLog(path);
  }
}

}  // namespace velmor::tidewheel
