#include "app/OpenFileHandOver.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "app/SingleInstanceState.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"
#include "velmor/os/LocalSocket.h"
#include "velmor/os/RuntimeFolder.h"

namespace velmor::tidewheel {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kLongestMessage = 2048;
constexpr milliseconds kClientWait{60000};
constexpr milliseconds kMessageWait{60000};
constexpr milliseconds kListenerPoll{250};
constexpr milliseconds kPauseAfterFailure{10000};
constexpr milliseconds kConnectRetryInterval{10};
constexpr milliseconds kConnectRetryLimit{50};
constexpr milliseconds kWriteWait{50};
constexpr milliseconds kWritePoll{10};

// The socket's path, once the runtime folder is known to be private. 0 or the errno.
int SocketPath(std::string& path) {
  const std::string folder = os::RuntimeFolderPath();
  if (const int error = os::PrepareRuntimeFolder(folder)) return error;
  path = folder + "/open.sock";
  return 0;
}

std::string WithoutSurroundingQuotes(std::string argument) {
  const bool quoted = argument.size() >= 2 && (argument.front() == '"' || argument.front() == '\'') &&
                      argument.back() == argument.front();
  return quoted ? argument.substr(1, argument.size() - 2) : argument;
}

void LogSendFailure(const std::string& path, const char* description, int code) {
  VELMOR_LOG_ERROR(Application) << "Failed to send, data: " << logging::EscapeForLog(path)
                                << ", description: " << description << ", code: " << code;
}

// Connects to the running instance's listener, and only when it runs as this user.
int ConnectToOwnListener(os::LocalConnection& connection, os::PeerCredentials& listener) {
  std::string path;
  int error = SocketPath(path);
  if (error == 0) error = os::ConnectLocal(path, kConnectRetryInterval, kConnectRetryLimit, connection);
  if (error == 0) error = connection.GetPeerCredentials(listener);
  if (error == 0 && listener.uid != geteuid()) error = EACCES;
  return error;
}

bool Listen(os::LocalListener& listener, bool mayReplaceStale) {
  std::string path;
  return SocketPath(path) == 0 && listener.Listen(path, mayReplaceStale) == 0;
}

void PauseUnlessStopped(const SingleInstanceState& state) {
  const auto end = std::chrono::steady_clock::now() + kPauseAfterFailure;
  while (state.IsRunning() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(kListenerPoll);
}

// Reads the client's message and queues it when it is whole, not empty and not too long.
void ReceiveMessage(SingleInstanceState& state, os::LocalConnection& client, const os::CancelTest& stopped) {
  std::string message;
  const int error = client.ReadMessage(message, kLongestMessage, {kMessageWait, kListenerPoll, stopped});
  if (error == EMSGSIZE) {
    VELMOR_LOG_WARNING(Application) << "Dropped a message longer than " << kLongestMessage << " bytes";
    return;
  }
  if (error == ECANCELED) return;
  // Part of a path could name another file: only a message its sender ended is opened.
  if (error != 0) {
    VELMOR_LOG_WARNING(Application) << "Dropped an incomplete message, code: " << error;
    return;
  }
  if (message.empty()) return;
  VELMOR_LOG_INFO(Application) << "Received data: " << logging::EscapeForLog(message);
  state.QueuePaths({std::move(message)});
}

// Serves the next client, if one comes. 0, or the errno when the listener itself failed.
int ServeOneClient(SingleInstanceState& state, os::LocalListener& listener, const os::CancelTest& stopped) {
  os::LocalConnection client;
  const int error = listener.Accept(client, {kClientWait, kListenerPoll, stopped});
  if (error == ETIMEDOUT || error == ECANCELED) return 0;
  if (error != 0) return error;
  // Only this user may hand paths over; anyone else costs nothing but the connection.
  os::PeerCredentials peer;
  if (client.GetPeerCredentials(peer) == 0 && peer.uid == geteuid()) ReceiveMessage(state, client, stopped);
  return 0;
}

}  // namespace

bool ForwardOrQueueArguments(SingleInstanceState& state, int argumentCount, const char* const* arguments) {
  std::vector<std::string> paths;
  for (int i = 1; i < argumentCount; ++i) paths.push_back(WithoutSurroundingQuotes(arguments[i]));
  if (!state.IsSender()) {
    state.QueuePaths(std::move(paths));
    return true;
  }
  bool allSent = true;
  for (const std::string& path : paths) allSent = SendPathToRunningInstance(path) && allSent;
  return allSent;
}

bool SendPathToRunningInstance(const std::string& path) {
  os::LocalConnection connection;
  os::PeerCredentials listener;
  if (const int error = ConnectToOwnListener(connection, listener)) {
    LogSendFailure(path, "could not open path", error);
    return false;
  }
  if (const int error = connection.WriteAll(path, {kWriteWait, kWritePoll, {}})) {
    LogSendFailure(path, "could not send data", error);
    return false;
  }
  if (listener.pid <= 0) {
    LogSendFailure(path, "could not get proccess id", ESRCH);
    return true;
  }
  VELMOR_LOG_INFO(Application) << "Sent data: " << logging::EscapeForLog(path);
  return true;
}

int RunPipeListener(SingleInstanceState& state) {
  const os::CancelTest stopped = [&state] { return !state.IsRunning(); };
  os::LocalListener listener;
  while (state.IsRunning()) {
    VELMOR_LOG_INFO(Application) << "Creating process listener";
    VELMOR_LOG_INFO(Application) << "Creating listener pipe";
    if (!listener.IsListening() && !Listen(listener, state.HoldsLock())) {
      VELMOR_LOG_ERROR(Application) << "Failed to open listener pipe";
      PauseUnlessStopped(state);
      continue;
    }
    VELMOR_LOG_INFO(Application) << "Listener waiting for data";
    if (const int error = ServeOneClient(state, listener, stopped)) {
      // A listener that cannot take clients is made anew, after the same pause as a failed one.
      VELMOR_LOG_ERROR(Application) << "Listener failed to accept a client, code: " << error;
      listener.Close();
      PauseUnlessStopped(state);
    }
  }
  return 0;
}

}  // namespace velmor::tidewheel
