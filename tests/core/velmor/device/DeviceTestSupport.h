#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDevice.h"
#include "velmor/device/AudioDeviceManager.h"

namespace velmor::device::testing {

// JUCE initialised for the life of a test, as the program does on its main thread.
class ScopedJuce {
 public:
  ScopedJuce();
  ~ScopedJuce();
  ScopedJuce(const ScopedJuce&) = delete;
  ScopedJuce& operator=(const ScopedJuce&) = delete;

 private:
  std::unique_ptr<class JuceInitialiser> juce_;
};

// A manager with the TEST type.
std::unique_ptr<AudioDeviceManager> MakeManagerWithTestDevices();

// Records what a manager tells its listeners, as "connected:<id>", "disconnected:<id>", "default:<id>".
class RecordingManagerListener : public AudioDeviceManager::Listener {
 public:
  void OnDeviceConnected(const std::string& id) override { events.push_back("connected:" + id); }
  void OnDeviceDisconnected(const std::string& id) override { events.push_back("disconnected:" + id); }
  void OnDefaultDeviceChanged(const std::string& id) override { events.push_back("default:" + id); }
  std::vector<std::string> events;
};

// Records the configuration calls of a device, in order.
class RecordingDeviceListener : public AudioDevice::Listener {
 public:
  void OnSampleRateChanged(double sampleRate) override { calls.push_back("rate:" + std::to_string(int(sampleRate))); }
  void OnBufferSizeChanged(int bufferSize) override { calls.push_back("size:" + std::to_string(bufferSize)); }
  void OnAvailableSampleRatesChanged(const std::vector<double>& rates) override {
    calls.push_back("rates");
    availableRates = rates;
  }
  void OnAvailableBufferSizesChanged(const std::vector<int>& sizes) override {
    calls.push_back("sizes");
    availableSizes = sizes;
  }
  std::vector<std::string> calls;
  std::vector<double> availableRates;
  std::vector<int> availableSizes;
};

// Stands in for the engine: records the start, counts Process calls and where they run, and
// runs a per-callback action (on the device thread) that may push or read the stream.
class FakeEngine : public AudioDevice::AudioListener {
 public:
  struct Start {
    std::uint64_t bufferSize = 0;
    double sampleRate = 0.0;
    std::uint64_t inputs = 0;
    std::uint64_t outputs = 0;
    std::uint64_t maxRenderWorkers = 0;
    bool hasObserverFactory = false;
  };

  void AboutToStart(std::uint64_t bufferSize, double sampleRate, std::uint64_t inputs, std::uint64_t outputs,
                    const ThreadDescription& threads) override;
  void Process(audio::ChannelSet& input, audio::ChannelSet& output) override;
  void Stopped() override { stopped.fetch_add(1); }

  Start start;  // written before the device thread starts
  std::function<void(audio::ChannelSet&, audio::ChannelSet&)> onProcess;  // device thread
  std::atomic<int> processCalls{0};
  std::atomic<int> stopped{0};
  std::atomic<bool> processOnDeviceThread{true};  // checked on the first calls
  std::atomic<bool> processMarkedRealtime{true};  // likewise: the real-time log queues its lines
};

// Fills a stereo block with a sine of the frequency, continuing at frame `position`.
void FillSine(audio::ChannelSet& set, double frequency, double sampleRate, float amplitude, std::uint64_t position);

// Runs a command and returns what it printed on stdout and stderr together.
std::string RunCommand(const std::string& command);

}  // namespace velmor::device::testing
