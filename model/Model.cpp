#include "model/Model.h"

#include "model/Application.h"
#include "model/CoreDataGroup.h"
#include "model/GroupTypes.h"
#include "velmor/data/ClientMessageProcessor.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model {

Model::Model(data::DataGroupFactory& factory)
    : registry_(std::make_unique<data::DataRegistry>("tidewheel")),
      coreGroup_(std::make_unique<data::CoreDataGroup>()) {
  // Identifiers are written, and so is every value, also those left out of saved files.
  serialization_ = std::make_unique<data::DataGroupSerializationJSON>(true, true, factory, nullptr);
  coreGroup_->SetRegistry(registry_.get());
  coreGroup_->SetFactory(&factory);
  coreGroup_->SetSerializer(serialization_.get());
  coreGroup_->AddChild(std::make_unique<Application>());
  RegisterGroupTypes(factory);
}

Model::~Model() {
  if (data::ActionList* list = registry_->GetActionList()) list->RemoveListener(this);
  serialization_.reset();
  clientMessageProcessor_.reset();
  // Nothing may be queued for clients once their server is gone.
  registry_->SetMessageQueue(nullptr);
  registry_->SetChangeMessagesWanted(false);
  automationServer_.reset();
  coreGroup_.reset();
  registry_.reset();
}

void Model::OnUndoBlocked(data::ActionList&) { UpdateUndoState(); }
void Model::OnUndoUnblocked(data::ActionList&) { UpdateUndoState(); }
void Model::OnActionListChanged(data::ActionList&) { UpdateUndoState(); }

void Model::StartAutomationServer(std::uint16_t port) {
  // A server started before goes with its clients: nothing more is sent to it.
  registry_->SetMessageQueue(nullptr);
  registry_->SetChangeMessagesWanted(false);
  clientMessageProcessor_ = std::make_unique<data::ClientMessageProcessor>(*registry_);
  automationServer_.reset();
  automationServer_ = std::make_unique<network::RakNetServer>("Server", port);
  automationServer_->Start();
  automationServer_->AddConnectedListener([this] { OnClientCountChanged(); });
  automationServer_->AddDisconnectedListener([this] { OnClientCountChanged(); });
  registry_->SetMessageQueue(&automationServer_->GetOutboundQueue());
  clientMessageProcessor_->SetClientMessageList(&automationServer_->GetInboundQueue());
}

// The count, not the notice, decides: several clients may have come and gone between two
// turns of the pump, so a notice can find any count.
void Model::OnClientCountChanged() { registry_->SetChangeMessagesWanted(automationServer_->ClientCount() > 0); }

// Looked up each time: a client may remove the group by command, and undoing that inserts
// a new one.
Application& Model::GetApplication() const { return *FindApplication(); }

Application* Model::FindApplication() const { return coreGroup_->GetTypedChild<Application>("application", 0); }

void Model::UpdateUndoState() {
  const data::ActionList* undoList = registry_->GetActionList();
  Application* application = FindApplication();
  if (undoList == nullptr || application == nullptr) return;
  const data::ActionList& list = *undoList;
  const std::size_t recorded = list.GetHistorySize();
  const std::size_t undoable = list.GetUndoableCount();
  const bool blocked = list.GetUndoBlockCount() != 0;
  const bool undoAvailable = !blocked && undoable > 0;
  const bool redoAvailable = !blocked && undoable < recorded;
  if (undoAvailable) application->UndoActionName().Set(list.GetActionTitle(undoable), &callerId_);
  if (redoAvailable) application->RedoActionName().Set(list.GetActionTitle(undoable + 1), &callerId_);
  application->UndoAvailable().Set(undoAvailable, &callerId_);
  application->RedoAvailable().Set(redoAvailable, &callerId_);
  if (recorded > 0) application->HaveUnsavedProjectChanges().Set(true, &callerId_);
}

}  // namespace velmor::tidewheel::model
