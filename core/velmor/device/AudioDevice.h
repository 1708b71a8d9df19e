#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDeviceConfiguration.h"

namespace juce {
class AudioIODevice;
}

namespace velmor::device {

class AudioDeviceStream;

// How the engine may render for a device: the most render workers it may use and a function
// run on each render thread as it starts (none for every device type of this system).
struct ThreadDescription {
  std::uint64_t maxRenderWorkers = 8;
  std::function<void()> threadObserverFactory;
};

// One opened sound card (or test device), over a JUCE device. Made by AudioDeviceManager and
// used on the main thread; its callback runs on the driver's thread.
class AudioDevice {
 public:
  // Told of the configuration the device chose; main thread, inside Activate.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnSampleRateChanged(double sampleRate) = 0;
    virtual void OnBufferSizeChanged(int bufferSize) = 0;
    virtual void OnAvailableSampleRatesChanged(const std::vector<double>& sampleRates) = 0;
    virtual void OnAvailableBufferSizesChanged(const std::vector<int>& bufferSizes) = 0;
  };

  // The audio side: AboutToStart before the first Process (on the thread that starts the
  // device), Process once per device callback on the device's thread (never allocate, lock or
  // log there), Stopped after the last one.
  class AudioListener {
   public:
    virtual ~AudioListener() = default;
    virtual void AboutToStart(std::uint64_t bufferSize, double sampleRate, std::uint64_t inputs,
                              std::uint64_t outputs, const ThreadDescription& threads) = 0;
    virtual void Process(audio::ChannelSet& input, audio::ChannelSet& output) = 0;
    virtual void Stopped() = 0;
  };

  // Takes the JUCE device of the identifiers given. `changeFlag` is raised when the device
  // stops by itself, so that the manager rescans.
  AudioDevice(std::string inputId, std::string outputId, std::unique_ptr<juce::AudioIODevice> device,
              ThreadDescription threads, Listener* listener, std::shared_ptr<std::atomic<bool>> changeFlag);
  // Stops (the stream hears Stopped) and closes the device.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the device at the supported rate and size nearest the requested ones, with the
  // masked channels (all without a mask), and starts it into `stream`, which must outlive the
  // device. On success tells the listener the rate, size, available rates and available sizes,
  // in that order, before returning true. False (with a WARNING) when the device refuses.
  bool Activate(double sampleRate, int bufferSize, std::optional<std::uint32_t> inputMask,
                std::optional<std::uint32_t> outputMask, AudioDeviceStream& stream);

  // While idle the engine sleeps on purpose: an empty output ring is no dropout.
  void SetIdle(bool idle);

  // The opened rate and size (0 before Activate).
  double GetSampleRate() const;
  int GetBufferSize() const;
  // The identifiers and masks requested, with the rate and size the device chose.
  const AudioDeviceConfiguration& GetConfiguration() const { return configuration_; }

  // The driver's input latency plus the stream's input buffering, in frames.
  int GetInputLatency(int streamInputBuffering) const;
  // The driver's output latency in frames of the stream's sample rate.
  int GetOutputLatency(double streamSampleRate) const;

  // Opens the driver's own settings window where the driver has one; logs either way.
  void OpenDriverControlPanel();

  // Main thread, periodically: notices a device that stopped by itself (unplugged, server
  // gone), logs it and raises the manager's change flag.
  void Update();

  // One value per opened input channel: the peak since the previous call, or the previous
  // value where the device reported nothing since. Main thread.
  std::vector<float> GetInputLevels();

 private:
  class Callback;

  // The output's identifier, or the input's for an input-only device: for log lines.
  const std::string& Id() const;

  std::unique_ptr<juce::AudioIODevice> device_;
  std::unique_ptr<Callback> callback_;
  ThreadDescription threads_;
  Listener* listener_;
  std::shared_ptr<std::atomic<bool>> changeFlag_;
  AudioDeviceConfiguration configuration_;
  AudioDeviceStream* stream_ = nullptr;
  bool started_ = false;
  bool idle_ = false;
  std::vector<float> levels_;
};

}  // namespace velmor::device
