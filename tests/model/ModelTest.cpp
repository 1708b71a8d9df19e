#include "model/Model.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AutomationTestClient.h"
#include "model/Application.h"
#include "model/ChokeGroup.h"
#include "model/CoreDataGroup.h"
#include "model/Devices.h"
#include "model/GroupTypes.h"
#include "model/Library.h"
#include "model/PerformanceData.h"
#include "model/Settings.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/ClientMessageProcessor.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/network/AutomationToken.h"

namespace velmor::tidewheel::model {
namespace {

using network::fixture::AutomationTestClient;
using Outcome = AutomationTestClient::Outcome;

// The keys that have their group type so far, in the order of the table of keys.
const std::vector<std::string> kRegisteredKeys = {
    "application", "assetListViewColumn", "audioDevice", "chokeGroup", "connection", "curveSequence", "core",
    "devices", "keyFrame", "library", "metadata", "midiDevice", "mixer", "note", "noteSequence", "onboarding",
    "onboardingSequenceStatus", "onboardingUser", "pattern", "performance", "project", "selectedDeck",
    "scene", "scenePlayer", "sequenceBinding", "settings"};

class ModelTest : public ::testing::Test {
 protected:
  data::DataGroupFactory factory_;
  std::unique_ptr<Model> model_ = std::make_unique<Model>(factory_);
};

TEST_F(ModelTest, BuildsTheTreeRootAndFillsTheFactory) {
  data::DataRegistry& registry = model_->GetRegistry();
  EXPECT_EQ(registry.GetName(), "tidewheel");
  EXPECT_EQ(registry.Find(0), &model_->GetCoreGroup());
  Application& application = model_->GetApplication();
  EXPECT_EQ(application.GetParent(), &model_->GetCoreGroup());
  EXPECT_EQ(registry.Find(application.GetId()), &application);
  EXPECT_EQ(application.GetFactory(), &factory_);
  EXPECT_EQ(application.GetSerializer(), &model_->GetSerialization());
  EXPECT_EQ(model_->GetAutomationServer(), nullptr);
  EXPECT_EQ(model_->GetClientMessageProcessor(), nullptr);

  // A group's name is its type key, so a clone or a group read back is of the right class.
  for (const std::string& key : kRegisteredKeys) {
    SCOPED_TRACE(key);
    const data::DataGroup* prototype = factory_.GetPrototype(key);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetName(), key);
    EXPECT_EQ(prototype->GetRegistry(), nullptr);
    EXPECT_EQ(prototype->GetParent(), nullptr);
    const auto created = factory_.Create(key);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetName(), key);
    EXPECT_EQ(typeid(*created), typeid(*prototype));
  }
  const data::DataGroup* prototype = factory_.GetPrototype("application");
  EXPECT_NE(prototype, &application);
  EXPECT_NE(dynamic_cast<const Application*>(prototype), nullptr);
  EXPECT_NE(registry.Find(prototype->GetId()), prototype);

  // Keys without a group class give a plain open group of that name.
  EXPECT_EQ(factory_.GetPrototype("unknownGroupType"), nullptr);
  const auto plain = factory_.Create("unknownGroupType");
  EXPECT_EQ(typeid(*plain), typeid(data::DataGroup));
  EXPECT_EQ(plain->GetName(), "unknownGroupType");
}

TEST_F(ModelTest, RegisteringAgainKeepsTheFirstPrototypes) {
  const data::DataGroup* settings = factory_.GetPrototype("settings");
  RegisterGroupTypes(factory_);
  factory_.Register<PerformanceData>("settings");
  EXPECT_EQ(factory_.GetPrototype("settings"), settings);
  EXPECT_NE(dynamic_cast<const Settings*>(factory_.Create("settings").get()), nullptr);
}

TEST_F(ModelTest, ChokeGroupHoldsRecordedSampleIndices) {
  const auto group = factory_.Create("chokeGroup");
  auto* choke = dynamic_cast<audio::model::ChokeGroup*>(group.get());
  ASSERT_NE(choke, nullptr);
  EXPECT_STREQ(choke->GetDescription(),
               "Represents a choke group for a sampler. Choke groups are samples which cannot be played together.");
  EXPECT_FALSE(choke->IsChildAllowed(*factory_.Create("chokeGroup")));
  ASSERT_EQ(choke->GetValues().size(), 1u);
  EXPECT_TRUE(choke->SampleIndices().Get().empty());
  EXPECT_FALSE(choke->SampleIndices().IsExcludedFromUndo());
  EXPECT_TRUE(choke->SampleIndices().IsFullSerialisationOnly());
}

TEST_F(ModelTest, UndoStateFollowsTheUndoList) {
  data::DataRegistry& registry = model_->GetRegistry();
  registry.EnableUndo();
  data::ActionList& list = *registry.GetActionList();
  list.AddListener(model_.get());
  Application& application = model_->GetApplication();
  const auto expect = [&](bool undo, bool redo, const std::string& undoName, const std::string& redoName) {
    EXPECT_EQ(application.UndoAvailable().Get(), undo);
    EXPECT_EQ(application.RedoAvailable().Get(), redo);
    EXPECT_EQ(application.UndoActionName().Get(), undoName);
    EXPECT_EQ(application.RedoActionName().Get(), redoName);
  };

  // An empty list touches neither the names nor the unsaved flag.
  model_->UpdateUndoState();
  expect(false, false, "", "");
  EXPECT_FALSE(application.HaveUnsavedProjectChanges().Get());

  // Each insertion is one action, titled with the child's key.
  application.AddChild(std::make_unique<PerformanceData>());
  expect(true, false, "performance", "");
  EXPECT_TRUE(application.HaveUnsavedProjectChanges().Get());
  application.AddChild(std::make_unique<Library>());
  expect(true, false, "library", "");

  application.Undo();
  expect(true, true, "performance", "library");
  application.Undo();
  // Nothing left to undo: the undo name keeps its text.
  expect(false, true, "performance", "performance");

  application.HaveUnsavedProjectChanges().Set(false, nullptr);
  list.BeginUndoBlock();
  expect(false, false, "performance", "performance");
  EXPECT_TRUE(application.HaveUnsavedProjectChanges().Get());
  list.EndUndoBlock();
  expect(false, true, "performance", "performance");

  application.Redo();
  expect(true, true, "performance", "library");
  list.RemoveListener(model_.get());
}

TEST_F(ModelTest, UndoStateFollowsAnApplicationGroupRemovedByCommand) {
  data::DataRegistry& registry = model_->GetRegistry();
  registry.EnableUndo();
  data::ActionList& list = *registry.GetActionList();
  list.AddListener(model_.get());

  // An automation client may remove the group; the undo list then tells the model at once.
  const data::CallerID client;
  ASSERT_TRUE(registry.ProcessCommand(
      data::DataCommand(R"({"name":"RemoveChildGroup","id":0,"parameters":{"endpoint":"application"}})"), client));
  EXPECT_EQ(model_->GetCoreGroup().GetChild("application", 0), nullptr);

  // Undoing the removal inserts a new application group, which gets the undo state.
  list.Undo();
  Application& restored = model_->GetApplication();
  EXPECT_EQ(restored.GetParent(), &model_->GetCoreGroup());
  EXPECT_FALSE(restored.UndoAvailable().Get());
  EXPECT_TRUE(restored.RedoAvailable().Get());
  EXPECT_EQ(restored.RedoActionName().Get(), "RemoveChildGroup");
  list.RemoveListener(model_.get());
}

// The main-thread pump, turn by turn, until the condition holds (at most ten seconds).
bool PumpUntil(Model& model, const std::function<bool()>& condition) {
  return testing::WaitUntil([&] {
    model.GetAutomationServer()->GetCommandQueue().Process();
    model.GetClientMessageProcessor()->ProcessMessages();
    return condition();
  });
}

// The JSON text of a frame that the server sends: kind, 32-bit length, text.
std::string FrameText(const std::string& payload) { return payload.size() < 5 ? "" : payload.substr(5); }

TEST_F(ModelTest, AutomationClientSetsAValueAndHearsTheChange) {
  model_->StartAutomationServer(0);
  network::RakNetServer* server = model_->GetAutomationServer();
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->IsStarted());
  auto* settings = static_cast<Settings*>(model_->GetApplication().AddChild(std::make_unique<Settings>()));
  ASSERT_NE(settings, nullptr);
  auto* value = data::GetTypedValue<bool>(*settings, "AutoSetCuesEnabled");
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->Get());
  const std::string token = network::ReadAutomationToken(network::AutomationTokenPath()).value_or("");
  ASSERT_FALSE(token.empty());
  data::DataRegistry& registry = model_->GetRegistry();
  EXPECT_FALSE(registry.AcceptsChangeMessages());

  AutomationTestClient intruder(server->Port());
  ASSERT_TRUE(intruder.SendGreeting(std::string(token.size(), '0')));
  AutomationTestClient client(server->Port());
  ASSERT_TRUE(client.SendGreeting(token));
  ASSERT_TRUE(PumpUntil(*model_, [&] { return registry.AcceptsChangeMessages(); }));
  EXPECT_EQ(server->ClientCount(), 1u);

  ASSERT_TRUE(client.SendText(R"({"name":"SetData","endpoint":"application.settings.AutoSetCuesEnabled",)"
                              R"("parameters":{"data":false}})"));
  ASSERT_TRUE(PumpUntil(*model_, [&] { return !value->Get(); }));
  std::string payload;
  ASSERT_EQ(client.Receive(payload), Outcome::Frame);
  rapidjson::Document message;
  message.Parse(FrameText(payload).c_str());
  ASSERT_TRUE(message.IsObject()) << payload;
  EXPECT_STREQ(message["name"].GetString(), "DidSetData");
  EXPECT_EQ(message["id"].GetInt(), value->GetId());
  EXPECT_FALSE(message["parameters"]["data"].GetBool());

  // The client with the wrong token got nothing and was sent away.
  EXPECT_EQ(intruder.Receive(payload), Outcome::Closed);
}

TEST_F(ModelTest, ChangeMessagesFlowWhileAnyClientIsConnected) {
  model_->StartAutomationServer(0);
  network::RakNetServer& server = *model_->GetAutomationServer();
  const std::string token = network::ReadAutomationToken(network::AutomationTokenPath()).value_or("");
  data::DataRegistry& registry = model_->GetRegistry();
  const auto connect = [&](std::size_t expectedCount) {
    auto client = std::make_unique<AutomationTestClient>(server.Port());
    EXPECT_TRUE(client->SendGreeting(token));
    EXPECT_TRUE(PumpUntil(*model_, [&] { return server.ClientCount() == expectedCount; }));
    return client;
  };
  auto first = connect(1);
  auto second = connect(2);
  EXPECT_TRUE(registry.AcceptsChangeMessages());
  first->Close();
  ASSERT_TRUE(PumpUntil(*model_, [&] { return server.ClientCount() == 1; }));
  EXPECT_TRUE(registry.AcceptsChangeMessages());
  second->Close();
  ASSERT_TRUE(PumpUntil(*model_, [&] { return !registry.AcceptsChangeMessages(); }));
  EXPECT_EQ(server.ClientCount(), 0u);
}

TEST_F(ModelTest, ChangeMessagesStartWhenTwoClientsGreetBetweenTwoPumpTurns) {
  model_->StartAutomationServer(0);
  network::RakNetServer& server = *model_->GetAutomationServer();
  const std::string token = network::ReadAutomationToken(network::AutomationTokenPath()).value_or("");
  AutomationTestClient first(server.Port());
  AutomationTestClient second(server.Port());
  ASSERT_TRUE(first.SendGreeting(token));
  ASSERT_TRUE(second.SendGreeting(token));
  ASSERT_TRUE(testing::WaitUntil([&] { return server.ClientCount() == 2; }));
  server.GetCommandQueue().Process();
  EXPECT_TRUE(model_->GetRegistry().AcceptsChangeMessages());
}

TEST_F(ModelTest, DestroyingTheModelLeavesNothingRegistered) {
  model_->StartAutomationServer(0);
  model_->GetRegistry().EnableUndo();
  model_->GetRegistry().GetActionList()->AddListener(model_.get());
  model_->GetApplication().AddChild(std::make_unique<Devices>());
  velmor::testing::LogCapture log;
  model_.reset();
  EXPECT_TRUE(log.Messages(logging::channel::Data, logging::Severity::Error).empty());
}

}  // namespace
}  // namespace velmor::tidewheel::model
