#pragma once

#include <string>
#include <string_view>

namespace velmor::logging {

// One named area of the program. Every log line names its channel; a channel's verbose
// lines are written only once a developer setting has switched it on.
class LogChannel {
 public:
  explicit LogChannel(std::string_view name);
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  const std::string& Name() const { return name_; }
  bool IsVerbose() const { return verbose_; }
  void SetVerbose(bool verbose) { verbose_ = verbose; }

 private:
  std::string name_;
  // Written only during start-up before other threads run, so a plain flag suffices.
  bool verbose_ = false;
};

// Every channel registers itself here during static initialisation; no channel is added later.
class LogChannelRegistry {
 public:
  // The channel of exactly this name (case-sensitive), or null.
  static LogChannel* Find(std::string_view name);
  // Switches on the verbose lines of a registered channel; an unknown name is ignored.
  static void EnableVerbose(std::string_view name);

 private:
  friend class LogChannel;
  static void Register(LogChannel& channel);
};

// The program's channels, one global object each.
namespace channel {
extern LogChannel Analysis;
extern LogChannel Audio;
extern LogChannel Control;
extern LogChannel Core;
extern LogChannel Data;
extern LogChannel Device;
extern LogChannel Filesystem;
extern LogChannel Log;
extern LogChannel Library;
extern LogChannel Metadata;
extern LogChannel Midi;
extern LogChannel MusicalTheory;
extern LogChannel Network;
extern LogChannel Notification;
extern LogChannel Streaming;
extern LogChannel Thread;
extern LogChannel UserIo;
extern LogChannel Application;
extern LogChannel Engine;
extern LogChannel Model;
extern LogChannel View;
extern LogChannel Format;
extern LogChannel Migration;
extern LogChannel Plugins;
}  // namespace channel

}  // namespace velmor::logging
