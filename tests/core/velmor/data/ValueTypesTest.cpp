#include "velmor/data/DataValueTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "DataTestSupport.h"
#include "velmor/data/BatchCountGuard.h"

namespace velmor::data {
namespace {

using testing::MakeGroup;
using Handle = std::unique_ptr<CallbackHandleBase>;

enum class Mode : std::int32_t { Off = 0, On = 1 };

const char* const kNoData = "No valid 'data' parameter to read from!";
const char* const kBadData = "Could not successfully deserialize the data parameter!";
const Color kFallbackColor{1.0, 0.0, 1.0, 0.8};

template <typename T>
std::function<std::unique_ptr<DataValueBase>()> Make(T defaultValue) {
  return [defaultValue] { return std::make_unique<DataValue<T>>("Value", defaultValue, "test value", false, false); };
}

// A "SetData" whose "data" is the JSON text, or which has no "data" when it is null.
CommandResponse SetData(DataValueBase& value, const char* data) {
  const std::string parameters = data == nullptr ? "{}" : std::string(R"({"data":)") + data + "}";
  static const CallerID caller;
  return value.ProcessCommand(DataCommand(R"({"id":1,"name":"SetData","parameters":)" + parameters + "}"), caller);
}

TEST(ValueTypesTest, SetDataTakesEachTypesFormAndRefusesTheRest) {
  const struct {
    const char* type;
    std::function<std::unique_ptr<DataValueBase>()> make;
    const char* data;
    const char* error;  // null: accepted
    const char* text;   // ToString afterwards
  } cases[] = {
      {"enum", Make(Mode::On), "\"3\"", nullptr, "3"},
      {"enum", Make(Mode::On), "\"  12abc\"", nullptr, "12"},
      {"enum", Make(Mode::On), "3", kBadData, "1"},
      {"enum", Make(Mode::On), "\"\"", kBadData, "1"},
      {"enum", Make(Mode::On), "\"abc\"", kBadData, "1"},
      {"enum", Make(Mode::On), "\"99999999999\"", kBadData, "1"},
      {"enum", Make(Mode::On), nullptr, kNoData, "1"},
      {"enum", Make(Mode::On), "null", kNoData, "1"},
      {"enum", Make(Mode::On), "{}", kNoData, "1"},
      {"colour", Make(kFallbackColor), "\"#ff0000\"", nullptr, "ff0000ff"},
      {"colour", Make(kFallbackColor), "\"#00ff0080\"", nullptr, "00ff0080"},
      {"colour", Make(Color{0, 0, 0, 1}), "\"#ff00\"", nullptr, "ff00ffcc"},
      {"colour", Make(kFallbackColor), "\"#ff00zz\"", kBadData, "ff00ffcc"},
      {"colour", Make(kFallbackColor), "\"ff0000\"", kBadData, "ff00ffcc"},
      {"colour", Make(kFallbackColor), "\"\"", kBadData, "ff00ffcc"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"12-24\"", nullptr, "12-24"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\" 1x- 65535\"", nullptr, "1-65535"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"1224\"", kBadData, "0-127"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"1-2-3\"", kBadData, "0-127"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"-5\"", kBadData, "0-127"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"70000-1\"", kBadData, "0-127"},
      {"trigger range", Make(audio::TriggerRange{0, 127}), "\"x-1\"", kBadData, "0-127"},
      {"16-bit", Make<unsigned short>(60), "\"300\"", nullptr, "300"},
      {"16-bit", Make<unsigned short>(60), "\" 7x\"", nullptr, "7"},
      {"16-bit", Make<unsigned short>(60), "300", kBadData, "60"},
      {"16-bit", Make<unsigned short>(60), "\"70000\"", kBadData, "60"},
      {"16-bit", Make<unsigned short>(60), "\"abc\"", kBadData, "60"},
      {"16-bit", Make<unsigned short>(60), "\"-1\"", kBadData, "60"},
      {"pair list", Make(std::vector<std::pair<double, double>>{{1, 2}}), "[]", nullptr, ""},
      {"pair list", Make(std::vector<std::pair<double, double>>{}), "\"1|2,,3\"", nullptr,
       "1.0000000000|2.0000000000,0.0000000000|0.0000000000"},
      {"pair list", Make(std::vector<std::pair<double, double>>{}), "[1]", kBadData, ""},
      {"int list", Make(std::vector<int>{}), "[1.5,-2.7]", nullptr, "1,-2"},
      {"int list", Make(std::vector<int>{}), "\"1,x,3,\"", nullptr, "1,3"},
      {"int list", Make(std::vector<int>{9}), "[]", nullptr, ""},
      {"int list", Make(std::vector<int>{9}), "true", kBadData, "9"},
      {"double list", Make(std::vector<double>{}), "[1.0,2.5]", nullptr, "1.0000000000,2.5000000000"},
      {"double list", Make(std::vector<double>{}), "[2.5,1]", nullptr, "2.5000000000"},
      {"double list", Make(std::vector<double>{}), "\"1.5,abc,,2\"", nullptr, "1.5000000000,2.0000000000"},
      {"double list", Make(std::vector<double>{3}), "[1,2.5]", kBadData, "3.0000000000"},
      {"double list", Make(std::vector<double>{3}), "true", kBadData, "3.0000000000"},
      {"colour list", Make(std::vector<Color>{}), "\"ff000080,\"", nullptr, "ff000080,ff00ffcc"},
      {"colour list", Make(std::vector<Color>{kFallbackColor}), "[]", nullptr, ""},
      {"colour list", Make(std::vector<Color>{}), "[1]", kBadData, ""},
      {"colour list", Make(std::vector<Color>{}), "\"ff000080,zzzzzz\"", kBadData, ""},
      {"id", Make(Id()), "12", nullptr, "12"},
      {"id", Make(Id()), "12.0", kBadData, "-1"},
      {"id", Make(Id()), "\"12\"", kBadData, "-1"},
      {"id", Make(Id()), "true", kBadData, "-1"},
      {"id", Make(Id()), "[12]", kBadData, "-1"},
      {"id", Make(Id()), "null", kNoData, "-1"},
      {"id list", Make(std::vector<Id>{1, 2}), "[2,1]", nullptr, "2,1"},
      {"id list", Make(std::vector<Id>{1, 2}), "[]", nullptr, ""},
      {"id list", Make(std::vector<Id>{1, 2}), "[\"x\",5]", kBadData, "1,2"},
      {"id list", Make(std::vector<Id>{1, 2}), "5", kBadData, "1,2"},
      {"id set", Make(std::unordered_set<Id>{}), "[5,\"x\",5]", nullptr, "5"},
      {"id set", Make(std::unordered_set<Id>{4}), "[]", nullptr, ""},
      {"id set", Make(std::unordered_set<Id>{4}), "5", kBadData, "4"},
      {"float", Make(0.5f), "0.25", nullptr, "0.2500000000"},
      {"float", Make(0.5f), "2", nullptr, "2.0000000000"},
      {"float", Make(0.5f), "\"2\"", kBadData, "0.5000000000"},
      {"batch count", Make(BatchCount(0)), "2", nullptr, "2"},
      {"batch count", Make(BatchCount(0)), "\"2\"", kBadData, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.data == nullptr ? "absent" : c.data));
    const auto value = c.make();
    const CommandResponse response = SetData(*value, c.data);
    EXPECT_EQ(response.type, c.error == nullptr ? CommandResponse::SUCCESS : CommandResponse::INVALID_COMMAND);
    EXPECT_EQ(response.error, c.error == nullptr ? "" : c.error);
    EXPECT_EQ(value->ToString(), c.text);
  }
}

TEST(ValueTypesTest, SetOfIdentifiersDropsRepeatsAndElementsThatAreNotIntegers) {
  DataValue<std::unordered_set<Id>> set("Selected", {}, "test value", true, true);
  EXPECT_EQ(SetData(set, "[5,3,\"x\",5]").type, CommandResponse::SUCCESS);
  EXPECT_EQ(set.Get(), (std::unordered_set<Id>{3, 5}));
  const ValueVariant held = set.GetVariant();
  const auto* variant = held.Get<std::vector<int>>();
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(std::unordered_set<Id>(variant->begin(), variant->end()), set.Get());
}

TEST(ValueTypesTest, StoredTextsReadLenientlyButNeverThrow) {
  const struct {
    std::function<std::unique_ptr<DataValueBase>()> make;
    const char* text;
    bool read;
    const char* after;
  } cases[] = {
      {Make<unsigned short>(60), "70000", true, "4464"},
      {Make<unsigned short>(60), "abc", true, "0"},
      {Make(audio::TriggerRange{0, 127}), "70000-x", true, "4464-0"},
      {Make(audio::TriggerRange{0, 127}), "-5", true, "0-5"},
      {Make(audio::TriggerRange{0, 127}), "5", false, "0-127"},
      {Make(Color{0, 0, 0, 1}), "#ff0000", true, "ff00ffcc"},
      {Make(Color{0, 0, 0, 1}), "ff0000", true, "ff0000ff"},
      {Make(Color{0, 0, 0, 1}), "ff00zz", false, "000000ff"},
      {Make(Mode::Off), "-1", true, "-1"},
      {Make(Mode::Off), "x", false, "0"},
      {Make(Id(3)), " 42x", true, "42"},
      {Make(Id(3)), "abc", false, "3"},
      {Make(Id(3)), "99999999999", false, "3"},
      {Make(BatchCount(1)), "abc", false, "1"},
      {Make(std::vector<Id>{1}), "4,abc, 7", true, "1,4,7"},
      {Make(std::vector<Id>{1}), "", true, "1"},
      {Make(std::unordered_set<Id>{4}), "4", true, "4"},
      {Make(std::vector<int>{3, -1}), "", true, ""},
      {Make(std::vector<Color>{}), "ff000080,", true, "ff000080,ff00ffcc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = c.make();
    EXPECT_EQ(value->FromString(c.text), c.read);
    EXPECT_EQ(value->ToString(), c.after);
  }
  EXPECT_EQ(DataValue<std::vector<int>>("L", {3, -1}, "", false, false).ToString(), "3,-1");
  EXPECT_EQ(DataValue<std::vector<std::string>>("L", {}, "", false, false).ToString(), "");
}

TEST(ValueTypesTest, VariantsAndPresetsTravelInEachTypesForm) {
  DataValue<Mode> mode("Mode", static_cast<Mode>(-1), "test value", false, false);
  EXPECT_EQ(*mode.GetVariant().Get<std::string>(), "-1");
  EXPECT_TRUE(mode.GetPreset("MIN").IsUndefined());
  EXPECT_EQ(*mode.GetPreset("DEFAULT").Get<std::string>(), "-1");
  DataValue<unsigned short> note("Note", 300, "test value", false, false);
  EXPECT_EQ(*note.GetVariant().Get<std::string>(), "300");
  DataValue<Id> id("From", Id(), "test value", true, false);
  EXPECT_EQ(*id.GetPreset("MIN").Get<int>(), std::numeric_limits<int>::min());
  DataValue<std::vector<Id>> ids("Order", {}, "test value", true, false);
  EXPECT_TRUE(ids.GetPreset("MIN").IsUndefined());
  EXPECT_FALSE(mode.AssignVariant(ValueVariant(3)));
  EXPECT_TRUE(mode.AssignVariant(ValueVariant(std::string("3"))));
  EXPECT_EQ(mode.Get(), static_cast<Mode>(3));
}

// The values live under core > application, in a registry with undo and change messages.
class ValueTypesUndoTest : public ::testing::Test {
 protected:
  ValueTypesUndoTest() : actions(tree.EnableUndo()) {
    tree.registry.SetChangeMessagesWanted(true);
    application = tree.core->AddChild(MakeGroup("application", {}));
    tree.TakeOutgoing();
  }
  // The "data" of every "DidSetData" sent since the last call.
  std::vector<std::string> Announced() {
    std::vector<std::string> data;
    for (const std::string& text : tree.TakeOutgoing()) {
      rapidjson::Document message;
      message.Parse(text.c_str());
      data.push_back(WriteCompactJson(message["parameters"]["data"]));
    }
    return data;
  }

  testing::TreeFixture tree;
  ActionList& actions;
  DataGroup* application = nullptr;
  CallerID caller;
  CallerID other;
};

TEST_F(ValueTypesUndoTest, OnlyRealChangesAreRecordedButEverySetIsAnnouncedAndHeard) {
  auto* mode = application->AddValue<Mode>("Mode", Mode::Off, "test value", false, false);
  auto* order = application->AddValue<std::vector<Id>>("Order", {1, 2}, "test value", false, false);
  auto* selection = application->AddValue<std::unordered_set<Id>>("Selection", {1, 2}, "test value", false, true);
  auto* pairs = application->AddValue<std::vector<std::pair<double, double>>>("Regions", {}, "test value", false,
                                                                              false);
  auto* colours = application->AddValue<std::vector<Color>>("Colours", {kFallbackColor}, "test value", false, false);
  int heard = 0;
  Handle handle = order->AddChangedCallback([&heard] { ++heard; }, &other);
  heard = 0;

  mode->Set(Mode::On, &caller);
  order->Set({2, 1}, &caller);
  EXPECT_EQ(actions.GetHistorySize(), 2u);
  order->Set({2, 1}, &caller);
  mode->Set(Mode::On, &caller);
  EXPECT_EQ(Announced(), (std::vector<std::string>{R"("1")", "[2,1]", "[2,1]", R"("1")"}));
  selection->Set({2, 1}, &caller);
  colours->Set({kFallbackColor}, &caller);
  EXPECT_EQ(actions.GetHistorySize(), 2u);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(Announced().back(), R"("ff00ffcc")");

  pairs->Set({{1.5, 2}}, &caller);
  EXPECT_EQ(Announced(), std::vector<std::string>{R"("1.5000000000|2.0000000000")"});
  EXPECT_EQ(actions.GetHistorySize(), 3u);
  actions.Undo();
  EXPECT_TRUE(pairs->Get().empty());
  actions.Undo();
  EXPECT_EQ(order->Get(), (std::vector<Id>{1, 2}));
  actions.Undo();
  EXPECT_EQ(mode->Get(), Mode::Off);
}

// Whether a forced set of an unchanged value is recorded, and whether two unmerged sets inside
// one action stay two changes, for one value type.
struct SetPolicy {
  bool forceRecords;
  bool unmergedStaysApart;
};

template <typename T>
SetPolicy ObservePolicy(DataGroup& group, ActionList& actions, const char* name, T first, T second) {
  static const CallerID caller;
  auto* value = group.AddValue<T>(name, first, "test value", false, false);
  const std::size_t before = actions.GetHistorySize();
  value->Set(first, &caller, true);
  const bool forceRecords = actions.GetHistorySize() > before;
  const int action = actions.BeginAction("two sets");
  value->Set(second, &caller, false, false);
  value->Set(first, &caller, false, false);
  const bool apart = actions.FindOpenAction(action)->changes.size() == 2;
  actions.EndAction(action);
  return {forceRecords, apart};
}

TEST_F(ValueTypesUndoTest, EachTypeTakesOrIgnoresForceAndMerge) {
  auto expect = [](SetPolicy observed, SetPolicy expected, const char* type) {
    EXPECT_EQ(observed.forceRecords, expected.forceRecords) << type;
    EXPECT_EQ(observed.unmergedStaysApart, expected.unmergedStaysApart) << type;
  };
  DataGroup& group = *application;
  expect(ObservePolicy<double>(group, actions, "Double", 1.0, 2.0), {true, true}, "double");
  expect(ObservePolicy<Id>(group, actions, "Id", Id(1), Id(2)), {true, false}, "identifier");
  expect(ObservePolicy<BatchCount>(group, actions, "Count", BatchCount(1), BatchCount(2)), {false, true}, "counter");
  expect(ObservePolicy<std::vector<int>>(group, actions, "Ints", {1}, {2}), {true, false}, "integer list");
  expect(ObservePolicy<std::vector<Id>>(group, actions, "Ids", {Id(1)}, {Id(2)}), {false, false}, "identifier list");
  expect(ObservePolicy<Mode>(group, actions, "Mode", Mode::Off, Mode::On), {false, false}, "enumeration");
  expect(ObservePolicy<Color>(group, actions, "Colour", kFallbackColor, Color{0, 0, 0, 1}), {false, false}, "colour");
  expect(ObservePolicy<unsigned short>(group, actions, "Short", 1, 2), {false, false}, "16-bit");
}

TEST_F(ValueTypesUndoTest, BatchesNestSurviveExceptionsAndAreUndoneStepByStep) {
  auto* counter = application->AddValue<BatchCount>("NotesBatchCount", BatchCount(0), "test value", false, true);
  auto* steps = application->AddValue<int>("Steps", 0, "test value", false, false);
  std::vector<int> counts;
  Handle handle = counter->GetTypedCallbacks().Add([&](const BatchCount& count) { counts.push_back(count.value); },
                                                   &caller);
  // Opening a batch raises the counter unmerged and keeps a guard that lowers it again.
  auto open = [&] {
    counter->Set(BatchCount(counter->Get().value + 1), &other, false, false);
    return std::make_unique<BatchCountGuard>(*counter);
  };
  const int action = actions.BeginAction("Edit notes");
  {
    auto outer = open();
    steps->Set(1, &caller);
    try {
      auto inner = open();
      throw std::runtime_error("failed edit");
    } catch (const std::runtime_error&) {
    }
    steps->Set(2, &caller);
  }
  actions.EndAction(action);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(counter->Get().value, 0);

  counts.clear();
  actions.Undo();
  EXPECT_EQ(steps->Get(), 0);
  EXPECT_EQ(counter->Get().value, 0);
  // Undo replays the lowers and raises as changes of their own, in reverse.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0}));
}

}  // namespace
}  // namespace velmor::data
