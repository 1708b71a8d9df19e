#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmor::audio {

class AudioCache;

// Calls a function on the main thread with a cache's new identifier whenever it changes (as when
// its file is moved), for as long as the listener lives. Main thread only; holds the cache
// weakly.
class AudioCacheIdentifierListener {
 public:
  AudioCacheIdentifierListener(const std::shared_ptr<AudioCache>& cache,
                               std::function<void(const std::string&)> onIdentifierChanged);
  ~AudioCacheIdentifierListener();
  AudioCacheIdentifierListener(const AudioCacheIdentifierListener&) = delete;
  AudioCacheIdentifierListener& operator=(const AudioCacheIdentifierListener&) = delete;

 private:
  std::weak_ptr<AudioCache> cache_;
  std::uint64_t handle_ = 0;
};

}  // namespace velmor::audio
