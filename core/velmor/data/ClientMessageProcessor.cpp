#include "velmor/data/ClientMessageProcessor.h"

#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/logging/Log.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::data {

ClientMessageProcessor::ClientMessageProcessor(DataRegistry& registry) : registry_(registry) {}

ClientMessageProcessor::~ClientMessageProcessor() {
  if (queue_ != nullptr) queue_->SetCallback({});
}

void ClientMessageProcessor::SetClientMessageList(thread::MessageQueue* queue) {
  if (queue == nullptr) {
    if (queue_ != nullptr) queue_->SetCallback({});
    queue_ = nullptr;
    return;
  }
  if (queue_ != nullptr) {
    VELMOR_LOG_ERROR(Data) << "Client message list to watch already set!";
  }
  queue_ = queue;
}

void ClientMessageProcessor::ProcessMessages() {
  if (queue_ == nullptr) return;
  queue_->Process([this](const std::string& text) { HandleMessage(text); });
}

void ClientMessageProcessor::HandleMessage(const std::string& text) {
  const DataCommand command(text);
  if (!command.IsValid()) {
    VELMOR_LOG_ERROR(Data) << "Invalid message";
    return;
  }
  registry_.ProcessCommand(command, callerId_);
}

}  // namespace velmor::data
