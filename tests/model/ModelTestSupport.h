#pragma once

// A registry holding the core group and the application group, with commands sent as JSON
// through the registry and their answers read back from the outgoing queue.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Application.h"
#include "model/CoreDataGroup.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::tidewheel::model::testing {

struct Answer {
  std::string type;
  std::string error;
  friend bool operator==(const Answer&, const Answer&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << answer.type << " \"" << answer.error << "\"";
  }
};

inline const Answer kSuccess{"SUCCESS", ""};

// Runs the command through the registry, tagged with a request identifier, and reads the
// registry's answer back from the outgoing queue. The address is the command's "endpoint" or
// "id" member.
inline Answer RunCommand(data::DataRegistry& registry, thread::MessageQueue& outgoing, const data::CallerID& caller,
                         const std::string& address, const std::string& name, const std::string& parameters) {
  std::string json = R"({"name":")" + name + R"(",)" + address + R"(,"parameters":)" + parameters;
  json.insert(json.size() - 1, std::string(parameters == "{}" ? "" : ",") + R"("RequestID":7)");
  json += "}";
  registry.ProcessCommand(data::DataCommand(json), caller);
  Answer answer{"none", ""};
  outgoing.Process([&answer](const std::string& text) {
    const std::size_t body = text.find('\n');
    rapidjson::Document document;
    document.Parse(text.c_str() + body + 1);
    answer = Answer{document["type"].GetString(), document["error"].GetString()};
  });
  return answer;
}

// Keeps the handles of subscriptions whose list may die first.
class HandleOwner : public data::CallbackOwner {
 public:
  using Handle = std::unique_ptr<data::CallbackHandleBase>;
  void Keep(Handle handle) { handles_.push_back(std::move(handle)); }
  void RemoveCallbackHandle(data::CallbackHandleBase* handle) override {
    std::erase_if(handles_, [handle](const Handle& kept) { return kept.get() == handle; });
  }
  std::size_t Count() const { return handles_.size(); }

 private:
  std::vector<Handle> handles_;
};

class ModelFixture : public ::testing::Test {
 protected:
  ModelFixture() : registry("tidewheel"), core(std::make_unique<data::CoreDataGroup>()) {
    core->SetRegistry(&registry);
    registry.SetMessageQueue(&outgoing);
    application = static_cast<Application*>(core->AddChild(std::make_unique<Application>()));
  }
  ~ModelFixture() override { core.reset(); }

  // Sends the command to the group at the endpoint with the JSON parameters and returns the
  // registry's answer.
  Answer Send(const std::string& endpoint, const std::string& name, const std::string& parameters = "{}") {
    return RunCommand(registry, outgoing, caller, R"("endpoint":")" + endpoint + "\"", name, parameters);
  }

  thread::MessageQueue outgoing;
  data::DataRegistry registry;
  std::unique_ptr<data::CoreDataGroup> core;
  Application* application = nullptr;
  data::CallerID caller;
};

// One expected value of a group: name, default as text, description.
struct ValueSpec {
  std::string name;
  std::string defaultText;
  std::string description;
};

// One expected value of a group with its own flags: not recorded for undo, left out of the
// saved form.
struct FlaggedValueSpec {
  std::string name;
  std::string defaultText;
  std::string description;
  bool noUndo;
  bool transient;
};

// Checks the group's values against the table, in order.
inline void ExpectValues(const data::DataGroup& group, const std::vector<FlaggedValueSpec>& expected) {
  const auto& values = group.GetValues();
  ASSERT_EQ(values.size(), expected.size()) << group.GetName();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(group.GetName() + "." + expected[i].name);
    EXPECT_EQ(values[i]->GetName(), expected[i].name);
    EXPECT_EQ(values[i]->ToString(), expected[i].defaultText);
    EXPECT_STREQ(values[i]->GetDescription(), expected[i].description.c_str());
    EXPECT_EQ(values[i]->IsExcludedFromUndo(), expected[i].noUndo);
    EXPECT_EQ(values[i]->IsFullSerialisationOnly(), expected[i].transient);
  }
}

// Checks the group's values against the table, in order, with both flags as given.
inline void ExpectValues(const data::DataGroup& group, const std::vector<ValueSpec>& expected, bool noUndo,
                         bool transient) {
  std::vector<FlaggedValueSpec> flagged;
  for (const ValueSpec& spec : expected) {
    flagged.push_back({spec.name, spec.defaultText, spec.description, noUndo, transient});
  }
  ExpectValues(group, flagged);
}

}  // namespace velmor::tidewheel::model::testing
