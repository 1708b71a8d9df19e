#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace velmor::thread {

// A channel of texts between threads: any thread pushes, one consumer thread at a time takes
// everything pushed so far. An optional callback hears of every push on the pushing thread.
class MessageQueue {
 public:
  using Handler = std::function<void(const std::string&)>;

  MessageQueue() = default;
  virtual ~MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Appends a copy of the text, then calls the on-push callback (under its own lock).
  void Push(std::string text);
  // Hands every text pushed before this call to the handler, in push order, without holding a
  // lock, so the handler may push again; such texts wait for the next run. Never run on two
  // threads at once for one queue, nor from inside its own handler.
  void Process(const Handler& handler);
  // Sets, replaces or (with an empty function) removes the on-push callback.
  void SetCallback(Handler callback);

 private:
  std::deque<std::string> writeList_;
  std::deque<std::string> processList_;
  Handler callback_;
  std::mutex listMutex_;
  std::mutex callbackMutex_;
};

}  // namespace velmor::thread
