#include "velmor/audio/AudioCacheIdentifierListener.h"

#include "velmor/audio/AudioCache.h"

namespace velmor::audio {

AudioCacheIdentifierListener::AudioCacheIdentifierListener(const std::shared_ptr<AudioCache>& cache,
                                                           std::function<void(const std::string&)> onIdentifierChanged)
    : cache_(cache) {
  if (cache) handle_ = cache->AddIdentifierWatcher(std::move(onIdentifierChanged));
}

AudioCacheIdentifierListener::~AudioCacheIdentifierListener() {
  if (const auto cache = cache_.lock()) cache->RemoveIdentifierWatcher(handle_);
}

}  // namespace velmor::audio
