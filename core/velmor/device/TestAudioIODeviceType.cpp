#include "velmor/device/TestAudioIODeviceType.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <thread>

#include "velmor/device/TestAudioCapture.h"
#include "velmor/device/TestAudioRing.h"
#include "velmor/logging/Log.h"
#include "velmor/os/Threads.h"

namespace velmor::device {

namespace {

constexpr const char* kTypeName = "TEST";
constexpr const char* kDefaultOutput = "Test Output";
constexpr const char* kCaptureVariable = "VELMOR_TEST_AUDIO_CAPTURE";
constexpr int kChannelsPerDevice = 2;
constexpr double kSineFrequency = 440.0;
constexpr float kSineAmplitude = 0.5f;

// One piece of pretend hardware.
struct Slot {
  std::string name;
  AudioDeviceKind kind;  // guarded by the hardware's mutex
  bool broken = false;
  std::atomic<bool> plugged{true};
  std::atomic<double> clockSkewPpm{0.0};
  std::shared_ptr<TestAudioRing> played;  // guarded by the hardware's mutex
};

class TestType;

// The test devices of the process and the live TEST types to tell of changes.
class Hardware {
 public:
  static Hardware& Get() {
    static Hardware hardware;
    return hardware;
  }

  // The plugged devices, with their kinds at this moment.
  std::vector<std::pair<std::shared_ptr<Slot>, AudioDeviceKind>> Plugged() {
    const std::lock_guard lock(mutex_);
    std::vector<std::pair<std::shared_ptr<Slot>, AudioDeviceKind>> plugged;
    for (const auto& slot : slots_) {
      if (slot->plugged.load()) plugged.emplace_back(slot, slot->kind);
    }
    return plugged;
  }

  std::optional<AudioDeviceKind> KindOf(const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto slot = FindLocked(name);
    return slot ? std::optional(slot->kind) : std::nullopt;
  }

  void Plug(const std::string& name, AudioDeviceKind kind) {
    const std::lock_guard lock(mutex_);
    if (auto slot = FindLocked(name)) {
      slot->kind = kind;
      slot->plugged.store(true);
    } else {
      auto added = std::make_shared<Slot>();
      added->name = name;
      added->kind = kind;
      slots_.push_back(std::move(added));
    }
    NotifyLocked();
  }

  void Unplug(const std::string& name) {
    const std::lock_guard lock(mutex_);
    if (auto slot = FindLocked(name)) slot->plugged.store(false);
    NotifyLocked();
  }

  void SetClockSkew(const std::string& name, double ppm) {
    const std::lock_guard lock(mutex_);
    // Within half the nominal rate either way, so that the period stays finite and positive.
    if (auto slot = FindLocked(name)) slot->clockSkewPpm.store(std::clamp(ppm, -500000.0, 500000.0));
  }

  // A new ring for what the output of `slot` plays from now on.
  std::shared_ptr<TestAudioRing> StartPlaying(Slot& slot) {
    auto ring = std::make_shared<TestAudioRing>(kTestCapturedFrames);
    const std::lock_guard lock(mutex_);
    slot.played = ring;
    return ring;
  }

  std::shared_ptr<TestAudioRing> Played(const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto slot = FindLocked(name);
    return slot ? slot->played : nullptr;
  }

  void Register(TestType* type) {
    const std::lock_guard lock(mutex_);
    types_.push_back(type);
  }

  void Unregister(TestType* type) {
    const std::lock_guard lock(mutex_);
    types_.erase(std::remove(types_.begin(), types_.end(), type), types_.end());
  }

 private:
  Hardware() {
    Add("Test Output", AudioDeviceKind::Output);
    Add("Test Input", AudioDeviceKind::Input);
    Add("Test Duplex", AudioDeviceKind::InputOutput);
    Add("Test Absent", AudioDeviceKind::AbsentHardware);
    Add("Test Broken Output", AudioDeviceKind::Output)->broken = true;
  }

  Slot* Add(const std::string& name, AudioDeviceKind kind) {
    auto slot = std::make_shared<Slot>();
    slot->name = name;
    slot->kind = kind;
    slots_.push_back(slot);
    return slot.get();
  }

  std::shared_ptr<Slot> FindLocked(const std::string& name) const {
    const auto found = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->name == name; });
    return found == slots_.end() ? nullptr : *found;
  }

  void NotifyLocked();

  std::mutex mutex_;
  std::vector<std::shared_ptr<Slot>> slots_;
  std::vector<TestType*> types_;
};

juce::StringArray ChannelNamesOf(const std::shared_ptr<Slot>& slot) {
  juce::StringArray names;
  if (!slot) return names;
  for (int c = 1; c <= kChannelsPerDevice; ++c) names.add(juce::String::fromUTF8(slot->name.c_str()) + " " + juce::String(c));
  return names;
}

// A device that runs its callback in real time on its own thread, paced by absolute deadlines.
class TestDevice : public juce::AudioIODevice {
 public:
  TestDevice(std::shared_ptr<Slot> input, AudioDeviceKind inputKind, std::shared_ptr<Slot> output)
      : juce::AudioIODevice(juce::String::fromUTF8((output ? output : input)->name.c_str()), kTypeName),
        input_(std::move(input)),
        output_(std::move(output)),
        sineInput_(input_ && inputKind == AudioDeviceKind::Input),
        loopback_(input_ && input_ == output_) {}

  ~TestDevice() override { close(); }

  juce::StringArray getOutputChannelNames() override { return ChannelNamesOf(output_); }
  juce::StringArray getInputChannelNames() override { return ChannelNamesOf(input_); }
  juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0, 88200.0, 96000.0}; }
  juce::Array<int> getAvailableBufferSizes() override { return {32, 64, 128, 256, 512, 1024, 2048}; }
  int getDefaultBufferSize() override { return 256; }

  juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate,
                    int bufferSize) override {
    close();
    if (output_ && output_->broken) return "The device failed to open.";
    if (!Plugged()) return "The device is not connected.";
    if (sampleRate <= 0.0 || bufferSize <= 0) return "Invalid sample rate or buffer size.";
    sampleRate_ = sampleRate;
    bufferSize_ = bufferSize;
    activeInputs_ = Active(inputs, input_);
    activeOutputs_ = Active(outputs, output_);
    const auto frames = static_cast<std::size_t>(bufferSize);
    inputs_.assign(static_cast<std::size_t>(activeInputs_.countNumberOfSetBits()), std::vector<float>(frames));
    outputs_.assign(static_cast<std::size_t>(activeOutputs_.countNumberOfSetBits()), std::vector<float>(frames));
    loop_.assign(kChannelsPerDevice, std::vector<float>(frames));
    silence_.assign(frames, 0.0f);
    inputPointers_.clear();
    for (auto& channel : inputs_) inputPointers_.push_back(channel.data());
    outputPointers_.clear();
    for (auto& channel : outputs_) outputPointers_.push_back(channel.data());
    const char* capturePath = std::getenv(kCaptureVariable);
    if (output_ && output_->name == kDefaultOutput && capturePath && *capturePath) {
      capture_ = TestAudioCapture::Open(capturePath, sampleRate, frames);
    }
    if (output_) played_ = Hardware::Get().StartPlaying(*output_);
    phase_ = 0.0;
    open_ = true;
    return {};
  }

  void close() override {
    stop();
    capture_.reset();
    open_ = false;
  }

  bool isOpen() override { return open_; }

  void start(juce::AudioIODeviceCallback* callback) override {
    if (!open_ || thread_.joinable() || !callback) return;
    callback_ = callback;
    callback_->audioDeviceAboutToStart(this);
    running_.store(true);
    playing_.store(true);
    thread_ = std::thread([this] { Run(); });
  }

  void stop() override {
    if (!thread_.joinable()) return;
    running_.store(false);
    thread_.join();
    playing_.store(false);
    std::exchange(callback_, nullptr)->audioDeviceStopped();
  }

  bool isPlaying() override { return playing_.load(); }
  juce::String getLastError() override { return {}; }
  int getCurrentBufferSizeSamples() override { return bufferSize_; }
  double getCurrentSampleRate() override { return sampleRate_; }
  int getCurrentBitDepth() override { return 32; }
  juce::BigInteger getActiveOutputChannels() const override { return activeOutputs_; }
  juce::BigInteger getActiveInputChannels() const override { return activeInputs_; }
  int getOutputLatencyInSamples() override { return 0; }
  int getInputLatencyInSamples() override { return 0; }
  int getXRunCount() const noexcept override { return xruns_.load(std::memory_order_relaxed); }

 private:
  static juce::BigInteger Active(const juce::BigInteger& requested, const std::shared_ptr<Slot>& slot) {
    juce::BigInteger active = requested;
    active.setRange(slot ? kChannelsPerDevice : 0, std::max(active.getHighestBit() + 1, kChannelsPerDevice), false);
    return active;
  }

  bool Plugged() const { return (!input_ || input_->plugged.load()) && (!output_ || output_->plugged.load()); }

  void Run() {
    os::SetCurrentThreadName("Test audio device");
    if (!os::SetCurrentThreadPriority(os::ThreadPriority::TimeCritical)) {
      VELMOR_LOG_INFO(Device) << "Test audio device runs without real-time priority";
    }
    using Clock = std::chrono::steady_clock;
    const Slot& clock = output_ ? *output_ : *input_;
    const double periodNs = bufferSize_ * 1e9 / (sampleRate_ * (1.0 + clock.clockSkewPpm.load() * 1e-6));
    const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(periodNs));
    auto base = Clock::now();
    std::uint64_t blocks = 0;
    while (running_.load(std::memory_order_relaxed)) {
      ++blocks;
      const auto deadline = base + std::chrono::nanoseconds(static_cast<std::int64_t>(blocks * periodNs));
      std::this_thread::sleep_until(deadline);
      if (!running_.load(std::memory_order_relaxed) || !Plugged()) break;
      const auto now = Clock::now();
      if (now - deadline > period) {
        // Late by more than a period: skip ahead rather than burst to catch up.
        xruns_.fetch_add(1, std::memory_order_relaxed);
        base = now;
        blocks = 0;
      }
      RunCallback();
    }
    playing_.store(false);
  }

  void RunCallback() {
    FillInputs();
    callback_->audioDeviceIOCallbackWithContext(inputPointers_.data(), static_cast<int>(inputPointers_.size()),
                                                outputPointers_.data(), static_cast<int>(outputPointers_.size()),
                                                bufferSize_, {});
    const float* left = OutputChannel(0);
    const float* right = OutputChannel(1);
    if (loopback_) {
      std::copy_n(left, bufferSize_, loop_[0].data());
      std::copy_n(right, bufferSize_, loop_[1].data());
    }
    if (capture_) capture_->Push(left, right);
    if (played_) played_->Write(left, right, static_cast<std::uint64_t>(bufferSize_));
  }

  void FillInputs() {
    int active = 0;
    for (int channel = 0; channel < kChannelsPerDevice; ++channel) {
      if (!activeInputs_[channel]) continue;
      float* samples = inputs_[static_cast<std::size_t>(active++)].data();
      if (loopback_) std::copy_n(loop_[static_cast<std::size_t>(channel)].data(), bufferSize_, samples);
      else if (!sineInput_) std::fill_n(samples, bufferSize_, 0.0f);
    }
    if (!sineInput_) return;
    const double step = 2.0 * std::numbers::pi * kSineFrequency / sampleRate_;
    for (int frame = 0; frame < bufferSize_; ++frame) {
      const float value = kSineAmplitude * static_cast<float>(std::sin(phase_));
      for (auto& channel : inputs_) channel[static_cast<std::size_t>(frame)] = value;
      phase_ = std::fmod(phase_ + step, 2.0 * std::numbers::pi);
    }
  }

  // The samples played on device output `channel`: silence when it is not open.
  const float* OutputChannel(int channel) const {
    if (!activeOutputs_[channel]) return silence_.data();
    int index = 0;
    for (int c = 0; c < channel; ++c) index += activeOutputs_[c] ? 1 : 0;
    return outputs_[static_cast<std::size_t>(index)].data();
  }

  const std::shared_ptr<Slot> input_;
  const std::shared_ptr<Slot> output_;
  const bool sineInput_;
  const bool loopback_;
  bool open_ = false;
  double sampleRate_ = 0.0;
  int bufferSize_ = 0;
  juce::BigInteger activeInputs_;
  juce::BigInteger activeOutputs_;
  std::vector<std::vector<float>> inputs_;
  std::vector<std::vector<float>> outputs_;
  std::vector<std::vector<float>> loop_;
  std::vector<float> silence_;
  std::vector<const float*> inputPointers_;
  std::vector<float*> outputPointers_;
  std::unique_ptr<TestAudioCapture> capture_;
  std::shared_ptr<TestAudioRing> played_;
  double phase_ = 0.0;
  juce::AudioIODeviceCallback* callback_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> playing_{false};
  std::atomic<int> xruns_{0};
  std::thread thread_;
};

// Lists the plugged test devices as JUCE lists a driver's.
class TestType : public juce::AudioIODeviceType {
 public:
  TestType() : juce::AudioIODeviceType(kTypeName) { Hardware::Get().Register(this); }
  ~TestType() override { Hardware::Get().Unregister(this); }

  void Changed() { callDeviceChangeListeners(); }

  void scanForDevices() override {
    devices_ = Hardware::Get().Plugged();
    inputs_.clear();
    outputs_.clear();
    for (const auto& [slot, kind] : devices_) {
      const juce::String name = juce::String::fromUTF8(slot->name.c_str());
      if (kind != AudioDeviceKind::Output) inputs_.add(name);
      if (kind != AudioDeviceKind::Input) outputs_.add(name);
    }
  }

  juce::StringArray getDeviceNames(bool wantInputNames) const override { return wantInputNames ? inputs_ : outputs_; }
  int getDefaultDeviceIndex(bool forInput) const override { return (forInput ? inputs_ : outputs_).indexOf(kDefaultOutput); }
  int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override {
    return device ? (asInput ? inputs_ : outputs_).indexOf(device->getName()) : -1;
  }
  bool hasSeparateInputsAndOutputs() const override { return true; }

  juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override {
    const auto input = Find(inputName);
    const auto output = Find(outputName);
    if (!input && !output) return nullptr;
    return new TestDevice(input ? input->first : nullptr, input ? input->second : AudioDeviceKind::Output,
                          output ? output->first : nullptr);
  }

 private:
  const std::pair<std::shared_ptr<Slot>, AudioDeviceKind>* Find(const juce::String& name) const {
    if (name.isEmpty()) return nullptr;
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [&](const auto& d) { return d.first->name == name.toStdString(); });
    return found == devices_.end() ? nullptr : &*found;
  }

  std::vector<std::pair<std::shared_ptr<Slot>, AudioDeviceKind>> devices_;
  juce::StringArray inputs_;
  juce::StringArray outputs_;
};

void Hardware::NotifyLocked() {
  for (TestType* type : types_) type->Changed();
}

}  // namespace

std::unique_ptr<AudioDeviceType> TestAudioIODeviceType() {
  return std::make_unique<AudioDeviceType>([] { return std::make_unique<TestType>(); },
                                           [](const std::string& name) { return Hardware::Get().KindOf(name); });
}

void PlugTestDevice(const std::string& name, AudioDeviceKind kind) { Hardware::Get().Plug(name, kind); }

void UnplugTestDevice(const std::string& name) { Hardware::Get().Unplug(name); }

void SetTestDeviceClockSkew(const std::string& name, double ppm) { Hardware::Get().SetClockSkew(name, ppm); }

audio::ChannelBuffer GetCaptured(const std::string& name) {
  const std::shared_ptr<TestAudioRing> played = Hardware::Get().Played(name);
  return played ? played->Read() : audio::ChannelBuffer(2, 0);
}

}  // namespace velmor::device
