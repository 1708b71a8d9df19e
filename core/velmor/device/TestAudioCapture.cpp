#include "velmor/device/TestAudioCapture.h"

#include <array>
#include <chrono>
#include <cstring>

#include "velmor/logging/Log.h"
#include "velmor/os/Threads.h"

namespace velmor::device {

namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 4;
constexpr std::uint16_t kFormatIeeeFloat = 3;
// About an hour and a half of stereo at 48 kHz, far below the format's 4 GiB.
constexpr std::uint64_t kMaxDataBytes = std::uint64_t{1} << 31;
// Enough for a quarter of a second of 64-frame blocks at 48 kHz when the writer stalls.
constexpr std::uint64_t kPoolBlocks = 256;
constexpr auto kWriterPause = std::chrono::milliseconds(10);
constexpr auto kHeaderInterval = std::chrono::seconds(1);
// RIFF header, "fmt " chunk with an empty extension, "fact" chunk, "data" chunk header.
constexpr std::size_t kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;

void Put16(unsigned char*& out, std::uint16_t value) {
  *out++ = static_cast<unsigned char>(value & 0xff);
  *out++ = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char*& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<unsigned char>((value >> shift) & 0xff);
}

void PutTag(unsigned char*& out, const char* tag) {
  std::memcpy(out, tag, 4);
  out += 4;
}

}  // namespace

std::unique_ptr<TestAudioCapture> TestAudioCapture::Open(const std::string& path, double sampleRate,
                                                         std::uint64_t blockFrames) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    VELMOR_LOG_WARNING(Device) << "Cannot write the test audio capture to " << path;
    return nullptr;
  }
  return std::unique_ptr<TestAudioCapture>(new TestAudioCapture(file, sampleRate, blockFrames));
}

TestAudioCapture::TestAudioCapture(std::FILE* file, double sampleRate, std::uint64_t blockFrames)
    : file_(file),
      sampleRate_(static_cast<std::uint32_t>(sampleRate)),
      fifo_(kPoolBlocks, blockFrames, kChannels),
      interleaved_(blockFrames * kChannels) {
  WriteHeader();
  writer_ = std::thread([this] { Run(); });
}

TestAudioCapture::~TestAudioCapture() {
  running_.store(false);
  writer_.join();
  Drain();
  WriteHeader();
  std::fclose(file_);
}

void TestAudioCapture::Push(const float* left, const float* right) {
  audio::ChannelSet block;
  block.channelCount = kChannels;
  block.frameCount = fifo_.BlockFrames();
  block.channels[0] = const_cast<float*>(left);
  block.channels[1] = const_cast<float*>(right);
  fifo_.Write(block, 1, 0);
}

void TestAudioCapture::Run() {
  os::SetCurrentThreadName("Test capture");
  auto nextHeader = std::chrono::steady_clock::now() + kHeaderInterval;
  while (running_.load()) {
    std::this_thread::sleep_for(kWriterPause);
    Drain();
    if (std::chrono::steady_clock::now() >= nextHeader) {
      WriteHeader();
      nextHeader += kHeaderInterval;
    }
  }
}

void TestAudioCapture::Drain() {
  const std::uint64_t frames = fifo_.BlockFrames();
  std::vector<float> left(frames), right(frames);
  audio::ChannelSet block;
  block.channelCount = kChannels;
  block.frameCount = frames;
  block.channels[0] = left.data();
  block.channels[1] = right.data();
  while (fifo_.Read(block, 1, 0)) {
    const std::uint64_t bytes = interleaved_.size() * sizeof(float);
    if (dataBytes_ + bytes > kMaxDataBytes) continue;
    for (std::uint64_t f = 0; f < frames; ++f) {
      interleaved_[2 * f] = left[f];
      interleaved_[2 * f + 1] = right[f];
    }
    if (std::fwrite(interleaved_.data(), 1, bytes, file_) == bytes) dataBytes_ += bytes;
  }
}

void TestAudioCapture::WriteHeader() {
  std::array<unsigned char, kHeaderBytes> header{};
  unsigned char* out = header.data();
  const auto data = static_cast<std::uint32_t>(dataBytes_);
  PutTag(out, "RIFF");
  Put32(out, static_cast<std::uint32_t>(kHeaderBytes - 8) + data);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 18);
  Put16(out, kFormatIeeeFloat);
  Put16(out, kChannels);
  Put32(out, sampleRate_);
  Put32(out, sampleRate_ * kChannels * kBytesPerSample);
  Put16(out, kChannels * kBytesPerSample);
  Put16(out, kBytesPerSample * 8);
  Put16(out, 0);
  PutTag(out, "fact");
  Put32(out, 4);
  Put32(out, data / (kChannels * kBytesPerSample));
  PutTag(out, "data");
  Put32(out, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

}  // namespace velmor::device
