// A drag sets one value many times inside one undo action: each set records and merges, so it
// must stay cheap however long the drag. Group trees are written and read whole for every
// "InsertChildGroup" record and answer.
#include <benchmark/benchmark.h>

#include <memory>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"

namespace {

using velmor::data::DataGroup;

void SetValueInsideOneAction(benchmark::State& state) {
  velmor::data::DataRegistry registry("bench");
  registry.EnableUndo();
  auto group = std::make_unique<DataGroup>("deck", "", velmor::data::ALLOW_ANY_CHILDREN);
  auto* gain = group->AddValue<double>("Gain", 0.0, "", false, false);
  group->SetRegistry(&registry);
  velmor::data::ActionList& list = *registry.GetActionList();
  const int action = list.BeginAction("Drag");
  double value = 0.0;
  for (auto _ : state) gain->Set(value += 0.001, nullptr);
  list.EndAction(action);
  group.reset();
}
BENCHMARK(SetValueInsideOneAction);

void WriteAndReadGroupTree(benchmark::State& state) {
  velmor::data::DataGroupFactory factory;
  velmor::data::DataGroupSerializationJSON serializer(true, true, factory, nullptr);
  auto root = factory.Create("sequence");
  for (int i = 0; i < state.range(0); ++i) {
    DataGroup* note = root->AddChild(factory.Create("note"));
    note->AddValue<double>("Pitch", 60.0 + i, "", false, false);
    note->AddValue<double>("Start", i * 240.0, "", false, false);
  }
  for (auto _ : state) {
    const std::string text = serializer.Serialize(*root);
    auto copy = factory.Create("sequence");
    benchmark::DoNotOptimize(serializer.Deserialize(*copy, text));
  }
}
BENCHMARK(WriteAndReadGroupTree)->Arg(16)->Arg(256);

}  // namespace
