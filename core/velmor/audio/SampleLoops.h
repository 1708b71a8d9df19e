#pragma once

#include <cstdint>

// The per-sample loops behind channel sets and gain ramps, written over plain arrays so that
// the compiler vectorises them. Internal to the audio library.

namespace velmor::audio::samples {

inline void Add(float* destination, const float* source, std::uint64_t count) {
#pragma GCC ivdep
  for (std::uint64_t i = 0; i < count; ++i) destination[i] += source[i];
}

inline void Subtract(float* destination, const float* a, const float* b, std::uint64_t count) {
#pragma GCC ivdep
  for (std::uint64_t i = 0; i < count; ++i) destination[i] = a[i] - b[i];
}

inline void Multiply(float* samples, std::uint64_t count, float gain) {
  for (std::uint64_t i = 0; i < count; ++i) samples[i] *= gain;
}

// samples[t] *= t × step + start, for t < count.
inline void MultiplyByLine(float* samples, std::uint64_t count, float start, float step) {
  for (std::uint64_t i = 0; i < count; ++i) samples[i] *= static_cast<float>(i) * step + start;
}

}  // namespace velmor::audio::samples
