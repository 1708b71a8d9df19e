// A client may send a group text with a very large number of children: inserting it through
// "InsertChildGroup" and removing it again through "RemoveChildGroup" must grow linearly with
// the number of children, whether they share one key or each has its own. Undo and change
// messages stay off: they cost the same per child whatever the tree does.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"

namespace {

using velmor::data::DataCommand;
using velmor::data::DataGroup;

// {"sequence":{"note":[{},{},...]}}, or with distinct keys {"sequence":{"k0":{},"k1":{},...}}.
std::string MakeLargeText(std::int64_t children, bool distinctKeys) {
  std::string text = distinctKeys ? R"({"sequence":{)" : R"({"sequence":{"note":[)";
  for (std::int64_t i = 0; i < children; ++i) {
    if (i != 0) text += ",";
    text += distinctKeys ? "\"k" + std::to_string(i) + "\":{}" : "{}";
  }
  return text + (distinctKeys ? "}}" : "]}}");
}

// A holder group in a registry with the model's serialiser (identifiers on) and a factory.
class LargeTextTree {
 public:
  explicit LargeTextTree(const benchmark::State& state)
      : serializer_(true, true, factory_, nullptr),
        registry_("bench"),
        holder_(std::make_unique<DataGroup>("holder", "", velmor::data::ALLOW_ANY_CHILDREN)),
        insert_("InsertChildGroup", holder_->GetId(), "holder") {
    holder_->SetSerializer(&serializer_);
    holder_->SetFactory(&factory_);
    holder_->SetRegistry(&registry_);
    insert_.AddParameter("data", MakeLargeText(state.range(0), state.range(1) != 0));
  }
  ~LargeTextTree() { holder_.reset(); }

  void Insert() { Run(insert_); }
  void Remove() {
    DataCommand remove("RemoveChildGroup", holder_->GetId(), "holder");
    remove.AddParameter("index", 0);
    remove.AddParameter("type", std::string("sequence"));
    Run(remove);
  }

 private:
  void Run(const DataCommand& command) {
    if (holder_->ProcessCommand(command, caller_).type != velmor::data::CommandResponse::SUCCESS) {
      throw std::runtime_error("The command failed: " + command.GetName());
    }
  }

  velmor::data::DataGroupFactory factory_;
  velmor::data::DataGroupSerializationJSON serializer_;
  velmor::data::DataRegistry registry_;
  std::unique_ptr<DataGroup> holder_;
  DataCommand insert_;
  velmor::data::CallerID caller_;
};

// Children, and whether each has a key of its own.
void LargeTextSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"children", "distinct_keys"});
  for (const std::int64_t distinct : {0, 1}) {
    for (const std::int64_t children : {100000, 1000000}) benchmark->Args({children, distinct});
  }
  benchmark->Unit(benchmark::kMillisecond)->Iterations(2);
}

// Runs the step, outside the timing unless it is the timed one.
template <typename Step>
void RunStep(benchmark::State& state, bool timed, Step step) {
  if (!timed) state.PauseTiming();
  step();
  if (!timed) state.ResumeTiming();
}

// Inserts the text and removes it again, timing the insertion or the removal.
void LargeGroupText(benchmark::State& state, bool timeRemoval) {
  LargeTextTree tree(state);
  for (auto _ : state) {
    RunStep(state, !timeRemoval, [&tree] { tree.Insert(); });
    RunStep(state, timeRemoval, [&tree] { tree.Remove(); });
  }
}
BENCHMARK_CAPTURE(LargeGroupText, Insert, false)->Apply(LargeTextSizes);
BENCHMARK_CAPTURE(LargeGroupText, Remove, true)->Apply(LargeTextSizes);

}  // namespace
