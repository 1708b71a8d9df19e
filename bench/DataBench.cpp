// Commands are built for every recorded or broadcast value change, and callback lists are
// walked on every change: both must stay cheap. A change command's JSON lives in the
// command's inline pool, so building one should cost no heap chunk for its parameters.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataCommand.h"

namespace {

void BuildChangeMessage(benchmark::State& state) {
  double value = 0.0;
  for (auto _ : state) {
    velmor::data::DataCommand command("DidSetData", 42, "Volume");
    command.AddParameter("data", value += 0.125);
    benchmark::DoNotOptimize(command.ToJson());
  }
}
BENCHMARK(BuildChangeMessage);

void ParseClientCommand(benchmark::State& state) {
  const std::string text = R"({"name":"SetData","id":42,"parameters":{"data":0.75,"RequestID":9}})";
  for (auto _ : state) {
    velmor::data::DataCommand command(text);
    benchmark::DoNotOptimize(command.IsValid());
  }
}
BENCHMARK(ParseClientCommand);

void InvokeCallbackList(benchmark::State& state) {
  velmor::data::CallbackHandleList<const double&> list;
  velmor::data::CallerID caller;
  double sum = 0.0;
  std::vector<std::unique_ptr<velmor::data::CallbackHandleBase>> handles;
  for (int i = 0; i < state.range(0); ++i) {
    handles.push_back(list.Add([&sum](const double& value) { sum += value; }, nullptr));
  }
  for (auto _ : state) {
    list.Invoke(1.0, &caller);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(InvokeCallbackList)->Arg(1)->Arg(16);

}  // namespace
