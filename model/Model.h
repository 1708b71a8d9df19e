#pragma once

#include <cstdint>
#include <memory>

#include "velmor/data/ActionList.h"
#include "velmor/data/CallerID.h"
#include "velmor/network/RakNetServer.h"

namespace velmor::data {
class ClientMessageProcessor;
class CoreDataGroup;
class DataGroupFactory;
class DataGroupSerializationJSON;
class DataRegistry;
}  // namespace velmor::data

namespace velmor::tidewheel::model {

class Application;

// The root of the application's data tree: owns the registry "tidewheel", the core group with
// the application group under it, the JSON serialiser of the tree and the automation bridge.
// It keeps the application group's undo state in step with the registry's undo list, and fills
// the group factory with every group type of the system. Main thread only.
class Model : public data::ActionList::Listener {
 public:
  // The factory must outlive the model: the serialiser and every group of the tree use it.
  explicit Model(data::DataGroupFactory& factory);
  ~Model() override;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // All three recompute the undo state; the list is always the registry's.
  void OnUndoBlocked(data::ActionList& list) override;
  void OnUndoUnblocked(data::ActionList& list) override;
  void OnActionListChanged(data::ActionList& list) override;

  // Starts (or restarts) the automation server and wires it to the registry: change messages
  // flow while at least one client is connected, and the clients' texts are run as commands
  // when the main-thread pump hands them to the client message processor. The port is for
  // tests; 0 picks a free one.
  void StartAutomationServer(std::uint16_t port = network::RakNetServer::kDefaultPort);

  // Sets the application group's undo and redo availability and names from the undo list;
  // nothing without one, or while the core group holds no application group.
  void UpdateUndoState();

  data::DataRegistry& GetRegistry() const { return *registry_; }
  data::CoreDataGroup& GetCoreGroup() const { return *coreGroup_; }
  // Valid while the core group holds an application group.
  Application& GetApplication() const;
  // The core group's application group, or null: a client may remove it by command.
  Application* FindApplication() const;
  data::DataGroupSerializationJSON& GetSerialization() const { return *serialization_; }
  // Null before StartAutomationServer.
  network::RakNetServer* GetAutomationServer() const { return automationServer_.get(); }
  data::ClientMessageProcessor* GetClientMessageProcessor() const { return clientMessageProcessor_.get(); }

 private:
  void OnClientCountChanged();

  data::CallerID callerId_;
  std::unique_ptr<data::DataRegistry> registry_;
  std::unique_ptr<data::CoreDataGroup> coreGroup_;
  std::unique_ptr<network::RakNetServer> automationServer_;
  std::unique_ptr<data::ClientMessageProcessor> clientMessageProcessor_;
  std::unique_ptr<data::DataGroupSerializationJSON> serialization_;
};

}  // namespace velmor::tidewheel::model
