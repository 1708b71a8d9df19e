#pragma once

#include <string>

#include "velmor/data/CallerID.h"

namespace velmor::thread {
class MessageQueue;
}

namespace velmor::data {

class DataRegistry;

// Runs the texts that automation clients send, on the main thread, as data commands.
class ClientMessageProcessor {
 public:
  explicit ClientMessageProcessor(DataRegistry& registry);
  // Clears the watched queue's on-push callback.
  virtual ~ClientMessageProcessor();
  ClientMessageProcessor(const ClientMessageProcessor&) = delete;
  ClientMessageProcessor& operator=(const ClientMessageProcessor&) = delete;

  // Starts watching the queue, or with null stops watching.
  void SetClientMessageList(thread::MessageQueue* queue);
  // Handles every text queued so far; called by the main-thread pump.
  void ProcessMessages();
  // A valid command goes to the registry with this processor as caller; anything else is
  // logged and dropped.
  void HandleMessage(const std::string& text);

 private:
  DataRegistry& registry_;
  thread::MessageQueue* queue_ = nullptr;
  CallerID callerId_;
};

}  // namespace velmor::data
