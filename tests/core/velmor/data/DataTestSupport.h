#pragma once

// Test doubles for the data tree: the core group the model builds, plain groups and values,
// and a recording serialiser and factory.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerialization.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/SortedDataGroup.h"
#include "velmor/thread/MessageQueue.h"

namespace velmor::data::testing {

// The root of the model's tree: named "core", identifier 0, one child "application".
class CoreDataGroup : public DataGroup {
 public:
  CoreDataGroup()
      : DataGroup("core", "This is the parent of all other data groups and should almost certainly contain no DataValue objects.",
                  {{"application", Cardinality::One}}) {
    SetId(0);
  }
};

// A group of any key and child table.
inline std::unique_ptr<DataGroup> MakeGroup(const std::string& key,
                                            std::vector<DataGroup::ChildType> types = ALLOW_ANY_CHILDREN) {
  return std::make_unique<DataGroup>(key, "test group", std::move(types));
}

// A double value with a short constructor; Set(value) sets without caller.
class TestValue : public DataValue<double> {
 public:
  explicit TestValue(std::string name, double value = 0.0)
      : DataValue<double>(std::move(name), value, "test value", false, false) {}
  using DataValue<double>::Set;
  void Set(double value) { Set(value, nullptr); }
};

// A key-frame-like group ordered by its "Time" value.
class TimedGroup : public DataGroup, public SortedDataGroup {
 public:
  explicit TimedGroup(double time) : DataGroup("keyFrame", "sorted test group", ALLOW_NO_CHILDREN) {
    auto value = std::make_unique<TestValue>("Time", time);
    time_ = value.get();
    RegisterValue(std::move(value));
  }
  DataValueBase* GetSortValue() override { return time_; }
  bool SortsBefore(const SortedDataGroup& other) const override {
    return time_->Get() < static_cast<const TimedGroup&>(other).time_->Get();
  }
  TestValue& Time() { return *time_; }

 private:
  TestValue* time_;
};

// Writes a group as {"<name>":<id>} and reads nothing.
class TestSerialization : public DataGroupSerialization {
 public:
  std::string Serialize(const DataGroup& group) const override {
    return "{\"" + group.GetName() + "\":" + std::to_string(group.GetId()) + "}";
  }
  bool Deserialize(DataGroup& group, const std::string& text) const override {
    deserialized.emplace_back(group.GetName(), text);
    return true;
  }
  mutable std::vector<std::pair<std::string, std::string>> deserialized;
};

// Creates plain open groups, except for the keys it is told to refuse.
class TestFactory : public DataGroupFactory {
 public:
  std::unique_ptr<DataGroup> Create(const std::string& key) override {
    requested.push_back(key);
    return key == refusedKey ? nullptr : MakeGroup(key);
  }
  std::vector<std::string> requested;
  std::string refusedKey;
};

// A registry holding a core group, with an outgoing queue whose texts can be read back.
class TreeFixture {
 public:
  TreeFixture() : registry("tidewheel"), core(std::make_unique<CoreDataGroup>()) {
    core->SetRegistry(&registry);
    registry.SetMessageQueue(&outgoing);
  }
  ~TreeFixture() { core.reset(); }

  // Every text pushed to the outgoing queue since the last call.
  std::vector<std::string> TakeOutgoing() {
    std::vector<std::string> texts;
    outgoing.Process([&texts](const std::string& text) { texts.push_back(text); });
    return texts;
  }
  // Gives the core group a serialiser and factory, so that insertions are announced and recorded.
  void AttachSerialization() {
    core->SetSerializer(&serialization);
    core->SetFactory(&factory);
  }
  ActionList& EnableUndo() {
    registry.EnableUndo();
    return *registry.GetActionList();
  }

  thread::MessageQueue outgoing;
  DataRegistry registry;
  TestSerialization serialization;
  TestFactory factory;
  std::unique_ptr<CoreDataGroup> core;
};

}  // namespace velmor::data::testing
