#include "velmor/audio/AudioCacheStore.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>
#include <tuple>
#include <utility>

#include "velmor/URI.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::audio {

namespace {

constexpr std::uint64_t kMaxRunningJobs = 2;
// Derived data is computed beside the decoding, so that it never delays the audio.
constexpr std::uint64_t kMaxRunningDerives = 2;
constexpr std::uint64_t kChunksPerJob = 8;
constexpr std::int64_t kDefaultLimitInMb = 500;
constexpr std::uint64_t kBytesPerMb = 1024 * 1024;
constexpr char kCachePrefix[] = "cache://";
constexpr RangeSet::Range kWholeLength{0, std::numeric_limits<std::uint64_t>::max()};

bool IsMade(const std::string& key) { return key.starts_with(kCachePrefix); }

std::uint64_t LimitInBytes(std::int64_t megabytes) {
  if (megabytes < 1) {
    if (megabytes != -1) {
      VELMOR_LOG_WARNING(Audio) << "Audio cache store size limit " << megabytes << " MB is invalid, using "
                                << kDefaultLimitInMb << " MB";
    }
    megabytes = kDefaultLimitInMb;
  }
  return static_cast<std::uint64_t>(megabytes) * kBytesPerMb;
}

}  // namespace

// One piece of work on a resource, shared by the worker (while it runs) and the completion.
struct AudioCacheStore::Job {
  enum Kind { Open, Decode, Derive };

  Kind kind = Open;
  std::string key;
  std::filesystem::path path;
  DecoderFactory decoderFactory;
  std::unique_ptr<AudioDecoder> decoder;
  std::shared_ptr<AudioCache> cache;
  std::vector<std::uint64_t> chunks;  // Decode: the chunks to decode
  bool resetDerived = false;          // Derive: forget derived data first
  RangeSet frames;                    // Derive: the frames whose derived data to compute
  // Results.
  AudioCacheStatus status = kAudioCacheReady;
  std::vector<std::uint64_t> decoded;
  RangeSet derived;
  bool failed = false;
  // The operation running the job: how its completion finds its resource, whatever its key.
  std::uint64_t handle = 0;

  void Run(thread::Operation& operation);
  void ComputeDerived(thread::Operation& operation);
  bool OpenDecoder();
  bool DecodeChunk(std::uint64_t index);
};

struct AudioCacheStore::Resource {
  enum State { Opening, Ready, Failed };

  std::string key;
  bool made = false;
  std::shared_ptr<AudioCache> cache;       // file resources
  std::weak_ptr<AudioCache> madeCache;     // made caches: only their users keep them
  State state = Opening;
  AudioCacheStatus status = kAudioCacheReady;
  std::vector<std::weak_ptr<Request>> requests;
  std::vector<std::shared_ptr<CacheStrategy>> strategies;
  std::unique_ptr<AudioDecoder> decoder;
  std::uint64_t operation = 0;        // the running open or decode job's handle, 0 when none
  std::uint64_t deriveOperation = 0;  // the running derive job's handle, 0 when none
  std::vector<bool> decodedOnce;
  bool complete = false;
  bool decodeFailed = false;
  std::set<std::uint64_t> wanted;
  RangeSet deriveFrames;  // frames whose derived data waits for a derive job
  bool resetDerived = false;
  bool blocked = false;
  std::uint64_t age = 0;
  std::uint64_t lastUse = 0;
  // Listener updates waiting for the next turn: (mask, first, end).
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> updates;

  bool Busy() const { return operation != 0 || deriveOperation != 0; }
};

// A request completion, or a listener update, run after the store's own work of a turn.
struct AudioCacheStore::Delivery {
  std::function<void()> call;
};

void AudioCacheStore::Job::Run(thread::Operation& operation) {
  if (kind == Open) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      status = kAudioCacheFileMissing;
      return;
    }
    if (!OpenDecoder()) {
      status = kAudioCacheDecoderNotCreated;
      return;
    }
    cache = std::make_shared<AudioCache>(key, decoder->GetSampleRate(), decoder->GetLengthInFrames());
    chunks = {0};
  } else if (kind == Derive) {
    ComputeDerived(operation);
    return;
  }
  if (!decoder && !OpenDecoder()) {
    failed = true;
    return;
  }
  for (const std::uint64_t index : chunks) {
    if (operation.IsCancelled()) return;
    if (!DecodeChunk(index)) {
      failed = true;
      if (kind == Open) status = kAudioCacheDecodeFailed;
      return;
    }
  }
}

void AudioCacheStore::Job::ComputeDerived(thread::Operation& operation) {
  if (resetDerived) cache->ResetDerived();
  const RangeSet present = frames.Clip({0, cache->GetLength()});
  for (const RangeSet::Range& range : present.Ranges()) {
    for (std::uint64_t first = range.start; first < range.end; first += AudioCache::kChunkFrames) {
      if (operation.IsCancelled()) return;
      const std::uint64_t end = std::min(range.end, first + AudioCache::kChunkFrames);
      cache->ComputeDerived(first, end);
      derived.Add({first, end});
    }
  }
}

bool AudioCacheStore::Job::OpenDecoder() {
  decoder = decoderFactory(path);
  return decoder && decoder->IsValid();
}

bool AudioCacheStore::Job::DecodeChunk(std::uint64_t index) {
  AudioCache::Chunk chunk = AudioCache::MakeChunk();
  ChannelSet set;
  set.channelCount = AudioCache::kChannels;
  set.channels[0] = chunk.get();
  set.channels[1] = chunk.get() + AudioCache::kChunkFrames;
  set.frameCount = AudioCache::kChunkFrames;
  const std::uint64_t first = index * AudioCache::kChunkFrames;
  if (!decoder->Read(first, set)) {
    VELMOR_LOG_ERROR(Audio) << "Failed to decode '" << logging::EscapeForLog(path.string()) << "' at frame "
                            << first + set.frameCount;
    return false;
  }
  if (cache->PublishChunk(index, std::move(chunk))) decoded.push_back(index);
  return true;
}

AudioCacheStore::AudioCacheStore(thread::OperationQueue& queue, DecoderFactory decoderFactory,
                                 std::int64_t sizeLimitInMb)
    : queue_(queue), decoderFactory_(std::move(decoderFactory)), sizeLimit_(LimitInBytes(sizeLimitInMb)) {}

AudioCacheStore::~AudioCacheStore() {
  for (auto& [key, resource] : resources_) {
    if (resource->operation != 0) queue_.AbortAndWait(resource->operation);
    if (resource->deriveOperation != 0) queue_.AbortAndWait(resource->deriveOperation);
  }
}

std::string AudioCacheStore::KeyOf(const std::string& source) {
  if (source.starts_with("file://")) return URI(source).ToFilePath();
  return source;
}

AudioCacheStore::Resource* AudioCacheStore::Find(const std::string& key) {
  const auto found = resources_.find(key);
  return found == resources_.end() ? nullptr : found->second.get();
}

std::shared_ptr<AudioCache> AudioCacheStore::CacheOf(const Resource& resource) const {
  return resource.made ? resource.madeCache.lock() : resource.cache;
}

std::shared_ptr<AudioCacheStore::Request> AudioCacheStore::MakeRequest(std::int32_t kind) {
  return std::make_shared<Request>(kind);
}

AudioCacheStore::Resource& AudioCacheStore::CreateFileResource(const std::string& key) {
  VELMOR_LOG_INFO(Audio) << "Creating audio cache store resource for '" << logging::EscapeForLog(key) << "'";
  auto resource = std::make_unique<Resource>();
  resource->key = key;
  resource->age = nextAge_++;
  Resource& created = *resource;
  resources_.emplace(key, std::move(resource));
  return created;
}

void AudioCacheStore::Detach(Request& request) {
  if (Resource* resource = Find(request.source_)) {
    std::erase_if(resource->requests, [&request](const std::weak_ptr<Request>& held) {
      const auto locked = held.lock();
      return !locked || locked.get() == &request;
    });
  }
  request.source_.clear();
  request.pending_ = false;
}

bool AudioCacheStore::UpdateRequest(const std::string& source, Completion completion,
                                    const std::shared_ptr<Request>& request,
                                    thread::Operation::ProgressConfiguration tracker) {
  const std::string key = KeyOf(source);
  if (request->source_ != key) Detach(*request);
  request->completion_ = std::move(completion);
  request->tracker_ = std::move(tracker);
  Resource* resource = Find(key);
  if (resource == nullptr && IsMade(key)) {
    Completion call = std::move(request->completion_);
    request->tracker_ = {};
    if (call) call(nullptr, kAudioCacheFileMissing);
    return false;
  }
  if (resource == nullptr) resource = &CreateFileResource(key);
  if (request->source_ != key) resource->requests.push_back(request);
  request->source_ = key;
  request->pending_ = true;
  if (resource->state == Resource::Opening || resource->blocked) return true;
  std::vector<Delivery> deliveries;
  Deliver(*request, *resource, deliveries);
  RunDeliveries(deliveries);
  return true;
}

void AudioCacheStore::Deliver(Request& request, const Resource& resource, std::vector<Delivery>& deliveries) {
  if (!request.pending_) return;
  request.pending_ = false;
  request.tracker_ = {};
  Completion call = std::move(request.completion_);
  if (!call) return;
  const bool ready = resource.state == Resource::Ready;
  std::shared_ptr<AudioCache> cache = ready ? (resource.made ? resource.madeCache.lock() : resource.cache) : nullptr;
  const AudioCacheStatus status = ready ? kAudioCacheReady : resource.status;
  deliveries.push_back({[call = std::move(call), cache = std::move(cache), status] { call(cache, status); }});
}

bool AudioCacheStore::RunDeliveries(std::vector<Delivery>& deliveries) {
  const std::weak_ptr<thread::Lifetime<AudioCacheStore>> alive = lifetime_;
  for (Delivery& delivery : deliveries) {
    delivery.call();
    if (alive.expired()) return false;
  }
  return true;
}

std::string AudioCacheStore::MakeCacheIdentifier(const std::string& name, double sampleRate, std::uint64_t length) {
  char rate[64];
  const auto written = std::to_chars(rate, rate + sizeof(rate), sampleRate);
  return kCachePrefix + name + "?sample_rate=" + std::string(rate, written.ptr) + "&length=" + std::to_string(length);
}

std::shared_ptr<AudioCache> AudioCacheStore::RequestCache(const std::string& name, double sampleRate,
                                                          std::uint64_t length) {
  const std::string key = MakeCacheIdentifier(name, sampleRate, length);
  Resource* resource = Find(key);
  if (resource != nullptr) {
    if (auto cache = resource->madeCache.lock()) return cache;
    if (!resource->Busy()) resources_.erase(key);
    resource = nullptr;
  }
  auto cache = std::make_shared<AudioCache>(key, sampleRate, length);
  auto created = std::make_unique<Resource>();
  created->key = key;
  created->made = true;
  created->madeCache = cache;
  created->state = Resource::Ready;
  created->complete = true;
  created->age = nextAge_++;
  resources_.insert_or_assign(key, std::move(created));
  return cache;
}

void AudioCacheStore::AddStrategy(const std::string& identifier, std::shared_ptr<CacheStrategy> strategy) {
  VELMOR_LOG_VERBOSE(Audio) << "Adding strategy for '" << logging::EscapeForLog(identifier) << "'";
  Resource* resource = Find(identifier);
  if (resource == nullptr) {
    VELMOR_LOG_ERROR(Audio) << "Failed to add strategy for '" << logging::EscapeForLog(identifier)
                            << "', resource does not exist";
    return;
  }
  if (std::find(resource->strategies.begin(), resource->strategies.end(), strategy) != resource->strategies.end()) {
    VELMOR_LOG_ERROR(Audio) << "Failed to add strategy for '" << logging::EscapeForLog(identifier)
                            << "', strategy already added";
    return;
  }
  resource->strategies.push_back(std::move(strategy));
}

void AudioCacheStore::RemoveStrategy(const std::string& identifier, const std::shared_ptr<CacheStrategy>& strategy) {
  VELMOR_LOG_VERBOSE(Audio) << "Removing strategy for '" << logging::EscapeForLog(identifier) << "'";
  Resource* resource = Find(identifier);
  if (resource == nullptr) {
    VELMOR_LOG_ERROR(Audio) << "Failed to remove strategy for '" << logging::EscapeForLog(identifier)
                            << "', resource does not exist";
    return;
  }
  const auto found = std::find(resource->strategies.begin(), resource->strategies.end(), strategy);
  if (found == resource->strategies.end()) {
    VELMOR_LOG_ERROR(Audio) << "Failed to remove strategy for '" << logging::EscapeForLog(identifier)
                            << "', strategy not found";
    return;
  }
  resource->strategies.erase(found);
}

void AudioCacheStore::MarkResourceChanged(const std::string& identifier) {
  if (Resource* resource = Find(identifier)) {
    resource->deriveFrames.Add(kWholeLength);
    resource->resetDerived = true;
  }
}

void AudioCacheStore::ReleasePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> keys;
  for (const std::string& path : paths) {
    Resource* resource = Find(KeyOf(path));
    if (resource == nullptr) continue;
    resource->blocked = true;
    keys.push_back(resource->key);
    for (const std::uint64_t handle : {resource->operation, resource->deriveOperation}) {
      if (thread::Operation* operation = handle == 0 ? nullptr : queue_.FindOperation(handle)) operation->Cancel();
    }
  }
  const auto running = [this, &keys] {
    return std::any_of(keys.begin(), keys.end(), [this](const std::string& key) {
      const Resource* resource = Find(key);
      return resource != nullptr && resource->Busy();
    });
  };
  // The queue's completions are anyone's: one may destroy this store.
  const std::weak_ptr<thread::Lifetime<AudioCacheStore>> alive = lifetime_;
  while (running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    queue_.ProcessCompletions();
    if (alive.expired()) return;
  }
  for (const std::string& key : keys) {
    if (Resource* resource = Find(key)) resource->decoder.reset();
  }
}

void AudioCacheStore::ReKey(const std::string& oldPath, const std::string& newPath) {
  const std::string oldKey = KeyOf(oldPath);
  const std::string newKey = KeyOf(newPath);
  if (Resource* target = Find(newKey)) target->blocked = false;
  auto found = resources_.find(oldKey);
  if (found == resources_.end() || oldKey == newKey || Find(newKey) != nullptr) {
    if (found != resources_.end()) found->second->blocked = false;
    return;
  }
  std::unique_ptr<Resource> resource = std::move(found->second);
  resources_.erase(found);
  resource->key = newKey;
  resource->blocked = false;
  for (const auto& held : resource->requests) {
    if (const auto request = held.lock()) request->source_ = newKey;
  }
  const std::shared_ptr<AudioCache> cache = CacheOf(*resource);
  resources_.emplace(newKey, std::move(resource));
  // The watchers run last: one may destroy the store.
  if (cache) cache->SetIdentifier(newKey);
}

std::uint64_t AudioCacheStore::GetMemoryInUse() const {
  std::uint64_t used = 0;
  for (const auto& [key, resource] : resources_) {
    if (const auto cache = CacheOf(*resource)) used += cache->GetChunkBytes();
  }
  return used;
}

void AudioCacheStore::ProcessMainThread() {
  Prune();
  for (auto& [key, resource] : resources_) UpdateWants(*resource);
  Evict();
  ScheduleJobs();
  std::vector<Delivery> deliveries;
  for (auto& [key, resource] : resources_) {
    if (const auto cache = CacheOf(*resource)) cache->ReclaimRetired();
    CollectDeliveries(*resource, deliveries);
  }
  RunDeliveries(deliveries);
}

void AudioCacheStore::Prune() {
  std::erase_if(resources_, [](const auto& entry) {
    Resource& resource = *entry.second;
    std::erase_if(resource.requests, [](const std::weak_ptr<Request>& held) { return held.expired(); });
    if (resource.Busy()) return false;
    // A failure is not kept once nobody waits for it, so that a later request tries again.
    const bool failedAndUnused = resource.state == Resource::Failed && resource.requests.empty();
    return failedAndUnused || (resource.made && resource.madeCache.expired());
  });
}

void AudioCacheStore::UpdateWants(Resource& resource) {
  const std::shared_ptr<AudioCache> cache = CacheOf(resource);
  if (!cache) return;
  if (!resource.requests.empty()) resource.lastUse = nextAge_++;
  for (const std::uint64_t index : cache->TakeWantedChunks()) resource.wanted.insert(index);
  std::set<std::uint32_t> levels;
  for (const auto& strategy : resource.strategies) {
    const auto& strategyLevels = strategy->GetDecimationLevels();
    levels.insert(strategyLevels.begin(), strategyLevels.end());
  }
  if (cache->SetDecimationLevels(levels)) resource.deriveFrames.Add(kWholeLength);
  // Eviction can take a chunk before the derived steps it shares with its neighbour were
  // computed: once every chunk was decoded, bring back what the missing steps need.
  if (resource.made || !resource.complete || resource.decodeFailed || resource.Busy() ||
      !resource.deriveFrames.Empty() || cache->IsDerivedComplete()) {
    return;
  }
  bool allHeld = true;
  for (const std::uint64_t index : cache->ChunksForMissingDerived()) {
    if (cache->HasChunk(index)) continue;
    allHeld = false;
    resource.wanted.insert(index);
  }
  if (allHeld) resource.deriveFrames.Add(kWholeLength);
}

void AudioCacheStore::CollectDeliveries(Resource& resource, std::vector<Delivery>& deliveries) {
  const std::shared_ptr<AudioCache> cache = CacheOf(resource);
  if (cache) {
    for (const auto& [mask, first, end] : resource.updates) {
      deliveries.push_back({[cache, mask = mask, first = first, end = end] {
        cache->NotifyListeners(mask, 0, first, end);
      }});
    }
  }
  resource.updates.clear();
  if (resource.state == Resource::Opening || resource.blocked) return;
  for (const auto& held : resource.requests) {
    if (const auto request = held.lock()) Deliver(*request, resource, deliveries);
  }
}

std::int32_t AudioCacheStore::PriorityOf(const Resource& resource) const {
  std::int32_t priority = resource.requests.empty() ? CacheStrategy::ZERO : CacheStrategy::NORMAL;
  if (!resource.strategies.empty()) priority = CacheStrategy::ZERO;
  for (const auto& strategy : resource.strategies) priority = std::max(priority, strategy->GetPriority());
  return priority;
}

RangeSet AudioCacheStore::ProtectedFrames(const Resource& resource) const {
  RangeSet frames;
  const std::shared_ptr<AudioCache> cache = CacheOf(resource);
  if (!cache) return frames;
  for (const auto& strategy : resource.strategies) {
    const auto& kinds = strategy->GetDataKinds();
    if (strategy->GetPriority() < CacheStrategy::LOW || std::find(kinds.begin(), kinds.end(), 0) == kinds.end()) {
      continue;
    }
    frames.Add(strategy->GetRegions(cache->GetLength()));
  }
  return frames;
}

std::vector<std::uint64_t> AudioCacheStore::ChunksToDecode(const Resource& resource) const {
  std::vector<std::uint64_t> chunks;
  if (resource.made || resource.decodeFailed || !resource.cache) return chunks;
  const AudioCache& cache = *resource.cache;
  const auto add = [&chunks, &cache](std::uint64_t index) {
    if (chunks.size() < kChunksPerJob && !cache.HasChunk(index) &&
        std::find(chunks.begin(), chunks.end(), index) == chunks.end()) {
      chunks.push_back(index);
    }
  };
  for (const std::uint64_t index : resource.wanted) add(index);
  const RangeSet protectedFrames = ProtectedFrames(resource);
  for (const RangeSet::Range& range : protectedFrames.Ranges()) {
    for (std::uint64_t frame = range.start; frame < range.end; frame += AudioCache::kChunkFrames) {
      add(frame / AudioCache::kChunkFrames);
    }
    if (!range.Empty()) add((range.end - 1) / AudioCache::kChunkFrames);
  }
  if (!resource.complete) {
    for (std::uint64_t index = 0; index < resource.decodedOnce.size(); ++index) {
      if (!resource.decodedOnce[index]) add(index);
    }
  }
  return chunks;
}

void AudioCacheStore::ScheduleJobs() {
  const auto wantsDecode = [this](const Resource& resource) {
    if (resource.operation != 0) return false;
    if (resource.state == Resource::Opening) return true;
    return resource.state == Resource::Ready && PriorityOf(resource) != CacheStrategy::ZERO &&
           !ChunksToDecode(resource).empty();
  };
  const auto wantsDerive = [this](const Resource& resource) {
    return resource.deriveOperation == 0 && !resource.deriveFrames.Empty() && CacheOf(resource) != nullptr;
  };
  for (Resource* next = nullptr; runningJobs_ < kMaxRunningJobs && (next = MostUrgent(wantsDecode)) != nullptr;) {
    if (!StartDecode(*next)) break;
  }
  for (Resource* next = nullptr; runningDerives_ < kMaxRunningDerives && (next = MostUrgent(wantsDerive)) != nullptr;) {
    if (!StartDerive(*next)) break;
  }
}

AudioCacheStore::Resource* AudioCacheStore::MostUrgent(const std::function<bool(const Resource&)>& wantsWork) {
  Resource* best = nullptr;
  for (auto& [key, resource] : resources_) {
    if (resource->blocked || !wantsWork(*resource)) continue;
    if (best == nullptr || PriorityOf(*resource) > PriorityOf(*best) ||
        (PriorityOf(*resource) == PriorityOf(*best) && resource->age < best->age)) {
      best = resource.get();
    }
  }
  return best;
}

std::shared_ptr<AudioCacheStore::Job> AudioCacheStore::MakeJob(const Resource& resource) const {
  auto job = std::make_shared<Job>();
  job->key = resource.key;
  job->path = resource.key;
  job->decoderFactory = decoderFactory_;
  job->cache = CacheOf(resource);
  return job;
}

bool AudioCacheStore::StartDecode(Resource& resource) {
  auto job = MakeJob(resource);
  if (resource.state == Resource::Opening) {
    job->kind = Job::Open;
  } else {
    job->kind = Job::Decode;
    job->chunks = ChunksToDecode(resource);
    job->decoder = std::move(resource.decoder);
    for (const std::uint64_t index : job->chunks) resource.wanted.erase(index);
  }
  resource.operation = Launch(job);
  if (resource.operation == 0) return false;
  ++runningJobs_;
  return true;
}

bool AudioCacheStore::StartDerive(Resource& resource) {
  auto job = MakeJob(resource);
  job->kind = Job::Derive;
  job->frames = std::exchange(resource.deriveFrames, {});
  job->resetDerived = std::exchange(resource.resetDerived, false);
  resource.deriveOperation = Launch(job);
  if (resource.deriveOperation == 0) return false;
  ++runningDerives_;
  return true;
}

std::uint64_t AudioCacheStore::Launch(const std::shared_ptr<Job>& job) {
  const std::weak_ptr<thread::Lifetime<AudioCacheStore>> alive = lifetime_;
  // Completions run on this thread's turn, so the handle is set before one can arrive.
  job->handle = queue_.AddNamedOperation(
      "AudioCacheStore", [job](thread::Operation& operation) { job->Run(operation); },
      [alive, job](thread::Operation&) {
        if (const auto lifetime = alive.lock()) lifetime->GetOwner()->OnJobDone(job);
      },
      {});
  return job->handle;
}

void AudioCacheStore::OnJobDone(const std::shared_ptr<Job>& job) {
  const bool derive = job->kind == Job::Derive;
  --(derive ? runningDerives_ : runningJobs_);
  // By the operation, not the key: the resource may have been re-keyed, or replaced, meanwhile.
  Resource* resource = nullptr;
  for (auto& [key, candidate] : resources_) {
    if ((derive ? candidate->deriveOperation : candidate->operation) == job->handle) resource = candidate.get();
  }
  if (resource == nullptr) return;
  (derive ? resource->deriveOperation : resource->operation) = 0;
  if (derive) {
    for (const RangeSet::Range& range : job->derived.Ranges()) {
      resource->updates.emplace_back(AudioCache::kDecimationMask | AudioCache::kFrequencyMask, range.start, range.end);
    }
    return;
  }
  if (job->kind == Job::Open) {
    if (job->status != kAudioCacheReady) {
      resource->state = Resource::Failed;
      resource->status = job->status;
      return;
    }
    resource->cache = job->cache;
    // Made under the key the resource had when the job started; nobody watches it yet.
    if (job->cache->GetIdentifier() != resource->key) job->cache->SetIdentifier(resource->key);
    resource->state = Resource::Ready;
    resource->decodedOnce.assign(job->cache->GetChunkCount(), false);
  }
  if (job->decoder) resource->decoder = std::move(job->decoder);
  if (job->failed) resource->decodeFailed = true;
  for (const std::uint64_t index : job->decoded) {
    if (index < resource->decodedOnce.size()) resource->decodedOnce[index] = true;
    const std::uint64_t first = index * AudioCache::kChunkFrames;
    resource->updates.emplace_back(AudioCache::kAudioMask, first, first + AudioCache::kChunkFrames);
    resource->deriveFrames.Add({first, first + AudioCache::kChunkFrames});
  }
  resource->complete = std::all_of(resource->decodedOnce.begin(), resource->decodedOnce.end(), [](bool b) { return b; });
}

void AudioCacheStore::Evict() {
  std::uint64_t used = GetMemoryInUse();
  if (used <= sizeLimit_) {
    overLimitWarned_ = false;
    return;
  }
  while (used > sizeLimit_ && DropUnreferenced(used)) {
  }
  if (used > sizeLimit_) EvictChunks(used);
  if (used > sizeLimit_ && !overLimitWarned_) {
    overLimitWarned_ = true;
    VELMOR_LOG_WARNING(Audio) << "Audio cache store is over its size limit (" << used / kBytesPerMb << " MB in use)";
  }
}

bool AudioCacheStore::DropUnreferenced(std::uint64_t& used) {
  auto oldest = resources_.end();
  for (auto entry = resources_.begin(); entry != resources_.end(); ++entry) {
    const Resource& resource = *entry->second;
    const bool unreferenced = !resource.made && resource.requests.empty() && resource.strategies.empty() &&
                              !resource.Busy() && resource.cache && resource.cache.use_count() == 1;
    if (unreferenced && (oldest == resources_.end() || resource.lastUse < oldest->second->lastUse)) oldest = entry;
  }
  if (oldest == resources_.end()) return false;
  used -= std::min(used, oldest->second->cache->GetChunkBytes());
  resources_.erase(oldest);
  return true;
}

void AudioCacheStore::EvictChunks(std::uint64_t& used) {
  struct Candidate {
    std::uint64_t accessTime;
    AudioCache* cache;
    std::uint64_t index;
  };
  std::vector<Candidate> candidates;
  for (auto& [key, resource] : resources_) {
    if (resource->made || !resource->cache) continue;
    const RangeSet protectedFrames = ProtectedFrames(*resource);
    AudioCache& cache = *resource->cache;
    for (std::uint64_t index = 0; index < cache.GetChunkCount(); ++index) {
      const std::uint64_t first = index * AudioCache::kChunkFrames;
      const bool isProtected = !protectedFrames.Clip({first, first + AudioCache::kChunkFrames}).Empty();
      if (!isProtected && cache.HasChunk(index)) candidates.push_back({cache.GetChunkAccessTime(index), &cache, index});
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.accessTime < b.accessTime; });
  for (const Candidate& candidate : candidates) {
    if (used <= sizeLimit_) return;
    if (candidate.cache->EvictChunk(candidate.index)) used -= std::min(used, AudioCache::kChunkBytes);
  }
}

}  // namespace velmor::audio
