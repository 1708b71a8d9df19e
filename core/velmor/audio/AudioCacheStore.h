#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "velmor/audio/AudioCache.h"
#include "velmor/audio/AudioDecoder.h"
#include "velmor/audio/CacheStrategy.h"
#include "velmor/thread/Lifetime.h"
#include "velmor/thread/Operation.h"

namespace velmor::thread {
class OperationQueue;
}

namespace velmor::audio {

enum AudioCacheStatus : std::int32_t {
  kAudioCacheReady = 2,
  kAudioCacheDecoderNotCreated = 3,
  kAudioCacheDecodeFailed = 4,
  kAudioCacheFileMissing = 5,
};

// The shared store of decoded audio.
//
// Design: every public function runs on the main thread (the owner thread of the operation
// queue it is given). A resource is one file (keyed by its path) or one made cache (keyed by its
// "cache://" identifier). Requests point at resources; strategies say what to keep. Work runs as
// operations on the shared queue: opening a file (existence, decoder, first chunk) and decoding
// further chunks, at most two at a time and one per resource; beside them, so that they never
// wait for it, computing derived data of what was decoded, written or changed, again at most
// two at a time and one per resource. Their completions only record results; ProcessMainThread,
// once per pump turn after the queue's completions, delivers request completions and listener
// updates, schedules work, evicts under the size limit and frees chunks no reader can hold any
// more. It never blocks.
class AudioCacheStore {
 public:
  using DecoderFactory = std::function<std::unique_ptr<AudioDecoder>(const std::filesystem::path&)>;
  using Completion = std::function<void(std::shared_ptr<AudioCache>, AudioCacheStatus)>;

  // What a caller wants of one resource. Kind 0: audio; kind 1: audio and file metadata.
  // Releasing the last reference releases its hold on the resource at the next turn.
  class Request {
   public:
    explicit Request(std::int32_t kind) : kind_(kind) {}
    std::int32_t GetKind() const { return kind_; }
    // The resource key it points at; empty before UpdateRequest.
    const std::string& GetSource() const { return source_; }

   private:
    friend class AudioCacheStore;
    std::int32_t kind_;
    std::string source_;
    Completion completion_;
    thread::Operation::ProgressConfiguration tracker_;
    bool pending_ = false;
  };

  // The queue's owner thread is the main thread. A limit below 1 means 500 MB (with a WARNING
  // unless it is −1).
  AudioCacheStore(thread::OperationQueue& queue, DecoderFactory decoderFactory, std::int64_t sizeLimitInMb);
  // Cancels running work and waits for it; completions not delivered are dropped.
  ~AudioCacheStore();
  AudioCacheStore(const AudioCacheStore&) = delete;
  AudioCacheStore& operator=(const AudioCacheStore&) = delete;

  // Once per pump turn, after the queue's completions. A completion or listener it calls may
  // destroy the store.
  void ProcessMainThread();

  std::shared_ptr<Request> MakeRequest(std::int32_t kind);
  // Points the request at `source` (a path, a "file://" URI or a "cache://" identifier), leaving
  // its old resource. The completion runs at once, inside this call, when the resource is
  // already ready or failed; otherwise from ProcessMainThread once it is. The tracker is held
  // until then. An unknown "cache://" identifier completes with 5 at once. Returns whether the
  // request now points at a resource.
  bool UpdateRequest(const std::string& source, Completion completion, const std::shared_ptr<Request>& request,
                     thread::Operation::ProgressConfiguration tracker = {});
  // The made cache "cache://" + name + "?sample_rate=" + rate + "&length=" + length; the same
  // arguments give the same cache while it lives. Its chunks are never evicted.
  std::shared_ptr<AudioCache> RequestCache(const std::string& name, double sampleRate, std::uint64_t length);
  static std::string MakeCacheIdentifier(const std::string& name, double sampleRate, std::uint64_t length);

  // ERROR (and the error hook) when the resource does not exist or holds the strategy already.
  void AddStrategy(const std::string& identifier, std::shared_ptr<CacheStrategy> strategy);
  // ERROR when the resource does not exist or does not hold the strategy.
  void RemoveStrategy(const std::string& identifier, const std::shared_ptr<CacheStrategy>& strategy);
  // Recomputes the resource's derived data from its audio, starting at the next turn; an unknown
  // identifier does nothing.
  void MarkResourceChanged(const std::string& identifier);
  void RefreshDerivedData(const AudioCache& cache) { MarkResourceChanged(cache.GetIdentifier()); }

  // Stops work on these files, waits (draining the queue every millisecond) until it has ended,
  // closes their decoders and blocks the paths: requests for them wait until ReKey. Not from
  // inside a completion of the queue.
  void ReleasePaths(const std::vector<std::string>& paths);
  // The resource of `oldPath` becomes that of `newPath`; its cache's identifier watchers are
  // told, and both paths are unblocked.
  void ReKey(const std::string& oldPath, const std::string& newPath);

  // Bytes of audio chunks held by every cache of the store.
  std::uint64_t GetMemoryInUse() const;
  std::uint64_t GetSizeLimitInBytes() const { return sizeLimit_; }

 private:
  struct Job;
  struct Resource;
  struct Delivery;

  static std::string KeyOf(const std::string& source);
  Resource* Find(const std::string& key);
  Resource& CreateFileResource(const std::string& key);
  void Detach(Request& request);
  std::shared_ptr<AudioCache> CacheOf(const Resource& resource) const;
  void CollectDeliveries(Resource& resource, std::vector<Delivery>& deliveries);
  static void Deliver(Request& request, const Resource& resource, std::vector<Delivery>& deliveries);
  bool RunDeliveries(std::vector<Delivery>& deliveries);

  void Prune();
  void UpdateWants(Resource& resource);
  std::int32_t PriorityOf(const Resource& resource) const;
  RangeSet ProtectedFrames(const Resource& resource) const;
  std::vector<std::uint64_t> ChunksToDecode(const Resource& resource) const;
  void ScheduleJobs();
  // The resource of the highest priority, then the oldest, that wants the work; null when none.
  Resource* MostUrgent(const std::function<bool(const Resource&)>& wantsWork);
  std::shared_ptr<Job> MakeJob(const Resource& resource) const;
  bool StartDecode(Resource& resource);
  bool StartDerive(Resource& resource);
  // Queues the job; its handle, 0 when the queue refused it.
  std::uint64_t Launch(const std::shared_ptr<Job>& job);
  void OnJobDone(const std::shared_ptr<Job>& job);
  void Evict();
  bool DropUnreferenced(std::uint64_t& used);
  void EvictChunks(std::uint64_t& used);

  thread::OperationQueue& queue_;
  DecoderFactory decoderFactory_;
  std::uint64_t sizeLimit_;
  std::map<std::string, std::unique_ptr<Resource>> resources_;
  std::uint64_t runningJobs_ = 0;
  std::uint64_t runningDerives_ = 0;
  std::uint64_t nextAge_ = 0;
  bool overLimitWarned_ = false;
  std::shared_ptr<thread::Lifetime<AudioCacheStore>> lifetime_ =
      std::make_shared<thread::Lifetime<AudioCacheStore>>(this);
};

}  // namespace velmor::audio
