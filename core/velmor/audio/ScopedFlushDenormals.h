#pragma once

#include <cstdint>

namespace velmor::audio {

// While it lives, the calling thread's processor flushes denormal results to zero and reads
// denormal inputs as zero, so decaying filters and feedback paths never fall into slow
// arithmetic. Opened by every audio callback, render job and device stream transfer on its own
// thread. Destruction clears only the bits this scope turned on, so nested scopes and changes
// made meanwhile survive. Never allocates or locks.
class ScopedFlushDenormals {
 public:
  ScopedFlushDenormals();
  ~ScopedFlushDenormals();
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
  std::uint32_t changedBits_ = 0;
};

}  // namespace velmor::audio
