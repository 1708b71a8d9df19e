#include "DeviceTestSupport.h"

#include <juce_events/juce_events.h>
#include <stdio.h>

#include <array>
#include <cmath>
#include <numbers>

#include "velmor/device/TestAudioIODeviceType.h"
#include "velmor/logging/RealtimeLog.h"
#include "velmor/os/Threads.h"

namespace velmor::device::testing {

class JuceInitialiser {
 public:
  juce::ScopedJuceInitialiser_GUI juce;
};

ScopedJuce::ScopedJuce() : juce_(std::make_unique<JuceInitialiser>()) {}

ScopedJuce::~ScopedJuce() = default;

std::unique_ptr<AudioDeviceManager> MakeManagerWithTestDevices() {
  return std::make_unique<AudioDeviceManager>(std::vector<AudioDeviceTypeFactory>{&TestAudioIODeviceType});
}

void FakeEngine::AboutToStart(std::uint64_t bufferSize, double sampleRate, std::uint64_t inputs,
                              std::uint64_t outputs, const ThreadDescription& threads) {
  start = {bufferSize, sampleRate, inputs, outputs, threads.maxRenderWorkers,
           static_cast<bool>(threads.threadObserverFactory)};
}

void FakeEngine::Process(audio::ChannelSet& input, audio::ChannelSet& output) {
  if (processCalls.load() < 4 && os::CurrentThreadName() != os::KernelThreadName("Test audio device")) {
    processOnDeviceThread.store(false);
  }
  if (processCalls.load() < 4 && !logging::IsRealtimeThread()) processMarkedRealtime.store(false);
  if (onProcess) onProcess(input, output);
  processCalls.fetch_add(1);
}

void FillSine(audio::ChannelSet& set, double frequency, double sampleRate, float amplitude, std::uint64_t position) {
  for (std::uint64_t f = 0; f < set.frameCount; ++f) {
    const double t = static_cast<double>(position + f) / sampleRate;
    const float value = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * t));
    for (std::uint64_t c = 0; c < set.channelCount; ++c) set.channels[c][f] = value;
  }
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 256> chunk;
  while (fgets(chunk.data(), chunk.size(), pipe)) output += chunk.data();
  pclose(pipe);
  return output;
}

}  // namespace velmor::device::testing
