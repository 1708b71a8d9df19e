#include "velmor/device/AudioDevice.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cmath>

#include "velmor/audio/ScopedFlushDenormals.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::device {

namespace {

constexpr float kNoLevel = -1.0f;

template <typename T>
T Nearest(const juce::Array<T>& offered, T wanted) {
  if (offered.isEmpty()) return wanted;
  return *std::min_element(offered.begin(), offered.end(), [wanted](T a, T b) {
    return std::abs(static_cast<double>(a) - wanted) < std::abs(static_cast<double>(b) - wanted);
  });
}

juce::BigInteger Channels(std::optional<std::uint32_t> mask, int available) {
  juce::BigInteger channels;
  if (mask) {
    for (int bit = 0; bit < std::min(available, 32); ++bit) channels.setBit(bit, ((*mask >> bit) & 1u) != 0);
  } else {
    channels.setRange(0, available, true);
  }
  return channels;
}

audio::ChannelSet View(float* const* channels, int channelCount, int frames) {
  audio::ChannelSet set;
  set.channelCount = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(channelCount, 0)),
                                             audio::ChannelSet::kMaxChannels);
  set.frameCount = static_cast<std::uint64_t>(std::max(frames, 0));
  for (std::uint64_t c = 0; c < set.channelCount; ++c) set.channels[c] = channels[c];
  return set;
}

}  // namespace

// Runs on the driver's thread: peaks, driver dropouts, then the stream.
class AudioDevice::Callback : public juce::AudioIODeviceCallback {
 public:
  explicit Callback(AudioDevice& owner) : owner_(owner) {
    for (auto& peak : peaks_) peak.store(kNoLevel, std::memory_order_relaxed);
  }

  void Attach(AudioDeviceStream& stream) { stream_ = &stream; }

  void audioDeviceAboutToStart(juce::AudioIODevice* device) override {
    xruns_ = device->getXRunCount();
    stream_->AboutToStart(static_cast<std::uint64_t>(device->getCurrentBufferSizeSamples()),
                          device->getCurrentSampleRate(),
                          static_cast<std::uint64_t>(device->getActiveInputChannels().countNumberOfSetBits()),
                          static_cast<std::uint64_t>(device->getActiveOutputChannels().countNumberOfSetBits()),
                          owner_.threads_);
  }

  void audioDeviceIOCallbackWithContext(const float* const* inputs, int inputCount, float* const* outputs,
                                        int outputCount, int frames,
                                        const juce::AudioIODeviceCallbackContext&) override {
    // The engine renders here: its lines queue in the real-time log, and denormals are flushed.
    const logging::ScopedRealtimeThread realtime;
    const audio::ScopedFlushDenormals noDenormals;
    // The engine reads the inputs only; the set type has no read-only form.
    audio::ChannelSet input = View(const_cast<float* const*>(inputs), inputCount, frames);
    audio::ChannelSet output = View(outputs, outputCount, frames);
    RecordPeaks(input);
    const int xruns = owner_.device_->getXRunCount();
    if (xruns > xruns_) stream_->AddDropouts(static_cast<std::uint64_t>(xruns - xruns_));
    xruns_ = xruns;
    stream_->Process(input, output);
  }

  void audioDeviceStopped() override { stream_->Stopped(); }

  // Main thread: the peak since the last call of each channel, or kNoLevel.
  float TakePeak(std::size_t channel) { return peaks_[channel].exchange(kNoLevel, std::memory_order_relaxed); }

 private:
  void RecordPeaks(const audio::ChannelSet& input) {
    for (std::uint64_t c = 0; c < input.channelCount; ++c) {
      float peak = 0.0f;
      for (std::uint64_t f = 0; f < input.frameCount; ++f) peak = std::max(peak, std::abs(input.channels[c][f]));
      const float held = peaks_[c].load(std::memory_order_relaxed);
      if (peak > held) peaks_[c].store(peak, std::memory_order_relaxed);
    }
  }

  AudioDevice& owner_;
  AudioDeviceStream* stream_ = nullptr;
  std::array<std::atomic<float>, audio::ChannelSet::kMaxChannels> peaks_;
  int xruns_ = 0;
};

AudioDevice::AudioDevice(std::string inputId, std::string outputId, std::unique_ptr<juce::AudioIODevice> device,
                         ThreadDescription threads, Listener* listener, std::shared_ptr<std::atomic<bool>> changeFlag)
    : device_(std::move(device)),
      callback_(std::make_unique<Callback>(*this)),
      threads_(std::move(threads)),
      listener_(listener),
      changeFlag_(std::move(changeFlag)) {
  configuration_.inputId = std::move(inputId);
  configuration_.outputId = std::move(outputId);
}

AudioDevice::~AudioDevice() {
  device_->stop();
  device_->close();
}

bool AudioDevice::Activate(double sampleRate, int bufferSize, std::optional<std::uint32_t> inputMask,
                           std::optional<std::uint32_t> outputMask, AudioDeviceStream& stream) {
  device_->stop();
  device_->close();
  started_ = false;
  const juce::Array<double> rates = device_->getAvailableSampleRates();
  const juce::Array<int> sizes = device_->getAvailableBufferSizes();
  const double rate = Nearest(rates, sampleRate);
  const int size = Nearest(sizes, bufferSize);
  const juce::String error =
      device_->open(Channels(inputMask, device_->getInputChannelNames().size()),
                    Channels(outputMask, device_->getOutputChannelNames().size()), rate, size);
  if (error.isNotEmpty()) {
    VELMOR_LOG_WARNING(Device) << "Failed to open audio device " << logging::EscapeForLog(Id()) << ": "
                               << logging::EscapeForLog(error.toStdString());
    return false;
  }
  configuration_.sampleRate = device_->getCurrentSampleRate();
  configuration_.bufferSize = device_->getCurrentBufferSizeSamples();
  configuration_.inputMask = inputMask;
  configuration_.outputMask = outputMask;
  // The callback carries at most a channel set's channels; a device with more inputs shows those.
  levels_.assign(std::min<std::size_t>(static_cast<std::size_t>(device_->getActiveInputChannels().countNumberOfSetBits()),
                                       audio::ChannelSet::kMaxChannels),
                 0.0f);
  stream_ = &stream;
  stream.SetIdle(idle_);
  callback_->Attach(stream);
  device_->start(callback_.get());
  started_ = true;
  // A listener may destroy this device: the calls use locals only.
  if (Listener* listener = listener_) {
    const double chosenRate = configuration_.sampleRate;
    const int chosenSize = configuration_.bufferSize;
    listener->OnSampleRateChanged(chosenRate);
    listener->OnBufferSizeChanged(chosenSize);
    listener->OnAvailableSampleRatesChanged(std::vector<double>(rates.begin(), rates.end()));
    listener->OnAvailableBufferSizesChanged(std::vector<int>(sizes.begin(), sizes.end()));
  }
  return true;
}

void AudioDevice::SetIdle(bool idle) {
  idle_ = idle;
  if (stream_) stream_->SetIdle(idle);
}

double AudioDevice::GetSampleRate() const { return configuration_.sampleRate; }

int AudioDevice::GetBufferSize() const { return configuration_.bufferSize; }

int AudioDevice::GetInputLatency(int streamInputBuffering) const {
  return device_->getInputLatencyInSamples() + streamInputBuffering;
}

int AudioDevice::GetOutputLatency(double streamSampleRate) const {
  const int frames = device_->getOutputLatencyInSamples();
  if (configuration_.sampleRate <= 0.0 || streamSampleRate <= 0.0) return frames;
  return static_cast<int>(std::lround(frames * streamSampleRate / configuration_.sampleRate));
}

void AudioDevice::OpenDriverControlPanel() {
  if (!device_->hasControlPanel()) {
    VELMOR_LOG_INFO(Device) << "Attempted to open driver control panel but it's not available";
    return;
  }
  VELMOR_LOG_INFO(Device) << "Opening driver control panel";
  device_->showControlPanel();
}

void AudioDevice::Update() {
  if (!started_ || device_->isPlaying()) return;
  started_ = false;
  VELMOR_LOG_WARNING(Device) << "Audio device stopped unexpectedly: " << logging::EscapeForLog(Id());
  changeFlag_->store(true);
}

const std::string& AudioDevice::Id() const {
  return configuration_.outputId.empty() ? configuration_.inputId : configuration_.outputId;
}

std::vector<float> AudioDevice::GetInputLevels() {
  for (std::size_t c = 0; c < levels_.size(); ++c) {
    const float peak = callback_->TakePeak(c);
    if (peak != kNoLevel) levels_[c] = peak;
  }
  return levels_;
}

}  // namespace velmor::device
