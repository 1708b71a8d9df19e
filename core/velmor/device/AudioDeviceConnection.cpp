#include "velmor/device/AudioDeviceConnection.h"

#include <algorithm>

#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::device {

AudioDeviceConnection::AudioDeviceConnection(AudioDeviceManager& manager, bool reactivateOnReconnect,
                                             bool compensateDrift)
    : manager_(manager), reactivateOnReconnect_(reactivateOnReconnect), compensateDrift_(compensateDrift) {
  manager_.AddListener(this);
}

AudioDeviceConnection::~AudioDeviceConnection() {
  manager_.RemoveListener(this);
  Close();
}

bool AudioDeviceConnection::Activate(const std::string& id, double sampleRate, int bufferSize) {
  if (device_) return false;
  requestedId_ = id;
  sampleRate_ = sampleRate;
  bufferSize_ = bufferSize;
  const auto& devices = manager_.Devices();
  if (std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == id; })) {
    VELMOR_LOG_WARNING(Device) << "Device requested for activation is not connected: " << logging::EscapeForLog(id);
    return false;
  }
  return Open();
}

void AudioDeviceConnection::Deactivate() {
  if (!requestedId_.empty()) VELMOR_LOG_INFO(Device) << "Deactivated audio device: " << logging::EscapeForLog(requestedId_);
  requestedId_.clear();
  Close();
}

bool AudioDeviceConnection::Open() {
  AudioDeviceManager::Creation created = manager_.CreateDevice("", requestedId_, nullptr);
  if (!created.device) return false;
  AudioDevice::AudioListener& silentEngine = *this;
  auto stream = std::make_unique<AudioDeviceStream>(silentEngine, compensateDrift_);
  if (!created.device->Activate(sampleRate_, bufferSize_, std::nullopt, std::nullopt, *stream)) return false;
  created.device->SetIdle(idle_);
  device_ = std::move(created.device);
  stream_ = std::move(stream);
  published_.store(stream_.get(), std::memory_order_seq_cst);
  return true;
}

void AudioDeviceConnection::Close() {
  device_.reset();
  if (stream_) {
    published_.store(nullptr, std::memory_order_seq_cst);
    retired_.push_back(std::move(stream_));
  }
  FreeRetired();
}

void AudioDeviceConnection::FreeRetired() {
  // A Push that counts itself after this load finds the stream unpublished; one counted before
  // has left once the count reads 0.
  if (!retired_.empty() && pushing_.load(std::memory_order_seq_cst) == 0) retired_.clear();
}

void AudioDeviceConnection::Update() {
  if (device_) device_->Update();
  if (stream_) stream_->LogRefusedPushes();
  FreeRetired();
}

void AudioDeviceConnection::SetIdle(bool idle) {
  idle_ = idle;
  if (device_) device_->SetIdle(idle);
}

void AudioDeviceConnection::Push(const audio::ChannelSet& output) {
  pushing_.fetch_add(1, std::memory_order_seq_cst);
  if (AudioDeviceStream* stream = published_.load(std::memory_order_seq_cst)) stream->Push(output);
  pushing_.fetch_sub(1, std::memory_order_release);
}

void AudioDeviceConnection::OnDeviceConnected(const std::string& id) {
  if (!reactivateOnReconnect_ || device_ || id != requestedId_) return;
  VELMOR_LOG_INFO(Device) << "Recovering activation for connected device: " << logging::EscapeForLog(id);
  Open();
}

void AudioDeviceConnection::OnDeviceDisconnected(const std::string& id) {
  // The request stays, so that the device comes back when it reconnects.
  if (id == requestedId_) Close();
}

}  // namespace velmor::device
