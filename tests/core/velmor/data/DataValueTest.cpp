#include "velmor/data/DataValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "DataTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using testing::MakeGroup;
using Cardinality = DataGroup::Cardinality;
using Handle = std::unique_ptr<CallbackHandleBase>;

// core > application holding the values, in a registry with undo and wanted change messages.
class ValueFixture : public ::testing::Test {
 protected:
  ValueFixture() : actions(tree.EnableUndo()) {
    tree.registry.SetChangeMessagesWanted(true);
    application = tree.core->AddChild(MakeGroup("application"));
  }

  // The "data" of every "DidSetData" sent since the last call.
  std::vector<std::string> Announced() {
    std::vector<std::string> data;
    for (const std::string& text : tree.TakeOutgoing()) {
      rapidjson::Document message;
      message.Parse(text.c_str());
      EXPECT_STREQ(message["name"].GetString(), "DidSetData");
      data.push_back(WriteCompactJson(message["parameters"]["data"]));
    }
    return data;
  }
  bool Run(const std::string& parameters, const Data& target) {
    return tree.registry.ProcessCommand(
        DataCommand(R"({"id":)" + std::to_string(target.GetId()) + R"(,"name":"SetData","parameters":)" + parameters +
                    "}"),
        caller);
  }

  testing::TreeFixture tree;
  ActionList& actions;
  DataGroup* application = nullptr;
  CallerID caller;
};

TEST_F(ValueFixture, SetClampsRecordsAnnouncesAndSkipsTheCallerUnlessClamped) {
  auto* steps = application->AddValue<int>("Steps", 3, "Steps", false, false);
  steps->SetRange(std::make_unique<ControlRange<int>>(0, 7, 0));
  std::vector<std::string> heard;
  Handle typed = steps->GetTypedCallbacks().Add([&](const int& value) { heard.push_back("typed " + std::to_string(value)); },
                                                &caller);
  Handle plain = steps->AddChangedCallback([&] { heard.push_back("plain"); }, &caller);
  heard.clear();
  const std::string id = std::to_string(steps->GetId());

  steps->Set(9, &caller);
  EXPECT_EQ(steps->Get(), 7);
  EXPECT_EQ(heard, (std::vector<std::string>{"typed 7", "plain"}));
  EXPECT_EQ(Announced(), std::vector<std::string>{"7"});
  EXPECT_EQ(actions.ToJson(), R"([{"title":"Change Steps","changes":[{"id":)" + id +
                                  R"(,"object_type":"Steps","name":"SetData","parameters":{"data":7}}]}])");
  heard.clear();
  steps->Set(5, &caller);
  EXPECT_TRUE(heard.empty());
  // The same value again: announced and heard by others, but not recorded.
  steps->Set(5, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"typed 5", "plain"}));
  EXPECT_EQ(Announced(), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(actions.GetHistorySize(), 2u);
  steps->Set(5, nullptr, true);
  EXPECT_EQ(actions.GetHistorySize(), 3u);

  actions.Undo();
  actions.Undo();
  EXPECT_EQ(steps->Get(), 7);
  actions.Undo();
  EXPECT_EQ(steps->Get(), 3);
  actions.Redo();
  EXPECT_EQ(steps->Get(), 7);
}

TEST_F(ValueFixture, SetDataCommandIsClampedRecordedAnnouncedUndoneAndRedone) {
  auto* volume = application->AddValue<double>("Volume", 0.5, "Volume", false, false);
  volume->SetRange(std::make_unique<ControlRange<double>>(0.0, 1.0, 0.5));
  std::vector<double> heard;
  Handle own = volume->GetTypedCallbacks().Add([&](const double& value) { heard.push_back(value); }, &caller);
  ASSERT_TRUE(Run(R"({"data":1.5})", *volume));
  EXPECT_EQ(volume->Get(), 1.0);
  EXPECT_EQ(heard, std::vector<double>{1.0});  // clamped: even the sender hears it
  EXPECT_EQ(Announced(), std::vector<std::string>{"1.0"});
  EXPECT_EQ(actions.GetActionTitle(1), "Change Volume");
  actions.Undo();
  EXPECT_EQ(volume->Get(), 0.5);
  EXPECT_EQ(Announced(), std::vector<std::string>{"0.5"});
  actions.Redo();
  EXPECT_EQ(volume->Get(), 1.0);
  // Replays belong to nobody: the sender heard them too.
  EXPECT_EQ(heard, (std::vector<double>{1.0, 0.5, 1.0}));
}

TEST_F(ValueFixture, ExclusionForceAndMerging) {
  auto* hidden = application->AddValue<int>("Hidden", 0, "Hidden", true, false);
  hidden->Set(1, nullptr);
  EXPECT_EQ(actions.GetHistorySize(), 0u);
  hidden->Set(2, nullptr, true);
  EXPECT_EQ(actions.GetHistorySize(), 1u);
  actions.Clear();

  auto* gain = application->AddValue<double>("Gain", 0.0, "Gain", false, false);
  const int merged = actions.BeginAction("Drag");
  for (int i = 1; i <= 10; ++i) gain->Set(i, nullptr);
  actions.EndAction(merged);
  const int apart = actions.BeginAction("Steps");
  gain->Set(20.0, nullptr, false, false);
  gain->Set(30.0, nullptr, false, false);
  actions.EndAction(apart);
  const std::string id = std::to_string(gain->GetId());
  const auto change = [&id](const std::string& data) {
    return R"({"id":)" + id + R"(,"object_type":"Gain","name":"SetData","parameters":{"data":)" + data + "}}";
  };
  EXPECT_EQ(actions.ToJson(), R"([{"title":"Drag","changes":[)" + change("10.0") + R"(]},{"title":"Steps","changes":[)" +
                                  change("20.0") + "," + change("30.0") + "]}]");
  actions.Undo();
  actions.Undo();
  EXPECT_EQ(gain->Get(), 0.0);
}

TEST_F(ValueFixture, RangesAndPresets) {
  auto* level = application->AddValue<double>("Level", 5.0, "Level", false, false);
  EXPECT_EQ(level->GetPresetNames(), std::vector<std::string>{"DEFAULT"});
  EXPECT_EQ(level->GetPreset("MIN"), ValueVariant(std::numeric_limits<double>::lowest()));
  level->SetRange(std::make_unique<ControlRange<double>>(0.0625, 2.0, 3.0));
  EXPECT_EQ(level->Get(), 2.0);  // re-set to the nearer bound, recorded and announced
  EXPECT_EQ(actions.GetHistorySize(), 1u);
  EXPECT_EQ(Announced(), std::vector<std::string>{"2.0"});
  EXPECT_EQ(level->GetPresetNames(), (std::vector<std::string>{"DEFAULT", "MAX", "MIN", "ORIGIN"}));
  EXPECT_EQ(level->GetPreset("ORIGIN"), ValueVariant(3.0));  // kept even outside the bounds
  level->SetRange(nullptr);
  EXPECT_EQ(level->GetPresetNames(), std::vector<std::string>{"DEFAULT"});
  EXPECT_EQ(level->Get(), 2.0);

  DataValue<unsigned int> count("Count", 4u, "", false, false);
  EXPECT_EQ(count.GetPreset("ORIGIN"), ValueVariant(0));
  EXPECT_EQ(count.GetPreset("MAX"), ValueVariant(4294967295u));
  EXPECT_EQ(count.GetPreset("DEFAULT"), ValueVariant(4u));
  DataValue<std::string> label("Label", "x", "", false, false);
  EXPECT_TRUE(label.GetPreset("ORIGIN").IsUndefined());
  EXPECT_TRUE(label.GetPreset("STEP_VALUE").IsUndefined());
  label.AddPreset("STEP_VALUE", "y");
  EXPECT_EQ(label.GetPreset("STEP_VALUE"), ValueVariant(std::string("y")));
  // A range on a type without ordering clamps nothing but makes every set count as clamped.
  label.SetRange(std::make_unique<ControlRange<std::string>>());
  EXPECT_EQ(label.GetPreset("MIN"), ValueVariant(std::string()));
  CallerID own;
  int heard = 0;
  Handle handle = label.AddChangedCallback([&] { ++heard; }, &own);
  label.Set("z", &own);
  EXPECT_EQ(heard, 2);

  EXPECT_EQ(ControlRange<double>(0.0, 1.0, 0.25, 2).exponent, 2.0);
  EXPECT_EQ(ControlRange<double>(0.0, 10.0, 0.0, 3).exponent, 0.0);
}

struct SetDataCase {
  const char* data;
  std::string target;  // "int", "unsigned" or "double"
  const char* error;   // empty: accepted
  double expected;
};

class SetDataTest : public ValueFixture, public ::testing::WithParamInterface<SetDataCase> {};

TEST_P(SetDataTest, ConvertsOrRefusesTheDataParameter) {
  const SetDataCase& c = GetParam();
  auto* asInt = application->AddValue<int>("Int", 1, "", false, false);
  auto* asUnsigned = application->AddValue<unsigned int>("Unsigned", 1u, "", false, false);
  auto* asDouble = application->AddValue<double>("Double", 1.0, "", false, false);
  DataValueBase* target = c.target == "int" ? static_cast<DataValueBase*>(asInt)
                          : c.target == "unsigned" ? static_cast<DataValueBase*>(asUnsigned)
                                                   : static_cast<DataValueBase*>(asDouble);
  const std::string parameters = std::string(c.data).empty() ? "{}" : std::string(R"({"data":)") + c.data + "}";
  const CommandResponse response = target->ProcessCommand(
      DataCommand(R"({"id":1,"name":"SetData","parameters":)" + parameters + "}"), caller);
  EXPECT_EQ(response.error, c.error);
  const double held = c.target == "int" ? asInt->Get() : c.target == "unsigned" ? asUnsigned->Get() : asDouble->Get();
  EXPECT_EQ(held, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SetDataTest,
    ::testing::Values(SetDataCase{"2.9", "int", "", 2}, SetDataCase{"-2.9", "int", "", -2},
                      SetDataCase{"-1", "unsigned", "", 4294967295.0}, SetDataCase{"7.5", "unsigned", "", 7},
                      SetDataCase{"3", "double", "", 3.0},
                      // Doubles beyond the integer ranges convert deterministically (saturated).
                      SetDataCase{"1e300", "int", "", 2147483647.0}, SetDataCase{"-1e300", "int", "", -2147483648.0},
                      SetDataCase{"-1e300", "unsigned", "", 0}, SetDataCase{"4294967296.0", "unsigned", "", 0},
                      SetDataCase{"\"0.5\"", "double", "Could not successfully deserialize the data parameter!", 1},
                      SetDataCase{"3000000000", "int", "Could not successfully deserialize the data parameter!", 1},
                      SetDataCase{"3000000000", "double", "Could not successfully deserialize the data parameter!", 1},
                      SetDataCase{"", "int", "No valid 'data' parameter to read from!", 1},
                      SetDataCase{"5000000000", "int", "No valid 'data' parameter to read from!", 1},
                      SetDataCase{"null", "double", "No valid 'data' parameter to read from!", 1}));

TEST(DataValueTest, TextFormsAndVariants) {
  DataValue<double> number("Number", 1.5, "", false, false);
  EXPECT_EQ(number.ToString(), "1.5000000000");
  EXPECT_TRUE(number.FromString(" 2.25xyz"));
  EXPECT_EQ(number.Get(), 2.25);
  EXPECT_FALSE(number.FromString("abc"));
  EXPECT_EQ(number.Get(), 2.25);
  number.Set(std::nan(""), nullptr);
  EXPECT_EQ(number.Get(), 2.25);
  EXPECT_TRUE(number.AssignVariant(std::nan("")));
  EXPECT_EQ(number.Get(), 1.5);  // NaN gives the default
  EXPECT_FALSE(number.AssignVariant(std::string("2")));

  DataValue<bool> flag("Flag", true, "", false, false);
  EXPECT_EQ(flag.ToString(), "1");
  EXPECT_FALSE(flag.FromString("true"));
  EXPECT_TRUE(flag.Get());
  EXPECT_FALSE(flag.FromString("2"));
  EXPECT_TRUE(flag.FromString("0"));
  EXPECT_FALSE(flag.Get());

  DataValue<std::vector<std::string>> list("List", {"a,b"}, "", false, false);
  EXPECT_EQ(list.ToString(), "a,b");
  EXPECT_TRUE(list.FromString(list.ToString()));
  EXPECT_EQ(list.Get(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(list.FromString(",x,"));
  EXPECT_EQ(list.Get(), (std::vector<std::string>{"", "x", ""}));
  EXPECT_TRUE(list.AssignVariant(empty_vector{}));
  EXPECT_TRUE(list.Get().empty());
  list.SetVariant(std::string("p,q"), nullptr);
  EXPECT_EQ(list.Get(), (std::vector<std::string>{"p", "q"}));

  DataValue<int> ranged("Ranged", 0, "", false, false);
  ranged.SetRange(std::make_unique<ControlRange<int>>(0, 10, 0));
  EXPECT_TRUE(ranged.AssignVariant(2.9e9));
  EXPECT_EQ(ranged.Get(), 10);
}

TEST(DataValueTest, VariantsReadAsDoublesOnlyFromNumericAlternatives) {
  const std::vector<std::pair<ValueVariant, double>> cases = {
      {ValueVariant(true), 1.0},
      {ValueVariant(false), 0.0},
      {ValueVariant(-7), -7.0},
      {ValueVariant(4294967295u), 4294967295.0},
      {ValueVariant(2.5), 2.5},
      {ValueVariant(std::string("3")), 0.0},
      {ValueVariant(std::vector<double>{4.0}), 0.0},
      {ValueVariant(), 0.0},
  };
  for (const auto& [variant, expected] : cases) EXPECT_EQ(variant.ToDouble(), expected);
  DataValue<std::uint32_t> value("Velocity", 100u, "", false, false);
  EXPECT_EQ(value.GetVariant().ToDouble(), 100.0);
}

TEST(DataValueTest, CloneAndCopyTakeValueRangeAndPresets) {
  DataValue<int> source("Source", 1, "desc", true, true);
  source.SetRange(std::make_unique<ControlRange<int>>(0, 5, 2));
  source.AddPreset("STEP_VALUE", 1);
  source.Set(4, nullptr);
  const auto clone = source.Clone();
  auto& copy = dynamic_cast<DataValue<int>&>(*clone);
  EXPECT_EQ(copy.Get(), 4);
  EXPECT_EQ(copy.GetDefault(), 1);
  EXPECT_EQ(copy.GetRange()->max, 5);
  EXPECT_EQ(copy.GetPreset("STEP_VALUE"), ValueVariant(1));
  EXPECT_TRUE(copy.IsExcludedFromUndo());
  EXPECT_TRUE(copy.IsFullSerialisationOnly());
  EXPECT_EQ(copy.GetRegistry(), nullptr);
  DataValue<double> other("Other", 0.0, "", false, false);
  other.CopyFrom(source);  // another type: nothing
  EXPECT_EQ(other.Get(), 0.0);
  EXPECT_FALSE(other.AssignValue(source));
}

TEST(DataValueTest, DeclarationsKeepOrderAndJoinTheRegistry) {
  testing::TreeFixture tree;
  DataGroup* group = tree.core->AddChild(MakeGroup("application", {}));
  std::vector<std::string> names{"a", "b"};
  auto* list = group->AddValue<std::vector<std::string>>("Names", std::move(names), "", false, false);
  auto* first = group->AddValue<int>("Twice", 1, "", false, false);
  group->AddValue<int>("Twice", 2, "", false, false);
  EXPECT_EQ(list->Get().size(), 2u);
  EXPECT_EQ(tree.registry.Find(list->GetId()), list);
  EXPECT_EQ(group->GetValue("Twice"), first);
  EXPECT_EQ(group->GetValues().size(), 3u);
}

TEST_F(ValueFixture, CallbackRemovingTheValuesGroupEndsTheSet) {
  // Set directly and through the "SetData" command.
  const std::vector<std::function<void(DataValue<double>&)>> sets{
      [](DataValue<double>& gain) { gain.Set(0.5, nullptr); },
      [this](DataValue<double>& gain) { EXPECT_TRUE(Run(R"({"data":0.5})", gain)); }};
  for (const auto& set : sets) {
    DataGroup* deck = application->AddChild(MakeGroup("deck"));
    auto* gain = deck->AddValue<double>("Gain", 0.0, "", false, false);
    int plainCalls = 0;
    Handle plain = gain->AddChangedCallback([&] { ++plainCalls; }, nullptr);
    Handle typed;
    typed = gain->GetTypedCallbacks().Add([&](const double&) {
      // Subscribers drop their handles before the value goes.
      typed.reset();
      plain.reset();
      application->RemoveChild(deck, nullptr);
    }, nullptr);
    set(*gain);
    EXPECT_TRUE(application->GetAllChildren().empty());
    EXPECT_EQ(plainCalls, 1);  // at subscription only: the value is gone before its plain callbacks
  }
}

// A group declaring its values and member-function commands the way model groups do.
class Mixer : public DataGroup {
 public:
  Mixer() : DataGroup("mixer", "A mixer", {{"channel", Cardinality::Many}}) {
    left = AddValue<double>("Left", 0.0, "Left", false, false);
    right = AddValue<double>("Right", 0.0, "Right", false, false);
    AddCommand("Centre", "Centre both sides", "id-command-mixer-centre", &Mixer::Centre);
    AddCommand("Balance", "Balance both sides", &Mixer::Centre);
    AddCommand("Idle", "Does nothing", &Mixer::Idle);
    AddCommand("Idle", "Second declaration", &Mixer::Centre);
  }
  CommandResponse Centre(const DataCommand&, const CallerID& caller) {
    left->Set(left->Get() + 1.0, &caller);
    right->Set(right->Get() + 1.0, &caller);
    return CommandResponse{};
  }
  CommandResponse Idle(const DataCommand&, const CallerID&) { return CommandResponse{}; }
  DataValue<double>* left;
  DataValue<double>* right;
};

TEST_F(ValueFixture, DeclaredCommandsRecordOneActionTitledByTheirUndoTitle) {
  auto* mixer = static_cast<Mixer*>(application->AddChild(std::make_unique<Mixer>()));
  ASSERT_NE(mixer, nullptr);
  CallerID sender;
  int heard = 0;
  Handle handle = mixer->left->AddChangedCallback([&] { ++heard; }, &sender);
  heard = 0;
  mixer->ProcessCommand(DataCommand("Centre", mixer->GetId(), "mixer"), sender);
  mixer->ProcessCommand(DataCommand("Balance", mixer->GetId(), "mixer"), sender);
  mixer->ProcessCommand(DataCommand("Idle", mixer->GetId(), "mixer"), sender);
  EXPECT_EQ(heard, 0);  // the sender does not hear its own changes
  EXPECT_EQ(actions.GetHistorySize(), 2u);
  EXPECT_EQ(actions.GetActionTitle(1), "id-command-mixer-centre");
  EXPECT_EQ(actions.GetActionTitle(2), "Balance");
  actions.Undo();
  EXPECT_EQ(mixer->left->Get(), 1.0);
  EXPECT_EQ(mixer->right->Get(), 1.0);

  application->AddChild(MakeGroup("channel"));
  EXPECT_EQ(application->GetTypedChild<Mixer>("mixer", 0), mixer);
  EXPECT_EQ(application->GetTypedChild<Mixer>("channel", 0), nullptr);
  EXPECT_EQ(application->GetTypedChild<Mixer>("mixer", 1), nullptr);
}

}  // namespace
}  // namespace velmor::data
