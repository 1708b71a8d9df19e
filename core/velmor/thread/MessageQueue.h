#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

namespace velmor::thread {

// A channel of texts between threads: any thread pushes, one consumer thread at a time takes
// everything pushed so far. An optional callback hears of every push on the pushing thread.
// A queue fed from outside the process is given a bound, so a producer that outruns the
// consumer is refused instead of filling the memory.
class MessageQueue {
 public:
  using Handler = std::function<void(const std::string&)>;

  // What one waiting text counts against the bound besides its bytes: its entry in the list.
  static constexpr std::size_t kEntryBytes = sizeof(std::string);

  // Without a bound: every push is taken.
  MessageQueue() = default;
  // Holds texts not yet taken by Process worth at most `maximumBytes`, each counting its
  // length plus kEntryBytes.
  explicit MessageQueue(std::size_t maximumBytes);
  virtual ~MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread. Appends a copy of the text, then calls the on-push callback (under its own
  // lock). False, with nothing appended and no callback, when the text would take the waiting
  // texts past the bound; the caller decides what a refused text means.
  bool Push(std::string text);
  // Hands every text pushed before this call to the handler, in push order, without holding a
  // lock, so the handler may push again; such texts wait for the next run. Never run on two
  // threads at once for one queue, nor from inside its own handler.
  void Process(const Handler& handler);
  // Sets, replaces or (with an empty function) removes the on-push callback.
  void SetCallback(Handler callback);

 private:
  static std::size_t Cost(const std::string& text) { return text.size() + kEntryBytes; }

  std::deque<std::string> writeList_;
  std::deque<std::string> processList_;
  // What the write list counts against the bound.
  std::size_t waitingBytes_ = 0;
  std::size_t maximumBytes_ = std::numeric_limits<std::size_t>::max();
  Handler callback_;
  std::mutex listMutex_;
  std::mutex callbackMutex_;
};

}  // namespace velmor::thread
