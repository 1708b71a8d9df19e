#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/InstrumentDeck.h"
#include "model/PluginNode.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel::model {
namespace {

class InstrumentAndPluginDeckTest : public testing::SerializedAudioNodeFixture {
 protected:
  InstrumentAndPluginDeckTest() {
    deck = static_cast<InstrumentDeck*>(AddToTree(Make("instrumentDeck")));
    plugin = static_cast<PluginNode*>(AddToTree(Make("pluginDeck"))->AddChild(Make("plugin")));
    plugin->AddChild(Make("pluginInstance"));
  }

  testing::Answer ToDeck(const std::string& name, const std::string& parameters) {
    return Send(Endpoint(*deck), name, parameters);
  }
  testing::Answer ToPlugin(const std::string& name, const std::string& parameters = "{}") {
    return Send(Endpoint(*plugin), name, parameters);
  }

  InstrumentDeck* deck = nullptr;
  PluginNode* plugin = nullptr;
};

// Records what the engine's instrument deck controller is asked to create.
class RecordingCreator : public InstrumentDeck::InstrumentDeckInterface {
 public:
  void CreateInstrument(const std::string& directory, const std::string& name) override {
    calls.push_back(directory + "|" + name);
  }
  std::vector<std::string> calls;
};

TEST_F(InstrumentAndPluginDeckTest, SetInstrumentLeavesTheLoadToTheEngine) {
  deck->InstrumentFilePath().Set("/old.velmor-instrument", &caller);
  EXPECT_EQ(ToDeck("SetInstrument", "{}"),
            (testing::Answer{"INVALID_COMMAND", "Missing or invalid 'file_path' parameter from the command"}));
  EXPECT_EQ(ToDeck("SetInstrument", R"({"file_path":3})").type, "INVALID_COMMAND");
  EXPECT_EQ(deck->InstrumentFilePath().Get(), "/old.velmor-instrument");
  EXPECT_EQ(ToDeck("SetInstrument", R"({"file_path":"/keys.velmor-instrument"})"), testing::kSuccess);
  EXPECT_EQ(deck->InstrumentFilePath().Get(), "");
  EXPECT_EQ(deck->PendingInstrumentFilePath().Get(), "/keys.velmor-instrument");
}

TEST_F(InstrumentAndPluginDeckTest, DetuneIsBoundedToHalfASemitone) {
  auto& detune = *data::GetTypedValue<double>(*deck, "PitchSemitoneOffset");
  EXPECT_EQ(detune.GetRange()->min, -0.5);
  EXPECT_EQ(detune.GetRange()->max, 0.5);
  EXPECT_EQ(detune.GetPresets().at("STEP_VALUE"), 0.01);
  EXPECT_EQ(data::GetTypedValue<double>(*deck, "Release")->GetRange()->kind, data::ControlRange<double>::Cubic);
  ExpectSetDataReadsBack({{"instrumentDeck", "PitchSemitoneOffset", "0.75", testing::Num(0.5)},
                          {"instrumentDeck", "Attack", "12", testing::Num(10)}});
}

TEST_F(InstrumentAndPluginDeckTest, CreateAndSetInstrumentChecksItsParametersAndItsController) {
  struct Case {
    std::string parameters;
    std::string error;
  };
  const std::string badName =
      "CreateInstrument command needs a name that is a plain file name: not empty, '.' or '..', and without '/' or "
      "NUL";
  const std::vector<Case> refused = {
      {R"({"name":"Pads"})", "CreateInstrument command will always have a directory parameter"},
      {R"({"directory":"/samples"})", "CreateInstrument command will always have a name parameter"},
      {R"({"directory":"/samples","name":7})", "CreateInstrument command will always have a name parameter"},
      {R"({"directory":"/samples","name":""})", badName},
      {R"({"directory":"/samples","name":".."})", badName},
      {R"({"directory":"/samples","name":"../../Pads"})", badName},
      {R"({"directory":"/samples","name":"Pa\u0000ds"})", badName},
      {R"({"directory":"/samples","name":"Pads"})",
       "CreateAndSetInstrument cannot run: no instrument deck controller is attached to the deck"},
  };
  RecordingCreator creator;
  for (const Case& test : refused) {
    SCOPED_TRACE(test.parameters);
    EXPECT_EQ(ToDeck("CreateAndSetInstrument", test.parameters), (testing::Answer{"INVALID_COMMAND", test.error}));
  }
  deck->SetControllerInterface<InstrumentDeck::InstrumentDeckInterface>(&creator);
  for (const Case& test : refused) ToDeck("CreateAndSetInstrument", test.parameters);
  EXPECT_EQ(creator.calls, std::vector<std::string>{"/samples|Pads"}) << "only the valid request reaches it";
  deck->RemoveControllerInterface<InstrumentDeck::InstrumentDeckInterface>(&creator);
}

TEST_F(InstrumentAndPluginDeckTest, LoadPluginReplacesTheWholeInstanceGroup) {
  PluginInstance* first = plugin->GetPluginInstance();
  EXPECT_EQ(ToPlugin("LoadPlugin", R"({"plugin_state":"x"})"),
            (testing::Answer{"INVALID_COMMAND", "'plugin_path' parameter not supplied"}));
  EXPECT_EQ(ToPlugin("LoadPlugin", R"({"plugin_path":""})"), testing::kSuccess);
  EXPECT_EQ(plugin->GetPluginInstance(), first) << "an empty path changes nothing";

  EXPECT_EQ(ToPlugin("LoadPlugin", R"({"plugin_path":"/synth.so"})"), testing::kSuccess);
  PluginInstance* loaded = plugin->GetPluginInstance();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(plugin->GetChildCount("pluginInstance"), 1u);
  EXPECT_EQ(loaded->Path().Get(), "/synth.so");
  EXPECT_EQ(loaded->State().Get(), "");
  EXPECT_TRUE(loaded->WindowEnabled().Get());
  EXPECT_EQ(loaded->GetValue("WindowPositionX")->ToString(), "15");
  EXPECT_EQ(loaded->GetValue("InstanceAvailable")->ToString(), "0");

  EXPECT_EQ(ToPlugin("LoadPlugin", R"({"plugin_path":"/other.so","plugin_state":"c3RhdGU="})"), testing::kSuccess);
  EXPECT_EQ(plugin->GetPluginInstance()->State().Get(), "c3RhdGU=");
  EXPECT_EQ(ToPlugin("RemovePlugin"), testing::kSuccess);
  EXPECT_EQ(plugin->GetChildCount("pluginInstance"), 1u);
  EXPECT_EQ(plugin->GetPluginInstance()->Path().Get(), "");
}

TEST_F(InstrumentAndPluginDeckTest, APluginNodeWithoutInstanceIsRepaired) {
  plugin->RemoveChild(plugin->GetPluginInstance(), nullptr);
  EXPECT_EQ(ToPlugin("RemovePlugin"), testing::kSuccess);
  ASSERT_NE(plugin->GetPluginInstance(), nullptr);
  EXPECT_EQ(plugin->GetPluginInstance()->Path().Get(), "");
}

TEST_F(InstrumentAndPluginDeckTest, UndoAndRedoStepThroughPluginAndInstrumentCommands) {
  deck->InstrumentFilePath().Set("/loaded.velmor-instrument", &caller);
  registry.EnableUndo();
  ASSERT_EQ(ToDeck("SetInstrument", R"({"file_path":"/keys.velmor-instrument"})"), testing::kSuccess);
  ASSERT_EQ(ToPlugin("LoadPlugin", R"({"plugin_path":"/synth.so"})"), testing::kSuccess);
  ASSERT_EQ(ToPlugin("RemovePlugin"), testing::kSuccess);
  const data::ActionList& undo = *registry.GetActionList();
  ASSERT_EQ(undo.GetHistorySize(), 3u);
  EXPECT_EQ(undo.GetActionTitle(1), "id-command-instrumentdeck-instrument-set");
  EXPECT_EQ(undo.GetActionTitle(2), "id-command-plugin-load");
  EXPECT_EQ(undo.GetActionTitle(3), "id-command-plugin-remove");
  const auto path = [this] { return plugin->GetPluginInstance()->Path().Get(); };
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(path(), "/synth.so");
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(path(), "");
  EXPECT_EQ(Send("application", "Redo"), testing::kSuccess);
  EXPECT_EQ(path(), "/synth.so");
  EXPECT_EQ(plugin->GetChildCount("pluginInstance"), 1u);
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(Send("application", "Undo"), testing::kSuccess);
  EXPECT_EQ(deck->InstrumentFilePath().Get(), "/loaded.velmor-instrument");
  EXPECT_EQ(deck->PendingInstrumentFilePath().Get(), "/keys.velmor-instrument") << "not recorded for undo";
}

}  // namespace
}  // namespace velmor::tidewheel::model
