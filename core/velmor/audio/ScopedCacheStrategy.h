#pragma once

#include <memory>

namespace velmor::audio {

class AudioCache;
class AudioCacheStore;
class CacheStrategy;

// Keeps a strategy attached to a cache in the store for exactly as long as it lives. It keeps
// the strategy alive but not the cache: once the cache is gone, nothing is detached. Main
// thread; the store must outlive it. The store logs a refused attach or detach; without a cache
// nothing is attached.
class ScopedCacheStrategy {
 public:
  ScopedCacheStrategy(AudioCacheStore& store, const std::shared_ptr<AudioCache>& cache,
                      std::shared_ptr<CacheStrategy> strategy);
  ~ScopedCacheStrategy();
  ScopedCacheStrategy(const ScopedCacheStrategy&) = delete;
  ScopedCacheStrategy& operator=(const ScopedCacheStrategy&) = delete;

  const std::shared_ptr<CacheStrategy>& GetStrategy() const { return strategy_; }

 private:
  AudioCacheStore& store_;
  std::weak_ptr<AudioCache> cache_;
  std::shared_ptr<CacheStrategy> strategy_;
};

}  // namespace velmor::audio
