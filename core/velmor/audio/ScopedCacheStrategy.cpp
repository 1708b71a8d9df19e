#include "velmor/audio/ScopedCacheStrategy.h"

#include "velmor/audio/AudioCache.h"
#include "velmor/audio/AudioCacheStore.h"

namespace velmor::audio {

ScopedCacheStrategy::ScopedCacheStrategy(AudioCacheStore& store, const std::shared_ptr<AudioCache>& cache,
                                         std::shared_ptr<CacheStrategy> strategy)
    : store_(store), cache_(cache), strategy_(std::move(strategy)) {
  if (cache) store_.AddStrategy(cache->GetIdentifier(), strategy_);
}

ScopedCacheStrategy::~ScopedCacheStrategy() {
  if (!strategy_) return;
  if (const std::shared_ptr<AudioCache> cache = cache_.lock()) store_.RemoveStrategy(cache->GetIdentifier(), strategy_);
}

}  // namespace velmor::audio
