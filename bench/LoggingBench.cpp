// A verbose statement of a quiet channel must cost one flag test: compare it with glog's own
// disabled VLOG, and with a written line for scale.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include "velmor/logging/Log.h"

namespace {

void QuietVerboseStatement(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    VELMOR_LOG_VERBOSE(Control) << "event " << ++value;
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(QuietVerboseStatement);

void AnchorGlogDisabledVlog(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    VLOG(5) << "event " << ++value;
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(AnchorGlogDisabledVlog);

void WrittenInfoLine(benchmark::State& state) {
  FLAGS_logtostderr = false;
  FLAGS_alsologtostderr = false;
  FLAGS_minloglevel = google::GLOG_WARNING;  // glog drops the line; our formatting still runs
  int value = 0;
  for (auto _ : state) VELMOR_LOG_INFO(Control) << "event " << ++value;
  FLAGS_minloglevel = google::GLOG_INFO;
}
BENCHMARK(WrittenInfoLine);

}  // namespace
