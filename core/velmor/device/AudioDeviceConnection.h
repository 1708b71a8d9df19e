#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDevice.h"
#include "velmor/device/AudioDeviceManager.h"
#include "velmor/device/AudioDeviceStream.h"

namespace velmor::device {

// A secondary output: one more device of the manager, fed by the render cycle through a stream
// of its own. Main thread, except Push (render thread).
class AudioDeviceConnection : private AudioDeviceManager::Listener, private AudioDevice::AudioListener {
 public:
  // Registers with the manager, which must outlive the connection. With reactivateOnReconnect a
  // requested device that connects (again) is activated with the stored rate and size. With
  // compensateDrift every stream it makes resamples to the device's measured rate (see
  // AudioDeviceStream), for a device whose clock is not the render cycle's.
  AudioDeviceConnection(AudioDeviceManager& manager, bool reactivateOnReconnect, bool compensateDrift);
  ~AudioDeviceConnection() override;
  AudioDeviceConnection(const AudioDeviceConnection&) = delete;
  AudioDeviceConnection& operator=(const AudioDeviceConnection&) = delete;

  // Opens the output device `id`. False when a device is already open or the device refuses;
  // for a device that is not connected, logs a WARNING, keeps the request and returns false.
  bool Activate(const std::string& id, double sampleRate, int bufferSize);
  // Closes the device and forgets the request.
  void Deactivate();
  bool IsActive() const { return device_ != nullptr; }
  // Periodic turn: notices a device that stopped by itself and frees retired streams.
  void Update();
  void SetIdle(bool idle);
  // The current stream's resampling ratio (device frames per pushed frame); 1 without a device
  // or before it is measured.
  double ResamplingRatio() const { return stream_ ? stream_->ResamplingRatio() : 1.0; }
  // The current stream's metrics (its dropouts include the device's own); zeros without a device.
  AudioDeviceStream::Metrics GetMetrics() const {
    return stream_ ? stream_->GetMetrics() : AudioDeviceStream::Metrics{};
  }

  // Render thread: queues the blocks into the current stream; a refusal is ignored. Never
  // frees a stream: a stream closed meanwhile is freed by a later main-thread turn.
  void Push(const audio::ChannelSet& output);

 private:
  void OnDeviceConnected(const std::string& id) override;
  void OnDeviceDisconnected(const std::string& id) override;
  void OnDefaultDeviceChanged(const std::string&) override {}
  // The stream's engine side: nothing renders on the secondary device's thread.
  void AboutToStart(std::uint64_t, double, std::uint64_t, std::uint64_t, const ThreadDescription&) override {}
  void Process(audio::ChannelSet&, audio::ChannelSet&) override {}
  void Stopped() override {}

  bool Open();
  void Close();
  // Main thread: frees the retired streams once no Push can still be inside one.
  void FreeRetired();

  AudioDeviceManager& manager_;
  const bool reactivateOnReconnect_;
  const bool compensateDrift_;
  std::string requestedId_;
  double sampleRate_ = 0.0;
  int bufferSize_ = 0;
  bool idle_ = false;
  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<AudioDeviceStream> stream_;  // main thread owns it; Push sees it through published_
  std::vector<std::unique_ptr<AudioDeviceStream>> retired_;
  std::atomic<AudioDeviceStream*> published_{nullptr};
  std::atomic<std::uint64_t> pushing_{0};  // Push calls inside published_'s stream
};

}  // namespace velmor::device
