// The channel strips run a biquad per band and stage on every block of every channel, so ours
// must stay near a plain single-precision cascade although it keeps its state in double
// precision; the master's isolator and a sweeping combo filter must take a small share of the
// block period. Counters: "x_realtime" is seconds of 48 kHz audio rendered per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "velmor/audio/BiquadFilter.h"
#include "velmor/audio/GainNode.h"
#include "velmor/audio/IsolatorEQNode.h"
#include "velmor/audio/Node.h"
#include "velmor/audio/SingleParameterNode.h"

namespace {

using velmor::audio::BiquadFilter;
using velmor::audio::ChannelBuffer;
using velmor::audio::ChannelSet;

constexpr std::uint64_t kBlock = 256;
constexpr double kRate = 48000.0;

ChannelBuffer Noise() {
  ChannelBuffer buffer(2, kBlock);
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t c = 0; c < 2; ++c) {
    for (std::uint64_t i = 0; i < kBlock; ++i) set.channels[c][i] = static_cast<float>(std::sin(0.37 * i + c));
  }
  return buffer;
}

void CountRealTime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(kBlock) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

BiquadFilter LowPass(std::uint64_t stages) {
  BiquadFilter filter(BiquadFilter::Type::LowPass, 2 * stages);
  filter.Prepare(kBlock, kRate);
  filter.SetFrequency(1000.0);
  filter.SetWet(1.0);
  filter.ComputeCoefficients();
  return filter;
}

void BiquadLowPass(benchmark::State& state) {
  BiquadFilter filter = LowPass(static_cast<std::uint64_t>(state.range(0)));
  ChannelBuffer buffer = Noise();
  ChannelSet set = buffer.GetChannelSet();
  for (auto _ : state) {
    filter.Process(set);
    benchmark::DoNotOptimize(set.channels[0][0]);
  }
  CountRealTime(state);
}
BENCHMARK(BiquadLowPass)->Arg(1)->Arg(2);

// JUCE's single-precision IIR cascade with the same coefficients, one filter per channel and stage.
void JuceIirLowPass(benchmark::State& state) {
  const auto stages = static_cast<std::size_t>(state.range(0));
  const BiquadFilter::Coefficients k = LowPass(1).GetCoefficients();
  auto coefficients = new juce::dsp::IIR::Coefficients<float>(
      static_cast<float>(k.b0), static_cast<float>(k.b1), static_cast<float>(k.b2), 1.0F, static_cast<float>(k.a1),
      static_cast<float>(k.a2));
  std::vector<juce::dsp::IIR::Filter<float>> filters;
  for (std::size_t i = 0; i < 2 * stages; ++i) filters.emplace_back(coefficients);
  ChannelBuffer buffer = Noise();
  ChannelSet set = buffer.GetChannelSet();
  for (auto _ : state) {
    for (std::size_t c = 0; c < 2; ++c) {
      for (std::size_t s = 0; s < stages; ++s) {
        juce::dsp::IIR::Filter<float>& filter = filters[c * stages + s];
        float* samples = set.channels[c];
        for (std::uint64_t i = 0; i < kBlock; ++i) samples[i] = filter.processSample(samples[i]);
      }
    }
    benchmark::DoNotOptimize(set.channels[0][0]);
  }
  CountRealTime(state);
}
BENCHMARK(JuceIirLowPass)->Arg(1)->Arg(2);

// One block per iteration; setup(node, iteration) may change parameters before the block.
template <typename NodeKind, typename Setup>
void RenderNode(benchmark::State& state, Setup setup) {
  NodeKind node(1, "bench");
  node.Prepare(kBlock, kRate);
  ChannelBuffer buffer = Noise();
  std::uint64_t iteration = 0;
  for (auto _ : state) {
    setup(node, iteration++);
    ChannelSet set = buffer.GetChannelSet();
    node.Render(set, {});
    benchmark::DoNotOptimize(set.channels[0][0]);
  }
  CountRealTime(state);
}

void IsolatorNode(benchmark::State& state) {
  RenderNode<velmor::audio::IsolatorEQNode>(state, [](auto& node, std::uint64_t i) {
    if (i == 0) node.SetParameter(1, 0.5);
  });
}
BENCHMARK(IsolatorNode);

// The position moves 50 units a second, so a sweep across the range takes 3.75 blocks: turning
// every four blocks keeps it moving (and crossing the centre) in every block.
void ComboFilterSweeping(benchmark::State& state) {
  RenderNode<velmor::audio::ComboFilterNode>(state, [](auto& node, std::uint64_t i) {
    if (i % 4 == 0) node.SetParameter(1, (i / 4) % 2 == 0 ? 1.0 : -1.0);
  });
}
BENCHMARK(ComboFilterSweeping);

void ComboFilterSteady(benchmark::State& state) {
  RenderNode<velmor::audio::ComboFilterNode>(state, [](auto& node, std::uint64_t i) {
    if (i == 0) node.SetParameterImmediately(1, 0.4);
  });
}
BENCHMARK(ComboFilterSteady);

void GainNodeHalf(benchmark::State& state) {
  RenderNode<velmor::audio::GainNode>(state, [](auto& node, std::uint64_t i) {
    if (i == 0) node.SetParameterImmediately(1, 0.5);
  });
}
BENCHMARK(GainNodeHalf);

void PanNodeLeft(benchmark::State& state) {
  RenderNode<velmor::audio::PanNode>(state, [](auto& node, std::uint64_t i) {
    if (i == 0) node.SetParameterImmediately(1, -0.3);
  });
}
BENCHMARK(PanNodeLeft);

}  // namespace
