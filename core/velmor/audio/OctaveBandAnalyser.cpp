#include "velmor/audio/OctaveBandAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace velmor::audio {

namespace {

constexpr std::array<float, 7> kBandEdges = {170.0f, 340.0f, 680.0f, 1360.0f, 2720.0f, 5440.0f, 10880.0f};

// FFTW's planner is not thread-safe; analysers are made and destroyed on several workers.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::size_t BandOf(float frequency) {
  return static_cast<std::size_t>(std::count_if(kBandEdges.begin(), kBandEdges.end(),
                                                [frequency](float edge) { return frequency > edge; }));
}

float Loudness(float energy) { return std::max(0.0f, std::log(energy) + 9.21f); }

}  // namespace

struct OctaveBandAnalyser::Transform {
  explicit Transform(std::uint64_t size) {
    const std::lock_guard lock(PlannerMutex());
    frame = fftwf_alloc_real(size);
    spectrum = fftwf_alloc_complex(size / 2 + 1);
    plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), frame, spectrum, FFTW_ESTIMATE);
  }
  ~Transform() {
    const std::lock_guard lock(PlannerMutex());
    fftwf_destroy_plan(plan);
    fftwf_free(frame);
    fftwf_free(spectrum);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  float* frame = nullptr;
  fftwf_complex* spectrum = nullptr;
  fftwf_plan plan = nullptr;
};

OctaveBandAnalyser::OctaveBandAnalyser(std::uint64_t frameSize, double sampleRate)
    : frameSize_(frameSize),
      sampleRate_(sampleRate),
      needed_(frameSize - frameSize / 2),
      input_(frameSize, 0.0f),
      window_(frameSize),
      power_(frameSize / 2 + 1),
      transform_(std::make_unique<Transform>(frameSize)) {
  mono_.reserve(kMaxPiece);
  for (std::uint64_t i = 0; i < frameSize; ++i) {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frameSize - 1);
    window_[i] = static_cast<float>(0.5 * (1.0 - std::cos(phase)));
  }
}

OctaveBandAnalyser::~OctaveBandAnalyser() = default;

void OctaveBandAnalyser::Process(const ChannelSet& packet) {
  const std::uint64_t channels = std::max<std::uint64_t>(packet.channelCount, 1);
  for (std::uint64_t done = 0; done < packet.frameCount;) {
    const std::uint64_t count = std::min<std::uint64_t>(kMaxPiece, packet.frameCount - done);
    mono_.assign(count, 0.0f);
    for (std::uint64_t c = 0; c < packet.channelCount; ++c) {
      const float* samples = packet.channels[c] + done;
      for (std::uint64_t i = 0; i < count; ++i) mono_[i] += samples[i];
    }
    for (float& sample : mono_) sample /= static_cast<float>(channels);
    PushMono(mono_.data(), count);
    done += count;
  }
}

void OctaveBandAnalyser::PushMono(const float* samples, std::uint64_t count) {
  while (count > 0) {
    const std::uint64_t n = std::min(needed_, count);
    std::copy_n(samples, n, input_.begin() + static_cast<std::ptrdiff_t>(frameSize_ - needed_));
    samples += n;
    count -= n;
    needed_ -= n;
    if (needed_ == 0) {
      AnalyseFrame();
      needed_ = frameSize_;
    }
  }
}

void OctaveBandAnalyser::AnalyseFrame() {
  for (std::uint64_t i = 0; i < frameSize_; ++i) transform_->frame[i] = input_[i] * window_[i];
  fftwf_execute(transform_->plan);
  // Bins carry twice the transform's value; bin 0 is left out, and the last bin (Nyquist) is
  // counted as silent, as the analysis that these energies are compared with does.
  const std::uint64_t half = frameSize_ / 2;
  for (std::uint64_t k = 1; k < half; ++k) {
    const float re = 2.0f * transform_->spectrum[k][0];
    const float im = 2.0f * transform_->spectrum[k][1];
    power_[k] = re * re + im * im;
  }
  power_[half] = 0.0f;
  std::array<float, kBandCount> bands{};
  const float binWidth = static_cast<float>(sampleRate_ / static_cast<double>(frameSize_));
  float frequency = 0.0f;
  for (std::uint64_t k = 1; k <= half; ++k) {
    bands[BandOf(frequency)] += power_[k];
    frequency += binWidth;
  }
  output_.insert(output_.end(), bands.begin(), bands.end());
}

std::vector<float> OctaveBandAnalyser::Energies() const {
  std::vector<float> energies(output_);
  const float scale = 1.0f / static_cast<float>(frameSize_ * frameSize_);
  for (float& energy : energies) energy *= scale;
  return energies;
}

BandRgb BandColour(const float* e) {
  const auto l2 = [e](std::size_t band) {
    const float l = Loudness(e[band]);
    return l * l;
  };
  return {0.018f * l2(0) + 0.012f * l2(1) + 0.006f * l2(2), 0.012f * l2(2) + 0.018f * l2(3) + 0.012f * l2(4),
          0.006f * l2(4) + 0.012f * l2(5) + 0.018f * l2(6) + 0.024f * l2(7)};
}

}  // namespace velmor::audio
