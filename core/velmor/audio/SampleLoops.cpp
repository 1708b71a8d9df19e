#include "velmor/audio/SampleLoops.h"

// The clones' resolver runs while the program is being loaded, before a sanitizer's run time is
// up, and would crash in its instrumentation: sanitizer builds keep the default loops only.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define VELMOR_SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VELMOR_SAMPLE_LOOP
#endif

namespace velmor::audio::samples {

VELMOR_SAMPLE_LOOP void Add(float* destination, const float* source, std::uint64_t count) {
#pragma GCC ivdep
  for (std::uint64_t i = 0; i < count; ++i) destination[i] += source[i];
}

VELMOR_SAMPLE_LOOP void Subtract(float* destination, const float* a, const float* b, std::uint64_t count) {
#pragma GCC ivdep
  for (std::uint64_t i = 0; i < count; ++i) destination[i] = a[i] - b[i];
}

VELMOR_SAMPLE_LOOP void Multiply(float* samples, std::uint64_t count, float gain) {
  for (std::uint64_t i = 0; i < count; ++i) samples[i] *= gain;
}

VELMOR_SAMPLE_LOOP void MultiplyEach(float* samples, const float* gains, std::uint64_t count) {
#pragma GCC ivdep
  for (std::uint64_t i = 0; i < count; ++i) samples[i] *= gains[i];
}

// The 32-bit counter converts to float in vector registers; a 64-bit one would not.
VELMOR_SAMPLE_LOOP void MultiplyByLine(float* samples, float* line, std::int32_t first, std::int32_t count,
                                       float start, float step) {
#pragma GCC ivdep
  for (std::int32_t t = 0; t < count; ++t) {
    line[t] = static_cast<float>(first + t) * step + start;
    samples[t] *= line[t];
  }
}

}  // namespace velmor::audio::samples
