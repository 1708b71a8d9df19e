#pragma once

#include <cstdint>

// The per-sample loops behind channel sets and gain ramps, written over plain arrays so that
// the compiler vectorises them; each is built for AVX2 as well, chosen when the processor has
// it. Internal to the audio library.

namespace velmor::audio::samples {

void Add(float* destination, const float* source, std::uint64_t count);
void Subtract(float* destination, const float* a, const float* b, std::uint64_t count);
void Multiply(float* samples, std::uint64_t count, float gain);
void MultiplyEach(float* samples, const float* gains, std::uint64_t count);
// line[t] = (first + t) × step + start and samples[t] *= line[t], for t < count.
void MultiplyByLine(float* samples, float* line, std::int32_t first, std::int32_t count, float start, float step);

}  // namespace velmor::audio::samples
