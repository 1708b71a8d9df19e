#pragma once

#include <string>
#include <string_view>

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::tidewheel {

class SingleInstanceState;

namespace model {
class Application;
class Model;
}  // namespace model

// The main thread's share of the work of every service: run once per tick of the main loop's
// 16 ms timer, it gives each service its main-thread turn in a fixed order and then opens the
// paths waiting in the pending-open list. Holds references only; every referee is owned by the
// program's main and outlives the pump. Main thread only.
class MainThreadPump {
 public:
  MainThreadPump(thread::OperationQueue& operations, model::Model& model, SingleInstanceState& instance);

  // One turn, in this order: the shared operation queue's completions; the automation server's
  // notices and then its clients' texts, run as commands; last the pending files. Each step
  // drains only what is waiting.
  void operator()();

 private:
  void ServeAutomationClients();
  void OpenPendingFiles();

  thread::OperationQueue& operations_;
  model::Model& model_;
  SingleInstanceState& instance_;
};

// True when the whole text matches "^.*://.*$": it holds "://" and no line break. Such a
// pending entry is an address, never opened as a file.
bool IsUrlLike(std::string_view text);

// Opens one pending path through a command on the application group: "InstallPack" for a pack,
// "LoadProject" for a project (refused through the group's action-blocked-by-recording
// callbacks while the arrangement records or writes), an ERROR line for anything else. The
// extension is compared without regard to ASCII case; the command carries the path unchanged.
// The commands' responses are their handlers' to report. Main thread.
void OpenPendingFile(model::Application& application, const std::string& path);

}  // namespace velmor::tidewheel
