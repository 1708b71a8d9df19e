#include "velmor/data/EndpointFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataTypeRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"

namespace velmor::data {
namespace {

using format::UserFileSchemaEntry;
using format::UserFileSchemaNode;
using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Variables = EndpointFormat::Variables;

UserFileSchemaEntry Custom(const std::string& key) { return UserFileSchemaEntry(UserFileSchemaEntry::Callback, key); }

UserFileSchemaEntry ObjectOf(std::vector<UserFileSchemaNode> members) {
  UserFileSchemaEntry entry(UserFileSchemaEntry::Object, "");
  for (auto& member : members) entry.AddMember(std::move(member));
  return entry;
}

// The code of the UserFileException that the call throws, or -1.
int CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const format::UserFileException& exception) {
    return exception.GetCode();
  }
  return -1;
}

class EndpointFormatTest : public ::testing::Test {
 protected:
  rapidjson::Document Parse(const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    return document;
  }
  // A default parsed into the fixture's pool, which outlives every format made here.
  rapidjson::Value Default(const char* text) {
    rapidjson::Document parsed(&pool_.GetAllocator());
    parsed.Parse(text);
    return rapidjson::Value(std::move(parsed.Move()));
  }

  void Read(const char* text, const UserFileSchemaEntry& entry) {
    const auto json = Parse(text);
    EndpointFormat::Read(json, entry, group_, types_, readValue_, readLength_, {});
  }
  std::string Write(const UserFileSchemaEntry& entry) {
    rapidjson::Document document;
    auto written = EndpointFormat::Write(entry, group_, {}, types_, writeValue_, writeLength_,
                                         document.GetAllocator(), {});
    return written ? JsonToString(*written) : "none";
  }

  rapidjson::Document pool_;
  DataGroup group_{"root", "endpoint format test group", ALLOW_ANY_CHILDREN};
  DataTypeRegistry types_;
  std::vector<std::string> calls_;
  EndpointFormat::ReadValueCallback readValue_ = [this](const std::string& key, const rapidjson::Value& json,
                                                        const Variables& variables) {
    std::string call = key + "=" + (json.IsNull() ? "null" : json.IsInt() ? std::to_string(json.GetInt()) : "?");
    for (const char* name : {"i", "j"}) {
      if (variables.count(name) != 0) call += std::string(" ") + name + std::to_string(variables.at(name));
    }
    calls_.push_back(call);
  };
  EndpointFormat::ReadArrayLengthCallback readLength_ = [this](const std::string& key, std::int32_t count,
                                                               const Variables&) {
    calls_.push_back(key + "#" + std::to_string(count));
  };
  EndpointFormat::WriteValueCallback writeValue_ =
      [](const std::string& key, rapidjson::Value::AllocatorType&,
         const Variables& variables) -> std::optional<rapidjson::Value> {
    if (key == "skip1" && variables.at("i") == 1) return std::nullopt;
    return rapidjson::Value(variables.count("i") != 0 ? variables.at("i") : 7);
  };
  EndpointFormat::WriteArrayLengthCallback writeLength_ = [](const std::string& key, const Variables&) {
    return key == "none" ? 0 : 3;
  };
};

TEST_F(EndpointFormatTest, TemplatesExpandDigitsAndBoundVariables) {
  const Variables variables{{"column_index", 2}, {"", 5}};
  EXPECT_EQ(EndpointFormat::ExpandTemplate("a[3].b", {}), "a[3].b");
  EXPECT_EQ(EndpointFormat::ExpandTemplate("assetListViewColumn[column_index].Width", variables),
            "assetListViewColumn[2].Width");
  EXPECT_EQ(EndpointFormat::ExpandTemplate("plain", {}), "plain");
  const struct {
    const char* text;
    const char* message;
  } failures[] = {{"", "Empty endpoint template"}, {"a[x", "Missing close bracket"}, {"a[]", "Undefined variable"},
                  {"a[1].b[column]", "Undefined variable"}};
  for (const auto& failure : failures) {
    LogCapture log;
    ErrorHookRecorder hook;
    EXPECT_EQ(EndpointFormat::ExpandTemplate(failure.text, {{"column_index", 1}}), "");
    EXPECT_EQ(log.Messages(channel::Format, Severity::Error), std::vector<std::string>{failure.message});
    EXPECT_EQ(hook.Calls(), 1);
  }
}

TEST_F(EndpointFormatTest, ReadingWalksArraysWithVariablesDefaultsAndCallbacks) {
  const auto format = ObjectOf({
      UserFileSchemaNode("open", UserFileSchemaEntry::MakeArray(-1, "openCount", "i", Custom("item"))),
      UserFileSchemaNode("fixed", UserFileSchemaEntry::MakeArray(
                                      2, "", "i", UserFileSchemaEntry::MakeArray(-1, "inner", "j", Custom("cell")))),
      UserFileSchemaNode("plain", UserFileSchemaEntry::MakeArray(-1, "plainCount", "", Custom("p"))),
      UserFileSchemaNode("optional", Custom("opt"), Default("1")),
      UserFileSchemaNode("required", Custom("req")),
      UserFileSchemaNode("version"),
  });
  Read(R"({"required":4,"open":[10,11],"fixed":[[],[5]],"plain":[],"unknown":1,"version":"x","required":5})", format);
  EXPECT_EQ(calls_, (std::vector<std::string>{"openCount#2", "item=10 i0", "item=11 i1", "inner#0", "inner#1",
                                              "cell=5 i1 j0", "plainCount#0", "opt=1", "req=4"}));
}

TEST_F(EndpointFormatTest, ReadingWithoutCallbacksSkipsCustomLeaves) {
  readValue_ = nullptr;
  readLength_ = nullptr;
  const auto format = ObjectOf({UserFileSchemaNode("open", UserFileSchemaEntry::MakeArray(-1, "n", "i", Custom("x"))),
                                UserFileSchemaNode("custom", Custom("c"))});
  Read(R"({"open":[1,2],"custom":{}})", format);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(EndpointFormatTest, ReadingFailuresLogAndThrowTheirCodes) {
  group_.AddChild(std::make_unique<DataGroup>("child", "a child group", ALLOW_ANY_CHILDREN));
  const auto fixed = ObjectOf({UserFileSchemaNode("a", UserFileSchemaEntry::MakeArray(2, "", "", Custom("x")))});
  UserFileSchemaEntry noElement(UserFileSchemaEntry::Array, "");
  noElement.arrayLength = -1;
  const auto reuse = ObjectOf({UserFileSchemaNode(
      "a", UserFileSchemaEntry::MakeArray(-1, "", "i", UserFileSchemaEntry::MakeArray(-1, "", "i", Custom("x"))))});
  const auto required = ObjectOf({UserFileSchemaNode("r", Custom("x"))});
  const struct {
    const char* json;
    const UserFileSchemaEntry& format;
    int code;
    const char* message;
  } cases[] = {
      {R"({"a":[1,2,3]})", fixed, 0, "Wrong length for array"},
      {R"({"a":{}})", fixed, 0, "Array expected"},
      {R"({"a":null})", ObjectOf({UserFileSchemaNode("a", ObjectOf({}))}), 0, "Object expected"},
      {"[]", required, 0, "Object expected"},
      {"{}", required, 0, "Required member missing: \"r\""},
      {"[1]", noElement, 2, "Format has no element node"},
      {R"({"a":[[]]})", reuse, 2, "Attempt by format to reuse variable name \"i\""},
      {"1", UserFileSchemaEntry::MakeValue("int", "child"), 1, "Endpoint does not refer to a data value"},
      {"1", UserFileSchemaEntry::MakeValue("int", "missing.Value"), 1, "Failed to resolve endpoint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LogCapture log;
    ErrorHookRecorder hook;
    EXPECT_EQ(CodeOf([&] { Read(c.json, c.format); }), c.code);
    EXPECT_TRUE(log.Contains(channel::Format, Severity::Error, c.message));
    EXPECT_EQ(hook.Calls(), 1);
  }
  LogCapture log;
  ErrorHookRecorder hook;
  EXPECT_EQ(CodeOf([&] { Read("1", UserFileSchemaEntry::MakeValue("int", "a[b]")); }), 2);
  EXPECT_EQ(log.Messages(channel::Format, Severity::Error), std::vector<std::string>{"Undefined variable"});
  EXPECT_EQ(log.Messages(channel::Format, Severity::Warning), std::vector<std::string>{"Failed to build endpoint"});
  EXPECT_EQ(hook.Calls(), 1);
}

TEST_F(EndpointFormatTest, WritingLeavesOutDefaultsAndSkippedElements) {
  const auto format = ObjectOf({
      UserFileSchemaNode("version"),
      UserFileSchemaNode("sparse", UserFileSchemaEntry::MakeArray(-1, "three", "i", Custom("skip1"))),
      UserFileSchemaNode("sameAsDefault", Custom("seven"), Default("7.0")),
      UserFileSchemaNode("differs", Custom("seven"), Default("8")),
      UserFileSchemaNode("emptyDefault", UserFileSchemaEntry::MakeArray(-1, "none", "", Custom("x")), Default("[]")),
      UserFileSchemaNode("empty", UserFileSchemaEntry::MakeArray(-1, "none", "", Custom("x"))),
      UserFileSchemaNode("fixed", UserFileSchemaEntry::MakeArray(2, "", "i", Custom("v"))),
  });
  EXPECT_EQ(Write(format),
            "{\n\t\"version\": null,\n\t\"sparse\":\n\t[\n\t\t0,\n\t\t2\n\t],\n\t\"differs\": 7,\n\t\"empty\":\n\t[\n\t],"
            "\n\t\"fixed\":\n\t[\n\t\t0,\n\t\t1\n\t]\n}\n");
}

TEST_F(EndpointFormatTest, WritingFailuresLogAndThrowTheirCodes) {
  const auto custom = Custom("c");
  const auto open = UserFileSchemaEntry::MakeArray(-1, "n", "", Custom("c"));
  const auto reuse =
      UserFileSchemaEntry::MakeArray(1, "", "i", UserFileSchemaEntry::MakeArray(0, "", "i", Custom("c")));
  UserFileSchemaEntry noElement(UserFileSchemaEntry::Array, "");
  writeValue_ = nullptr;
  writeLength_ = nullptr;
  const struct {
    const UserFileSchemaEntry& format;
    int code;
    const char* message;
  } cases[] = {
      {custom, 3, "No value callback"},
      {open, 3, "No array length callback"},
      {reuse, 2, "Attempt by format to reuse variable name \"i\""},
      {noElement, 2, "Format has no element node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LogCapture log;
    EXPECT_EQ(CodeOf([&] { Write(c.format); }), c.code);
    EXPECT_TRUE(log.Contains(channel::Format, Severity::Error, c.message));
  }
}

// A settings-like file: a placeholder, required and defaulted members, and an open array of
// objects whose endpoints use the array's variable.
class UserFileRoundTripTest : public EndpointFormatTest {
 protected:
  UserFileRoundTripTest() {
    types_.RegisterBuiltInTypes();
    name_ = group_.AddValue<std::string>("Name", "", "test value", false, false);
    rate_ = group_.AddValue<double>("SampleRate", 44100.0, "test value", false, false);
    accent_ = group_.AddValue<Color>("Accent", Color{1, 0, 1, 0.8}, "test value", false, false);
    UserFileSchemaEntry column = ObjectOf({
        UserFileSchemaNode("width", UserFileSchemaEntry::MakeValue("double", "column[column_index].Width")),
        UserFileSchemaNode("visible", UserFileSchemaEntry::MakeValue("bool", "column[column_index].Visible"),
                           Default("true")),
    });
    format_ = std::make_unique<UserFileSchemaEntry>(ObjectOf({
        UserFileSchemaNode("version"),
        UserFileSchemaNode("name", UserFileSchemaEntry::MakeValue("string", "Name")),
        UserFileSchemaNode("sample_rate", UserFileSchemaEntry::MakeValue("double", "SampleRate"), Default("44100.0")),
        UserFileSchemaNode("accent", UserFileSchemaEntry::MakeValue("color", "Accent"), Default("\"#ffff0000\"")),
        UserFileSchemaNode("columns", UserFileSchemaEntry::MakeArray(-1, "column_count", "column_index", column),
                           Default("[]")),
    }));
    readLength_ = [this](const std::string& key, std::int32_t count, const Variables&) {
      ASSERT_EQ(key, "column_count");
      group_.RemoveAllChildren(nullptr);
      for (std::int32_t i = 0; i < count; ++i) {
        auto child = std::make_unique<DataGroup>("column", "a column", ALLOW_NO_CHILDREN);
        child->AddValue<double>("Width", 100.0, "test value", false, false);
        child->AddValue<bool>("Visible", true, "test value", false, false);
        group_.AddChild(std::move(child));
      }
    };
    writeLength_ = [this](const std::string&, const Variables&) {
      return static_cast<std::int32_t>(group_.GetChildren("column").size());
    };
  }

  // Writes the group with the version filled in, as the writers of user files do.
  std::string WriteFile(const EndpointFormat::Substitutions& substitutions = {}) {
    rapidjson::Document document;
    auto written = EndpointFormat::Write(*format_, group_, substitutions, types_, writeValue_, writeLength_,
                                         document.GetAllocator(), {});
    (*written)["version"] = 3;
    return JsonToString(*written);
  }

  std::unique_ptr<UserFileSchemaEntry> format_;
  DataValue<std::string>* name_;
  DataValue<double>* rate_;
  DataValue<Color>* accent_;
};

TEST_F(UserFileRoundTripTest, AFileIsReadOntoTheTreeAndWrittenBackByteForByte) {
  const std::string file =
      "{\n\t\"version\": 3,\n\t\"name\": \"Kit\",\n\t\"sample_rate\": 48000.0,\n\t\"columns\":\n\t[\n\t\t{\n\t\t\t"
      "\"width\": 120.5\n\t\t},\n\t\t{\n\t\t\t\"width\": 80.0,\n\t\t\t\"visible\": false\n\t\t}\n\t]\n}\n";
  accent_->Set(Color{0, 0, 1, 1}, nullptr);
  Read(file.c_str(), *format_);
  EXPECT_EQ(name_->Get(), "Kit");
  EXPECT_EQ(rate_->Get(), 48000.0);
  // A member missing from the file resets its value to the default.
  EXPECT_EQ(accent_->Get(), (Color{1, 0, 0, 1}));
  const auto columns = group_.GetChildren("column");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(static_cast<DataValue<double>*>(columns[0]->GetValue("Width"))->Get(), 120.5);
  EXPECT_FALSE(static_cast<DataValue<bool>*>(columns[1]->GetValue("Visible"))->Get());

  EXPECT_EQ(WriteFile(), file);
}

TEST_F(UserFileRoundTripTest, WritingTakesSubstitutesAndLeavesDefaultsOut) {
  name_->Set("Kit", nullptr);
  rate_->Set(44100.0, nullptr);
  DataValue<std::string> substitute("Name", "Other", "test value", false, false);
  EXPECT_EQ(WriteFile({{name_, &substitute}}), "{\n\t\"version\": 3,\n\t\"name\": \"Other\",\n\t\"accent\": \"#ccff00ff\"\n}\n");
}

}  // namespace
}  // namespace velmor::data
