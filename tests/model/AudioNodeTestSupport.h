#pragma once

// Value tables of the audio-node groups as rows of (name, default as text, flags,
// description), and a registry tree in which groups made by the model's factory live.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/AudioGraph.h"
#include "model/GroupTypes.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model::testing {

enum Flags { kNeither, kTransient, kNoUndo, kBoth };

inline FlaggedValueSpec Row(std::string name, std::string defaultText, Flags flags, std::string description) {
  return {std::move(name), std::move(defaultText), std::move(description), flags == kNoUndo || flags == kBoth,
          flags == kTransient || flags == kBoth};
}

// A double as values write it.
inline std::string Num(double value) { return data::ValueTraits<double>::ToString(value); }
inline std::string Nums(const std::vector<double>& values) {
  return data::ValueTraits<std::vector<double>>::ToString(values);
}

// The four values every node starts with.
inline std::vector<FlaggedValueSpec> NodeRows(std::vector<FlaggedValueSpec> own) {
  std::vector<FlaggedValueSpec> rows = {
      Row("NodeId", "-1", kBoth, "The node id of the corresponding node in the audio graph"),
      Row("Enabled", "1", kTransient, "Whether or not this node is processed in the graph"),
      Row("Bypass", "0", kTransient, "Flag to request bypassing the audio processing of this node"),
      Row("RenderActive", "1", kBoth, "Whether or not this node is rendered in the graph"),
  };
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

// The value every node group starts with.
inline std::vector<FlaggedValueSpec> NodeGroupRows(std::vector<FlaggedValueSpec> own) {
  std::vector<FlaggedValueSpec> rows = {
      Row("RenderActive", "1", kBoth, "Whether or not nodes under this node group is rendered in the graph")};
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

// The model's factory and a registry tree down to a project's audio graph, which holds what
// the tests add.
class AudioNodeFixture : public ModelFixture {
 protected:
  AudioNodeFixture() {
    RegisterGroupTypes(factory);
    auto* project = application->AddChild(Make("project"));
    graph = static_cast<AudioGraph*>(project->AddChild(Make("audioGraph")));
  }

  // A new group of the key, in its default state.
  std::unique_ptr<data::DataGroup> Make(const std::string& key) { return factory.Create(key); }

  // A new group of the key as its class.
  template <typename T>
  std::unique_ptr<T> MakeAs(const std::string& key) {
    auto group = Make(key);
    auto* typed = dynamic_cast<T*>(group.get());
    if (typed == nullptr) return nullptr;
    group.release();
    return std::unique_ptr<T>(typed);
  }

  // Adds the group to the registry's tree (under the audio graph) and returns it.
  template <typename T>
  T* AddToTree(std::unique_ptr<T> group) {
    return static_cast<T*>(graph->AddChild(std::move(group)));
  }

  // The node's endpoint as the registry resolves it.
  std::string Endpoint(const data::Data& node) const { return node.GetEndpoint(core.get()).value_or(""); }

  // Sends "SetData" to the value through the registry, as automation clients do.
  Answer SetData(const data::DataValueBase& value, const std::string& json) {
    return Send(Endpoint(value), "SetData", R"({"data":)" + json + "}");
  }

  // A value of a new group of the key, the JSON sent to it and the text it then holds.
  struct ClampCase {
    std::string key;
    std::string value;
    std::string sent;
    std::string expected;
  };
  // Sends each case through the registry to a new group in the tree.
  void ExpectSetDataReadsBack(const std::vector<ClampCase>& cases) {
    for (const ClampCase& test : cases) {
      SCOPED_TRACE(test.key + "." + test.value + " := " + test.sent);
      data::DataGroup* group = AddToTree(Make(test.key));
      data::DataValueBase* value = group->GetValue(test.value);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(SetData(*value, test.sent), kSuccess);
      EXPECT_EQ(value->ToString(), test.expected);
    }
  }

  data::DataGroupFactory factory;
  AudioGraph* graph = nullptr;
};

// The fixture with the factory and a JSON serialiser given to the whole tree, as the model
// gives them: child insertions and removals are then recorded for undo, and groups copy.
class SerializedAudioNodeFixture : public AudioNodeFixture {
 protected:
  SerializedAudioNodeFixture() : serialization(false, true, factory, nullptr) {
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
  }

  data::DataGroupSerializationJSON serialization;
};

}  // namespace velmor::tidewheel::model::testing
