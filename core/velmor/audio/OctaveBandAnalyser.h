#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// The energy of eight frequency bands per FFT frame, whose upper edges double from 170 Hz to
// 10,880 Hz. Frames are Hann-windowed, N samples long, do not overlap and are centred on
// sample k × N (the first one starts N / 2 samples of silence before the input). A partial
// frame at the end is never transformed. One thread at a time; allocates only when made.
class OctaveBandAnalyser {
 public:
  static constexpr std::size_t kBandCount = 8;
  static constexpr std::size_t kMaxPiece = 22050;

  // frameSize: a power of two, at least 32.
  OctaveBandAnalyser(std::uint64_t frameSize, double sampleRate);
  ~OctaveBandAnalyser();
  OctaveBandAnalyser(const OctaveBandAnalyser&) = delete;
  OctaveBandAnalyser& operator=(const OctaveBandAnalyser&) = delete;

  // Mixes the packet's channels to mono and appends the band sums of every frame it completes.
  void Process(const ChannelSet& packet);
  // The band sums so far, eight per frame in band order, scaled by 1 / N².
  std::vector<float> Energies() const;

 private:
  struct Transform;

  void PushMono(const float* samples, std::uint64_t count);
  void AnalyseFrame();

  std::uint64_t frameSize_;
  double sampleRate_;
  std::uint64_t needed_;
  std::vector<float> mono_;
  std::vector<float> input_;
  std::vector<float> window_;
  std::vector<float> power_;
  std::vector<float> output_;
  std::unique_ptr<Transform> transform_;
};

struct BandRgb {
  float red = 0;
  float green = 0;
  float blue = 0;
};

// The colour of one frame's eight band energies; louder low bands give red, middle ones green,
// high ones blue. Silent bands (energy e^-9.21 or less) contribute nothing.
BandRgb BandColour(const float* energies);

}  // namespace velmor::audio
